// The order of texts under the hotel database's collation, SQL_Latin1_General_CP1_CI_AS, as the
// collations TSQL (varchar, char, text) and TSQL_N (nvarchar, nchar, ntext) give it, and the rebuild
// of a database's indexes when the order they were built in is not this build's.
//
// The server orders the two kinds of text by different rules under one collation name:
// - varchar is ordered by the collation's sort order for code page 1252, a dictionary order that
//   compares character by character through one weight per character: a letter with an accent is a
//   letter of its own that follows its base letter and every other accented form of it before the next
//   letter (a < á < å < ä < æ < b, o < ö < ø < p, s < š < ß < t), letter case does not count, accents
//   do, and the hyphen and the apostrophe are symbols like any other ("co-op" before "coat"). No
//   character stands for two ("ß" is no "ss", "æ" no "ae").
// - nvarchar is ordered by the Unicode rules of the matching Windows collation: the whole text is
//   compared by its letters first and by its accents after (so "Åa" < "Ab"), "ß" is "ss", "æ" is "ae"
//   and "œ" is "oe", and the hyphen and the apostrophe count only between texts that are equal
//   without them ("coop" < "co-op" < "cork"). ICU's root collator gives these rules, told to take
//   ß, æ and œ as their two letters.
// Trailing blanks count in neither (the server pads the shorter text with blanks).
//
// Where the weights of the code page's characters come from: the server's table is not published
// beyond the rules above, so the places of the characters, letters, digits and symbols alike, are
// those of Unicode's default order (ICU's root collator), taken one character at a time; the letters
// with no base letter follow the alphabet (þ after z) as they do there.
//
// A varchar column of the embedded database holds any character, where the server's column would
// hold only those of the code page (it keeps the nearest one, else "?"). Such a character sorts just
// after the code page's character it is made from (ā and Ą after a, before á), and one that is made
// from none sorts after every character of the code page, by its code point. Two texts that differ in
// such a character never compare equal, so that a unique index the embedded database built before
// keeps holding its rows.
//
// Every comparison is a total order, and two texts that compare equal are those SQLite's indexes
// must take for one value: the case pairs, and for nvarchar what the Unicode rules take as equal.
#include "platform/db/sqlite/SqliteBackendInternal.h"
#include "platform/db/sqlite/TsqlTranslator.h"

#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The weights of varchar's order, one per code point of the Basic Multilingual Plane; a weight is the
// place of the code page's character (its class: a letter and its other case share one) shifted
// left by Shift, plus one and the folded code point for a character outside the code page.
constexpr int Shift = 21;
constexpr uint32_t AfterCodePage = 0x3FF;  // the class after every character of the code page

struct TVarcharWeights {
    std::vector<uint32_t> Bmp = std::vector<uint32_t>(0x10000);

