// The client data set: rows in memory that a provider filled (or CreateDataSet made empty), edited,
// inserted and deleted through the data-set interface, shown in the order of a named index or of
// index field names, with a change log that keeps each changed row's original values until the
// changes are applied through the provider, merged or cancelled. A clone (CloneCursor) is a second
// cursor on the same rows. Internal calculated fields keep their values in columns of the rows
// (worked out when a row is posted, sortable, never written back).
#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/DataSet.h"
#include "platform/db/RowOrder.h"

#include <memory>

class TDataSetProvider;
class TClientDataSet;
class TDataSetField;

enum TIndexOption : std::uint8_t {
    ixPrimary,
    ixUnique,
    ixDescending,
    ixCaseInsensitive,
    ixExpression,
    ixNonMaintained
};
using TIndexOptions = TEnumSet<TIndexOption, ixNonMaintained>;

struct TIndexDef {
    String Name;
    String Fields;  // ";" between names
    TIndexOptions Options;
    String DescFields;     // fields sorted downwards (all with ixDescending)
    String CaseInsFields;  // fields compared without letter case (all with ixCaseInsensitive)
};

class TIndexDefs {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    const TIndexDef& Items(int Index) const;
    TIndexDef& Add(const String& Name, const String& Fields, TIndexOptions Options);
    // Letter case does not count; -1 when absent.
    int IndexOf(StringView Name) const;
    void Delete(int Index);
    void Clear() { FItems.clear(); }
    const std::vector<TIndexDef>& List() const { return FItems; }

private:
    std::vector<TIndexDef> FItems;
};

enum TReconcileAction : std::uint8_t { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };

// Called once per row the apply could not write. The cursor does not move; E.Context holds the
// statement. raCancel undoes the row's change (unless the apply was rolled back: then every change
// stays in the log), raAbort stops the calls, the others keep the change in the log.
using TReconcileErrorEvent =
    std::function<void(TClientDataSet* DataSet, EReconcileError& E, TUpdateKind UpdateKind, TReconcileAction& Action)>;

class TClientDataSet : public TDataSet {
    VELMORA_CLASS(TClientDataSet, TDataSet)
public:
    explicit TClientDataSet(TComponent* AOwner);
    ~TClientDataSet() override;

    // ---- where the rows come from ----
    // By reference (followed by free notification) or by name among the owner's components.
    TDataSetProvider* GetProvider() const;
    void SetProvider(TDataSetProvider* Value);
    const String& GetProviderName() const { return FProviderName; }
    void SetProviderName(const String& Value);
    // An empty data set of the field definitions (or of the data fields added, when there are no
    // definitions), opened.
    void CreateDataSet();
    // Removes every row, the change log included.
    void EmptyDataSet();
    // The current rows (the change log applied) with their columns; SetData replaces the rows
    // and opens.
    TDataPacket GetData() const;
    void SetData(const TDataPacket& Value);
    // A second cursor on Source's rows; with Reset or KeepSettings this cursor keeps its own index
    // and filter, otherwise it takes Source's.
    void CloneCursor(TClientDataSet* Source, bool Reset, bool KeepSettings = false);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // The master's data-set field this client is nested in (followed by free notification); set
    // only while closed.
    TDataSetField* GetDataSetField() const { return FDataSetField; }
    virtual void SetDataSetField(TDataSetField* Value);

    // ---- indexes ----
    TIndexDefs& GetIndexDefs() { return FIndexDefs; }
    // Adds a named index (AddIndex of the platform); the rows are sorted when it is chosen.
    void AddIndex(const String& Name, const String& Fields, TIndexOptions Options, const String& DescFields = String(),
                  const String& CaseInsFields = String());
    // Removes a named index (DeleteIndex of the platform); the rows of a client sorted by it go back to
    // the order of arrival. Raises "Index 'X' not found".
    void DeleteIndex(const String& Name);
    const String& GetIndexName() const { return FIndexName; }
    // Raises "Index 'X' not found"; the empty name goes back to the order of arrival.
    void SetIndexName(const String& Value);
    const String& GetIndexFieldNames() const { return FIndexFieldNames; }
    // Sorts by these fields (";" between them), upwards, with letter case.
    void SetIndexFieldNames(const String& Value);

