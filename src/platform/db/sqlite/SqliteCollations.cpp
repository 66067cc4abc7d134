// The comparison rules of the embedded database, as those of the hotel database on SQL Server: the
// collation TSQL_BIN (trailing blanks do not count) and T-SQL LIKE. The order of TSQL and TSQL_N is
// SqliteTextOrder.cpp's.
#include "platform/db/sqlite/SqliteBackendInternal.h"
#include "platform/db/sqlite/SqliteCallbacks.h"

namespace {

size_t WithoutTrailingBlanks(const char16_t* s, size_t n) {
    while (n > 0 && s[n - 1] == u' ') --n;
    return n;
}

// T-SQL LIKE: % any run, _ one character, [abc], [a-z], [^abc], an escape character; a character
// matches those equal to it under the collation (letter case does not count, accents do), and a
// range those between its ends in the collation's order ([a-c] takes "å" and "Ç"). Every character of the pattern
// counts, its trailing blanks too; the blanks that end the text need no match, as the server matches a varchar ('abc  '
// LIKE 'abc', and 'abc ' LIKE 'abc_'), unless National: a national text's trailing blanks count.
bool LikeMatch(StringView P, StringView S, Char Escape, bool National) {
    auto cmp = [National](Char a, Char b) { return SqliteBackendInternal::CompareTextCharacters(a, b, National); };
    size_t p = 0, s = 0, starP = StringView::npos, starS = 0;
    auto classEnd = [&](size_t at) {
        size_t j = at + 1;
        if (j < P.size() && P[j] == u'^') ++j;
        if (j < P.size() && P[j] == u']') ++j;
        while (j < P.size() && P[j] != u']') ++j;
        return j;  // index of ']' or P.size()
    };
    auto matchOne = [&](size_t& at, Char c, bool& ok) {
        // Returns whether P[at] is a single-character element; advances at past it.
        if (Escape && P[at] == Escape && at + 1 < P.size()) {
            ok = cmp(P[at + 1], c) == 0;
            at += 2;
            return;
        }
        if (P[at] == u'_') {
            ok = true;
            ++at;
            return;
        }
        if (P[at] == u'[') {
            const size_t end = classEnd(at);
            if (end < P.size()) {
                size_t j = at + 1;
                bool negate = false;
                if (P[j] == u'^') {
                    negate = true;
                    ++j;
                }
                bool hit = false;
                for (; j < end; ++j) {
                    if (j + 2 < end && P[j + 1] == u'-') {
                        if (cmp(P[j], c) <= 0 && cmp(c, P[j + 2]) <= 0) hit = true;
                        j += 2;
                    } else if (cmp(P[j], c) == 0) {
                        hit = true;
                    }
                }
                ok = hit != negate;
                at = end + 1;
                return;
            }
        }
        ok = cmp(P[at], c) == 0;
        ++at;
    };
    auto blanksFrom = [&](size_t at) { return S.find_first_not_of(u' ', at) == StringView::npos; };
    while (s < S.size()) {
        if (!National && p == P.size() && blanksFrom(s)) return true;
        if (p < P.size() && P[p] == u'%' && !(Escape && P[p] == Escape)) {
            starP = ++p;
            starS = s;
            continue;
        }
        if (p < P.size()) {
            size_t next = p;
            bool ok = false;
            matchOne(next, S[s], ok);
            if (ok) {
                p = next;
                ++s;
                continue;
            }
        }
        if (starP == StringView::npos) return false;
        p = starP;
        s = ++starS;
    }
    while (p < P.size() && P[p] == u'%') ++p;
    return p == P.size();
}

}  // namespace

namespace SqliteBackendInternal {

int CompareTsqlBinary(void*, int Bytes1, const void* S1, int Bytes2, const void* S2) {
    const auto* a = static_cast<const char16_t*>(S1);
    const auto* b = static_cast<const char16_t*>(S2);
    const StringView x(a, WithoutTrailingBlanks(a, Bytes1 / 2)), y(b, WithoutTrailingBlanks(b, Bytes2 / 2));
    const int r = x.compare(y);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

void LikeFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv) {
    if (sqlite3_value_type(Argv[0]) == SQLITE_NULL || sqlite3_value_type(Argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(Ctx);
    Char escape = 0;
    if (Argc == 3) {
        const String e = ValueText16(Argv[2]);
        if (e.size() != 1) return sqlite3_result_error(Ctx, "The ESCAPE clause takes one character.", -1);
        escape = e[0];
    }
    const bool national = SqliteFunctionData(Ctx) != nullptr;
    sqlite3_result_int(Ctx, LikeMatch(ValueText16(Argv[0]), ValueText16(Argv[1]), escape, national) ? 1 : 0);
}

}  // namespace SqliteBackendInternal
