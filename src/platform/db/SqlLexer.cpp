// Tokenizer of statement texts (see SqlLexer.h).
#include "platform/db/SqlLexer.h"

namespace {

// Cuts a statement text into tokens that together cover it without a gap, so joining them gives
// the same text back. TokenizeSql picks the kind from the first one or two characters, lets a
// helper or a short loop find the end, and continues there; every branch moves on by at least one
// character, which ends the loop. The order of the tests matters, as an earlier one takes the text
// from a later one. The parameter scan is a filter over the same tokens.
bool IsWordStart(Char c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'@' || c == u'#' || c >= 0x80;
}
// Digits and the dollar sign continue a word but do not start one: "1ab" becomes the number "1"
// and the word "ab".
bool IsWordChar(Char c) { return IsWordStart(c) || (c >= u'0' && c <= u'9') || c == u'$'; }
bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }
bool IsSpace(Char c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

// End of a quoted run that starts at i (the opening quote) and closes with Close, doubled Close inside.
size_t QuotedEnd(StringView s, size_t i, Char Close) {
    size_t j = i + 1;
    while (j < s.size()) {
        if (s[j] == Close) {
            // A doubled closing character stands for itself and is stepped over as a pair: in
            // 'it''s' the quotes at 3 and 4 are skipped and the one at 6 ends the run, giving 7.
            if (j + 1 < s.size() && s[j + 1] == Close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return s.size();
}

size_t BlockCommentEnd(StringView s, size_t i) {
    int depth = 0;
    size_t j = i;
    while (j + 1 < s.size()) {
        if (s[j] == u'/' && s[j + 1] == u'*') {
            ++depth;
            j += 2;
        } else if (s[j] == u'*' && s[j + 1] == u'/') {
            j += 2;
            if (--depth == 0) return j;
        } else {
            ++j;
        }
    }
    return s.size();
}

size_t NumberEnd(StringView s, size_t i) {
    size_t j = i;
    // Hexadecimal returns early, since its digits include "e", which would otherwise be taken for
    // an exponent.
    if (s[j] == u'0' && j + 1 < s.size() && (s[j + 1] == u'x' || s[j + 1] == u'X')) {
        j += 2;
        while (j < s.size() && (IsDigit(s[j]) || (s[j] >= u'a' && s[j] <= u'f') || (s[j] >= u'A' && s[j] <= u'F'))) ++j;
        return j;
    }
    while (j < s.size() && IsDigit(s[j])) ++j;
    if (j < s.size() && s[j] == u'.') {
        ++j;
        while (j < s.size() && IsDigit(s[j])) ++j;
    }
    if (j < s.size() && (s[j] == u'e' || s[j] == u'E')) {
        // Looks ahead with k and moves j only once a digit is found: "1e+5" is one number, while
        // "1e" gives the number "1" and the word "e".
        size_t k = j + 1;
        if (k < s.size() && (s[k] == u'+' || s[k] == u'-')) ++k;
        if (k < s.size() && IsDigit(s[k])) {
            j = k;
            while (j < s.size() && IsDigit(s[j])) ++j;
        }
    }
    return j;
}

size_t SymbolEnd(StringView s, size_t i) {
    // Pairs are tried before the single character, so "<=" stays one symbol instead of "<" and
    // "=".
    static const char16_t* const two[] = {u"<>", u"<=", u">=", u"!=", u"!<", u"!>", u"||", u"+=", u"-=", u"*=", u"/="};
    if (i + 1 < s.size()) {
        for (const char16_t* t : two)
            if (s[i] == t[0] && s[i + 1] == t[1]) return i + 2;
    }
    return i + 1;
}

}  // namespace

bool TSqlToken::IsWord(StringView Keyword) const { return Kind == TSqlTokenKind::Word && SameText(Text, Keyword); }

String TSqlToken::ParamName() const {
    if (Kind != TSqlTokenKind::Param || Text.empty() || Text[0] != u':') return String();
    return Text.substr(1);
}

TSqlTokens TokenizeSql(StringView s) {
    TSqlTokens out;
    size_t i = 0;
    while (i < s.size()) {
        const Char c = s[i];
        size_t j;
        TSqlTokenKind kind;
        if (IsSpace(c)) {
            j = i;
            while (j < s.size() && IsSpace(s[j])) ++j;
            kind = TSqlTokenKind::Space;
        } else if (c == u'-' && i + 1 < s.size() && s[i + 1] == u'-') {
            // Stops before the line end, which becomes part of the next Space token.
            j = i;
            while (j < s.size() && s[j] != u'\n' && s[j] != u'\r') ++j;
            kind = TSqlTokenKind::Comment;
        } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
            j = BlockCommentEnd(s, i);
            kind = TSqlTokenKind::Comment;
        } else if (c == u'\'') {
            j = QuotedEnd(s, i, u'\'');
            kind = TSqlTokenKind::Text;
        } else if ((c == u'N' || c == u'n') && i + 1 < s.size() && s[i + 1] == u'\'') {
            // The quote opens one place after the N, and the N stays in the token. This test has
            // to come before the one for words, which would split off the N as a name.
            j = QuotedEnd(s, i + 1, u'\'');
            kind = TSqlTokenKind::Text;
        } else if (c == u'"') {
            j = QuotedEnd(s, i, u'"');
            kind = TSqlTokenKind::QuotedName;
        } else if (c == u'[') {
            j = QuotedEnd(s, i, u']');
            kind = TSqlTokenKind::BracketName;
        } else if (IsDigit(c) || (c == u'.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
            j = NumberEnd(s, i);
            kind = TSqlTokenKind::Number;
        } else if (IsWordStart(c)) {
            j = i;
            while (j < s.size() && IsWordChar(s[j])) ++j;
            kind = TSqlTokenKind::Word;
        } else if (c == u':' && i + 1 < s.size() && IsWordChar(s[i + 1]) && s[i + 1] != u'@') {
            j = i + 1;
            while (j < s.size() && IsWordChar(s[j])) ++j;
            kind = TSqlTokenKind::Param;
        } else if (c == u'?') {
            j = i + 1;
            kind = TSqlTokenKind::Param;
        } else {
            j = SymbolEnd(s, i);
            kind = TSqlTokenKind::Symbol;
        }
        out.push_back({kind, String(s.substr(i, j - i))});
        i = j;
    }
    return out;
}

String JoinSql(const TSqlTokens& Tokens) {
    String out;
    for (const auto& t : Tokens) out += t.Text;
    return out;
}

// A "?" adds an empty name, so the result has one entry for each marker: "a = ? or b = :x or c =
// :x" gives "", "x", "x".
std::vector<String> SqlParamNames(StringView Sql) {
    std::vector<String> names;
    for (const auto& t : TokenizeSql(Sql))
        if (t.Kind == TSqlTokenKind::Param) names.push_back(t.ParamName());
    return names;
}
