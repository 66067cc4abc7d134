// The session pool: every database session of the program comes from this collection of the object
// pool. It reads the connection parameters once, makes, connects and hands out sessions by name,
// keeps one shared read-only default session, lets callers reserve a session, takes sessions back,
// drops idle ones, and announces new sessions (41) and its own end (42) through the broadcaster.
#pragma once

#include "database/DbUser.h"
#include "foundation/PoolTL.h"
#include "foundation/Poolable.h"

#include <memory>

class TDbState;

enum TDbAccessProviderType { daptDbx, daptAdo };

// The name, and so the title, of the pool's shared read-only default session (outside single-user
// mode, where the default session is named after the database).
inline constexpr const char16_t* DefaultStateName = u"ReadOnlyState";

// "Dbx", "Ado".
String DbAccessProviderName(TDbAccessProviderType AProvider);

class TStateItem : public TPoolableItem {
    VELMORA_CLASS(TStateItem, TPoolableItem)
public:
    // Joins Collection with APoolMeta and makes its session (set up, not connected). Raises, adding
    // nothing, when the meta names another server or database than the current user's, or a
    // provider without a session class.
    TStateItem(TPoolableCollection* Collection, std::unique_ptr<TPoolMeta> APoolMeta);
    // Frees the session (which disconnects it).
    ~TStateItem() override;

    TDbState* GetDBState() const { return FDBState; }

private:
    TDbState* FDBState = nullptr;  // owned; a component of the object pool
};

class TStateCollection : public TPoolableCollection {
    VELMORA_CLASS_CREATABLE(TStateCollection, TPoolableCollection)
public:
    explicit TStateCollection(TClass ItemClass = TStateItem::StaticClass());
    // Frees as FreeItems does; a failure goes to the daily log.
    ~TStateCollection() override;

    // Reads the users once: the connection string's pairs (split at ";"), or UserId.Sys.
    void Init(TPoolType APoolType, const String& ADbUserFilePath, const String& ConnectionString);
    // The shared default session.
    TDbState* Get(TDbAccessProviderType AProvider);
    // A named session, reserved for the caller or one of a recyclable range.
    TDbState* Get(const String& AName, bool AReserved, TDbAccessProviderType AProvider);
    // A session for a caller-made meta (Read, Reserve, Write); message 41 only with ANotify.
    TDbState* Get(std::unique_ptr<TPoolMeta> AItemMeta, TDbAccessProviderType AProvider, bool ANotify);
    using TPoolableCollection::Get;
    // Hands a session back; refuses one that is still in a transaction.
    void Return(TDbState* AState);
    using TPoolableCollection::Return;

    static std::unique_ptr<TPoolMeta> Read(const String& AServerName, const String& ADatabaseName,
                                           const String& AUser_Name, const String& APassword);
    static std::unique_ptr<TPoolMeta> Reserve(const String& AInstanceName, const String& AServerName,
                                              const String& ADatabaseName, const String& AUser_Name,
                                              const String& APassword);
    static std::unique_ptr<TPoolMeta> Write(const String& AUsedByName, const String& AServerName,
                                            const String& ADatabaseName, const String& AUser_Name,
                                            const String& APassword);

    // The inherited recycling, then the idle sweep: free range sessions unchanged for more than 30
    // whole minutes are deleted.
    void Recycle() override;
    // The pool's end at shut-down: message 42 while the broadcaster lives, then the users and the
    // sessions, also when an observer of 42 failed; that failure is raised after the freeing.
    void FreeItems() override;

    TDbUserCollection* GetDBUserList();
    bool GetSingleUserMode() const { return FSingleUserMode; }
    void SetSingleUserMode(bool Value) { FSingleUserMode = Value; }
    TStateItem* Items(int Index) const { return static_cast<TStateItem*>(GetItems(Index)); }

private:
    std::unique_ptr<TPoolMeta> DefaultMeta() const;
    void PrepareMeta(TPoolMeta* Meta, TDbAccessProviderType AProvider) const;
    // The found item's session, or a new item's, connected and given its defaults; message 41 for a
    // new one when Notify and the pool has grown past CountBefore.
    TDbState* Serve(std::unique_ptr<TPoolMeta> Meta, int CountBefore, bool Notify);
    String CurrentDatabaseName() const;

    std::unique_ptr<TDbUserCollection> FDBUserList;
    bool FSingleUserMode = false;
    bool FEndAnnounced = false;
};

// The object pool's session pool (made on its first request); none once the object pool is shut down.
TStateCollection* GetStateCollection();
