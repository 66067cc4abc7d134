// The statement building of the extended query (DataComponentsSQL.cpp). TExtQuerySQL writes, from a
// private copy of one table definition, the SELECT (table hint, conditions from the attributes'
// values, NULL rules and operators, hand-written select and where lines, ORDER BY from sort numbers,
// OPTION (FAST n)), the count statement and, on a closed query, the INSERT, UPDATE or DELETE of the
// values set, and binds every value as a statement parameter. TStringListFX is the line list whose
// every change marks the statement for rebuilding; TFieldNames a list of column names.
#pragma once

#include "database/DataClasses.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/EnumSet.h"
#include "platform/rtl/StringList.h"

#include <cstdint>
#include <memory>

class TSQLQuery;

enum TSQLTableHint : std::uint8_t { sthNone, sthNoLock, sthRowLock, sthReadCommitted, sthReadPast };
using TSQLTableHintSet = TEnumSet<TSQLTableHint, sthReadPast>;

// The pending DML of a closed query. esqlValues: the statement text is built and only the values
// remain to be bound.
enum TExecSQLMode : std::uint8_t { esqlNone, esqlInsert, esqlUpdate, esqlDelete, esqlValues };

// smParam: attribute values become WHERE conditions. smNone: the query selects nothing. smAuto:
// data-set fields are made from the attributes; smCustom with it: only look-up fields. smAllRelated:
// relations pass all key values of the master. smNoIndex: carried only.
enum TSelectMode : std::uint8_t { smParam, smNone, smAuto, smCustom, smAllRelated, smNoIndex };
using TSelectModeSet = TEnumSet<TSelectMode, smNoIndex>;

class TExtQuerySQL;

// Statement lines of an extended query: every change also marks the query's statement changed.
class TStringListFX : public TStringList {
    VELMORA_CLASS(TStringListFX, TStringList)
public:
    explicit TStringListFX(TExtQuerySQL* AQuery) : FQuery(AQuery) {}
    // The list's update nesting depth.
    int GetUpdateCount() const { return UpdateCount(); }

protected:
    void Changed() override;

private:
    TExtQuerySQL* FQuery;  // the owner
};

class TFieldName : public TCollectionItem {
    VELMORA_CLASS_CREATABLE(TFieldName, TCollectionItem)
public:
    TFieldName() = default;
    const String& GetFieldName() const { return FFieldName; }
    void SetFieldName(const String& Value) { FFieldName = Value; }

private:
    String FFieldName;
};

// A list of column names, read from and written as one text with ";" between the names.
class TFieldNames : public TCollection {
    VELMORA_CLASS(TFieldNames, TCollection)
public:
    TFieldNames();
    explicit TFieldNames(const String& FieldNames);

    // Clears the list, then takes the names of the text: each cut at ";" and trimmed.
    void Parse(const String& FieldNames);
    TFieldName* Add(const String& AFieldName);
    // The position of the name (letter case ignored), or -1.
    int IndexOf(const String& FieldName) const;
    // Raises the collection's index error outside 0..Count-1.
    TFieldName* Items(int Index) const;
    String GetNames() const;
    void SetNames(const String& Value) { Parse(Value); }
};

// The statement building of the extended query, over the statement lines and parameters of the
// query component that runs it (AStatement, not owned). Generated statements begin with a comment
// naming the run-time class of that component and the method that wrote them.
class TExtQuerySQL {
public:
    explicit TExtQuerySQL(TSQLQuery& AStatement);
    virtual ~TExtQuerySQL();
    TExtQuerySQL(const TExtQuerySQL&) = delete;
    TExtQuerySQL& operator=(const TExtQuerySQL&) = delete;

    // Rebuilds the statement when it is marked changed; the mark is cleared also when it fails.
    virtual void CreateSQL();
    virtual void SQLChanged() { FSQLChanged = true; }
    bool GetSQLChanged() const { return FSQLChanged; }

    // The private copy of a definition: Value's attributes as Assign copies and its table name;
    // none frees the copy.
    TTableDef* GetTableDef() const { return FTableDef.get(); }
    void SetTableDef(const TTableDef* Value);

    TSelectModeSet GetSelectMode() const { return FSelectMode; }
    // A change unprepares a prepared statement and marks it changed.
    virtual void SetSelectMode(TSelectModeSet Value);
    TSQLTableHintSet GetTableHintSet() const { return FTableHintSet; }
    void SetTableHintSet(TSQLTableHintSet Value);
    int GetOptionFast() const { return FOptionFast; }
    void SetOptionFast(int Value) { FOptionFast = Value; }

    // " WITH (<hints>) " for the hint set.
    String GetTableHintSQL() const;
    // Puts the count statement into the select lines (with a table name only).
    void SelectCount();
    void ClearSQL(bool AClearSortOrder);
    void ClearSortOrder();
    void SetOrderBySQL(const String& Text);
    void SetHavingSQL(const String& Text);
    // One where line per pair: "AND -1 <> :p" for the field name "?", else "AND f = :p".
    void CreateParams(const String& AFieldNames, const String& AParamNames);

    // Binds Value to the statement's parameter AParamName by the attribute's field type; nothing
    // for a Null value or a name the statement does not hold.
    void CreateParamSQL(const String& AParamName, TFieldType AFieldType, const Variant& Value);

    TExecSQLMode GetExecMode() const { return FExecMode; }
    // Builds the statement of a pending DML mode from the attributes that hold a value (nothing
    // without a table definition) and sets the mode back to esqlNone.
    void ExecSQLBuild();

protected:
    void SetExecMode(TExecSQLMode Value) { FExecMode = Value; }
    TStringListFX& GetSelectSQL() { return *FSelectSQL; }
    TStringListFX& GetWhereSQL() { return *FWhereSQL; }
    const String& GetOrderBySQL() const { return FOrderBySQL; }
    const String& GetHavingSQL() const { return FHavingSQL; }
    TSQLQuery& Statement() { return FStatement; }
    // The class name that generated statements carry.
    String StatementClassName() const;

private:
    struct TBuild;

    int WhereFromAttributes(TBuild& B);
    void BuildInsert();
    void BuildUpdate();
    void BuildDelete();
    void BindValues();
    // The statement lines are the library's own text from an earlier build, not a caller's.
    bool StatementIsBuilt() const;
    void NoteBuilt();
    String ColumnName(const TAttribute& A) const;
    void CreateOrderBy();

    TSQLQuery& FStatement;
    std::unique_ptr<TTableDef> FTableDef;
    std::unique_ptr<TStringListFX> FSelectSQL;
    std::unique_ptr<TStringListFX> FWhereSQL;
    String FOrderBySQL;
    String FHavingSQL;
    String FBuiltText;  // the statement text as the library last wrote it
    TExecSQLMode FExecMode = esqlNone;
    TSelectModeSet FSelectMode{smParam};
    TSQLTableHintSet FTableHintSet{sthNoLock};
    int FOptionFast = 0;
    bool FCustomOrderBy = false;
    bool FCustomHaving = false;
    bool FSQLChanged = true;
};
