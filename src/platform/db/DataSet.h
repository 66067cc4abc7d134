// Data sets: rows seen through a cursor, with typed fields, states, navigation, events, bookmarks,
// Locate/Lookup and filters. In place of the platform's data-set classes.
//
// Using the layer
// ---------------
//   TSQLQuery (SqlQuery.h)            a statement's result, read forward only (unidirectional).
//   TClientDataSet (ClientDataSet.h)  rows in memory: edit, insert, delete, indexes, a change log.
//   TDataSetProvider (Provider.h)     fills a client from any data set and writes its changes back.
//
//   TSQLQuery q(Owner);  q.SetSQLConnection(&Connection);
//   q.GetSQL().SetText(u"SELECT * FROM Customer WHERE Name1 = :Name");
//   q.ParamByName(u"Name").SetAsString(u"Hansen");
//   q.Open();  while (!q.Eof()) { q.FieldByName(u"CustomerNumber").GetAsInteger(); q.Next(); }
//
//   TDataSetProvider p(Owner);  p.SetDataSet(&q);  p.OnGetTableName = ...  // names the table to write
//   TClientDataSet c(Owner);  c.SetProvider(&p);  c.Open();          // all rows copied from q
//   c.Edit();  c.FieldByName(u"Name1").SetAsString(u"Jensen");  c.Post();   // into the change log
//   c.ApplyUpdates(0);   // one UPDATE ... WHERE <pfInKey fields> = :OLD_<field> per changed row, all or
//                        // nothing; errors reach c.OnReconcileError; answers the number of errors
//
// Fields are made from the field definitions when a data set opens, unless fields were added before
// (AddField: calculated and look-up fields, or data fields chosen by hand). Events are std::function
// members named as the platform names them (BeforeOpen, AfterScroll, OnNewRecord, ...); subclasses
// hook the virtual DoBeforeOpen ... DoOnNewRecord, which fire them.
#pragma once

#include "platform/db/DbBackend.h"
#include "platform/db/Fields.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

enum TDataSetState : std::uint8_t {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening,
};

enum TLocateOption : std::uint8_t { loCaseInsensitive, loPartialKey };
using TLocateOptions = TEnumSet<TLocateOption, loPartialKey>;

enum TFilterOption : std::uint8_t { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TEnumSet<TFilterOption, foNoPartialCompare>;

enum TUpdateStatus : std::uint8_t { usUnmodified, usModified, usInserted, usDeleted };

// A place in a data set that stays valid while the row exists. An unset bookmark is not valid.
class TBookmark {
public:
    TBookmark() = default;
    explicit TBookmark(int64_t AId) : FId(AId), FSet(true) {}
    bool IsValid() const { return FSet; }
    int64_t Id() const { return FId; }
    friend bool operator==(const TBookmark& A, const TBookmark& B) { return A.FSet == B.FSet && A.FId == B.FId; }

private:
    int64_t FId = 0;
    bool FSet = false;
};

class TDataSet;
class TFilterExpression;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

class TDataSet : public TComponent {
    VELMORA_CLASS(TDataSet, TComponent)
public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;

