// The data-set helpers (see DataSetCL.h). The catalogue statements carry no sender comment; the names
// they quote are the program's own (constants, names of the catalog).
#include "database/DataSetCL.h"

#include "database/DataComponents.h"
#include "database/StoredProcCL.h"
#include "foundation/StringCL.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/UnitState.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/ui/ImageComboItems.h"

#include <cstdint>
#include <string>

namespace {

// Answers whether fields, columns and database objects exist, turns the rows of a data set into
// lists, lines, items or text, and moves blob content to and from streams. The row loops walk the
// caller's own data set with Next and leave it after its last row, with no return to the row it
// stood on. Keys travel as integers in the object slots of list entries: ToStrings writes them and
// SortByDataset finds entries by them. Two module states are shared, the texts of the leading
// entries and the cache of column answers, which is consulted before the server is asked.
TUnitState<std::array<String, 4>> GDescriptions;
TUnitState<TTDataSet::TFieldExistsSQLCache> GCache;

// An integer kept in the object slot of a list entry, as the lists of the library carry keys.
TObject* IntToObject(int64_t Value) { return reinterpret_cast<TObject*>(static_cast<intptr_t>(Value)); }
// Narrowing gives back what IntToObject stored for every value an int can hold: -4 goes in as a
// sign-extended pointer and comes out as -4.
int ObjectToInt(TObject* Object) { return static_cast<int>(reinterpret_cast<intptr_t>(Object)); }

// The data set's controls disabled for the life of the guard (and the list's updates held, when one
// is given), also when a step fails.
class TBulkGuard {
public:
    TBulkGuard(TDataSet* ADataSet, TStrings* AStrings) : FDataSet(ADataSet), FStrings(AStrings) {
        // The destructor undoes the two calls in the opposite order. Without the guard, an
        // exception from a field access in the middle of a row loop would leave the controls
        // disabled.
        if (FStrings) FStrings->BeginUpdate();
        FDataSet->DisableControls();
    }
    ~TBulkGuard() {
        FDataSet->EnableControls();
        if (FStrings) FStrings->EndUpdate();
    }
    // A copy would run the destructor a second time and enable the controls once more than they
    // were disabled.
    TBulkGuard(const TBulkGuard&) = delete;
    TBulkGuard& operator=(const TBulkGuard&) = delete;

private:
    TDataSet* FDataSet;
    TStrings* FStrings;
};

// The field types whose values a CSV line carries.
bool IsCSVFieldType(TFieldType Type) {
    // A type not listed here, such as a blob or memo, falls to the default and loses its column in
    // the header and in every line alike.
    switch (Type) {
    case ftString:
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftBytes:
    case ftAutoInc:
    case ftWideString:
    case ftLargeint:
    case ftTimeStamp:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended: return true;
    default: return false;
    }
}

// Value joined to Line with Separator, unless Line is still empty.
void AppendValue(String& Line, const String& Value, const String& Separator) {
    if (Line.empty()) Line = Value;
    else Line += Separator + Value;
}

// A null field answers false, so CopyBlob raises for a missing field just as for one of another
// class.
bool IsBlobField(const TField* AField) { return AField && AField->InheritsFrom(TBlobField::StaticClass()); }

void LoadDescriptions() {
    // The position of a text is the value of its TExtQueryAsStringsType: eqastAll is 3 and takes
    // the fourth text. A new kind needs an entry here and in ExtQueryAsStringsTypeValues at the
    // same position.
    GDescriptions.Set(std::make_unique<std::array<String, 4>>(LoadResStrings<4>(
        u"DataSetCL.ExtQueryAsStringsTypeDescriptions", {u"<None>", u"<None>", u"<None>", u"<All>"})));
}

}  // namespace

// ---- module state ----------------------------------------------------------------------------

VELMORA_STARTUP_CODE void DataSetCL::TUnitController::Initialization() {
    LoadDescriptions();
    GCache.Set(std::make_unique<TTDataSet::TFieldExistsSQLCache>());
}

void DataSetCL::TUnitController::Finalization() {
    GCache.Reset();
    GDescriptions.Reset();
}

TTDataSet::TFieldExistsSQLCache* DataSetCL::FieldExistsSQLCache() {
    // Null tells the caller that there is no cache; asking for the cache here does not create one.
    return GCache.Assigned() ? &GCache.GetMutable(nullptr) : nullptr;
}

