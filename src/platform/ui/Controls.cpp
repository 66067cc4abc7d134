// The headless controls: parent links, bounds and the size message, focus, the simple controls.
#include "platform/ui/Controls.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

#include <algorithm>

namespace {

// The control that has the focus; a control that is freed lets go of it first.
TWinControl* GFocused = nullptr;

}  // namespace

// --- TFont ---

void TFont::SetName(const String& Value) {
    // An equal value returns before Changed, so the owning control is not asked to repaint for
    // nothing; the other setters do the same.
    if (FName == Value) return;
    FName = Value;
    Changed();
}

void TFont::SetSize(int Value) {
    if (FSize == Value) return;
    FSize = Value;
    Changed();
}

void TFont::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    Changed();
}

void TFont::Assign(const TPersistent* Source) {
    const auto* font = dynamic_cast<const TFont*>(Source);
    // A null source also ends up here, as the cast of null gives null.
    if (font == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    if (font == this) return;
    // The fields are copied directly, not through the setters, so that the listener hears of one
    // change instead of up to three. OnChange itself is not copied: it stays tied to the control
    // that owns this font.
    FName = font->FName;
    FSize = font->FSize;
    FColor = font->FColor;
    Changed();
}

void TFont::Changed() {
    if (OnChange) OnChange(this);
}

// --- TControl ---

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    // CMFontChanged is virtual and looked up when the font changes, so an override in a derived
    // control is reached although the link is made here.
    FFont.OnChange = [this](TObject*) { CMFontChanged(); };
}

TControl::~TControl() {
    FFont.OnChange = nullptr;
    SetParent(nullptr);
}

