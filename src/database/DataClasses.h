// The in-memory description of database tables that table-bound queries build their SQL from:
// TAttribute (a column, look-up or relation of a table, with the value and filter settings one query
// gives it), TTableDef (a table: an owning list of attributes) and TDatabaseDef (a database: an
// owning list of table definitions, searched by name). The catalog holds one definition per table;
// every query works on a private copy, so per-query settings never leak between queries.
// TEditStringField is a text column that a data set keeps for itself (internal calculated) and that
// users may still write.
#pragma once

#include "platform/db/FieldTypes.h"
#include "platform/db/Fields.h"
#include "platform/rtl/EnumSet.h"
#include "platform/rtl/ObjectList.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Variant.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class TComponent;
class TStringList;

// A reference to a component that the holder does not own. It follows the component's free
// notification, so it reads as none once the component is freed and can never dangle.
class TComponentLink {
public:
    TComponentLink();
    ~TComponentLink();
    TComponentLink(const TComponentLink&) = delete;
    TComponentLink& operator=(const TComponentLink&) = delete;

    TComponentLink& operator=(TComponent* AComponent);
    TComponent* Get() const;
    operator TComponent*() const { return Get(); }
    TComponent* operator->() const { return Get(); }

private:
    class TWatcher;
    std::unique_ptr<TWatcher> FWatcher;  // made on the first link
};

// The NULL rule of an attribute in a WHERE clause.
enum TNullInWhere : std::uint8_t { niwNone, niwOR, niwNAND, niwAND, niwNOR };

enum TOperatorInWhere : std::uint8_t {
    oiwEquals,
    oiwNotEquals,
    oiwGreaterThan,
    oiwLessThan,
    oiwLIKE,
    oiwIN,
    oiwNotIN,
};

// The comparison of an attribute: usually [oiwEquals]; [oiwGreaterThan, oiwEquals] is greater-or-equal.
using TOperatorInWhereSet = TEnumSet<TOperatorInWhere, oiwNotIN>;
static_assert(sizeof(TOperatorInWhereSet) == 1, "an operator set is one byte");

class TAttribute : public TObject {
    VELMORA_CLASS(TAttribute, TObject)
public:
    TAttribute();
    ~TAttribute() override;
    TAttribute(const TAttribute&) = delete;
    TAttribute& operator=(const TAttribute&) = delete;

    // Copies the description (not the per-query settings, which it resets, nor the value list,
    // the prefix or the synchronisation flag, which it leaves alone).
    void Assign(const TAttribute& AAttribute);
    // Resets value, NULL rule and operator; AFullClear also the sort number.
    void Clear(bool AFullClear);

    bool Original = false;  // declared by the table itself, not copied in or looked up
    String FieldName;
    TFieldType DataType = ftUnknown;
    int FieldSize = 0;
    bool Required = false;
    bool Visible = false;
    bool KeyField = false;
    // Holds a credential (a password, a login card's code, a credential setting's value): texts the
    // library shows or logs carry PasswordMask in place of its value. The catalog marks its columns;
    // a query may mark its own copy for the rows it writes.
    bool Credential = false;
    int SortNumber = 0;  // position in ORDER BY by absolute value; negative for descending
    int GroupNumber = 0;
    // Per query: a condition value on a closed query, or a value to write; Null when none is set.
    Variant FieldValue;
    std::unique_ptr<TStringList> FieldValues;  // per query: its entries' integers form an IN list
    TNullInWhere FieldNull = niwNone;
    TOperatorInWhereSet FieldOperator;
    String FieldNamePrefix;   // per query: names the column as prefix.name when set
    String KeyNames;          // look-ups and relations: this table's columns, ";" between them
    String FKeyNames;         // the other table's matching columns, paired by position
    String FTableName;        // the other table; "virtuel" for a look-up made by AddLookup
    String ResultField;       // look-ups: the other table's column that the look-up returns
    TComponentLink BasicTab;  // the data set serving a look-up or relation; not owned
    bool IsSpecial = false;   // IsCurrency and Precision apply to the data-set field
    bool IsCurrency = false;
    int Precision = -1;  // negative: the field's precision is left alone
    bool Syncronized = false;
};

class TTableDef : public TObjectList<TAttribute> {
    VELMORA_CLASS(TTableDef, TObject)
public:
    explicit TTableDef(bool AOwnsObjects = true) : TObjectList<TAttribute>(AOwnsObjects) {}