const std::array<String, 4>& ExtQueryAsStringsTypeDescriptions() { return GDescriptions.Get(&LoadDescriptions); }

// ---- existence -------------------------------------------------------------------------------

TTDataSet::TFieldExistsSQLState TTDataSet::TFieldExistsSQLCache::GetState(const String& AKey) const {
    // The comparison is exact, so letter case is ignored only because CheckIfFieldExistsSQL puts
    // its key in upper case first.
    for (int i = 0; i < FCache.Count(); ++i)
        if (FCache[i] == AKey) return FCache.GetObjects(i) != nullptr ? fessAlive : fessDead;
    return fessNotInCache;
}

void TTDataSet::TFieldExistsSQLCache::Add(const String& AKey, bool AExists) {
    // An absent column is stored with a null object slot, which GetState reads back as fessDead.
    // Add does not look for an existing key; the caller adds only after fessNotInCache.
    FCache.AddObject(AKey, IntToObject(AExists ? 1 : 0));
}

bool TTDataSet::CheckIfFieldExists(const String& AFieldName, const TDataSet* ADataSet) {
    if (!ADataSet) return false;
    for (int i = 0; i < ADataSet->FieldCount(); ++i)
        if (SameText(ADataSet->Fields(i).GetFullName(), AFieldName)) return true;
    return false;
}

bool TTDataSet::CheckIfFieldDefExists(const String& AFieldName, const TDataSet* ADataSet) {
    if (!ADataSet) return false;
    const TFieldDefs& defs = ADataSet->GetFieldDefs();
    for (int i = 0; i < defs.Count(); ++i)
        if (SameText(defs.Items(i).GetName(), AFieldName)) return true;
    return false;
}

bool TTDataSet::CheckIfFieldExistsSQL(const String& AFieldName, const String& ATableName) {
    // Outside start-up and shut-down FieldExistsSQLCache returns null, and the GetState call below
    // would go through that null pointer.
    if (!GCache.Assigned()) GCache.Set(std::make_unique<TFieldExistsSQLCache>());
    TFieldExistsSQLCache* cache = DataSetCL::FieldExistsSQLCache();
    // Field "Name" and table "Guest" give the key "NAME;GUEST". An answer stays until the cache is
    // freed, so a column added to the table later does not change a remembered "absent".
    const String key = UpperCase(AFieldName + u";" + ATableName);
    switch (cache->GetState(key)) {
    case fessAlive: return true;
    case fessDead: return false;
    case fessNotInCache: break;
    }
    TExtSQLQuery query(nullptr);
    query.GetSQL().SetText(Format(u"SELECT DISTINCT SysColumns.Name FROM SysColumns WITH(NOLOCK) INNER JOIN SysObjects "
                                  u"WITH(NOLOCK) ON SysColumns.ID = SysObjects.ID WHERE SysObjects.Name = '%s' AND "
                                  u"SysColumns.Name = '%s'",
                                  {SQLQuotedTextBody(ATableName), SQLQuotedTextBody(AFieldName)}));
    query.Open();
    const bool exists = !query.Eof() && !query.FieldByName(u"Name").IsNull();
    // Reached only when the query ran: an exception from Open leaves no entry, and the next call
    // asks the server again.
    cache->Add(key, exists);
    return exists;
}

bool TTDataSet::SQLObjectExists(const String& AObjectName, TSQLObjectType AObjectType) {
    return StoredProcCL::CountAboveZero(
        nullptr, {Format(u"SELECT COUNT(*) FROM SysObjects WITH (NOLOCK) WHERE Name = '%s' AND xtype = '%s'",
                         {SQLQuotedTextBody(AObjectName), String(SQLObjectTypeCodes[AObjectType])})});
}

// ---- lists from rows -------------------------------------------------------------------------