void TControl::SetParent(TWinControl* AParent) {
    if (FParent == AParent) return;
    if (AParent == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
    if (FParent != nullptr) {
        // The old parent's list must drop the control before FParent changes; a pointer left there
        // would outlive the control.
        auto& list = FParent->FControls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FParent = AParent;
    if (FParent != nullptr) {
        FParent->FControls.push_back(this);
        if (FAlign == alClient) FParent->AlignControls();
    }
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Compared before the fields are overwritten. A mere move sends no size message.
    const bool resized = AWidth != FWidth || AHeight != FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (resized) WMSize();
}

TPoint TControl::ClientToScreen(const TPoint& Point) const {
    // Each parent adds its own position: point (1, 2) of a control at (10, 20) on a form at (100,
    // 50) becomes (11, 22), then (111, 72).
    const TPoint at{FLeft + Point.X, FTop + Point.Y};
    return FParent != nullptr ? FParent->ClientToScreen(at) : at;
}

TPoint TControl::ScreenToClient(const TPoint& Point) const {
    // The control's origin on the screen is subtracted: with the origin at (110, 70), (111, 72)
    // gives (1, 2) again.
    const TPoint origin = ClientToScreen(TPoint{0, 0});
    return TPoint{Point.X - origin.X, Point.Y - origin.Y};
}

void TControl::SetAlign(TAlign Value) {
    if (FAlign == Value) return;
    FAlign = Value;
    if (FAlign == alClient && FParent != nullptr) FParent->AlignControls();
}

void TControl::SetVisible(bool Value) { FVisible = Value; }

void TControl::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    FEnabled = Value;
    CMEnabledChanged();
}

void TControl::SetColor(TColor Value) {
    if (FColor == Value) return;
    FColor = Value;
    FParentColor = false;
    Invalidate();
}

void TControl::SetCaption(const String& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    Invalidate();
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
    if (FPopupMenu == Value) return;
    // The notification moves from the old menu to the new one; without it a freed menu would leave
    // FPopupMenu dangling.
    if (FPopupMenu != nullptr) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (FPopupMenu != nullptr) FPopupMenu->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Cleared directly, since SetPopupMenu would call back into the menu that is being removed.
    if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::WMSize() { Resize(); }

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// --- TWinControl ---

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

// Frees the focus without calling DoExit, then detaches the children while FControls still exists.
// The loop ends because each SetParent(nullptr) erases the child from the list, so an override of
// SetParent must call the inherited one.
TWinControl::~TWinControl() {
    if (GFocused == this) GFocused = nullptr;
    while (!FControls.empty()) FControls.back()->SetParent(nullptr);
}

TControl* TWinControl::GetControls(int Index) const {
    if (Index < 0 || Index >= GetControlCount())
        throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    return FControls[static_cast<size_t>(Index)];
}

void TWinControl::HandleNeeded() {
    if (FHandleAllocated) return;
    if (GetParent() != nullptr) GetParent()->HandleNeeded();
    // Set before the loop below, because each child asks its parent for a window first; with the
    // flag still false the two calls would recurse without end.
    FHandleAllocated = true;
    CreateWnd();
    // The size is read again on each pass, so controls added meanwhile are reached too. Controls
    // that are not a TWinControl, such as TSpeedButton, are skipped.
    for (size_t i = 0; i < FControls.size(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(FControls[i])) child->HandleNeeded();
}

bool TWinControl::Focused() const { return GFocused == this; }

bool TWinControl::CanFocus() const {
    // One hidden or disabled ancestor is enough to refuse, so nothing on a form can take the focus
    // before the form is shown.
    for (const TControl* c = this; c != nullptr; c = c->GetParent())
        if (!c->GetVisible() || !c->GetEnabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    if (GFocused == this) return;
    // Raised before anything changes: the control that had the focus keeps it and gets no DoExit.
    if (!CanFocus()) throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
    TWinControl* previous = GFocused;
    // Moved before the handlers run, so OnExit of the previous control already finds this one in
    // FocusedControl.
    GFocused = this;
    if (previous != nullptr) previous->DoExit();
    DoEnter();
}

TWinControl* TWinControl::FocusedControl() { return GFocused; }

void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Must be worked out before the inherited call, which stores the new size. That call also runs
    // OnResize, so the handler runs before the aligned children are laid out.
    const bool resized = AWidth != GetWidth() || AHeight != GetHeight();
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (resized) AlignControls();
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::AlignControls() {
    // Every alClient child gets the whole client area, so several of them overlap. A child that
    // holds controls passes its new size on through its own SetBounds.
    for (size_t i = 0; i < FControls.size(); ++i)
        if (FControls[i]->GetAlign() == alClient) FControls[i]->SetBounds(0, 0, GetClientWidth(), GetClientHeight());
}

// Climbs to the topmost control and returns it if it is a form; a parentless form returns itself.
// The result is null for a null control or when the topmost one is no form.
TCustomForm* GetParentForm(const TControl* Control) {
    for (const TControl* c = Control; c != nullptr; c = c->GetParent())
        if (c->GetParent() == nullptr) return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
    return nullptr;
}

// --- TCustomPanel ---

TCustomPanel::TCustomPanel(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 185, 41); }

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
    FBevelOuter = Value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
    FBevelInner = Value;
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int Value) {
    FBevelWidth = Value;
    Invalidate();
}

// --- TEdit ---

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
}

void TEdit::SetText(const String& Value) {
    // Stops a handler that writes the same text back from calling OnChange again.
    if (FText == Value) return;
    FText = Value;
    Invalidate();
    if (OnChange) OnChange(this);
}

// --- TSpeedButton ---

TSpeedButton::TSpeedButton(TComponent* AOwner) : TControl(AOwner) { SetBounds(0, 0, 23, 22); }

void TSpeedButton::SetGlyph(const TBitmap& Value) {
    FGlyph = Value;
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int Value) {
    // Out-of-range counts are pulled to the nearest limit: 0 becomes 1 and 7 becomes 4.
    FNumGlyphs = std::clamp(Value, 1, 4);
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
    FLayout = Value;
    Invalidate();
}

// Overridden only to make the protected Click public, so that a program can press the button.
void TSpeedButton::Click() { TControl::Click(); }