    TVarcharWeights() {
        UErrorCode err = U_ZERO_ERROR;
        UCollator* root = ucol_open("", &err);
        UConverter* cp1252 = ucnv_open("windows-1252", &err);
        const UNormalizer2* nfkd = unorm2_getNFKDInstance(&err);
        if (U_FAILURE(err)) {
            // Without ICU's data every text sorts by its folded code points.
            for (uint32_t c = 0; c < 0x10000; ++c)
                Bmp[c] = (AfterCodePage << Shift) + u_foldCase(c, U_FOLD_CASE_DEFAULT);
            ucol_close(root);
            ucnv_close(cp1252);
            return;
        }
        ucol_setStrength(root, UCOL_TERTIARY);
        ucol_setAttribute(root, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &err);
        // The code page's characters, each by its folded form (the class of its case pair).
        std::vector<UChar> classes;
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            UChar u[2];
            UErrorCode e = U_ZERO_ERROR;
            if (ucnv_toUChars(cp1252, u, 2, &byte, 1, &e) != 1 || U_FAILURE(e) || u[0] == 0xFFFD) continue;
            const UChar folded = static_cast<UChar>(u_foldCase(u[0], U_FOLD_CASE_DEFAULT));
            if (std::find(classes.begin(), classes.end(), folded) == classes.end()) classes.push_back(folded);
        }
        ucnv_close(cp1252);
        // Control characters and the soft hyphen, which Unicode's order passes over, come first, by
        // their code; the others in Unicode's order.
        auto ignorable = [&](UChar c) { return ucol_strcoll(root, &c, 1, &c, 0) == UCOL_EQUAL; };
        std::stable_sort(classes.begin(), classes.end(), [&](UChar a, UChar b) {
            const bool ia = ignorable(a), ib = ignorable(b);
            if (ia != ib) return ia;
            if (ia) return a < b;
            const UCollationResult r = ucol_strcoll(root, &a, 1, &b, 1);
            return r == UCOL_EQUAL ? a < b : r == UCOL_LESS;
        });
        std::vector<uint32_t> classOf(0x10000, 0);
        for (size_t i = 0; i < classes.size(); ++i) classOf[classes[i]] = static_cast<uint32_t>(i + 1);
        for (uint32_t c = 0; c < 0x10000; ++c) {
            const uint32_t folded = u_foldCase(c, U_FOLD_CASE_DEFAULT);
            const uint32_t own = folded < 0x10000 ? classOf[folded] : 0;
            if (own != 0) {
                Bmp[c] = own << Shift;
                continue;
            }
            // Outside the code page: after the character it is made from, else after the code page.
            UChar src = static_cast<UChar>(c), parts[32];
            UErrorCode e = U_ZERO_ERROR;
            const int32_t n = U16_IS_SURROGATE(src) ? 0 : unorm2_normalize(nfkd, &src, 1, parts, 32, &e);
            uint32_t base = 0;
            if (U_SUCCESS(e) && n > 0 && !(n == 1 && parts[0] == src)) {
                const uint32_t f = u_foldCase(parts[0], U_FOLD_CASE_DEFAULT);
                base = f < 0x10000 ? classOf[f] : 0;
            }
            Bmp[c] = ((base != 0 ? base : AfterCodePage) << Shift) + 1 + folded;
        }
        ucol_close(root);
    }
};

const TVarcharWeights& VarcharWeights() {
    static const TVarcharWeights weights;
    return weights;
}

uint32_t WeightOf(const std::vector<uint32_t>& Bmp, UChar32 C) {
    if (C < 0) C = 0xFFFD;
    return C < 0x10000 ? Bmp[static_cast<size_t>(C)] : (AfterCodePage << Shift) + 1 + static_cast<uint32_t>(C);
}

int32_t WithoutTrailingBlanks(const char* S, int32_t N) {
    while (N > 0 && S[N - 1] == ' ') --N;
    return N;
}

// nvarchar's collator: ICU's root order, letter case not counted, ß, æ and œ taken as the two letters
// they stand for, as the Windows rules take them (the root order has an accent's difference there).
UCollator* OpenNationalCollator() {
    static const UChar rules[] = u"&ss<<<\u00DF<<<\u1E9E&ae<<<\u00E6<<<\u00C6&oe<<<\u0153<<<\u0152";
    UErrorCode err = U_ZERO_ERROR;
    UParseError parse;
    UCollator* c = ucol_openRules(rules, -1, UCOL_DEFAULT, UCOL_SECONDARY, &parse, &err);
    if (U_FAILURE(err)) {
        err = U_ZERO_ERROR;
        c = ucol_open("", &err);
        if (U_FAILURE(err)) return nullptr;
        ucol_setStrength(c, UCOL_SECONDARY);
    }
    ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &err);
    return c;
}

// Opened once; ICU's comparisons on one collator may run on many threads at once.
UCollator* NationalCollator() {
    static const std::unique_ptr<UCollator, void (*)(UCollator*)> c(OpenNationalCollator(), ucol_close);
    return c.get();
}

// The hyphen and the apostrophe, which nvarchar's order weighs only where the rest is equal.
bool WordSortMark(char C) { return C == '-' || C == '\''; }