void TTDataSet::ToStrings(TDataSet* ADataSet, const String& AKeyField, const String& AResultField, TStrings* AStrings,
                          bool FromFirst, bool ClearStrings, bool ACharKey, const String& ASortFieldName,
                          const String& AResultField2, TExtQueryAsStringsTypes ATypes) {
    // A closed data set leaves AStrings untouched, even when ClearStrings asks for clearing.
    if (!ADataSet->GetActive()) return;
    TBulkGuard guard(ADataSet, AStrings);
    if (ClearStrings) AStrings->Clear();
    if (FromFirst) ADataSet->First();
    // The leading entries come in the order of the enumeration and are added also when the data
    // set has no rows. With eqastAll in ATypes the list gets "<All>" with -4 in its object slot.
    for (int t = eqastNone; t <= eqastAll; ++t)
        if (ATypes.Contains(static_cast<TExtQueryAsStringsType>(t)))
            AStrings->AddObject(ExtQueryAsStringsTypeDescriptions()[t], IntToObject(ExtQueryAsStringsTypeValues[t]));
    while (!ADataSet->Eof()) {
        String text = ADataSet->FieldByName(AResultField).GetAsString();
        if (!ASortFieldName.empty())
            text = TString::LeftPadStr(ADataSet->FieldByName(ASortFieldName).GetAsString(), u' ', 3) + u". " + text;
        if (!AResultField2.empty()) text += u" " + ADataSet->FieldByName(AResultField2).GetAsString();
        // Without a key field the object slot is not set, so entries made this way cannot be
        // matched by key later.
        if (AKeyField.empty()) {
            AStrings->Add(text);
        } else if (!ACharKey) {
            AStrings->AddObject(text, IntToObject(ADataSet->FieldByName(AKeyField).GetAsInteger()));
        } else {
            const String key = ADataSet->FieldByName(AKeyField).GetAsString();
            // Only the low eight bits of the character are kept: a key text "A1" is stored as 65.
            if (!key.empty()) AStrings->AddObject(text, IntToObject(key[0] & 0xFF));
        }
        ADataSet->Next();
    }
}

std::unique_ptr<TStringList> TTDataSet::ToStringList(TDataSet* ADataSet, const String& AKeyField,
                                                     const String& AResultField, bool FromFirst) {
    auto list = std::make_unique<TStringList>();
    // The list is made before the data set is looked at, so a closed one yields an empty list and
    // not a null pointer.
    ToStrings(ADataSet, AKeyField, AResultField, list.get(), FromFirst, true);
    return list;
}

void TTDataSet::ToCSVFieldStrings(TDataSet* ADataSet, TStrings* AStrings, const String& ASeparator) {
    // The header is left out as well when there is no current row. Otherwise the lines are
    // appended, since AStrings is not cleared here.
    if (!ADataSet->GetActive() || ADataSet->Eof()) return;
    TBulkGuard guard(ADataSet, AStrings);
    const TFieldDefs& defs = ADataSet->GetFieldDefs();
    std::vector<int> columns;
    String header;
    for (int i = 0; i < defs.Count(); ++i) {
        if (!IsCSVFieldType(defs.Items(i).GetDataType())) continue;
        // The positions of the accepted definitions are used below as field positions, so the
        // fields must stand in the same order as the definitions.
        columns.push_back(i);
        AppendValue(header, defs.Items(i).GetName(), ASeparator);
    }
    AStrings->Add(header);
    while (!ADataSet->Eof()) {
        String line;
        for (int i : columns) {
            const TField& field = ADataSet->Fields(i);
            // Booleans are written as fixed words, independent of the text the field itself would
            // give.
            const String value = field.GetDataType() == ftBoolean ? String(field.GetAsBoolean() ? u"True" : u"False")
                                                                  : Trim(field.GetAsString());
            AppendValue(line, value, ASeparator);
        }
        AStrings->Add(line);
        ADataSet->Next();
    }
}