    const String& GetTableName() const { return FTableName; }
    void SetTableName(const String& Value) { FTableName = Value; }

    // The attribute list. A definition that defers its attributes (below) makes them before the first
    // of these, and before every other look at the list, answers.
    int Count() const {
        EnsureMade();
        return TObjectList<TAttribute>::Count();
    }
    TAttribute* Items(int Index) const {
        EnsureMade();
        return TObjectList<TAttribute>::Items(Index);
    }
    TAttribute* First() const { return Items(0); }
    TAttribute* Last() const { return Items(Count() - 1); }
    void Delete(int Index) {
        EnsureMade();
        TObjectList<TAttribute>::Delete(Index);
    }
    void Clear() {
        EnsureMade();
        TObjectList<TAttribute>::Clear();
    }
    int IndexOf(const TAttribute* Item) const {
        EnsureMade();
        return TObjectList<TAttribute>::IndexOf(Item);
    }

    // The KeyField attributes' names in list order, ";" between them.
    String GetKeyFieldNames() const;
    void ClearValues(bool AFullClear);
    void ClearPrefixes();
    void Convert(TAttribute* AAttribute, TFieldType AFieldType, int AFieldSize);
    void PrefixAllAttr(const String& APrefix);

    // Every Add answers the list position of the attribute that now carries the name. A name that
    // is already held adds nothing: the existing attribute is updated as each overload says.
    int Add(const String& AFieldName, TFieldType ADataType, int ASize, bool ARequired, bool AVisible, bool AKeyField,
            int ASortNumber, int AGroupNumber, const String& AKeyNames, const String& AFKeyNames,
            const String& AFTableName, const String& AResultField);
    int Add(const String& AFieldName, bool AIsCurrency, int APrecision, TFieldType ADataType, int ASize, bool ARequired,
            bool AVisible, bool AKeyField, int ASortNumber, int AGroupNumber, const String& AKeyNames,
            const String& AFKeyNames, const String& AFTableName, const String& AResultField);
    int Add(const String& AFieldName, const Variant& AValue);
    int Add(const String& AFieldName, const TStringList& AValues);
    int Add(const TAttribute& AAttribute, const String& NewFieldName);

    // A visible look-up of ALookupResultFieldName in LookupDataSet (not owned), which also serves it;
    // the result column gives type and size. LookupDataSet is any data set whose FieldByName gives
    // that column (by reference or pointer) and raises the data set's own error when it lacks it.
    template <class TLookupDataSet>
    TAttribute* AddLookup(const String& AFieldName, TLookupDataSet* LookupDataSet, const String& AKeyFieldNames,
                          const String& ALookupKeyFieldNames, const String& ALookupResultFieldName) {
        const auto& field = Deref(LookupDataSet->FieldByName(ALookupResultFieldName));
        return AddLookupField(AFieldName, LookupDataSet, field.GetDataType(), field.GetSize(), AKeyFieldNames,
                              ALookupKeyFieldNames, ALookupResultFieldName);
    }
    // The look-up once the result column's type and size are known.
    TAttribute* AddLookupField(const String& AFieldName, TComponent* LookupDataSet, TFieldType AResultType,
                               int AResultSize, const String& AKeyFieldNames, const String& ALookupKeyFieldNames,
                               const String& ALookupResultFieldName);

    // Removes (and frees) the first attribute of that name; its former position, or -1.
    int DeleteAttribute(const String& AFieldName);
    // The position of the first attribute of that name (letter case ignored), or -1.
    int Exist(const String& AFieldName) const;
    // Whether the attribute of that name (letter case ignored) is marked Credential. A catalog
    // definition answers from its data without making its attributes.
    virtual bool IsCredentialName(const String& AFieldName) const;
    // "<table> params: " and one "name=value;" line per attribute that has a value or value list;
    // the value of a Credential attribute is shown as PasswordMask.
    String GetAssignedFieldValues() const;

