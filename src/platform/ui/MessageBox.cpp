// The replaceable message-box handler.
#include "platform/ui/MessageBox.h"

#include "platform/os/Paths.h"

// Gets a box's answer from the installed handler or, without one, from the platform's function,
// and works out the default button's answer for a box nobody can click.
int ShowSystemMessageBox(const String& Text, const String& Caption, unsigned Flags);  // per platform

namespace {
TMessageBoxHandler* Handler = nullptr;  // a pointer: no global object with a constructor
}  // namespace

int DefaultAnswer(unsigned Flags) {
    // Rows are button kinds, columns the default button: mbfYesNo with mbfDefButton2 is 0x104, so
    // kind 4 and def 1 give idNo.
    static constexpr int answers[6][3] = {{idOK, idOK, idOK},           {idOK, idCancel, idCancel},
                                          {idAbort, idRetry, idIgnore}, {idYes, idNo, idCancel},
                                          {idYes, idNo, idNo},          {idRetry, idCancel, idCancel}};
    const unsigned kind = Flags & 0xF;
    const unsigned def = (Flags >> 8) & 0xF;
    if (kind > 5) return idOK;
    return answers[kind][def > 2 ? 0 : def];
}

int ShowMessageBox(const String& Text, const String& Caption, unsigned Flags) {
    if (Handler && *Handler) return (*Handler)(Text, Caption, Flags);
    return ShowSystemMessageBox(Text, Caption, Flags);
}

void ShowMessage(const String& Text) {
    String title = ExtractFileName(HostProgramPath());
    const size_t dot = title.find_last_of(u'.');
    // "app.exe" becomes "app"; a name whose one dot comes first stays whole.
    if (dot != String::npos && dot > 0) title.resize(dot);
    ShowMessageBox(Text, title, mbfOK);
}

TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler NewHandler) {
    // The old handler is moved out before the delete, so the caller can put it back later.
    TMessageBoxHandler previous = Handler ? std::move(*Handler) : TMessageBoxHandler();
    delete Handler;
    Handler = NewHandler ? new TMessageBoxHandler(std::move(NewHandler)) : nullptr;
    return previous;
}
