// Locale-aware case and collation through the Windows API, in the user's locale.
#include "platform/text/AnsiText.h"

#include <windows.h>

namespace {

String MapCase(StringView S, bool Upper) {
    String out(S);
    if (out.empty()) return out;
    auto* p = reinterpret_cast<LPWSTR>(out.data());
    if (Upper) CharUpperBuffW(p, static_cast<DWORD>(out.size()));
    else CharLowerBuffW(p, static_cast<DWORD>(out.size()));
    return out;
}

int Compare(StringView A, StringView B, DWORD Flags) {
    const int r = CompareStringW(LOCALE_USER_DEFAULT, Flags, reinterpret_cast<LPCWSTR>(A.data()), static_cast<int>(A.size()),
                                 reinterpret_cast<LPCWSTR>(B.data()), static_cast<int>(B.size()));
    return r == 0 ? 0 : r - CSTR_EQUAL;
}

}  // namespace

String AnsiUpperCase(StringView S) { return MapCase(S, true); }
String AnsiLowerCase(StringView S) { return MapCase(S, false); }
int AnsiCompareStr(StringView A, StringView B) { return Compare(A, B, 0); }
int AnsiCompareText(StringView A, StringView B) { return Compare(A, B, NORM_IGNORECASE); }

void ReleaseCollators() {}
