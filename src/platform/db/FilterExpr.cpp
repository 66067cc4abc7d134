// Filter expressions (see FilterExpr.h): a recursive-descent reader over a small tokenizer, and a
// tree whose leaves are constants and fields.
#include "platform/db/FilterExpr.h"

#include "platform/text/AnsiText.h"

#include <vector>

namespace {

// Turns a filter text into a tree and tests that tree against the current values of a data set's
// fields. Tokenize cuts the whole text into tokens ending with End, and TParser reads them by
// recursive descent, from OR down to single operands. BindNode then gives each field node its
// TField pointer, which has to happen before Eval runs on a tree with fields. Eval walks the tree
// for a yes or no, leaving comparisons to CompareValues. Errors in the text are raised while
// parsing; values that cannot be compared later just make a condition false.
enum class TTok { End, Name, Text, Number, LParen, RParen, Comma, Op };

struct TToken {
    TTok Kind = TTok::End;
    String Text;  // the name, the text constant, the number's digits, or the operator
    // Zero-based index of the token's first character, the opening quote or bracket included;
    // SyntaxError adds 1 for the message.
    int Pos = 0;
};

// Every character above 127 counts as a letter, so accented names need no brackets.
bool IsNameStart(Char c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c > 127; }
bool IsNameChar(Char c) { return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'.'; }
bool IsDigit(Char c) { return c >= u'0' && c <= u'9'; }

// Being noreturn lets callers such as the default branch of Primary end without returning a node.
[[noreturn]] void SyntaxError(StringView Text, int Pos, const String& What) {
    throw EDatabaseError(u"Filter expression '" + String(Text) + u"': " + What + u" at position " + IntToStr(Pos + 1));
}

std::vector<TToken> Tokenize(StringView s) {
    std::vector<TToken> out;
    size_t i = 0;
    while (i < s.size()) {
        const Char c = s[i];
        const int at = static_cast<int>(i);
        if (c <= u' ') {
            ++i;
        } else if (c == u'\'' || c == u'"') {
            String v;
            ++i;
            for (;;) {
                if (i >= s.size()) SyntaxError(s, at, u"unterminated text");
                if (s[i] == c) {
                    // A doubled quote stands for one: 'it''s' gives it's. The other quote
                    // character is ordinary text here, since just the one that opened the constant
                    // is compared.
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        v.push_back(c);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v.push_back(s[i++]);
            }
            out.push_back({TTok::Text, v, at});
        } else if (c == u'[') {
            // The name runs to the first closing bracket and may hold spaces or signs: [Order No]
            // gives the name Order No.
            const size_t close = s.find(u']', i);
            if (close == StringView::npos) SyntaxError(s, at, u"unterminated name");
            out.push_back({TTok::Name, String(s.substr(i + 1, close - i - 1)), at});
            // A minus or a leading point starts a number where an operand can begin: at the start,
            // or after an operator, an opening parenthesis or a comma. In a=-5 the token before
            // the minus is an Op, so the number is -5; in a -5 it is a Name, and the minus is
            // refused as an unexpected character.
            i = close + 1;
        } else if (IsDigit(c) || ((c == u'-' || c == u'.') && i + 1 < s.size() && IsDigit(s[i + 1]) &&
                                  (out.empty() || out.back().Kind == TTok::Op || out.back().Kind == TTok::LParen ||
                                   out.back().Kind == TTok::Comma))) {
            size_t j = i + 1;
            while (j < s.size() && (IsDigit(s[j]) || s[j] == u'.')) ++j;
            out.push_back({TTok::Number, String(s.substr(i, j - i)), at});
            i = j;
        } else if (IsNameStart(c)) {
            size_t j = i + 1;
            while (j < s.size() && IsNameChar(s[j])) ++j;
            out.push_back({TTok::Name, String(s.substr(i, j - i)), at});
            i = j;
        } else if (c == u'(') {
            out.push_back({TTok::LParen, u"(", at});
            ++i;
        } else if (c == u')') {
            out.push_back({TTok::RParen, u")", at});
            ++i;
        } else if (c == u',') {
            out.push_back({TTok::Comma, u",", at});
            ++i;
        } else if (c == u'<' || c == u'>' || c == u'=' || c == u'!') {
            String op(1, c);
            if (i + 1 < s.size() && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>'))) op.push_back(s[i + 1]);
            if (op == u"!") SyntaxError(s, at, u"unknown operator");
            // Stored under one spelling, so Eval has a single operator for unequal. The length
            // stays 2, and both characters are passed below.
            if (op == u"!=") op = u"<>";
            out.push_back({TTok::Op, op, at});
            i += op.size() == 2 || s.substr(i, 2) == u"!=" ? 2 : 1;
        } else {
            SyntaxError(s, at, u"unexpected character '" + String(1, c) + u"'");
        }
    }
    // The closing End token lets the parser peek without a bounds check: FPos moves on just after
    // a token of another kind was seen.
    out.push_back({TTok::End, String(), static_cast<int>(s.size())});
    return out;
}

}  // namespace

enum class TNodeKind { Const, Field, Not, And, Or, Compare, IsNull, IsNotNull, In };

// One struct serves all kinds, and Kind tells which members count. It copies its strings, so the
// tree does not depend on the filter text after parsing.
struct TFilterExpression::TNode {
    TNodeKind Kind = TNodeKind::Const;
    Variant Value;  // a constant
    String Name;    // a field's name
    // Not owned, and null until BindNode sets it. It points into the bound data set, so the tree
    // must be bound again if those fields are replaced.
    TField* Field = nullptr;
    String Op;  // a comparison's operator
    // And and Or hold two or more terms, Not and the NULL tests one operand, Compare the left and
    // right sides. In holds the tested operand first and the list after it.
    std::vector<std::unique_ptr<TNode>> Args;
};

namespace {

using TNode = TFilterExpression::TNode;

// Parentheses and NOT nest at most this deep: far beyond any real filter, and well within the stack
// that the parser and the evaluation, both recursive, take per level.
constexpr int MaxFilterDepth = 256;

class TParser {
public:
    // FText is a view kept for error messages, so the caller's text must outlive the parser.
    TParser(StringView Text) : FText(Text), FTokens(Tokenize(Text)) {}

    std::unique_ptr<TNode> Parse() {
        auto n = Or();
        // Whatever the grammar did not take is an error here: in a = 1 = 2 the second operator is
        // left over, as Comparison reads one operator at most.
        if (Peek().Kind != TTok::End) SyntaxError(FText, Peek().Pos, u"unexpected '" + Peek().Text + u"'");
        return n;
    }

private:
    const TToken& Peek() const { return FTokens[FPos]; }
    bool IsWord(const char16_t* W) const { return Peek().Kind == TTok::Name && SameText(Peek().Text, W); }
    static std::unique_ptr<TNode> Make(TNodeKind K) {
        auto n = std::make_unique<TNode>();
        n->Kind = K;
        return n;
    }

    // One level deeper, at the token that opens it; past the limit the filter is refused.
    struct TLevel {
        // Counts open levels, not levels in total: the destructor gives each one back, so (a) AND
        // (b) reaches depth 1 twice. Level 256 is accepted and level 257 throws. The bound also
        // holds for BindNode and for freeing the tree, which recurse over the same nodes.
        TLevel(TParser& P) : FParser(P) {
            if (++P.FDepth > MaxFilterDepth)
                throw EDatabaseError(u"Filter expression nested deeper than " + IntToStr(MaxFilterDepth) +
                                     u" levels at position " + IntToStr(P.Peek().Pos + 1));
        }
        ~TLevel() { --FParser.FDepth; }
        TParser& FParser;
    };

    // a OR b OR c is one node of all its terms (and so for AND): a long chain is no deeper a tree.
    std::unique_ptr<TNode> Or() {
        // AND is read one level below OR and so binds tighter: a OR b AND c becomes Or(a, And(b,
        // c)). A single term is returned as it is, without a node around it.
        auto left = And();
        if (!IsWord(u"OR")) return left;
        auto n = Make(TNodeKind::Or);
        n->Args.push_back(std::move(left));
        while (IsWord(u"OR")) {
            ++FPos;
            n->Args.push_back(And());
        }
        return n;
    }

    std::unique_ptr<TNode> And() {
        auto left = Not();
        if (!IsWord(u"AND")) return left;
        auto n = Make(TNodeKind::And);
        n->Args.push_back(std::move(left));
        while (IsWord(u"AND")) {
            ++FPos;
            n->Args.push_back(Not());
        }
        return n;
    }

    std::unique_ptr<TNode> Not() {
        if (IsWord(u"NOT")) {
            TLevel level(*this);
            ++FPos;
            auto n = Make(TNodeKind::Not);
            // NOT calls itself and then Comparison, so it takes in a whole comparison: NOT a = 1
            // is Not(Compare(a, 1)), and NOT NOT a is two nested nodes.
            n->Args.push_back(Not());
            return n;
        }
        return Comparison();
    }

    std::unique_ptr<TNode> Comparison() {
        auto left = Primary();
        if (Peek().Kind == TTok::Op) {
            auto n = Make(TNodeKind::Compare);
            n->Op = Peek().Text;
            ++FPos;
            n->Args.push_back(std::move(left));
            n->Args.push_back(Primary());
            return n;
        }
        if (IsWord(u"IS")) {
            ++FPos;
            bool negate = false;
            if (IsWord(u"NOT")) {
                ++FPos;
                negate = true;
            }
            if (!IsWord(u"NULL")) SyntaxError(FText, Peek().Pos, u"NULL expected");
            ++FPos;
            auto n = Make(negate ? TNodeKind::IsNotNull : TNodeKind::IsNull);
            n->Args.push_back(std::move(left));
            return n;
        }
        if (IsWord(u"IN")) {
            ++FPos;
            if (Peek().Kind != TTok::LParen) SyntaxError(FText, Peek().Pos, u"'(' expected");
            ++FPos;
            auto n = Make(TNodeKind::In);
            n->Args.push_back(std::move(left));
            for (;;) {
                // Reading an operand before looking for a comma or parenthesis makes an empty
                // list, or one with a trailing comma, a syntax error.
                n->Args.push_back(Primary());
                if (Peek().Kind == TTok::Comma) {
                    ++FPos;
                    continue;
                }
                if (Peek().Kind != TTok::RParen) SyntaxError(FText, Peek().Pos, u"')' expected");
                ++FPos;
                break;
            }
            return n;
        }
        return left;
    }

    std::unique_ptr<TNode> Primary() {
        // The reference stays good after FPos moves, because FTokens is not changed once built.
        const TToken& t = Peek();
        switch (t.Kind) {
        case TTok::LParen: {
            TLevel level(*this);
            ++FPos;
            auto n = Or();
            if (Peek().Kind != TTok::RParen) SyntaxError(FText, Peek().Pos, u"')' expected");
            ++FPos;
            return n;
        }
        case TTok::Text: {
            auto n = Make(TNodeKind::Const);
            n->Value = Variant(t.Text);
            ++FPos;
            return n;
        }
        case TTok::Number: {
            auto n = Make(TNodeKind::Const);
            int64_t i;
            if (t.Text.find(u'.') == String::npos && TryStrToInt64(t.Text, i)) {
                // Whole numbers take the smallest fitting type: 5 becomes an int, 3000000000 an
                // int64_t. Digits that TryStrToInt64 refuses go on to the floating-point branch.
                n->Value = i >= INT32_MIN && i <= INT32_MAX ? Variant(static_cast<int>(i)) : Variant(i);
            } else {
                // A point is the decimal separator of a filter text, whatever the settings.
                try {
                    n->Value = Variant(std::stod(U8(t.Text)));
                } catch (const std::exception&) {
                    SyntaxError(FText, t.Pos, u"bad number '" + t.Text + u"'");
                }
            }
            ++FPos;
            return n;
        }
        case TTok::Name: {
            auto n = Make(TNodeKind::Const);
            if (SameText(t.Text, u"NULL")) n->Value = Null();
            else if (SameText(t.Text, u"TRUE")) n->Value = Variant(true);
            else if (SameText(t.Text, u"FALSE")) n->Value = Variant(false);
            else {
                n->Kind = TNodeKind::Field;
                n->Name = t.Text;
            }
            ++FPos;
            return n;
        }
        default:
            SyntaxError(FText, t.Pos,
                        t.Kind == TTok::End ? String(u"unexpected end") : u"unexpected '" + t.Text + u"'");
        }
    }

    StringView FText;
    std::vector<TToken> FTokens;
    size_t FPos = 0;
    int FDepth = 0;  // parentheses and NOT open around the token read now
};

void BindNode(TNode& N, const TDataSet& DataSet) {
    if (N.Kind == TNodeKind::Field) N.Field = &DataSet.FieldByName(N.Name);
    for (auto& a : N.Args) BindNode(*a, DataSet);
}

Variant ValueOf(const TNode& N) {
    if (N.Kind == TNodeKind::Field) return N.Field->GetValue();
    return N.Value;
}

// Compares a field's value (or any value) with a constant brought to the field's type. Answers
// -1, 0, 1, or 2 when the two cannot be compared (then no comparison holds).
int CompareValues(const TNode& L, const TNode& R, TFilterOptions Options, bool& Partial) {
    Variant a = ValueOf(L), b = ValueOf(R);
    Partial = false;
    if (a.IsNull() || b.IsNull()) return 2;
    const TField* field = L.Kind == TNodeKind::Field ? L.Field : R.Kind == TNodeKind::Field ? R.Field : nullptr;
    const bool leftIsField = L.Kind == TNodeKind::Field;
    if (a.IsStr() && b.IsStr()) {
        String x = a.AsString(), y = b.AsString();
        // 'abc*' compares the start of the other side.
        String& constant = leftIsField ? y : x;
        if (!Options.Contains(foNoPartialCompare) && !constant.empty() && constant.back() == u'*') {
            // With 'abc*' the star is dropped and 'abcdef' cut to 'abc', so the two are equal. A
            // shorter 'ab' is left alone and sorts before. A lone '*' leaves an empty constant and
            // matches any string. This holds for every operator and for IN lists.
            constant.pop_back();
            String& other = leftIsField ? x : y;
            if (other.size() > constant.size()) other.resize(constant.size());
            Partial = true;
        }
        const int c = Options.Contains(foCaseInsensitive) ? AnsiCompareText(x, y) : CompareStr(x, y);
        // Reduced to the sign, because a raw result of 2 would read as "cannot be compared".
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    try {
        if (field) {
            // Brings the text '5' to a number when the field is numeric, so that numbers are
            // compared. A value the field's type refuses throws and ends as 2. Between two fields,
            // the right value takes the left one's type.
            if (leftIsField) b = field->Convert(b);
            else a = field->Convert(a);
        }
        if (a == b) return 0;
        return a < b ? -1 : 1;
    } catch (const Exception&) {
        return 2;
    }
}

bool Truth(const Variant& V) {
    if (V.IsNull() || V.IsEmpty()) return false;
    try {
        return V.AsBoolean();
    } catch (const Exception&) {
        return false;
    }
}

bool Eval(const TNode& N, TFilterOptions Options) {
    switch (N.Kind) {
    case TNodeKind::Const:
    case TNodeKind::Field: return Truth(ValueOf(N));
    // Logic has two values: a comparison with NULL is false, so NOT over it is true.
    case TNodeKind::Not: return !Eval(*N.Args[0], Options);
    case TNodeKind::And:
        for (const auto& a : N.Args)
            if (!Eval(*a, Options)) return false;
        return true;
    case TNodeKind::Or:
        for (const auto& a : N.Args)
            if (Eval(*a, Options)) return true;
        return false;
    case TNodeKind::IsNull: return ValueOf(*N.Args[0]).IsNull();
    case TNodeKind::IsNotNull: return !ValueOf(*N.Args[0]).IsNull();
    case TNodeKind::In: {
        bool partial;
        // Starts at 1, past the tested operand. A NULL in the list answers 2 and so matches
        // nothing.
        for (size_t i = 1; i < N.Args.size(); ++i)
            if (CompareValues(*N.Args[0], *N.Args[i], Options, partial) == 0) return true;
        return false;
    }
    case TNodeKind::Compare: {
        bool partial;
        const int c = CompareValues(*N.Args[0], *N.Args[1], Options, partial);
        // Must come before the operators: 2 would otherwise satisfy <>, > and >=.
        if (c == 2) return false;
        if (N.Op == u"=") return c == 0;
        if (N.Op == u"<>") return c != 0;
        if (N.Op == u"<") return c < 0;
        if (N.Op == u">") return c > 0;
        if (N.Op == u"<=") return c <= 0;
        return c >= 0;
    }
    }
    return false;
}

}  // namespace

// Defined here, where TNode is complete, as unique_ptr needs the full type to delete it.
TFilterExpression::~TFilterExpression() = default;

std::unique_ptr<TFilterExpression> TFilterExpression::Parse(StringView Text) {
    // Plain new, because make_unique cannot reach the private constructor.
    std::unique_ptr<TFilterExpression> e(new TFilterExpression());
    e->FRoot = TParser(Text).Parse();
    return e;
}

void TFilterExpression::Bind(const TDataSet& DataSet) { BindNode(*FRoot, DataSet); }

bool TFilterExpression::Evaluate(TFilterOptions Options) const { return Eval(*FRoot, Options); }
