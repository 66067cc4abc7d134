// The nested rows of a data-set field: the client data set that was set on the field (the
// platform's DataSetField link read from the field's side). Nothing when none is.
#pragma once

class TClientDataSet;
class TDataSetField;

TClientDataSet* NestedDataSet(const TDataSetField* Field);
