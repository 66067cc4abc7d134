// Headless menus: a popup menu and its items, each with a caption and a click event.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

#include <memory>
#include <vector>

// A menu entry. The entries added to an item belong to it and are freed with it; an entry freed
// on its own (by its owner) leaves its parent item's list.
class TMenuItem : public TComponent {
    VELMORA_CLASS(TMenuItem, TComponent)
public:
    explicit TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}
    ~TMenuItem() override;

    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }

    int GetCount() const { return static_cast<int>(FItems.size()); }
    TMenuItem* GetItems(int Index) const;
    TMenuItem* GetParent() const { return FParent; }
    // Adds Item at the end; Item leaves the item it stood under before.
    void Add(TMenuItem* Item);
    void Remove(TMenuItem* Item);

    // The user picks the entry: OnClick is called when it is enabled.
    virtual void Click();

    TNotifyEvent OnClick;

private:
    String FCaption;
    bool FEnabled = true;
    TMenuItem* FParent = nullptr;
    std::vector<TMenuItem*> FItems;  // owned
};

// A menu that pops up over a control; its entries are the items of its root item.
class TPopupMenu : public TComponent {
    VELMORA_CLASS(TPopupMenu, TComponent)
public:
    explicit TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FItems(std::make_unique<TMenuItem>(nullptr)) {}

    TMenuItem& GetItems() { return *FItems; }
    const TMenuItem& GetItems() const { return *FItems; }

private:
    std::unique_ptr<TMenuItem> FItems;
};
