// Fuzzing of the data sets' filter expressions: parsed, bound to a small client data set (an
// integer, a text, a currency, a date and a Boolean field, a NULL in each) and worked out on its rows.
#include "FuzzInput.h"
#include "platform/db/ClientDataSet.h"

namespace {

TClientDataSet* Rows = nullptr;

void MakeRows() {
    Rows = new TClientDataSet(nullptr);  // lives with the process
    Rows->GetFieldDefs().Add(u"Id", ftInteger, 0, true);
    Rows->GetFieldDefs().Add(u"Name", ftString, 20);
    Rows->GetFieldDefs().Add(u"Amount", ftBCD, 4);
    Rows->GetFieldDefs().Add(u"Day", ftDateTime);
    Rows->GetFieldDefs().Add(u"Done", ftBoolean);
    Rows->CreateDataSet();
    const struct {
        int Id;
        const char16_t* Name;
        int64_t Amount;
        double Day;
        int Done;
    } rows[] = {{1, u"Anna", 105000, 42004.5, 1},
                {2, u"bo", -1, -1, -1},
                {3, u"C*rl 'x'", -70000, 2958465.9, 0},
                {4, u"", 0, 0, 1}};
    for (const auto& r : rows) {
        Rows->Append();
        Rows->FieldByName(u"Id").SetAsInteger(r.Id);
        Rows->FieldByName(u"Name").SetAsString(r.Name);
        if (r.Amount >= 0 || r.Id != 2) Rows->FieldByName(u"Amount").SetValue(Variant(Currency::FromRaw(r.Amount)));
        if (r.Day >= 0) Rows->FieldByName(u"Day").SetAsDateTime(r.Day);
        if (r.Done >= 0) Rows->FieldByName(u"Done").SetAsBoolean(r.Done != 0);
        Rows->Post();
    }
    Rows->MergeChangeLog();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    if (!Rows) MakeRows();
    TFuzzInput In(Data, Size);
    const uint8_t Options = In.Byte();
    const String Filter = In.Rest();
    try {
        Rows->SetFiltered(false);
        Rows->SetFilterOptions(TFilterOptions::FromBits(Options));
        Rows->SetFilter(Filter);
        Rows->SetFiltered(true);
        for (Rows->First(); !Rows->Eof(); Rows->Next()) (void)Rows->FieldByName(u"Id").GetAsInteger();
        (void)Rows->GetRecordCount();
    } catch (const Exception&) {
        // A documented failure of bad input (a syntax error, a field that is not there).
    }
    try {
        Rows->SetFiltered(false);
        Rows->SetFilter(String());
    } catch (const Exception&) {
    }
    return 0;
}