    // ---- opening ----
    bool GetActive() const { return FState != dsInactive && FState != dsOpening; }
    // Opening: BeforeOpen, the rows, the fields, AfterOpen, AfterScroll (when there is a row).
    // Closing: BeforeClose, a pending edit dropped, AfterClose.
    virtual void SetActive(bool Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState GetState() const { return FState; }

    // ---- fields ----
    TFieldDefs& GetFieldDefs() { return FFieldDefs; }
    const TFieldDefs& GetFieldDefs() const { return FFieldDefs; }
    // Reads the field definitions from the source without opening (TFieldDefs::Update).
    void UpdateFieldDefs();
    TFields& GetFields() { return FFields; }
    const TFields& GetFields() const { return FFields; }
    int FieldCount() const { return FFields.Count(); }
    TField& Fields(int Index) const { return FFields.Items(Index); }
    TField* FindField(StringView Name) const { return FFields.FindField(Name); }
    // Raises EDatabaseError "Field 'X' not found".
    TField& FieldByName(StringView Name) const;
    // The fields named in a ";"-separated list, in its order; raises for a missing name.
    std::vector<TField*> GetFieldList(StringView FieldNames) const;
    // Adds a field before the data set opens (a data field binds to the definition of its name;
    // calculated and look-up fields are worked out per row). Raises while open.
    TField& AddField(std::unique_ptr<TField> Field);
    // Removes (and frees) a field the data set does not need while closed; the default fields go
    // on every close anyway.
    void RemoveField(TField* Field);
    // Whether the fields were made from the definitions at the last open.
    bool GetDefaultFields() const { return FDefaultFields; }

    // ---- navigation ----
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves the cursor; answers the number of rows moved. Scroll events fire unless the move
    // starts at the end it goes to.
    int MoveBy(int Distance);
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    // 1-based number of the current row; 0 without one.
    int GetRecNo() const;
    int RecNo() const { return GetRecNo(); }
    // Moves to the row of that number; raises "Record not found" outside 1..RecordCount.
    void SetRecNo(int Value);
    // The rows the cursor shows (after the filter).
    int GetRecordCount() const;
    bool IsEmpty() const;
    bool IsUniDirectional() const { return FUniDirectional; }

    void DisableControls() { ++FDisableCount; }
    void EnableControls() {
        if (FDisableCount > 0) --FDisableCount;
    }
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // ---- writing ----
    virtual void Insert();
    virtual void Append();
    virtual void Edit();
    virtual void Post();
    virtual void Cancel();
    virtual void Delete();
    // Posts a modified pending edit, cancels an unmodified one.
    void CheckBrowseMode();
    bool GetModified() const { return FModified; }
    bool GetCanModify() const;
    // Re-reads the rows where the data set can (a client from its provider); keeps the filter.
    void Refresh();

    // ---- bookmarks ----
    TBookmark GetBookmark() const;
    // Raises "Record not found" for a bookmark of a row that is gone or filtered out.
    void GotoBookmark(const TBookmark& Bookmark);
    bool BookmarkValid(const TBookmark& Bookmark) const;
    // -1, 0 or 1 by the rows' order in the cursor; an invalid bookmark comes first.
    int CompareBookmarks(const TBookmark& A, const TBookmark& B) const;
    void FreeBookmark(TBookmark& Bookmark) const { Bookmark = TBookmark(); }

    // ---- searching ----
    // KeyFields: ";" between names; KeyValues: one value, or an array of one per field. A Null key
    // value matches a NULL column; loPartialKey compares texts by their start; loCaseInsensitive
    // ignores letter case (locale rules). Found: the cursor moves there (BeforeScroll fires in every
    // case, AfterScroll when found).
    bool Locate(StringView KeyFields, const Variant& KeyValues, TLocateOptions Options);
    // The ResultFields of the first matching row (an array for several names), Null when none
    // matches; the cursor does not move.
    Variant Lookup(StringView KeyFields, const Variant& KeyValues, StringView ResultFields);

    // ---- filters ----
    // A filter text: comparisons (= <> < > <= >=) of fields and constants ('text', numbers, NULL),
    // IS [NOT] NULL, AND, OR, NOT, parentheses; a text constant ending in * compares the start
    // unless foNoPartialCompare. Raises EDatabaseError on a text it cannot read.
    const String& GetFilter() const { return FFilterText; }
    void SetFilter(const String& Value);
    bool GetFiltered() const { return FFiltered; }
    // Switching the filter on or off (or changing it while on) moves to the first row it shows.
    void SetFiltered(bool Value);
    TFilterOptions GetFilterOptions() const { return FFilterOptions; }
    void SetFilterOptions(TFilterOptions Value);
    // Also filters while Filtered is set; assign before switching the filter on.
    TFilterRecordEvent OnFilterRecord;

    // ---- events ----
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    // Fires with the data set in dsCalcFields for every row made current, while calculated fields
    // exist; the handler sets them.
    TDataSetNotifyEvent OnCalcFields;
    // Fires in dsInsert after a new row is made; values it sets do not count as a modification.
    TDataSetNotifyEvent OnNewRecord;

    // The value of a field of the current row (the field classes call these).
    const Variant& FieldValue(const TField& Field, Variant& Temp) const;
    // The value of a data field of the current row where the data set has it at hand (the row found
    // by an earlier read, the cursor not moved since, no edit or other row read in between), else
    // nullptr and FieldValue finds it; the same value FieldValue gives.
    const Variant* HeldFieldValue(const TField& Field) const {
        const TDbRow* row = FCurrentRow;
        if (!row || FCurrentAt != FCur || FEditing || FPeekRow || Field.FFieldKind != fkData) return nullptr;
        const size_t col = static_cast<size_t>(Field.FFieldNo - 1);  // none for FieldNo <= 0
        return col < row->size() ? &(*row)[col] : nullptr;
    }
    void SetFieldValue(TField& Field, const Variant& Value);
    Variant OldFieldValue(const TField& Field) const;

protected:
    // ---- for subclasses: the rows ----
    // Fills the field definitions and makes the rows ready, in cursor order.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // Fills the field definitions only.
    virtual void InternalInitFieldDefs() = 0;
    // The rows known so far; a data set that reads its rows as they are needed knows more after
    // RowsNeeded.
    virtual int RowCount() const = 0;
    // Reads rows until Count are known or there are no more; a negative Count reads them all. The
    // rows known are the same rows, read or not, so this counts as reading, not as a change.
    virtual void RowsNeeded(int /*Count*/) const {}
    // The values of a row, one per field definition.
    virtual const TDbRow& Row(int Index) const = 0;
    virtual TBookmark RowBookmark(int Index) const { return TBookmark(Index); }
    virtual int RowOfBookmark(const TBookmark& Bookmark) const;
    virtual bool CanModifyRows() const { return false; }
    // Stores an edited or new row; Index is the row edited, or for a new row the row to insert
    // before (-1: at the end). Answers the index the row has afterwards.
    virtual int InternalPostRow(TDbRow& Values, bool Inserting, int Index);
    virtual void InternalDeleteRow(int Index);
    virtual void InternalEdit(int /*Index*/) {}
    virtual void InternalCancel() {}
    virtual void InternalRefresh() {}
    // The value a row had when read; the current value where no change log is kept.
    virtual Variant OldRowValue(int Index, int Column) const { return Row(Index)[static_cast<size_t>(Column)]; }
    // The fields are bound to the definitions (opening, before AfterOpen).
    virtual void InternalFieldsBound() {}
    // A forward-only data set drops a row the cursor has left.
    virtual void RowLeft(int /*Index*/) {}
    // A fast search (an index): the row index of the first match, -1 for none, -2 when the data set
    // cannot answer (then the rows are scanned).
    virtual int FindRow(std::span<TField* const> /*Fields*/, std::span<const Variant> /*Values*/,
                        TLocateOptions /*Options*/) const {
        return -2;
    }

    // The rows changed under the cursor (sorted, filled, merged): the filter is worked out again
    // and the cursor stays on row KeepRow when it is shown, else on the same position.
    void RowsChanged(int KeepRow = -1);
    // The row index of the current row, -1 without one.
    int CurrentRow() const;
    void SetUniDirectional(bool Value) { FUniDirectional = Value; }
    // For a data set whose rows stay where they are while the cursor stands on one (a row is moved or
    // freed only when the cursor has left it, on RowsChanged, or on close): the current row is then
    // found once per move, not once per field read.
    void SetRowsStayInPlace(bool Value) {
        FRowsStayInPlace = Value;
        FCurrentRow = nullptr;
    }
    // Closes without events (destructors of subclasses call it before their rows go).
    void CloseCursor() noexcept;
    // Raises EDatabaseError with the data set's name in front.
    [[noreturn]] void Fail(const String& Text) const;
    void CheckActive() const;
    bool IsFiltering() const { return FFiltered && (FFilterExpr || OnFilterRecord); }
    // Whether a value of Field matches a key value under the locate options.
    static bool ValueMatches(const TField& Field, const Variant& Value, const Variant& Key, TLocateOptions Options);

    // ---- event hooks: each fires its event ----
    virtual void DoBeforeOpen();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoAfterClose();
    virtual void DoBeforeInsert();
    virtual void DoAfterInsert();
    virtual void DoBeforeEdit();
    virtual void DoAfterEdit();
    virtual void DoBeforePost();
    virtual void DoAfterPost();
    virtual void DoBeforeCancel();
    virtual void DoAfterCancel();
    virtual void DoBeforeDelete();
    virtual void DoAfterDelete();
    virtual void DoBeforeScroll();
    virtual void DoAfterScroll();
    virtual void DoBeforeRefresh();
    virtual void DoAfterRefresh();
    virtual void DoOnCalcFields();
    virtual void DoOnNewRecord();

private:
    friend class TFilterExpression;
    void OpenCursor();
    void BindFields();
    void DestroyDefaultFields();
    void CheckBiDirectional() const;
    void CheckCanModify() const;
    void BeginInsertAppend(bool Append);
    int ViewCount() const;
    int ViewToRow(int View) const;
    int RowToView(int Row) const;
    void RebuildView();
    bool RowAccepted(int Row);
    void CurrentChanged();
    void Calculate(std::vector<Variant>& Target);
    const TDbRow* ActiveRow() const;
    // The view position of the first row matching, -1 for none.
    int FindMatch(std::span<TField* const> Fields, std::span<const Variant> Values, TLocateOptions Options);
    bool RowMatches(int Row, std::span<TField* const> Fields, std::span<const Variant> Values, TLocateOptions Options);
    // The key values, one for each key field: a single value is read where it stands; an array's items
    // are copied to Store.
    std::span<const Variant> KeyList(std::span<TField* const> Fields, const Variant& KeyValues,
                                     std::vector<Variant>& Store) const;
    // GetFieldList of the names a search gives, kept for the next search of the same names while the
    // fields stay as they are.
    std::shared_ptr<const std::vector<TField*>> SearchFields(StringView KeyFields);
    void Refilter();

    // Reads another row through the fields for a moment (filters, searches).
    class TPeek;

    TDataSetState FState = dsInactive;
    TFieldDefs FFieldDefs;
    TFields FFields;
    String FSearchFieldsText;
    std::shared_ptr<const std::vector<TField*>> FSearchFields;
    unsigned FSearchFieldsVersion = 0;
    bool FDefaultFields = false;
    int FCalcCount = 0;
    bool FUniDirectional = false;

    int FCur = -1;  // view position of the current row
    // While rows stay in place: the current row's values as found for view position FCurrentAt;
    // forgotten whenever the cursor, the view or the rows may have changed.
    bool FRowsStayInPlace = false;
    mutable const TDbRow* FCurrentRow = nullptr;
    mutable int FCurrentAt = -1;
    bool FBof = true;
    bool FEof = true;

    bool FEditing = false;  // dsEdit or dsInsert, also while fields are calculated
    bool FInserting = false;
    int FEditIndex = -1;  // the row edited, or the row a new one goes before (-1: the end)
    TDbRow FEditRow;
    bool FModified = false;
    std::vector<Variant> FCalc;

    const TDbRow* FPeekRow = nullptr;
    int FPeekIndex = -1;
    std::vector<Variant> FPeekCalc;

    String FFilterText;
    bool FFiltered = false;
    TFilterOptions FFilterOptions;
    std::unique_ptr<TFilterExpression> FFilterExpr;
    bool FViewActive = false;
    std::vector<int> FView;  // rows shown, ascending, while filtering

    int FDisableCount = 0;
};
