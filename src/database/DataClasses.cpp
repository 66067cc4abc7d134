// The table-definition model: list keeping only. What an attribute's settings mean for SQL is the
// extended query's business. Searches by name walk the list from the front and compare the names
// without regard to the case of A to Z; the largest definitions hold about 120 attributes, so a
// linear scan is all that is needed.
#include "database/DataClasses.h"

#include "foundation/SystemTL.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

#include <algorithm>

namespace {

// Constant-initialised, so code that runs while other units are still being initialised can
// already ask for the catalog and gets nullptr.
TCatalogDatabaseSource GCatalogDatabaseSource = nullptr;

// The per-query settings that a fresh or copied attribute starts from.
void ResetQuerySettings(TAttribute& A) {
    // Null counts as no value in GetAssignedFieldValues, so a reset attribute without a value list
    // drops out of that text.
    A.FieldValue = Null();
    A.FieldNull = niwNone;
    A.FieldOperator = TOperatorInWhereSet{oiwEquals};
}

// An attribute that the definition itself declares, under that name.
std::unique_ptr<TAttribute> NewOriginal(const String& AFieldName) {
    // Sets just the flag and the name; the rest keeps the class's member initialisers until the
    // caller fills it in. An attribute made by one of the value overloads of Add therefore stays
    // at ftUnknown with precision -1.
    auto a = std::make_unique<TAttribute>();
    a->Original = true;
    a->FieldName = AFieldName;
    return a;
}

// What an Add of a name already held changes: the type and the key lists, nothing else.
void Retype(TAttribute& A, TFieldType ADataType, const String& AKeyNames, const String& AFKeyNames) {
    A.DataType = ADataType;
    A.KeyNames = AKeyNames;
    A.FKeyNames = AFKeyNames;
}

}  // namespace

// --- TComponentLink ---

// A component of its own that asks the linked one for free notification and forgets it when told.
class TComponentLink::TWatcher : public TComponent {
public:
    // Has no owner component: the link's unique_ptr is the sole owner, so nothing else deletes the
    // watcher.
    TWatcher() : TComponent(nullptr) {}
    // Unlinking withdraws the notification request, so a component that outlives the link does not
    // keep a freed watcher on its list.
    ~TWatcher() override { Set(nullptr); }

    TComponent* Target() const { return FTarget; }
    void Set(TComponent* ATarget) {
        // Linking the same component again must not register a second time; this also covers null
        // on an empty watcher.
        if (ATarget == FTarget) return;
        // The old target is released before FTarget changes, because afterwards its pointer is
        // lost and the request could not be withdrawn.
        if (FTarget != nullptr) RemoveFreeNotification(FTarget);
        FTarget = ATarget;
        if (FTarget != nullptr) FreeNotification(FTarget);
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // Other components may be announced here too, hence the comparison. The pointer is cleared
        // directly and not through Set, which would call RemoveFreeNotification on a component
        // that is already being destroyed.
        if (Operation == opRemove && AComponent == FTarget) FTarget = nullptr;
    }

private:
    TComponent* FTarget = nullptr;
};

// Constructor and destructor are defined here because the header only declares TWatcher, and
// unique_ptr needs the complete class to delete it.
TComponentLink::TComponentLink() = default;
TComponentLink::~TComponentLink() = default;

TComponentLink& TComponentLink::operator=(TComponent* AComponent) {
    if (!FWatcher) {
        // Clearing a link that was never set creates no watcher, so the many attributes without a
        // data set cost one null pointer each.
        if (AComponent == nullptr) return *this;
        FWatcher = std::make_unique<TWatcher>();
    }
    // Once made, the watcher stays for the life of the link and is pointed at the next component;
    // null merely unlinks it.
    FWatcher->Set(AComponent);
    return *this;
}

TComponent* TComponentLink::Get() const { return FWatcher ? FWatcher->Target() : nullptr; }

// --- TAttribute ---

TAttribute::TAttribute() = default;
// Defined here because FieldValues holds a TStringList, which the header only declares.
TAttribute::~TAttribute() = default;

