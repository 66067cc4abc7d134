// The ANSI code page on Windows: the system's (CP_ACP).
#include "platform/text/AnsiCodePage.h"

#include <windows.h>

std::string StringToAnsiSlow(StringView Text) {
    if (Text.empty()) return std::string();
    const auto* w = reinterpret_cast<const wchar_t*>(Text.data());
    const int len = static_cast<int>(Text.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, w, len, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w, len, out.data(), n, nullptr, nullptr);
    return out;
}

String AnsiToStringSlow(std::string_view Bytes) {
    if (Bytes.empty()) return String();
    const int len = static_cast<int>(Bytes.size());
    const int n = MultiByteToWideChar(CP_ACP, 0, Bytes.data(), len, nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, Bytes.data(), len, out.data(), n);
    return String(out.begin(), out.end());
}

String GetAnsiCodePage() { return u"windows-" + IntToStr(GetACP()); }

bool SetAnsiCodePage(const String&) { return false; }

void ReleaseAnsiCodePage() {}
