// The token helpers of the T-SQL translator (see TsqlRewrites.h).
#include "platform/db/sqlite/TsqlRewrites.h"

namespace TsqlRewrite {

// Supplies the token-level steps for rewriting T-SQL as SQLite text: splitting the source into
// tokens, pairing parentheses, finding calls and their arguments, and joining tokens back into a
// string. Most helpers work on a token list and plain indexes into it, so an index or range holds
// only while that list stays unchanged. RewriteCalls pairs the parentheses once, then WriteCalls
// offers each function call to a rule, which reads the arguments through TCall and writes its
// replacement to a separate output list. Constructs that cannot be handled end in an
// ETsqlUnsupported exception instead of a partial result.
[[noreturn]] void Unsupported(const String& Construct) {
    throw ETsqlUnsupported(u"The embedded database does not support " + Construct + u".");
}

// Drops blank tokens and limits the combined depth of open parentheses and CASE blocks. Closers
// without an opener are ignored, so neither counter falls below zero and an END that closes no
// CASE does not matter.
Toks Significant(StringView Sql) {
    Toks out;
    int parens = 0, cases = 0;
    for (auto& t : TokenizeSql(Sql)) {
        if (t.IsBlank()) continue;
        if (IsOpen(t)) ++parens;
        else if (IsClose(t) && parens > 0) --parens;
        else if (t.IsWord(u"CASE")) ++cases;
        else if (t.IsWord(u"END") && cases > 0) --cases;
        if (parens + cases > MaxNesting)
            Unsupported(u"expressions nested deeper than " + IntToStr(MaxNesting) + u" levels");
        out.push_back(std::move(t));
    }
    return out;
}

// Index of the parenthesis that closes the one at Open.
size_t Matching(const Toks& t, size_t Open) {
    int depth = 0;
    for (size_t i = Open; i < t.size(); ++i) {
        if (IsOpen(t[i])) ++depth;
        else if (IsClose(t[i]) && --depth == 0) return i;
    }
    Unsupported(u"an unclosed parenthesis");
}

// The comma-separated parts between t[Open] = "(" and its match.
std::vector<Toks> SplitArgs(const Toks& t, size_t Open, size_t Close) {
    std::vector<Toks> args(1);
    int depth = 0;
    for (size_t i = Open + 1; i < Close; ++i) {
        if (IsOpen(t[i])) ++depth;
        if (IsClose(t[i])) --depth;
        // Only commas at depth 0 separate arguments; those inside a nested call stay in its part.
        if (depth == 0 && t[i].IsSymbol(u",")) {
            args.emplace_back();
            continue;
        }
        args.back().push_back(t[i]);
    }
    // "()" means no arguments, not one empty argument. An empty part next to a comma is kept.
    if (args.size() == 1 && args[0].empty()) args.clear();
    return args;
}

// Links each parenthesis to its partner in both directions in one pass, using a stack of open
// positions. Stray closers and unclosed openers keep NoPartner, and Closing reports the latter
// when asked for one.
std::vector<size_t> Partners(const Toks& t) {
    std::vector<size_t> partner(t.size(), NoPartner);
    std::vector<size_t> open;
    for (size_t i = 0; i < t.size(); ++i) {
        if (IsOpen(t[i])) {
            open.push_back(i);
        } else if (IsClose(t[i]) && !open.empty()) {
            partner[i] = open.back();
            partner[open.back()] = i;
            open.pop_back();
        }
    }
    return partner;
}

size_t Closing(const std::vector<size_t>& Partner, size_t Open) {
    if (Open >= Partner.size() || Partner[Open] == NoPartner) Unsupported(u"an unclosed parenthesis");
    return Partner[Open];
}

// Returns half-open index ranges instead of copies. For f(a, g(b, c)) with f at 0 and Open at 1,
// the closer is at 10 and the ranges are [2,3) and [4,10).
std::vector<std::pair<size_t, size_t>> ArgRanges(const Toks& t, const std::vector<size_t>& Partner, size_t Open) {
    const size_t close = Closing(Partner, Open);
    std::vector<std::pair<size_t, size_t>> args;
    if (close == Open + 1) return args;
    size_t from = Open + 1;
    for (size_t i = Open + 1; i < close; ++i) {
        // Jumps to the nested closer, and the loop increment then steps past it, so inner commas
        // are not seen.
        if (IsOpen(t[i]) && Partner[i] != NoPartner) i = Partner[i];
        else if (t[i].IsSymbol(u",")) {
            args.emplace_back(from, i);
            from = i + 1;
        }
    }
    args.emplace_back(from, close);
    return args;
}

void Append(Toks& Out, const Toks& More) { Out.insert(Out.end(), More.begin(), More.end()); }

// Out = Before + Call "(" args joined by "," ")".
Toks Call(StringView Name, const std::vector<Toks>& Args) {
    Toks out = Lex(Name);
    out.push_back({K::Symbol, u"("});
    for (size_t i = 0; i < Args.size(); ++i) {
        if (i) out.push_back({K::Symbol, u","});
        Append(out, Args[i]);
    }
    out.push_back({K::Symbol, u")"});
    return out;
}

// These words may stand before a parenthesis without being a function name, as in IN (...) or
// VALUES (...).
bool IsKeyword(const TSqlToken& t) {
    static const char16_t* const keywords[] = {
        u"AND", u"OR",      u"NOT",    u"IN",    u"EXISTS", u"WHEN",   u"THEN",     u"ELSE",      u"CASE",
        u"END", u"VALUES",  u"AS",     u"ON",    u"WHERE",  u"SELECT", u"DISTINCT", u"ALL",       u"TOP",
        u"IF",  u"FROM",    u"JOIN",   u"INNER", u"OUTER",  u"CROSS",  u"FULL",     u"BY",        u"LIMIT",
        u"SET", u"OPTION",  u"WITH",   u"INTO",  u"TABLE",  u"UNION",  u"EXCEPT",   u"INTERSECT", u"LIKE",
        u"IS",  u"BETWEEN", u"HAVING", u"GROUP", u"ORDER",  u"RETURN", u"ESCAPE",   u"COLLATE"};
    if (!t.Is(K::Word)) return false;
    for (auto* k : keywords)
        if (t.IsWord(k)) return true;
    return false;
}

bool IsFunctionCall(const Toks& t, size_t i) {
    return t[i].Is(K::Word) && i + 1 < t.size() && IsOpen(t[i + 1]) && !IsKeyword(t[i]);
}

// After INTO, TABLE or UPDATE a word names a table, so Join keeps the space in "INTO t (" but
// writes "COUNT(" tightly. The caller checks for the parenthesis.
bool IsCallName(const Toks& t, size_t i) {
    if (!t[i].Is(K::Word) || IsKeyword(t[i])) return false;
    return !(i > 0 && (t[i - 1].IsWord(u"INTO") || t[i - 1].IsWord(u"TABLE") || t[i - 1].IsWord(u"UPDATE")));
}

String Join(const Toks& t) {
    String out;
    for (size_t i = 0; i < t.size(); ++i) {
        const auto& tok = t[i];
        if (i > 0) {
            const auto& prev = t[i - 1];
            const bool tight = tok.IsSymbol(u",") || tok.IsSymbol(u")") || tok.IsSymbol(u".") || tok.IsSymbol(u";") ||
                               prev.IsSymbol(u"(") || prev.IsSymbol(u".") || (IsOpen(tok) && IsCallName(t, i - 1));
            if (!tight) out += u' ';
        }
        out += tok.Text;
    }
    return out;
}

bool IsNameToken(const TSqlToken& t) { return t.Is(K::Word) || t.Is(K::BracketName) || t.Is(K::QuotedName); }
// The name inside brackets or double quotes, its doubled closing character read as one.
String Unbracket(const TSqlToken& t) {
    if (!t.Is(K::BracketName) && !t.Is(K::QuotedName)) return t.Text;
    const Char close = t.Text.back();
    String out;
    for (size_t i = 1; i + 1 < t.Text.size(); ++i) {
        out += t.Text[i];
        // Skips the second half of a doubled closer: [a]]b] gives a]b. The bound on i + 2 keeps
        // the final delimiter from counting as half of a pair.
        if (t.Text[i] == close && i + 2 < t.Text.size() && t.Text[i + 1] == close) ++i;
    }
    return out;
}

String SqliteQuotedName(StringView Name) {
    // SQLite has no escape for "]" inside brackets, so such names take double quotes with inner
    // quotes doubled: a]"b becomes "a]""b".
    if (Name.find(u']') == StringView::npos) return u"[" + String(Name) + u"]";
    String out = u"\"";
    for (Char c : Name) out += c == u'"' ? String(u"\"\"") : String(1, c);
    return out + u"\"";
}

TSqlToken SqliteNameToken(StringView Name) {
    String text = SqliteQuotedName(Name);
    const K kind = text[0] == u'[' ? K::BracketName : K::QuotedName;
    return {kind, std::move(text)};
}

namespace {

void WriteCalls(const Toks& t, const std::vector<size_t>& Partner, const TCallRule& Rule, size_t Begin, size_t End,
                Toks& Out) {
    for (size_t i = Begin; i < End; ++i) {
        if (IsFunctionCall(t, i)) {
            TCall call(t, Partner, Rule, i);
            // A rule that returns true has written the whole replacement, so the scan resumes
            // after the call's closer. On false the name is copied and the scan moves on into the
            // arguments, where nested calls get their own turn. A rule must therefore write
            // nothing before it declines.
            if (Rule(call, Out)) {
                i = Closing(Partner, i + 1);
                continue;
            }
        }
        Out.push_back(t[i]);
    }
}

}  // namespace

// Ranges are worked out on first use, so a rule that declines by name alone neither pays for them
// nor fails on an unclosed parenthesis.
const std::vector<std::pair<size_t, size_t>>& TCall::Args() {
    if (!Paired) {
        ArgList = ArgRanges(t, Partner, Name + 1);
        Paired = true;
    }
    return ArgList;
}

void TCall::Expect(size_t Count, const String& What) {
    if (Args().size() != Count) Unsupported(What + u" with " + IntToStr(Args().size()) + u" arguments");
}

// Runs the same rule over the range, so calls nested in an argument are rewritten too.
void TCall::Write(size_t Begin, size_t End, Toks& Out) const { WriteCalls(t, Partner, Rule, Begin, End, Out); }

// Space tokens in Shape are placeholders whose text is a zero-based argument index; text that is
// not a number means 0. The index is not checked here, so the argument count must be established
// first, for example with Expect.
void TCall::Put(const Toks& Shape, Toks& Out) {
    for (const TSqlToken& tok : Shape) {
        if (!tok.Is(K::Space)) {
            Out.push_back(tok);
            continue;
        }
        const auto& arg = Args()[static_cast<size_t>(StrToIntDef(tok.Text, 0))];
        Write(arg.first, arg.second, Out);
    }
}

void RewriteCalls(Toks& t, const TCallRule& Rule) {
    const std::vector<size_t> partner = Partners(t);
    Toks out;
    out.reserve(t.size());
    WriteCalls(t, partner, Rule, 0, t.size(), out);
    // Replaced only at the end, because the partner indexes refer to the original list; if a rule
    // throws, t is left as it was.
    t = std::move(out);
}

}  // namespace TsqlRewrite
