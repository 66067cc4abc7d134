// The database users: the parameters a session connects with (server, database, user name,
// password), read from the UserId.Sys file or given as a connection string, kept in one collection
// of the session pool with one current user.
//
// The installation's default user name and password (used when UserId.Sys names none) are settings
// of the installation: the environment variables VELMORA_DB_USER and VELMORA_DB_PASSWORD (see
// README). [Database] Backend=SQLite selects the embedded database, whose file DatabaseName names
// relative to the UserId.Sys folder; without Backend sessions go to SQL Server through ODBC
// ([Database] OdbcDriver= names the driver), and any other Backend value is refused.
#pragma once

#include "foundation/PoolTL.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/StringList.h"

#include <memory>

class TDbUserCollection;

// The text without "[" and "]" (server and database names may be written in brackets).
String StripBrackets(const String& S);

class TDbUser : public TCollectionItem {
    VELMORA_CLASS(TDbUser, TCollectionItem)
public:
    // Joins Collection and becomes its current user.
    explicit TDbUser(TDbUserCollection* Collection);
    ~TDbUser() override;

    TStringList& GetParams() { return *FParams; }
    const TStringList& GetParams() const { return *FParams; }
    // The INI file the user was read from; none for a user built from a connection string.
    TIniFile* GetSections() const { return FSections; }
    // "HostName" and "Database" without "[" and "]".
    String GetServerName() const;
    String GetDatabaseName() const;

protected:
    TIniFile* FSections = nullptr;
    int FPreviousIndex = -1;  // the current user before this one joined

private:
    std::unique_ptr<TStringList> FParams;
};

class TDbUserSys : public TDbUser {
    VELMORA_CLASS(TDbUserSys, TDbUser)
public:
    // Finds and reads UserId.Sys. When reading fails, the collection's current user is again the
    // one before (the new, empty user is never left current) and the failure passes on.
    TDbUserSys(TDbUserCollection* Collection, const String& ADbUserFilePath, TPoolType APoolType);
    ~TDbUserSys() override;

    TIniFile* GetIniUserID() const { return FIniUserID.get(); }

    // The four places looked in, in order (the host program's folder, this module's, the host's
    // parent folder, VELMORA_HOME); in each the file's name may have any letter case.
    static std::vector<String> CandidatePaths();

private:
    // The file given or found; logged as an information entry when a structured logger is set.
    String GetDbUserFilePath(const String& ADbUserFilePath, TPoolType APoolType);
    void Read(TPoolType APoolType);
    std::unique_ptr<TIniFile> FIniUserID;
};

class TDbUserCollection : public TCollection {
    VELMORA_CLASS(TDbUserCollection, TCollection)
public:
    TDbUserCollection();

    int GetIndex() const { return FIndex; }
    void SetIndex(int Value) { FIndex = Value; }
    // The user at Index; none while Index is -1.
    TDbUser* GetCurrentDbUser() const;
    TDbUser* GetItems(int Index) const { return static_cast<TDbUser*>(TCollection::GetItems(Index)); }
    // Makes a user with these parameters current (an existing one whose Params hold each of them
    // with the same value, else a new one) and returns its index.
    int Sync(const TStrings& AParams);

private:
    int FIndex = -1;
};
