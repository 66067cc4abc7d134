// The subject-observer pair.
#include "foundation/zqObserver.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>

TzqObserver::~TzqObserver() { SetSubject(nullptr); }

void TzqObserver::Update(int32_t Msg, TObject* Data) {
    if (FOnUpdate && !IsUpdating()) FOnUpdate(this, Msg, Data);
}

void TzqObserver::Call(int32_t Msg, TObject* Caller, const TVarRecArray& Data) {
    if (FOnCall) FOnCall->Invoke(this, Msg, Caller, Data);
}

void TzqObserver::SetSubject(TzqSubject* AValue) {
    if (FSubject != nullptr) FSubject->Detach(this);
    if (AValue != nullptr) AValue->Attach(this);
}

TzqSubject::~TzqSubject() { Clear(); }

void TzqSubject::Attach(TzqObserver* AObserver) {
    if (AObserver == nullptr || HasObserver(AObserver)) return;
    // An observer in another subject's list would stay there after it is freed.
    if (AObserver->FSubject != nullptr) AObserver->FSubject->Detach(AObserver);
    FList.push_back(AObserver);
    AObserver->FSubject = this;
}

void TzqSubject::Remove(TzqObserver* AObserver) {
    auto It = std::find(FList.begin(), FList.end(), AObserver);
    if (It != FList.end()) FList.erase(It);
}

void TzqSubject::Detach(TzqObserver* AObserver) {
    if (AObserver == nullptr) return;
    Remove(AObserver);
    if (AObserver->FSubject == this) AObserver->FSubject = nullptr;
}

std::unique_ptr<TzqObserver> TzqSubject::CreateAttached(TzqUpdateNotifyEvent AOnUpdate) {
    auto Observer = std::make_unique<TzqObserver>();
    Observer->SetOnUpdate(std::move(AOnUpdate));
    Attach(Observer.get());
    return Observer;
}

void TzqSubject::Clear() {
    while (!FList.empty()) {
        TzqObserver* Last = FList.back();
        if (Last->FSubject == this) Last->SetSubject(nullptr);
        else FList.pop_back();  // never loop on an entry that does not detach itself
    }
}

bool TzqSubject::HasObserver(const TzqObserver* AObserver) const {
    return std::find(FList.begin(), FList.end(), AObserver) != FList.end();
}

void TzqSubject::CheckIndex(int I) const {
    if (I < 0 || I >= GetCount()) throw EListError(u"List index out of bounds (" + IntToStr(I) + u")");
}

TzqObserver* TzqSubject::GetItem(int I) const {
    CheckIndex(I);
    return FList[static_cast<size_t>(I)];
}

void TzqSubject::SetItem(int I, TzqObserver* AObserver) {
    CheckIndex(I);
    TzqObserver* Old = FList[static_cast<size_t>(I)];
    if (Old == AObserver) return;
    if (AObserver == nullptr) {
        Detach(Old);
        return;
    }
    if (AObserver->FSubject != nullptr && AObserver->FSubject != this) AObserver->FSubject->Detach(AObserver);
    Remove(AObserver);  // a member moved to position I stays listed once
    auto It = std::find(FList.begin(), FList.end(), Old);
    *It = AObserver;
    AObserver->FSubject = this;
    if (Old->FSubject == this) Old->FSubject = nullptr;
}

void TzqSubject::Notify(int32_t Msg, TObject* Data) {
    if (!FEnabled) return;
    const TVarRecArray Values{TVarRec::Object(Data)};
    // The count is read anew each round: an observer may detach itself while it is notified.
    for (int I = 0; I < GetCount(); ++I) {
        TzqObserver* Observer = FList[static_cast<size_t>(I)];
        try {
            Observer->Update(Msg, Data);
            // An observer that left the list in its update (and may be gone) gets no call.
            if (I < GetCount() && FList[static_cast<size_t>(I)] == Observer) Observer->Call(Msg, nullptr, Values);
        } catch (Exception& E) {
            E.SetMessage(ClassName() + u".Notify: " + IntToStr(I));
            throw;
        }
    }
}

void TzqSubject::Notify(int32_t Msg, TObject* Caller, const TVarRecArray& Data) {
    if (!FEnabled) return;
    for (int I = 0; I < GetCount(); ++I) FList[static_cast<size_t>(I)]->Call(Msg, Caller, Data);
}