    // The attribute of that name; raises when the definition has none.
    TAttribute* GetItem(const String& AFieldName) const;
    const Variant& GetValues(const String& AFieldName) const;
    void SetValues(const String& AFieldName, const Variant& Value);
    const Variant& GetValuesIdx(int Index) const;
    void SetValuesIdx(int Index, const Variant& Value);
    TNullInWhere GetNullExt(const String& AFieldName) const;
    void SetNullExt(const String& AFieldName, TNullInWhere Value);
    TOperatorInWhereSet GetOperatorExt(const String& AFieldName) const;
    void SetOperatorExt(const String& AFieldName, TOperatorInWhereSet Value);

protected:
    // From now on the attributes are made on first use: MakeAttributes runs once, on whichever thread
    // looks at the list first, while the others wait for it. The catalog defers its definitions so:
    // a run uses few of its hundreds of tables, and making them all at start-up is most of the load.
    void DeferAttributes() { FDeferred.store(true, std::memory_order_release); }
    // Adds the deferred attributes (through Add); the list holds what it has added so far.
    virtual void MakeAttributes() {}
    void EnsureMade() const {
        if (FDeferred.load(std::memory_order_acquire)) MakeDeferred();
    }

    String FTableName;

private:
    template <class T> static const T& Deref(const T& Field) { return Field; }
    template <class T> static const T& Deref(const T* Field) { return *Field; }

    int Append(std::unique_ptr<TAttribute> AAttribute);
    void MakeDeferred() const;

    mutable std::atomic<bool> FDeferred{false};
    mutable bool FMaking = false;            // MakeAttributes is running (on the thread holding FMakeLock)
    mutable std::recursive_mutex FMakeLock;  // the maker's own looks at the list come back through it
};

class TDatabaseDef : public TObjectList<TTableDef> {
    VELMORA_CLASS(TDatabaseDef, TObject)
public:
    explicit TDatabaseDef(bool AOwnsObjects = true) : TObjectList<TTableDef>(AOwnsObjects) {}

    const String& GetDatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const String& Value) { FDatabaseName = Value; }

    // The first definition whose table name matches (letter case ignored), or none: a name that
    // the database does not define answers nullptr, and callers that follow it report that.
    TTableDef* GetTableByName(const String& ATableName) const;
    // Whether a column named AFieldName (letter case ignored) is marked Credential in some table of
    // the database.
    bool IsCredentialName(const String& AFieldName) const;

private:
    String FDatabaseName;
};

// The definition of the table that a look-up or relation of AOwner names (its FTableName), found in
// ADatabaseDef by name. Following a relation whose table the database does not define raises
// EVelmoraException naming the relation and the missing table; so does a missing database (none
// loaded). Every query that follows a look-up or relation to its table comes through here.
TTableDef* RelationTableDef(const TDatabaseDef* ADatabaseDef, const TTableDef& AOwner, const TAttribute& ARelation);
// The same through the catalog registered below.
TTableDef* CatalogRelationTableDef(const TTableDef& AOwner, const TAttribute& ARelation);

// Whether the value of column AFieldName of ADef must not be shown: the attribute of that name is
// marked Credential, or, where ADef is none or has no such attribute, a column of that name is a
// credential in the registered catalog. Letter case is ignored.
bool IsCredentialColumn(const TTableDef* ADef, const String& AFieldName);
// Whether a connection or procedure parameter carries a password by its name: PASSWD or PWD (with or
// without "@") or a name ending in "Password", letter case ignored.
bool IsPasswordParameter(const String& AName);
// What such a text shows in place of the value.
inline constexpr const char16_t* PasswordMask = u"*****";
// Text with every occurrence of each non-empty secret replaced by PasswordMask, longer secrets first
// so that one inside another is not masked half.
String MaskSecrets(String Text, std::vector<String> Secrets);

// The catalog through which queries resolve look-ups and relations by table name, asked of the source
// that the catalog's unit sets at start-up and clears at shut-down (the source may build the catalog
// when first asked); none while no source is set or the source has none. Not owned.
using TCatalogDatabaseSource = TDatabaseDef* (*)();
TDatabaseDef* GetCatalogDatabaseDef();
TCatalogDatabaseSource GetCatalogDatabaseSource();
void SetCatalogDatabaseSource(TCatalogDatabaseSource ASource);

// A string field calculated inside its data set that stays writable while CanEdit holds. Like every
// field it belongs to the data set it is added to.
class TEditStringField : public TStringField {
    VELMORA_CLASS(TEditStringField, TStringField)
public:
    explicit TEditStringField(int ASize = 0);

    bool GetCanEdit() const { return FCanEdit; }
    void SetCanEdit(bool Value) { FCanEdit = Value; }
    // True while CanEdit holds, otherwise the string field's own answer.
    bool GetCanModify() const override;

private:
    bool FCanEdit = true;
};