void TTDataSet::TocxImageComboItems(TDataSet* ADataSet, const String& AKeyFieldName, const String& AResultFieldNames,
                                    TImageComboBoxItems* AItems, const String& ATagName,
                                    TExtQueryAsStringsTypes ATypes) {
    AItems->Clear();
    for (int t = eqastNone; t <= eqastAll; ++t)
        if (ATypes.Contains(static_cast<TExtQueryAsStringsType>(t))) {
            TImageComboBoxItem& item = AItems->Add();
            item.Description = ExtQueryAsStringsTypeDescriptions()[t];
            // The item value is the negative number of the leading entry, -1 to -4, so a row whose
            // key has the same value could not be told from it.
            item.Value = Variant(ExtQueryAsStringsTypeValues[t]);
            item.Tag = 0;
        }
    ADataSet->First();
    // The names are resolved to fields once, before the loop; the same field objects then give the
    // text of whichever row is current.
    const std::vector<TField*> results = ADataSet->GetFieldList(AResultFieldNames);
    while (!ADataSet->Eof()) {
        String description;
        for (const TField* field : results) AppendValue(description, field->GetAsString(), u" ");
        TImageComboBoxItem& item = AItems->Add();
        item.Description = description;
        // The value is taken as the field holds it, with no conversion to an integer, so text keys
        // work here without a counterpart to ACharKey.
        item.Value = ADataSet->FieldByName(AKeyFieldName).GetValue();
        item.Tag = ATagName.empty() ? 0 : ADataSet->FieldByName(ATagName).GetAsInteger();
        ADataSet->Next();
    }
}

void TTDataSet::SortByDataset(TDataSet* ADataSet, TStrings* AStrings, const String& APointerFieldName) {
    if (!ADataSet->GetActive()) ADataSet->Open();
    ADataSet->First();
    // The next free place at the front. With slots 5, 7, 9 and rows 9, 5, the 9 moves from
    // position 2 to 0, then the 5, now at 1, stays at 1: the result is 9, 5, 7. Entries that no
    // row names end up behind the others.
    int target = 0;
    while (!ADataSet->Eof()) {
        const int value = ADataSet->FieldByName(APointerFieldName).GetAsInteger();
        for (int i = 0; i < AStrings->Count(); ++i)
            if (ObjectToInt(AStrings->GetObjects(i)) == value) {
                AStrings->Move(i, target++);
                break;
            }
        ADataSet->Next();
    }
}

void TTDataSet::FilterSetAndEnable(TDataSet* ADataSet, const String& AFilter, bool ALocateFirstRow) {
    // The filter text is changed while filtering is off, so the new filter takes effect in one
    // step when it is switched on.
    ADataSet->SetFiltered(false);
    ADataSet->SetFilter(AFilter);
    ADataSet->SetFiltered(true);
    if (ALocateFirstRow) ADataSet->First();
}

String TTDataSet::ToString(TDataSet* ADataset, const String& AFieldName) {
    String out;
    if (!ADataset->GetActive()) return out;
    ADataset->First();
    while (!ADataset->Eof()) {
        out += ADataset->FieldByName(AFieldName).GetAsString();
        ADataset->Next();
    }
    return out;
}

String TTDataSet::ToStringByHelper(TDataSet* ADataset, TDataSet* AHelper, const String& FKFieldName,
                                   const String& HelperPKFieldName, const String& HelperResultFieldName) {
    String out;
    if (!ADataset->GetActive()) return out;
    ADataset->First();
    while (!ADataset->Eof()) {
        const int key = ADataset->FieldByName(FKFieldName).GetAsInteger();
        // A row without a match in the helper adds nothing. The search moves the helper's own
        // position, which is not restored.
        if (AHelper->Locate(HelperPKFieldName, Variant(key), {}))
            out += AHelper->FieldByName(HelperResultFieldName).GetAsString();
        ADataset->Next();
    }
    return out;
}

// ---- blobs -----------------------------------------------------------------------------------

bool TTDataSet::LoadFromBlob(TField* AField, TStream* Stream) {
    if (!AField || !Stream) return false;
    const std::string bytes = StringToAnsi(AField->GetAsString());
    // Writing begins at the stream's present position, so earlier content in front of it stays;
    // the move to 0 afterwards lets the caller read from the start.
    Stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    Stream->SetPosition(0);
    return true;
}

bool TTDataSet::SaveToBlob(TStream* Stream, TField* AField) {
    if (!Stream || !AField) return false;
    // The read covers the full size of the stream, so it has to start at 0 wherever the caller
    // left the position.
    Stream->SetPosition(0);
    std::string bytes(static_cast<size_t>(Stream->GetSize()), '\0');
    Stream->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    AField->SetValue(Variant(AnsiToString(bytes)));
    return true;
}

bool TTDataSet::CopyBlob(TField* AFromField, TField* AToField) {
    if (!IsBlobField(AFromField) || !IsBlobField(AToField)) throw EInvalidCast(u"Invalid class typecast");
    AToField->SetValue(AFromField->GetValue());
    return true;
}
