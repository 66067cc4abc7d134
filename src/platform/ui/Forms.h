// Headless top-level windows: forms that are shown and hidden, the one active form, and the
// non-client activation that keeps a caption drawn active while a drop-down window has the
// activation.
#pragma once

#include "platform/rtl/EnumSet.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"

#include <memory>

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : std::uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TEnumSet<TBorderIcon, biHelp>;
// Where a form is placed when it is shown.
enum TPosition { poDesigned, poDefault, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };

// A top-level window. A new form is hidden; showing it makes it the active form, and the form that
// was active loses the activation (OnDeactivate). Hiding the active form takes the activation from it.
class TCustomForm : public TWinControl {
    VELMORA_CLASS(TCustomForm, TWinControl)
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
    TBorderIcons GetBorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons Value) { FBorderIcons = Value; }
    TPosition GetPosition() const { return FPosition; }
    void SetPosition(TPosition Value) { FPosition = Value; }

    void SetVisible(bool Value) override;
    void Show();
    void Hide();
    void Close() { Hide(); }

    // The form takes the activation, as a click on it would give it.
    void Activate();
    // The form loses the activation to a window of another program (or to none).
    void Deactivate();
    bool GetActive() const;
    static TCustomForm* ActiveForm();

    // Whether the caption is drawn as active: it follows the activation unless set, as the
    // non-client activation message sets it.
    bool GetCaptionActive() const { return FCaptionActive; }
    void SetCaptionActive(bool Value) { FCaptionActive = Value; }

    // A painter on the window's whole-window device context, frame and caption bar included.
    // Without a window behind it the painter paints nothing.
    virtual std::unique_ptr<TPainter> GetWindowPainter() { return NullPainter(); }

    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

private:
    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TPosition FPosition = poDesigned;
    bool FCaptionActive = false;
};

class TForm : public TCustomForm {
    VELMORA_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* AOwner = nullptr) : TCustomForm(AOwner) {}
};
