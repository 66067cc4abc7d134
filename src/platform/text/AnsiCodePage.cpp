// Pure ASCII needs no converter: both directions copy it as it is.
#include "platform/text/AnsiCodePage.h"

std::string StringToAnsiSlow(StringView Text);    // per platform
String AnsiToStringSlow(std::string_view Bytes);  // per platform

std::string StringToAnsi(StringView Text) {
    Char any = 0;
    for (Char c : Text) any |= c;
    if (any >= 0x80) return StringToAnsiSlow(Text);
    return std::string(Text.begin(), Text.end());
}

String AnsiToString(std::string_view Bytes) {
    unsigned char any = 0;
    for (char b : Bytes) any |= static_cast<unsigned char>(b);
    if (any >= 0x80) return AnsiToStringSlow(Bytes);
    return String(reinterpret_cast<const unsigned char*>(Bytes.data()),
                  reinterpret_cast<const unsigned char*>(Bytes.data()) + Bytes.size());
}
