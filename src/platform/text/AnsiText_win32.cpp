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

}  // namespace

// SORT_STRINGSORT: a hyphen and an apostrophe are symbols like any other here; AnsiText.cpp gives them
// their word-sort place on both systems.
int AnsiCollate(StringView A, StringView B, bool IgnoreCase) {
    const DWORD flags = SORT_STRINGSORT | (IgnoreCase ? NORM_IGNORECASE : 0);
    const int r =
        CompareStringW(LOCALE_USER_DEFAULT, flags, reinterpret_cast<LPCWSTR>(A.data()), static_cast<int>(A.size()),
                       reinterpret_cast<LPCWSTR>(B.data()), static_cast<int>(B.size()));
    return r == 0 ? 0 : r - CSTR_EQUAL;
}

String AnsiUpperCase(StringView S) { return MapCase(S, true); }
String AnsiLowerCase(StringView S) { return MapCase(S, false); }

void ReleaseCollators() {}
