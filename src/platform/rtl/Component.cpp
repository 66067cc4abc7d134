// Component ownership and free notification.
#include "platform/rtl/Component.h"

#include <algorithm>

namespace {

bool IsValidIdent(const String& S) {
    if (S.empty()) return false;
    auto alpha = [](Char c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (!alpha(S[0])) return false;
    return std::all_of(S.begin() + 1, S.end(), [&](Char c) { return alpha(c) || (c >= u'0' && c <= u'9'); });
}

// Drops every occurrence of C; a pointer that is not in the list changes nothing.
void Erase(std::vector<TComponent*>& List, TComponent* C) {
    List.erase(std::remove(List.begin(), List.end(), C), List.end());
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    Destroying();
    // Each one told removes its link to this component, which shortens the list.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        other->Notification(this, opRemove);
        // The inherited Notification has normally cut the link by now. If an override did not call
        // it, the link is cut here on both sides, as the loop would otherwise never end.
        if (!FFreeNotifies.empty() && FFreeNotifies.back() == other) {
            FFreeNotifies.pop_back();
            Erase(other->FFreeNotifies, this);
        }
    }
    while (!FComponents.empty()) {
        TComponent* child = FComponents.back();
        // Unlinking first clears the child's FOwner, so its destructor does not call back into
        // RemoveComponent of this half-destroyed owner.
        Remove(child);
        delete child;
    }
    if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

// The flag also ends repeated calls: a child marked through its owner returns at once when its own
// destructor gets here.
void TComponent::Destroying() {
    if (FDestroying) return;
    FDestroying = true;
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::SetName(const String& NewName) {
    if (FName == NewName) return;
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError(u"'" + NewName + u"' is not a valid component name");
    if (!NewName.empty() && FOwner != nullptr) {
        const TComponent* other = FOwner->FindComponent(NewName);
        // The lookup ignores letter case, so changing "edit1" to "Edit1" finds this component
        // itself, which is allowed.
        if (other != nullptr && other != this)
            throw EComponentError(u"A component named " + NewName + u" already exists");
    }
    FName = NewName;
}

TComponent* TComponent::GetComponents(int Index) const {
    if (Index < 0 || Index >= GetComponentCount())
        throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    return FComponents[static_cast<size_t>(Index)];
}

int TComponent::GetComponentIndex() const {
    if (FOwner == nullptr) return -1;
    const auto& list = FOwner->FComponents;
    const auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const String& AName) const {
    if (AName.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, AName)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (AComponent == nullptr) return;
    // Checked before the old owner is left, so a name clash leaves the component where it was.
    if (!AComponent->FName.empty() && FindComponent(AComponent->FName) != nullptr)
        throw EComponentError(u"A component named " + AComponent->FName + u" already exists");
    if (AComponent->FOwner != nullptr) AComponent->FOwner->RemoveComponent(AComponent);
    Insert(AComponent);
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent->FOwner != this) return;
    // Sent while AComponent is still in the list, so it hears of its own removal too.
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
    AComponent->FOwner = nullptr;
    Erase(FComponents, AComponent);
}

// Links both sides by calling itself crosswise: A stores B, B stores A, and the third call finds B
// already stored and stops.
void TComponent::FreeNotification(TComponent* AComponent) {
    if (AComponent == nullptr || AComponent == this) return;
    if (FOwner != nullptr && AComponent->FOwner == FOwner) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) != FFreeNotifies.end()) return;
    FFreeNotifies.push_back(AComponent);
    AComponent->FreeNotification(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    RemoveNotification(AComponent);
    if (AComponent != nullptr) AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) { Erase(FFreeNotifies, AComponent); }

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // Cuts the link on both sides, which is what shortens the list the destructor works through.
    if (Operation == opRemove && AComponent != nullptr) RemoveFreeNotification(AComponent);
    // Backwards, as a component told may free one of its fellows.
    for (size_t i = FComponents.size(); i > 0; --i) {
        // The list may have shrunk during a call: if the one at i = 5 frees two of five, 4 is
        // skipped and the loop goes on at 3.
        if (i > FComponents.size()) continue;
        FComponents[i - 1]->Notification(AComponent, Operation);
    }
}
