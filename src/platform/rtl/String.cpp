// UTF-16 text primitives with the run-time library's 1-based positions and clipping rules.
#include "platform/rtl/String.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <limits>

// Converts between UTF-8 and UTF-16, searches, cuts and compares text, and turns integers into
// text and back. Malformed input to the converters gives U+FFFD instead of an error. Pos, Copy,
// Delete and Insert count UTF-16 units from 1, so a character beyond U+FFFF takes two positions.
// TryStrToInt64 does the number parsing; TryStrToInt narrows its range, and the StrTo functions
// add an exception or a default. Letter case is folded for A to Z alone.
String Utf8ToString(std::string_view utf8) {
    String out;
    out.reserve(utf8.size());
    size_t i = 0;
    const size_t n = utf8.size();
    auto bad = [&] { out.push_back(0xFFFD); };
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            bad();
            ++i;
            continue;
        }
        // i + extra is the index of the sequence's last byte, so it has to be below n.
        if (i + static_cast<size_t>(extra) >= n) {
            // Cut short by the end of the text: one replacement for the sequence's bytes, and
            // whatever else follows is read on.
            bad();
            for (++i; i < n && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80; ++i) {
            }
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            bad();
            // Skips the lead byte alone, so the byte that broke the sequence is read again as a
            // possible start: C3 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        i += extra + 1;
        if (cp >= 0x10000) {
            // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits
            // 0x3D give D83D and whose low ten bits 0x200 give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<Char>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<Char>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<Char>(cp));
        }
    }
    return out;
}

