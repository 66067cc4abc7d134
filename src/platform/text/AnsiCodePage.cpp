// Pure ASCII needs no converter: both directions copy it as it is.
#include "platform/text/AnsiCodePage.h"

std::string StringToAnsiSlow(StringView Text);      // per platform
String AnsiToStringSlow(std::string_view Bytes);   // per platform

std::string StringToAnsi(StringView Text) {
    std::string out;
    out.reserve(Text.size());
    for (Char c : Text) {
        if (c >= 0x80) return StringToAnsiSlow(Text);
        out.push_back(static_cast<char>(c));
    }
    return out;
}

String AnsiToString(std::string_view Bytes) {
    String out;
    out.reserve(Bytes.size());
    for (char b : Bytes) {
        if (static_cast<unsigned char>(b) >= 0x80) return AnsiToStringSlow(Bytes);
        out.push_back(static_cast<Char>(b));
    }
    return out;
}