    // ---- the change log ----
    // Changed rows: modified, inserted or deleted since the last apply, merge or cancel.
    int GetChangeCount() const;
    TUpdateStatus UpdateStatus() const;
    void CancelUpdates();
    void MergeChangeLog();
    // The changed rows with their original and new values, in the order of the changes.
    TDeltaPacket GetDelta() const { return FStore ? Delta() : TDeltaPacket(); }
    // Sends the change log through the provider, allowing MaxErrors errors (-1: any number); a
    // written row leaves the log. Answers the number of errors.
    virtual int ApplyUpdates(int MaxErrors);
    TReconcileErrorEvent OnReconcileError;

protected:
    // Fields made from definitions take the columns' provider flags.
    void InternalFieldsBound() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    void InternalRefresh() override;
    int RowCount() const override { return FOrder.Size(); }
    const TDbRow& Row(int Index) const override;
    TBookmark RowBookmark(int Index) const override { return TBookmark(FOrder.At(Index)); }
    int RowOfBookmark(const TBookmark& Bookmark) const override;
    bool CanModifyRows() const override { return !FReadOnly; }
    int InternalPostRow(TDbRow& Values, bool Inserting, int Index) override;
    void InternalDeleteRow(int Index) override;
    Variant OldRowValue(int Index, int Column) const override;
    int FindRow(std::span<TField* const> Fields, std::span<const Variant> Values,
                TLocateOptions Options) const override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    struct TStore;
    struct TSortKey {
        int Column;
        bool Descending;
        bool CaseInsensitive;
    };
    std::vector<TSortKey> KeysOf(const String& Fields, TIndexOptions Options, const String& DescFields,
                                 const String& CaseInsFields) const;
    static int CompareKey(const TSortKey& Key, const Variant& A, const Variant& B);
    int CompareRows(const TDbRow& A, const TDbRow& B, const std::vector<TSortKey>& Keys) const;
    void BuildOrder();
    void IndexChanged();
    void CheckUnique(const TDbRow& Values, int ExceptRecord) const;
    // Whether the edited row at Index is still in its sorted place.
    bool StaysInPlace(int Index) const;
    // The first position whose key is Key in an index whose first field is ascending and holds integers,
    // -1 when no row has it; -2 when the copy of the keys below cannot tell.
    int FindIntegerKey(int64_t Key) const;
    void KeysChanged() const { FKeyCopyValid = false; }
    void StoreChanged(bool IncludeSelf);
    void Detach();
    void ApplyPacket(TDataPacket Packet);
    // The position of record Record in this cursor, -1 when it does not show it.
    int PositionOf(int Record) const { return FOrder.PositionOf(Record); }
    // The record at row Row, -1 without one.
    int RecordAt(int Row) const { return Row >= 0 && Row < FOrder.Size() ? FOrder.At(Row) : -1; }
    void AddInternalCalcColumns();
    TDeltaPacket Delta() const;

    std::shared_ptr<TStore> FStore;
    bool FStoreKept = false;  // rows given by SetData or CreateDataSet (or a clone): no provider read
    TRowOrder FOrder;         // records shown, in the cursor's order
    std::vector<TSortKey> FKeys;
    TDataSetProvider* FProvider = nullptr;
    TDataSetField* FDataSetField = nullptr;  // not owned
    String FProviderName;
    TIndexDefs FIndexDefs;
    String FIndexName;
    String FIndexFieldNames;
    bool FReadOnly = false;
    // The first key field's integers in the cursor's order: an indexed Locate searches this contiguous
    // copy instead of the rows, and checks the place it finds against the rows, so that a copy that
    // fell behind a change is never believed. Made again once enough Locates ran since a change that it
    // costs each of them little.
    mutable std::vector<int64_t> FKeyCopy;
    mutable bool FKeyCopyValid = false;
    mutable bool FKeyCopyUsable = false;  // every row had an integer there when it was made
    mutable int FLocatesSinceChange = 0;
};