// nvarchar's order of plain ASCII texts, without ICU: the collator gives each ASCII character one
// weight of its letters' level and the same accents' weight, so that two such texts compare as the
// sequences of those weights, the characters it passes over (control characters) and the marks left
// out. Rank is the place of that weight, the same for a letter's two cases; 0 for those left out.
struct TAsciiRanks {
    uint8_t Rank[128] = {};

    explicit TAsciiRanks(UCollator* C) {
        std::vector<UChar> chars;
        for (UChar c = 0; c < 128; ++c)
            if (!WordSortMark(static_cast<char>(c)) && ucol_strcoll(C, &c, 1, &c, 0) != UCOL_EQUAL) chars.push_back(c);
        std::stable_sort(chars.begin(), chars.end(),
                         [&](UChar a, UChar b) { return ucol_strcoll(C, &a, 1, &b, 1) == UCOL_LESS; });
        uint8_t rank = 0;
        for (size_t i = 0; i < chars.size(); ++i) {
            if (i == 0 || ucol_strcoll(C, &chars[i - 1], 1, &chars[i], 1) != UCOL_EQUAL) ++rank;
            Rank[chars[i]] = rank;
        }
    }
};

bool Ascii(const char* S, int32_t N) {
    unsigned char any = 0;
    for (int32_t i = 0; i < N; ++i) any |= static_cast<unsigned char>(S[i]);
    return any < 0x80;
}

int CompareAscii(const uint8_t* Rank, const char* A, int32_t Na, const char* B, int32_t Nb) {
    int32_t i = 0, j = 0;
    for (;;) {
        while (i < Na && Rank[static_cast<unsigned char>(A[i])] == 0) ++i;
        while (j < Nb && Rank[static_cast<unsigned char>(B[j])] == 0) ++j;
        if (i == Na || j == Nb) return i < Na ? 1 : j < Nb ? -1 : 0;
        const uint8_t ra = Rank[static_cast<unsigned char>(A[i])], rb = Rank[static_cast<unsigned char>(B[j])];
        if (ra != rb) return ra < rb ? -1 : 1;
        ++i;
        ++j;
    }
}

// S without its hyphens and apostrophes into Out; whether there were any.
bool WithoutMarks(const char* S, int32_t N, std::string& Out) {
    if (std::find_if(S, S + N, WordSortMark) == S + N) return false;
    Out.clear();
    std::copy_if(S, S + N, std::back_inserter(Out), [](char c) { return !WordSortMark(c); });
    return true;
}

int Sign(int R) { return R < 0 ? -1 : R > 0 ? 1 : 0; }

}  // namespace

