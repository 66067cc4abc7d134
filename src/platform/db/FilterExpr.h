// The filter texts of the data sets: a small expression language read once into a tree and worked
// out per row. Comparisons (= <> < > <= >=) between fields and constants ('text' with '' for a
// quote, numbers, NULL, TRUE, FALSE), IS NULL and IS NOT NULL, AND, OR, NOT and parentheses; a field
// alone (a Boolean field) is a condition. Names may be written in brackets. A comparison with NULL
// or with a NULL field is false, as in SQL.
#pragma once

#include "platform/db/DataSet.h"

#include <memory>

class TFilterExpression {
public:
    // Raises EDatabaseError naming what it could not read.
    static std::unique_ptr<TFilterExpression> Parse(StringView Text);
    ~TFilterExpression();

    // Finds the fields the expression names; raises "Field 'X' not found".
    void Bind(const TDataSet& DataSet);
    // Works the expression out on the row the data set's fields read now (after Bind).
    bool Evaluate(TFilterOptions Options) const;

    struct TNode;

private:
    TFilterExpression() = default;
    std::unique_ptr<TNode> FRoot;
};
