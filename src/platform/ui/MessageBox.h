// Message boxes through a replaceable handler: on Windows the system's box, on Linux a line on standard
// error with the default answer; tests put a recorder in place.
#pragma once

#include "platform/rtl/String.h"

#include <functional>

// Buttons and icons, with the system's values.
enum TMsgBoxFlags : unsigned {
    mbfOK = 0x0,
    mbfOKCancel = 0x1,
    mbfAbortRetryIgnore = 0x2,
    mbfYesNoCancel = 0x3,
    mbfYesNo = 0x4,
    mbfRetryCancel = 0x5,
    mbfIconError = 0x10,
    mbfIconQuestion = 0x20,
    mbfIconWarning = 0x30,
    mbfIconInformation = 0x40,
    mbfDefButton2 = 0x100,
    mbfDefButton3 = 0x200,
};

// Answers, with the system's values.
enum TMsgBoxAnswer : int { idOK = 1, idCancel = 2, idAbort = 3, idRetry = 4, idIgnore = 5, idYes = 6, idNo = 7 };

using TMessageBoxHandler = std::function<int(const String& Text, const String& Caption, unsigned Flags)>;

// Shows a modal box and gives the answer.
int ShowMessageBox(const String& Text, const String& Caption, unsigned Flags = mbfOK);
// ShowMessageBox with the program's title and an OK button.
void ShowMessage(const String& Text);

// Replaces the handler (an empty one restores the default) and returns the previous one.
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler Handler);

// The answer a box gives when nobody can click: its default button.
int DefaultAnswer(unsigned Flags);