namespace SqliteBackendInternal {

int CompareVarcharText(void*, int Bytes1, const void* S1, int Bytes2, const void* S2) {
    const auto* a = static_cast<const uint8_t*>(S1);
    const auto* b = static_cast<const uint8_t*>(S2);
    const int32_t na = WithoutTrailingBlanks(static_cast<const char*>(S1), Bytes1);
    const int32_t nb = WithoutTrailingBlanks(static_cast<const char*>(S2), Bytes2);
    const std::vector<uint32_t>& bmp = VarcharWeights().Bmp;
    int32_t i = 0, j = 0;
    while (i < na && j < nb) {
        // The same ASCII character weighs the same: the common prefix of two keys costs no look-up.
        if (a[i] == b[j] && a[i] < 0x80) {
            ++i;
            ++j;
            continue;
        }
        UChar32 ca, cb;
        U8_NEXT(a, i, na, ca);
        U8_NEXT(b, j, nb, cb);
        const uint32_t wa = WeightOf(bmp, ca), wb = WeightOf(bmp, cb);
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    return i < na ? 1 : j < nb ? -1 : 0;
}

int CompareNationalText(void*, int Bytes1, const void* S1, int Bytes2, const void* S2) {
    const auto* a = static_cast<const char*>(S1);
    const auto* b = static_cast<const char*>(S2);
    const int32_t na = WithoutTrailingBlanks(a, Bytes1), nb = WithoutTrailingBlanks(b, Bytes2);
    UCollator* c = NationalCollator();
    if (c == nullptr) return CompareVarcharText(nullptr, na, a, nb, b);
    static const TAsciiRanks ascii(c);
    if (Ascii(a, na) && Ascii(b, nb)) {
        if (const int r = CompareAscii(ascii.Rank, a, na, b, nb); r != 0) return r;
    } else {
        thread_local std::string xa, xb;
        const bool ma = WithoutMarks(a, na, xa), mb = WithoutMarks(b, nb, xb);
        UErrorCode err = U_ZERO_ERROR;
        const UCollationResult r =
            ucol_strcollUTF8(c, ma ? xa.data() : a, ma ? static_cast<int32_t>(xa.size()) : na, mb ? xb.data() : b,
                             mb ? static_cast<int32_t>(xb.size()) : nb, &err);
        if (r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
    }
    // Equal but for their marks: the text whose first mark comes earlier, or that has more, is the
    // greater ("coop" < "co-op" < "-coop").
    int32_t i = 0, j = 0;
    for (;;) {
        while (i < na && !WordSortMark(a[i])) ++i;
        while (j < nb && !WordSortMark(b[j])) ++j;
        if (i == na || j == nb) return i < na ? 1 : j < nb ? -1 : 0;
        if (i != j) return i < j ? 1 : -1;
        if (a[i] != b[j]) return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
}

int CompareTextCharacters(char32_t A32, char32_t B32, bool National) {
    if (A32 == B32) return 0;
    const auto A = static_cast<UChar32>(A32), B = static_cast<UChar32>(B32);
    if (!National) {
        const std::vector<uint32_t>& bmp = VarcharWeights().Bmp;
        const uint32_t wa = WeightOf(bmp, A), wb = WeightOf(bmp, B);
        return wa == wb ? 0 : wa < wb ? -1 : 1;
    }
    UCollator* c = NationalCollator();
    UChar x[2], y[2];
    int32_t nx = 0, ny = 0;
    U16_APPEND_UNSAFE(x, nx, A);
    U16_APPEND_UNSAFE(y, ny, B);
    if (c == nullptr) return Sign(static_cast<int>(u_foldCase(A, 0)) - static_cast<int>(u_foldCase(B, 0)));
    const UCollationResult r = ucol_strcoll(c, x, nx, y, ny);
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

int TextOrderVersion() {
    // The first byte numbers this unit's rules (the old order, case-folded code points, recorded
    // none); the others are ICU's collator version, whose data the weights come from.
    constexpr int rules = 1;
    UVersionInfo v{};
    if (UCollator* c = NationalCollator()) ucol_getVersion(c, v);
    return (rules << 24) | (v[0] << 16) | (v[1] << 8) | v[2];
}

namespace {

int UserVersion(sqlite3* Db, int& Version) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(Db, "PRAGMA main.user_version", -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        Version = sqlite3_column_int(st, 0);
        rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return rc;
}

}  // namespace

// The order a database's indexes were built in is kept in the file's user version, which nothing
// else of the embedded database uses. A database whose recorded order is not this build's (one made
// before the order had a version records none) has the indexes of its text columns built again, by the
// first session that opens it: under the database's write lock, so that of the sessions opening it at
// once one rebuilds and the others, once the lock is theirs, find the version recorded.
int SettleTextOrder(sqlite3* Db, String& Message) {
    const int current = TextOrderVersion();
    int recorded = 0;
    int rc = UserVersion(Db, recorded);
    if (rc != SQLITE_OK || recorded == current || sqlite3_db_readonly(Db, "main") == 1) return rc;
    rc = sqlite3_exec(Db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = UserVersion(Db, recorded);
    if (rc == SQLITE_OK && recorded != current) {
        const std::string sql = "REINDEX " + U8(TsqlCollation) + "; REINDEX " + U8(TsqlNationalCollation) +
                                "; PRAGMA main.user_version = " + std::to_string(current);
        rc = sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Message = Utf8ToString(sqlite3_errmsg(Db));
        sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
}

}  // namespace SqliteBackendInternal