std::string StringToUtf8(StringView text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        // A high surrogate counts only with a low one right behind it, and the extra step consumes
        // that second unit. A lone surrogate has no UTF-8 form and is replaced.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // Four, six and six bits: U+20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

int Pos(StringView Sub, StringView S, int Offset) {
    if (Sub.empty() || Offset < 1 || Offset > Length(S)) return 0;
    const size_t at = S.find(Sub, static_cast<size_t>(Offset - 1));
    // find counts from 0 and the answer from 1, which leaves 0 free for "not found".
    return at == StringView::npos ? 0 : static_cast<int>(at) + 1;
}

String Copy(StringView S, int Index, int Count) {
    const int len = Length(S);
    // Moving Index up does not shorten Count: Copy of "abc" from 0 for 2 gives "ab".
    if (Index < 1) Index = 1;
    if (Count <= 0 || Index > len) return String();
    const int avail = len - Index + 1;
    // Count is held against what is left instead of adding it to Index, a sum that could overflow
    // for a very large Count.
    return String(S.substr(static_cast<size_t>(Index - 1), static_cast<size_t>(std::min(Count, avail))));
}

void Delete(String& S, int Index, int Count) {
    const int len = Length(S);
    // Unlike Copy, an Index below 1 is not moved up: nothing is deleted.
    if (Index < 1 || Index > len || Count <= 0) return;
    S.erase(static_cast<size_t>(Index - 1), static_cast<size_t>(std::min(Count, len - Index + 1)));
}

void Insert(StringView Source, String& S, int Index) {
    if (Source.empty()) return;
    // Length + 1 is the place behind the last character, so a larger Index appends and one below 1
    // inserts at the front.
    Index = std::clamp(Index, 1, Length(S) + 1);
    S.insert(static_cast<size_t>(Index - 1), Source);
}

String TrimLeft(StringView S) {
    size_t i = 0;
    while (i < S.size() && S[i] <= u' ') ++i;
    return String(S.substr(i));
}

String TrimRight(StringView S) {
    size_t n = S.size();
    while (n > 0 && S[n - 1] <= u' ') --n;
    return String(S.substr(0, n));
}

String Trim(StringView S) {
    // Every unit up to the space counts as blank, so tabs and line ends go too, while U+00A0
    // stays. The second loop stops at i, so text of blanks alone gives an empty string.
    size_t i = 0, n = S.size();
    while (i < n && S[i] <= u' ') ++i;
    while (n > i && S[n - 1] <= u' ') --n;
    return String(S.substr(i, n - i));
}

String UpperCase(StringView S) {
    String r(S);
    for (auto& c : r)
        if (c >= u'a' && c <= u'z') c = static_cast<Char>(c - 32);
    return r;
}

String LowerCase(StringView S) {
    String r(S);
    for (auto& c : r)
        if (c >= u'A' && c <= u'Z') c = static_cast<Char>(c + 32);
    return r;
}

int CompareStr(StringView A, StringView B) {
    const int c = A.compare(B);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareText(StringView A, StringView B) {
    const size_t n = std::min(A.size(), B.size());
    for (size_t i = 0; i < n; ++i) {
        Char a = A[i], b = B[i];
        // Folding to upper case also settles the order against the signs between "Z" and "a": "a"
        // sorts before "_".
        if (a >= u'a' && a <= u'z') a = static_cast<Char>(a - 32);
        if (b >= u'a' && b <= u'z') b = static_cast<Char>(b - 32);
        if (a != b) return a < b ? -1 : 1;
    }
    if (A.size() == B.size()) return 0;
    // With equal beginnings the shorter text comes first.
    return A.size() < B.size() ? -1 : 1;
}

bool SameText(StringView A, StringView B) { return A.size() == B.size() && CompareText(A, B) == 0; }

String IntToStr(int64_t Value) {
    const std::string s = std::to_string(Value);
    return String(s.begin(), s.end());
}

String IntToHex(uint64_t Value, int Digits) {
    static const char16_t hex[] = u"0123456789ABCDEF";
    String r;
    // The loop runs at least once, so 0 still gives a digit. Digits is a minimum: 0x1234 with 2
    // stays "1234".
    do {
        r.insert(r.begin(), hex[Value & 0xF]);
        Value >>= 4;
    } while (Value != 0);
    while (Length(r) < Digits) r.insert(r.begin(), u'0');
    return r;
}

bool TryStrToInt64(StringView S, int64_t& Value) {
    size_t i = 0, n = S.size();
    while (i < n && S[i] == u' ') ++i;
    while (n > i && S[n - 1] == u' ') --n;
    if (i >= n) return false;
    bool neg = false;
    if (S[i] == u'+' || S[i] == u'-') {
        neg = S[i] == u'-';
        ++i;
    }
    int base = 10;
    // The base mark follows the sign, so "-$10" reads as -16.
    if (i < n && S[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && S[i] == u'0' && (S[i + 1] == u'x' || S[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or base mark without digits is no number.
    if (i >= n) return false;
    uint64_t acc = 0;
    // The magnitude is gathered unsigned, and a negative number may be one larger, so that the
    // lowest int64_t can be read.
    const uint64_t limit =
        neg ? uint64_t(std::numeric_limits<int64_t>::max()) + 1 : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < n; ++i) {
        const Char c = S[i];
        int d;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else return false;
        // Tested before multiplying, so acc cannot wrap. At 922337203685477580 a further 7 just
        // fits the positive limit, while for 8 the quotient is one lower and the text is refused.
        if (acc > (limit - d) / base) return false;
        acc = acc * base + d;
    }
    // Value is written on success alone. Negating in unsigned arithmetic also holds for the lowest
    // value, whose magnitude does not fit int64_t.
    Value = neg ? static_cast<int64_t>(0 - acc) : static_cast<int64_t>(acc);
    return true;
}

bool TryStrToInt(StringView S, int& Value) {
    int64_t v;
    // v is set only when the parse succeeds, so that test has to come first.
    if (!TryStrToInt64(S, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    Value = static_cast<int>(v);
    return true;
}

int StrToInt(StringView S) {
    int v;
    if (!TryStrToInt(S, v)) throw EConvertError(u"'" + String(S) + u"' is not a valid integer value");
    return v;
}

int64_t StrToInt64(StringView S) {
    int64_t v;
    if (!TryStrToInt64(S, v)) throw EConvertError(u"'" + String(S) + u"' is not a valid integer value");
    return v;
}

int StrToIntDef(StringView S, int Default) {
    int v;
    // Default also stands in for a number that is valid but too large for int.
    return TryStrToInt(S, v) ? v : Default;
}

String StringOfChar(Char C, int Count) { return Count > 0 ? String(static_cast<size_t>(Count), C) : String(); }