// Original and FieldName are copied like the rest, so a caller that wants other values must set
// them after this call, as the copying Add does.
void TAttribute::Assign(const TAttribute& AAttribute) {
    Original = AAttribute.Original;
    FieldName = AAttribute.FieldName;
    DataType = AAttribute.DataType;
    FieldSize = AAttribute.FieldSize;
    Required = AAttribute.Required;
    Visible = AAttribute.Visible;
    KeyField = AAttribute.KeyField;
    Credential = AAttribute.Credential;
    SortNumber = AAttribute.SortNumber;
    GroupNumber = AAttribute.GroupNumber;
    KeyNames = AAttribute.KeyNames;
    FKeyNames = AAttribute.FKeyNames;
    FTableName = AAttribute.FTableName;
    ResultField = AAttribute.ResultField;
    IsSpecial = AAttribute.IsSpecial;
    IsCurrency = AAttribute.IsCurrency;
    Precision = AAttribute.Precision;
    ResetQuerySettings(*this);
    // The copy starts without a serving data set. FTableName and the key lists are copied, so the
    // relation can still be followed by table name.
    BasicTab = nullptr;
}

// Leaves FieldValues alone; TTableDef::ClearValues empties that list itself after calling this.
void TAttribute::Clear(bool AFullClear) {
    ResetQuerySettings(*this);
    if (AFullClear) SortNumber = 0;
}

// --- TTableDef ---

String TTableDef::GetKeyFieldNames() const {
    String r;
    for (int i = 0; i < Count(); ++i) {
        const TAttribute* a = Items(i);
        if (!a->KeyField) continue;
        // The separator goes in front of each name but the first: key columns Id and Lang give
        // "Id;Lang", and a table without key columns gives an empty string.
        if (!r.empty()) r += u';';
        r += a->FieldName;
    }
    return r;
}

void TTableDef::ClearValues(bool AFullClear) {
    for (int i = 0; i < Count(); ++i) {
        TAttribute* a = Items(i);
        a->Clear(AFullClear);
        // The list object is kept and emptied. GetAssignedFieldValues treats an empty list like a
        // missing one.
        if (a->FieldValues) a->FieldValues->Clear();
    }
}

void TTableDef::ClearPrefixes() {
    for (int i = 0; i < Count(); ++i) Items(i)->FieldNamePrefix.clear();
}

// Changes the description alone: a FieldValue already set is not converted to the new type.
void TTableDef::Convert(TAttribute* AAttribute, TFieldType AFieldType, int AFieldSize) {
    AAttribute->DataType = AFieldType;
    AAttribute->FieldSize = AFieldSize;
}

void TTableDef::PrefixAllAttr(const String& APrefix) {
    for (int i = 0; i < Count(); ++i) Items(i)->FieldNamePrefix = APrefix;
}

// The slow half of a double-checked lock. EnsureMade tests the flag without locking, so once the
// list is made a look costs one atomic load. Here the flag is tested again under the lock, where a
// relaxed load is enough because the mutex gives the ordering.
void TTableDef::MakeDeferred() const {
    std::lock_guard<std::recursive_mutex> lock(FMakeLock);
    // Made meanwhile by another thread, or the maker's own look at what it has added so far.
    if (!FDeferred.load(std::memory_order_relaxed) || FMaking) return;
    // MakeAttributes calls Add, which searches the list and so re-enters this method on the same
    // thread. The recursive mutex lets it in and this flag turns it back; without the flag the
    // making would start over endlessly.
    FMaking = true;
    try {
        // Looking at the list is const for callers although the first look fills it, so a
        // deferring definition must not itself be declared as a const object.
        const_cast<TTableDef*>(this)->MakeAttributes();
    } catch (...) {
        // Left deferred: the next look makes the rest (a name already held is not added again).
        FMaking = false;
        throw;
    }
    FMaking = false;
    // Stored after the last attribute is in place. The release pairs with the acquire in
    // EnsureMade: a thread that reads false there also sees the complete list.
    FDeferred.store(false, std::memory_order_release);
}

// Does not look for duplicates, so callers must have asked Exist first. The base class is named
// because the Add overloads here hide its Add.
int TTableDef::Append(std::unique_ptr<TAttribute> AAttribute) {
    return TObjectList<TAttribute>::Add(std::move(AAttribute));
}

