// No desktop to show a box on: the text goes to standard error and the default button answers.
#include "platform/ui/MessageBox.h"

#include <cstdio>

int ShowSystemMessageBox(const String& Text, const String& Caption, unsigned Flags) {
    const std::string line = (Caption.empty() ? std::string() : U8(Caption) + ": ") + U8(Text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    return DefaultAnswer(Flags);
}
