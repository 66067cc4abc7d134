// The application object as the library asks it: the program's main form, when it has one. A program
// without forms (a service, a host of this module) has none.
#pragma once

class TCustomForm;

class TApplication {
public:
    TCustomForm* GetMainForm() const { return FMainForm; }
    // Not owned: the program owns its main form and clears it here before freeing it.
    void SetMainForm(TCustomForm* Value) { FMainForm = Value; }

private:
    TCustomForm* FMainForm = nullptr;
};

// The one application object of the process; it lives until the process ends.
TApplication* Application();