int TTableDef::Add(const String& AFieldName, TFieldType ADataType, int ASize, bool ARequired, bool AVisible,
                   bool AKeyField, int ASortNumber, int AGroupNumber, const String& AKeyNames, const String& AFKeyNames,
                   const String& AFTableName, const String& AResultField) {
    // The search first makes a deferred definition, so a name added from outside either meets the
    // declared attribute or lands behind the declared ones.
    const int found = Exist(AFieldName);
    if (found >= 0) {
        // A name added again keeps its first size, flags, other table and place; the catalog relies
        // on the second call only retyping the attribute and replacing its key lists.
        Retype(*Items(found), ADataType, AKeyNames, AFKeyNames);
        return found;
    }
    auto a = NewOriginal(AFieldName);
    a->DataType = ADataType;
    a->FieldSize = ASize;
    a->Required = ARequired;
    a->Visible = AVisible;
    a->KeyField = AKeyField;
    a->SortNumber = ASortNumber;
    a->GroupNumber = AGroupNumber;
    a->KeyNames = AKeyNames;
    a->FKeyNames = AFKeyNames;
    a->FTableName = AFTableName;
    a->ResultField = AResultField;
    ResetQuerySettings(*a);
    // Replaces the class default of -1. The value matters once IsSpecial is set, and the currency
    // overload below then puts in its own precision.
    a->Precision = 0;
    return Append(std::move(a));
}

int TTableDef::Add(const String& AFieldName, bool AIsCurrency, int APrecision, TFieldType ADataType, int ASize,
                   bool ARequired, bool AVisible, bool AKeyField, int ASortNumber, int AGroupNumber,
                   const String& AKeyNames, const String& AFKeyNames, const String& AFTableName,
                   const String& AResultField) {
    const int pos = Add(AFieldName, ADataType, ASize, ARequired, AVisible, AKeyField, ASortNumber, AGroupNumber,
                        AKeyNames, AFKeyNames, AFTableName, AResultField);
    // The position is valid whether the name was new or already held, so a repeated call does
    // change the currency flag and precision, although size and the other flags stay as first
    // given.
    TAttribute* a = Items(pos);
    a->IsSpecial = true;
    a->IsCurrency = AIsCurrency;
    a->Precision = APrecision;
    return pos;
}

int TTableDef::Add(const String& AFieldName, const Variant& AValue) {
    const int found = Exist(AFieldName);
    if (found >= 0) {
        // Replaces the value alone; the NULL rule and operator chosen earlier for this attribute
        // stay in force.
        Items(found)->FieldValue = AValue;
        return found;
    }
    auto a = NewOriginal(AFieldName);
    a->FieldValue = AValue;
    a->Syncronized = true;
    return Append(std::move(a));
}

int TTableDef::Add(const String& AFieldName, const TStringList& AValues) {
    const int found = Exist(AFieldName);
    TAttribute* a;
    int pos = found;
    if (found >= 0) {
        a = Items(found);
    } else {
        auto created = NewOriginal(AFieldName);
        created->Syncronized = true;
        // Taken before the move empties the unique_ptr; the list stores the pointer, so the object
        // itself does not move.
        a = created.get();
        pos = Append(std::move(created));
    }
    if (!a->FieldValues) a->FieldValues = std::make_unique<TStringList>();
    // Replaces earlier entries and does not add to them. FieldValue is untouched, and where both
    // are set GetAssignedFieldValues shows the value and not the list.
    a->FieldValues->Assign(&AValues);
    return pos;
}

int TTableDef::Add(const TAttribute& AAttribute, const String& NewFieldName) {
    // Both branches are existing strings, so this binds without a copy; it may refer into
    // AAttribute, which has to stay unchanged until the name is used.
    const String& name = NewFieldName.empty() ? AAttribute.FieldName : NewFieldName;
    const int found = Exist(name);
    if (found >= 0) {
        TAttribute* a = Items(found);
        Retype(*a, AAttribute.DataType, AAttribute.KeyNames, AAttribute.FKeyNames);
        // An attribute already held loses its currency and precision treatment, while a new copy
        // below takes these settings over from the source.
        a->IsSpecial = false;
        return found;
    }
    auto a = std::make_unique<TAttribute>();
    a->Assign(AAttribute);
    // Has to follow Assign, which has just copied the source's own flag and name.
    a->Original = false;
    a->FieldName = name;
    return Append(std::move(a));
}

