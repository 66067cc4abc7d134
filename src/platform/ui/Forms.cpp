// Showing, hiding and activating forms.
#include "platform/ui/Forms.h"

namespace {

// The active form; a form that is freed lets go of it without telling anybody.
TCustomForm* GActive = nullptr;

}  // namespace

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    // Only the flag is cleared: the form's own SetVisible would go through Hide and Deactivate.
    TControl::SetVisible(false);
    SetBounds(0, 0, 320, 240);
}

TCustomForm::~TCustomForm() {
    if (GActive == this) GActive = nullptr;
}

void TCustomForm::SetVisible(bool Value) {
    if (Value) Show();
    else Hide();
}

void TCustomForm::Show() {
    // Set before the window is made and OnActivate runs, because CanFocus refuses the controls of
    // a hidden form.
    TControl::SetVisible(true);
    HandleNeeded();
    Activate();
}

void TCustomForm::Hide() {
    if (!GetVisible()) return;
    TControl::SetVisible(false);
    Deactivate();
}

void TCustomForm::Activate() {
    if (GActive == this) return;
    TCustomForm* previous = GActive;
    // The activation moves before either handler runs, so the previous form's OnDeactivate already
    // finds this form in ActiveForm.
    GActive = this;
    FCaptionActive = true;
    if (previous != nullptr) {
        previous->FCaptionActive = false;
        if (previous->OnDeactivate) previous->OnDeactivate(previous);
    }
    if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
    // A form that is not active must not clear another form's activation.
    if (GActive != this) return;
    GActive = nullptr;
    FCaptionActive = false;
    if (OnDeactivate) OnDeactivate(this);
}

bool TCustomForm::GetActive() const { return GActive == this; }

TCustomForm* TCustomForm::ActiveForm() { return GActive; }
