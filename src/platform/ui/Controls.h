// Headless controls: position, size, state and events of the few controls the library's forms use,
// without a window behind them. The program (or a test) drives them through the same entry points a
// window's messages would reach: clicks, keys, focus, resizing, activation.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/EnumSet.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphics.h"

#include <cstdint>
#include <functional>

class TWinControl;
class TCustomForm;
class TPopupMenu;

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TEnumSet<TShiftStateItem, ssDouble>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TStartDragEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;

// Virtual key codes the controls react to.
inline constexpr uint16_t vkEscape = 0x1B;

enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TEnumSet<TAnchorKind, akBottom>;
// alClient: the control fills its parent's client area and follows its size.
enum TAlign { alNone, alClient };
using TCursor = int;
inline constexpr TCursor crDefault = 0;

// A font: what the controls need to size and colour their text. Every change is announced through
// OnChange, which the control that owns the font listens to.
class TFont : public TPersistent {
    VELMORA_CLASS(TFont, TPersistent)
public:
    const String& GetName() const { return FName; }
    void SetName(const String& Value);
    int GetSize() const { return FSize; }
    void SetSize(int Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    void Assign(const TPersistent* Source) override;

    TNotifyEvent OnChange;

private:
    void Changed();

    String FName = u"Tahoma";
    int FSize = 8;
    TColor FColor = clWindowText;
};

// The base of every control: bounds inside its parent, visibility, enabled state, colour, font and the
// mouse events. Parents do not own their controls; owners do (a parent freed first lets go of them).
class TControl : public TComponent {
    VELMORA_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* GetParent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    int GetLeft() const { return FLeft; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    int GetTop() const { return FTop; }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    int GetWidth() const { return FWidth; }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    int GetHeight() const { return FHeight; }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    // A change of size is handled as the window's size message (WMSize).
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    int GetClientWidth() const { return FWidth; }
    int GetClientHeight() const { return FHeight; }
    TRect GetClientRect() const { return TRect{0, 0, FWidth, FHeight}; }
    // Screen position of a point of the client area, and back. A control without a parent stands at
    // its Left and Top on the screen.
    TPoint ClientToScreen(const TPoint& Point) const;
    TPoint ScreenToClient(const TPoint& Point) const;

    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors GetAnchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value) { FAnchors = Value; }

    bool GetVisible() const { return FVisible; }
    virtual void SetVisible(bool Value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool Value) { FParentColor = Value; }
    TFont& GetFont() { return FFont; }
    const TFont& GetFont() const { return FFont; }
    void SetFont(const TFont& Value) { FFont.Assign(&Value); }
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool Value) { FParentFont = Value; }
    TCursor GetCursor() const { return FCursor; }
    void SetCursor(TCursor Value) { FCursor = Value; }
    const String& GetHint() const { return FHint; }
    void SetHint(const String& Value) { FHint = Value; }
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool Value) { FShowHint = Value; }
    bool GetParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value) { FParentShowHint = Value; }
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value);
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* Value);

    // Marks the control for painting, or paints it now; without a window both only count.
    void Invalidate() { ++FPaintRequests; }
    void Repaint() { ++FPaintRequests; }
    int GetPaintRequests() const { return FPaintRequests; }

    // What a mouse on the control's window would report, in client co-ordinates.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseMove(TShiftState Shift, int X, int Y);
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnResize;
    TStartDragEvent OnStartDrag;

protected:
    // Calls OnClick.
    virtual void Click();
    // The size message: calls Resize, which calls OnResize.
    virtual void WMSize();
    virtual void Resize();
    virtual void CMEnabledChanged() { Invalidate(); }
    virtual void CMFontChanged() { Invalidate(); }
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TWinControl;

    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clBtnFace;
    bool FParentColor = false;
    TFont FFont;
    bool FParentFont = true;
    TCursor FCursor = crDefault;
    String FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    String FCaption;
    TPopupMenu* FPopupMenu = nullptr;  // not owned; cleared by free notification
    int FPaintRequests = 0;
};

// A control that can hold other controls and take the keyboard focus. One control of the program has
// the focus at a time; moving it tells the one that loses it (DoExit) and the one that gains it
// (DoEnter).
class TWinControl : public TControl {
    VELMORA_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int GetControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* GetControls(int Index) const;

    int GetTabOrder() const { return FTabOrder; }
    void SetTabOrder(int Value) { FTabOrder = Value; }
    bool GetTabStop() const { return FTabStop; }
    void SetTabStop(bool Value) { FTabStop = Value; }
    bool GetCtl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value) { FCtl3D = Value; }
    bool GetParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value) { FParentCtl3D = Value; }

    // The window is made on first need: the parent's first, then this one's (CreateWnd), then the
    // windows of the controls on it.
    bool HandleAllocated() const { return FHandleAllocated; }
    void HandleNeeded();

    bool Focused() const;
    bool CanFocus() const;
    // Moves the focus here; the control that had it is told first. A control that cannot take the
    // focus (hidden or disabled, itself or a parent) raises EInvalidOperation.
    void SetFocus();
    // The control that has the focus, if any.
    static TWinControl* FocusedControl();

    // A key pressed while the control has the focus: calls OnKeyDown.
    virtual void KeyDown(uint16_t& Key, TShiftState Shift);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;

protected:
    virtual void CreateWnd() {}
    virtual void DoEnter();
    virtual void DoExit();
    // Lays out the controls aligned to the client area.
    void AlignControls();

private:
    friend class TControl;

    std::vector<TControl*> FControls;  // not owned
    int FTabOrder = -1;
    bool FTabStop = false;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    bool FHandleAllocated = false;
};

// The form a control stands on, or none.
TCustomForm* GetParentForm(const TControl* Control);

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A plain container with a bevelled edge and a caption.
class TCustomPanel : public TWinControl {
    VELMORA_CLASS(TCustomPanel, TWinControl)
public:
    explicit TCustomPanel(TComponent* AOwner);

    TBevelCut GetBevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    TBevelCut GetBevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);
    int GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int Value);

private:
    TBevelCut FBevelOuter = bvRaised;
    TBevelCut FBevelInner = bvNone;
    int FBevelWidth = 1;
};

// A one-line text box.
class TEdit : public TWinControl {
    VELMORA_CLASS(TEdit, TWinControl)
public:
    explicit TEdit(TComponent* AOwner);

    const String& GetText() const { return FText; }
    void SetText(const String& Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }

    TNotifyEvent OnChange;

private:
    String FText;
    bool FReadOnly = false;
};

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A button without a window of its own (it never takes the focus), showing a glyph.
class TSpeedButton : public TControl {
    VELMORA_CLASS(TSpeedButton, TControl)
public:
    explicit TSpeedButton(TComponent* AOwner);

    TBitmap& GetGlyph() { return FGlyph; }
    const TBitmap& GetGlyph() const { return FGlyph; }
    void SetGlyph(const TBitmap& Value);
    int GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int Value);
    TButtonLayout GetLayout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);

    // A click on the button: calls OnClick.
    void Click() override;

private:
    TBitmap FGlyph;
    int FNumGlyphs = 1;
    TButtonLayout FLayout = blGlyphLeft;
};