TAttribute* TTableDef::AddLookupField(const String& AFieldName, TComponent* LookupDataSet, TFieldType AResultType,
                                      int AResultSize, const String& AKeyFieldNames, const String& ALookupKeyFieldNames,
                                      const String& ALookupResultFieldName) {
    // The plain arguments mean not required, visible, no key column, and neither sorted nor
    // grouped.
    TAttribute* a = Items(Add(AFieldName, AResultType, AResultSize, false, true, false, 0, 0, AKeyFieldNames,
                              ALookupKeyFieldNames, u"virtuel", ALookupResultFieldName));
    a->BasicTab = LookupDataSet;
    // Add marks what it creates as declared by the table; a look-up is not, so the mark is taken
    // back.
    a->Original = false;
    return a;
}

int TTableDef::DeleteAttribute(const String& AFieldName) {
    const int found = Exist(AFieldName);
    // Later attributes move up by one, so positions obtained before this call no longer fit.
    if (found >= 0) Delete(found);
    return found;
}

int TTableDef::Exist(const String& AFieldName) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->FieldName, AFieldName)) return i;
    return -1;
}

// For a table Users with Id 5 and a Credential column Code, the text is "Users params: Id=5;" and
// "Code=*****;" on a line of its own. With nothing assigned, the heading remains alone.
String TTableDef::GetAssignedFieldValues() const {
    String lines;
    for (int i = 0; i < Count(); ++i) {
        const TAttribute* a = Items(i);
        // An unassigned value counts as no value, as Null does: a value-list attribute made without
        // a value shows its list.
        const bool hasValue = !VarIsClear(a->FieldValue);
        const bool hasList = a->FieldValues && a->FieldValues->Count() > 0;
        if (!hasValue && !hasList) continue;
        lines += a->FieldName;
        lines += u'=';
        // Tested before value and list are looked at, so neither reaches the text. The mask has a
        // fixed length and does not give away how long the value is.
        if (a->Credential) lines += PasswordMask;
        else lines += hasValue ? VarToStr(a->FieldValue) : a->FieldValues->GetCommaText();
        lines += u";\r\n";
    }
    return FTableName + u" params: " + lines;
}

String MaskSecrets(String Text, std::vector<String> Secrets) {
    // With the secrets "abc" and "abcdef", the text "abcdef" becomes "*****"; taking the shorter
    // first would leave "*****def".
    std::sort(Secrets.begin(), Secrets.end(), [](const String& A, const String& B) { return A.size() > B.size(); });
    const size_t MaskLength = StringView(PasswordMask).size();
    for (const String& secret : Secrets) {
        // An empty string is found at every position, so the loop below would insert masks without
        // end.
        if (secret.empty()) continue;
        // The search resumes behind the inserted mask. A secret such as "*" occurs in the mask
        // itself and would otherwise be found again forever.
        for (size_t at = Text.find(secret); at != String::npos; at = Text.find(secret, at + MaskLength))
            Text.replace(at, secret.size(), PasswordMask);
    }
    return Text;
}

bool TTableDef::IsCredentialName(const String& AFieldName) const {
    const int found = Exist(AFieldName);
    return found >= 0 && Items(found)->Credential;
}

bool IsCredentialColumn(const TTableDef* ADef, const String& AFieldName) {
    const int found = ADef ? ADef->Exist(AFieldName) : -1;
    // An attribute that ADef does have decides alone, even where the catalog marks a column of the
    // same name in another table.
    if (found >= 0) return ADef->Items(found)->Credential;
    const TDatabaseDef* catalog = GetCatalogDatabaseDef();
    return catalog && catalog->IsCredentialName(AFieldName);
}

bool IsPasswordParameter(const String& AName) {
    static constexpr StringView Suffix = u"Password";
    StringView name(AName);
    // Drops a single leading "@", so "@PWD" and "PWD" compare alike.
    if (!name.empty() && name[0] == u'@') name.remove_prefix(1);
    if (SameText(name, u"PASSWD") || SameText(name, u"PWD")) return true;
    // The length is checked first because the unsigned subtraction would wrap for a shorter name.
    // "UserPassword" has 12 characters and the suffix 8, so the comparison starts at position 4.
    return name.size() >= Suffix.size() && SameText(name.substr(name.size() - Suffix.size()), Suffix);
}

