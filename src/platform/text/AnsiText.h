// Letter case and comparison by the user's locale, as the run-time library's Ansi... routines:
// every letter (not only a to z) changes case, letter by letter so that a text keeps its length ("ß"
// stays "ß"), and texts compare in the locale's collation order as words: a hyphen or an apostrophe
// counts only between texts that are otherwise equal ("coop" before "co-op" before "cop").
#pragma once

#include "platform/rtl/String.h"

String AnsiUpperCase(StringView S);
String AnsiLowerCase(StringView S);
// Negative, 0 or positive.
int AnsiCompareStr(StringView A, StringView B);
int AnsiCompareText(StringView A, StringView B);
// Frees the collators kept between calls (opened again on the next comparison); the module's unload
// calls it.
void ReleaseCollators();
inline bool AnsiSameText(StringView A, StringView B) { return AnsiCompareText(A, B) == 0; }
