// The one application object of the process, made on first use and never destroyed.
#include "platform/ui/Application.h"

TApplication* Application() {
    // Never destroyed: code that runs while the process ends may still ask for it.
    static TApplication* const app = new TApplication();
    return app;
}