// Raises where Exist answers -1, which lets the accessors below use the result without a test.
// Setting a value through them therefore never adds an attribute, unlike Add with a value.
TAttribute* TTableDef::GetItem(const String& AFieldName) const {
    const int found = Exist(AFieldName);
    if (found < 0)
        throw Exception(u"TTableDef.GetItem: TableDef '" + FTableName + u"' does not contain an item named '" +
                        AFieldName + u"'!");
    return Items(found);
}

const Variant& TTableDef::GetValues(const String& AFieldName) const { return GetItem(AFieldName)->FieldValue; }

void TTableDef::SetValues(const String& AFieldName, const Variant& Value) { GetItem(AFieldName)->FieldValue = Value; }

const Variant& TTableDef::GetValuesIdx(int Index) const { return Items(Index)->FieldValue; }

void TTableDef::SetValuesIdx(int Index, const Variant& Value) { Items(Index)->FieldValue = Value; }

TNullInWhere TTableDef::GetNullExt(const String& AFieldName) const { return GetItem(AFieldName)->FieldNull; }

void TTableDef::SetNullExt(const String& AFieldName, TNullInWhere Value) { GetItem(AFieldName)->FieldNull = Value; }

TOperatorInWhereSet TTableDef::GetOperatorExt(const String& AFieldName) const {
    return GetItem(AFieldName)->FieldOperator;
}

void TTableDef::SetOperatorExt(const String& AFieldName, TOperatorInWhereSet Value) {
    GetItem(AFieldName)->FieldOperator = Value;
}

// --- TDatabaseDef ---

TTableDef* TDatabaseDef::GetTableByName(const String& ATableName) const {
    // Compares table names alone, so a search through the catalog does not make the attributes of
    // deferred definitions.
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->GetTableName(), ATableName)) return Items(i);
    return nullptr;
}

bool TDatabaseDef::IsCredentialName(const String& AFieldName) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->IsCredentialName(AFieldName)) return true;
    return false;
}

TTableDef* RelationTableDef(const TDatabaseDef* ADatabaseDef, const TTableDef& AOwner, const TAttribute& ARelation) {
    const String relation = AOwner.GetTableName() + u"." + ARelation.FieldName;
    // Checked before the database, so a plain column is reported as such even when no catalog is
    // loaded.
    if (ARelation.FTableName.empty())
        throw EVelmoraException(u"TDatabaseDef", u"RelationTableDef", u"'" + relation + u"' is no look-up or relation");
    if (!ADatabaseDef)
        throw EVelmoraException(u"TDatabaseDef", u"RelationTableDef",
                                u"no catalog is loaded to find table '" + ARelation.FTableName +
                                    u"' of the relation '" + relation + u"'");
    // A look-up made by AddLookupField carries "virtuel" as its table name and passes the test
    // above, so it is searched for here like any other name.
    TTableDef* def = ADatabaseDef->GetTableByName(ARelation.FTableName);
    if (!def)
        throw EVelmoraException(u"TDatabaseDef", u"RelationTableDef",
                                u"the relation '" + relation + u"' names table '" + ARelation.FTableName +
                                    u"', which the catalog does not define");
    return def;
}

TTableDef* CatalogRelationTableDef(const TTableDef& AOwner, const TAttribute& ARelation) {
    return RelationTableDef(GetCatalogDatabaseDef(), AOwner, ARelation);
}

// The source is asked on each call and its answer is not kept, so setting or clearing the source
// takes effect at once.
TDatabaseDef* GetCatalogDatabaseDef() { return GCatalogDatabaseSource ? GCatalogDatabaseSource() : nullptr; }

TCatalogDatabaseSource GetCatalogDatabaseSource() { return GCatalogDatabaseSource; }

void SetCatalogDatabaseSource(TCatalogDatabaseSource ASource) { GCatalogDatabaseSource = ASource; }

// ---- TEditStringField ---------------------------------------------------------------------------

TEditStringField::TEditStringField(int ASize) : TStringField(ASize) { SetFieldKind(fkInternalCalc); }

// FCanEdit starts as true, so the field is writable from construction until SetCanEdit(false)
// hands the decision back to TStringField.
bool TEditStringField::GetCanModify() const { return FCanEdit || TStringField::GetCanModify(); }
