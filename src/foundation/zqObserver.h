// A small subject-observer pair. A subject keeps an ordered, non-owning list of observers and notifies
// them with a message number and data; an observer belongs to at most one subject at a time.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/VarRec.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TzqSubject;
class TzqObserver;

using TzqUpdateNotifyEvent = std::function<void(TzqObserver* Sender, int32_t Msg, TObject* Data)>;

// A reference-counted callable: hold it in a std::shared_ptr.
class TzqCallNotify {
public:
    virtual ~TzqCallNotify() = default;
    virtual void Invoke(TzqObserver* Sender, int32_t Msg, TObject* Caller, const TVarRecArray& Data) = 0;
};
using TzqCallNotifyEvent = std::shared_ptr<TzqCallNotify>;

class TzqObserver : public TObject {
    VELMORA_CLASS(TzqObserver, TObject)
public:
    TzqObserver() = default;
    // Detaches from its subject.
    ~TzqObserver() override;
    TzqObserver(const TzqObserver&) = delete;
    TzqObserver& operator=(const TzqObserver&) = delete;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() {
        if (FUpdateCount > 0) --FUpdateCount;
    }
    bool IsUpdating() const { return FUpdateCount > 0; }
    int32_t GetUpdateCount() const { return FUpdateCount; }

    // Calls OnUpdate unless updating.
    virtual void Update(int32_t Msg, TObject* Data);
    // Calls OnCall, also while updating.
    virtual void Call(int32_t Msg, TObject* Caller, const TVarRecArray& Data);

    TzqSubject* GetSubject() const { return FSubject; }
    // Detaches from the current subject, then attaches to AValue when given.
    void SetSubject(TzqSubject* AValue);

    const TzqUpdateNotifyEvent& GetOnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(TzqUpdateNotifyEvent AValue) { FOnUpdate = std::move(AValue); }
    const TzqCallNotifyEvent& GetOnCall() const { return FOnCall; }
    void SetOnCall(TzqCallNotifyEvent AValue) { FOnCall = std::move(AValue); }

private:
    friend class TzqSubject;
    int32_t FUpdateCount = 0;
    TzqSubject* FSubject = nullptr;
    TzqUpdateNotifyEvent FOnUpdate;
    TzqCallNotifyEvent FOnCall;
};

class TzqSubject : public TObject {
    VELMORA_CLASS(TzqSubject, TObject)
public:
    TzqSubject() = default;
    // Detaches every observer; the observers live on.
    ~TzqSubject() override;
    TzqSubject(const TzqSubject&) = delete;
    TzqSubject& operator=(const TzqSubject&) = delete;

    // Appends AObserver (taking it from the subject it had before); nothing for null or a member.
    void Attach(TzqObserver* AObserver);
    // Removes its first occurrence and clears its subject.
    void Detach(TzqObserver* AObserver);
    // A new observer with OnUpdate set, attached here; the caller owns it.
    std::unique_ptr<TzqObserver> CreateAttached(TzqUpdateNotifyEvent AOnUpdate);
    void Clear();
    bool HasObserver(const TzqObserver* AObserver) const;

    int GetCount() const { return static_cast<int>(FList.size()); }
    // The observer at position I (from 0); raises EListError outside the list.
    TzqObserver* GetItem(int I) const;
    // Replaces the observer at position I; the one replaced is detached, the new one joins here.
    void SetItem(int I, TzqObserver* AObserver);

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool AValue) { FEnabled = AValue; }

    // Each observer's Update, then its Call with Data as an object value, in list order. An exception
    // of an observer gets the message "<class>.Notify: <position>" and goes on; later ones are skipped.
    void Notify(int32_t Msg, TObject* Data);
    // Each observer's Call; exceptions pass unchanged.
    void Notify(int32_t Msg, TObject* Caller, const TVarRecArray& Data);

private:
    void CheckIndex(int I) const;
    void Remove(TzqObserver* AObserver);

    std::vector<TzqObserver*> FList;
    bool FEnabled = true;
};
