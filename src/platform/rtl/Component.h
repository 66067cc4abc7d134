// Components: objects with an owner that frees them, a name unique among the owner's components,
// and free notification, so that a component holding a reference to another learns when that one
// goes away.
#pragma once

#include "platform/rtl/Persistent.h"
#include "platform/rtl/String.h"

#include <cstdint>
#include <vector>

enum TOperation { opInsert, opRemove };

VELMORA_EXCEPTION(EComponentError, Exception)

class TComponent : public TPersistent {
    VELMORA_CLASS(TComponent, TPersistent)
public:
    // An owned component is freed by its owner; one without owner belongs to whoever made it.
    explicit TComponent(TComponent* AOwner);
    // Tells every component that asked for free notification, frees the owned components (last
    // first) and leaves the owner's list (the owner's components are told).
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* GetOwner() const { return FOwner; }
    const String& GetName() const { return FName; }
    // A name is empty or an identifier, unique (without letter case) among the owner's components;
    // otherwise EComponentError.
    virtual void SetName(const String& NewName);
    intptr_t GetTag() const { return FTag; }
    void SetTag(intptr_t Value) { FTag = Value; }

    int GetComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* GetComponents(int Index) const;
    int GetComponentIndex() const;
    TComponent* FindComponent(const String& AName) const;
    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);

    // AComponent receives Notification(this, opRemove) when this component is freed (and the
    // other way round); components of the same owner are told through the owner anyway.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    bool IsDestroying() const { return FDestroying; }

protected:
    // Called for an insertion into or removal from the owner and for a freed component that this
    // one asked to hear about; passes the news on to the owned components. An override calls the
    // inherited one and clears its references to AComponent on opRemove.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // Marks this component and its owned components as being freed.
    void Destroying();

private:
    void Insert(TComponent* AComponent);
    void Remove(TComponent* AComponent);
    void RemoveNotification(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    String FName;
    intptr_t FTag = 0;
    bool FDestroying = false;
    std::vector<TComponent*> FComponents;    // owned
    std::vector<TComponent*> FFreeNotifies;  // not owned; each link is kept on both sides
};
