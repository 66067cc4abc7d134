// The writer of the typed reading (see TsqlTypedTree.h): the statement's tokens again, each node
// written with the conversions the typing recorded on it: its Pre and Post around it, or its Shape
// in its place with the holes filled by its arguments, written the same way. The nodes are nested by
// their ranges once, so each token is copied once however deep the conversions nest.
#include "platform/db/sqlite/tsql/TsqlTypedTree.h"

#include <algorithm>

namespace TsqlRewrite::Typed {

namespace {

class TWriter {
public:
    explicit TWriter(TTree& Tree) : tree(Tree), t(Tree.t) {}

    // The deepest nesting of nodes within each other, parentheses not counted (the lexer bounds them).
    size_t Depth() {
        Nest();
        return depth;
    }

    Toks Write() {
        if (top.empty()) Nest();
        Toks out;
        out.reserve(t.size() + 16);
        size_t i = 0;
        for (TNode* n : top) {
            Copy(i, n->Begin, out);
            Node(*n, out);
            i = n->End;
        }
        Copy(i, t.size(), out);
        Inserted(t.size(), out);
        return out;
    }

private:
    TTree& tree;
    const Toks& t;
    std::vector<TNode*> top;
    size_t depth = 0;

    // Each node becomes a kid of the innermost node around it: sorted by start, the longer (and of
    // the same range the later made, which holds the other) first.
    void Nest() {
        std::vector<TNode*> all;
        all.reserve(tree.Nodes.size());
        for (TNode& n : tree.Nodes) {
            n.Kids.clear();
            if (n.End > n.Begin) all.push_back(&n);
        }
        std::sort(all.begin(), all.end(), [](const TNode* a, const TNode* b) {
            if (a->Begin != b->Begin) return a->Begin < b->Begin;
            if (a->End != b->End) return a->End > b->End;
            return a->Created > b->Created;
        });
        std::vector<TNode*> open;
        size_t parens = 0;  // of the open nodes, those that are parentheses
        for (TNode* n : all) {
            while (!open.empty() && open.back()->End <= n->Begin) {
                if (open.back()->Kind == TNodeKind::Paren) --parens;
                open.pop_back();
            }
            if (open.empty()) top.push_back(n);
            else open.back()->Kids.push_back(n);
            open.push_back(n);
            if (n->Kind == TNodeKind::Paren) ++parens;
            depth = std::max(depth, open.size() - parens);
        }
    }

    // The tokens [From, To), each after what the tree puts before it.
    void Copy(size_t From, size_t To, Toks& Out) const {
        if (tree.Before.empty()) {
            Out.insert(Out.end(), t.begin() + static_cast<std::ptrdiff_t>(From),
                       t.begin() + static_cast<std::ptrdiff_t>(To));
            return;
        }
        for (size_t k = From; k < To; ++k) {
            Inserted(k, Out);
            Out.push_back(t[k]);
        }
    }

    void Inserted(size_t At, Toks& Out) const {
        if (const auto it = tree.Before.find(At); it != tree.Before.end())
            Out.insert(Out.end(), it->second.begin(), it->second.end());
    }

    void Node(const TNode& n, Toks& Out) {
        Out.insert(Out.end(), n.Pre.begin(), n.Pre.end());
        if (n.Replaced) {
            for (const TSqlToken& tok : n.Shape) {
                if (tok.Is(K::Space)) Node(*n.Args[static_cast<size_t>(StrToInt(tok.Text))], Out);
                else Out.push_back(tok);
            }
        } else {
            size_t i = n.Begin;
            for (const TNode* kid : n.Kids) {
                Copy(i, kid->Begin, Out);
                Node(*kid, Out);
                i = kid->End;
            }
            Copy(i, n.End, Out);
        }
        Out.insert(Out.end(), n.Post.begin(), n.Post.end());
    }
};

}  // namespace

void CheckDepth(TTree& Tree) {
    if (TWriter(Tree).Depth() > MaxTypedDepth)
        Unsupported(u"expressions nested deeper than " + IntToStr(static_cast<int64_t>(MaxTypedDepth)) + u" levels");
}

Toks WriteStatement(TTree& Tree) { return TWriter(Tree).Write(); }

}  // namespace TsqlRewrite::Typed
