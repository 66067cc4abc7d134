// The client data set (see ClientDataSet.h). The rows live in a store that clones share: every
// record that ever was, in order of arrival, with its status and original values; each cursor shows
// the live records in the order of its index.
#include "platform/db/ClientDataSet.h"

#include "platform/db/NestedDataSet.h"
#include "platform/db/Provider.h"
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <limits>
#include <climits>

// Keeps rows in memory with a log of their changes, and finds, sorts, edits and sends them back
// through a provider. A packet becomes a store; opening attaches the cursor to it and builds
// FOrder, the cursor's own list of record numbers, which turns a row position into a record. Posts
// and deletes change the shared store and the cursor's own FOrder, then StoreChanged makes the
// other cursors sort again. Delta turns the log into a packet for the provider, and ApplyUpdates
// clears the log for the rows that were applied.
struct TClientDataSet::TStore {
    struct TRecord {
        TDbRow Values;
        // Holds the values from before the first change, so a second edit leaves it alone. It
        // stays empty for an inserted record.
        TDbRow Original;  // while modified or deleted
        TUpdateStatus Status = usUnmodified;
        // Deleting clears this instead of erasing the record, because erasing would shift the
        // numbers that the orders, the bookmarks and a delta's RecordId hold.
        bool Live = true;
        int64_t ChangeSeq = 0;  // order of the first change, for the apply
    };
    std::vector<TPacketColumn> Columns;
    std::vector<TRecord> Records;  // a record's index is its bookmark
    TRowOrder Order;               // every record, in order of arrival (an insert goes before the row it was made at)
    // Open cursors on this store, not owned. A cursor joins in InternalOpen and leaves in Detach.
    std::vector<TClientDataSet*> Cursors;
    // One counter for all cursors on the store, so changes made through different clones still
    // have one order.
    int64_t NextSeq = 1;
};

// ---- index definitions --------------------------------------------------------------------------

const TIndexDef& TIndexDefs::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    return FItems[static_cast<size_t>(Index)];
}

// Names are compared without regard to case. The returned reference lets AddIndex fill in the
// remaining members; use it before another Add or Delete, which may move the items.
TIndexDef& TIndexDefs::Add(const String& Name, const String& Fields, TIndexOptions Options) {
    if (IndexOf(Name) >= 0) throw EDatabaseError(u"Duplicate index name '" + Name + u"'");
    FItems.push_back(TIndexDef{Name, Fields, Options, String(), String()});
    return FItems.back();
}

void TIndexDefs::Delete(int Index) {
    Items(Index);  // raises out of bounds
    FItems.erase(FItems.begin() + Index);
}

int TIndexDefs::IndexOf(StringView Name) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (SameText(FItems[i].Name, Name)) return static_cast<int>(i);
    return -1;
}

// ---- nested data sets ----------------------------------------------------------------------------

namespace {

// The client data sets set on a data-set field, each with its field. Made on first use and kept for
// the process (no static object is destroyed at exit).
std::vector<std::pair<const TDataSetField*, TClientDataSet*>>& NestedLinks() {
    static auto* links = new std::vector<std::pair<const TDataSetField*, TClientDataSet*>>();
    return *links;
}

// Has to run whenever the client lets go of its field or is destroyed, or NestedDataSet would hand
// out a stale pointer.
void Unlink(TClientDataSet* Client) {
    auto& links = NestedLinks();
    links.erase(std::remove_if(links.begin(), links.end(), [Client](const auto& L) { return L.second == Client; }),
                links.end());
}

}  // namespace

TClientDataSet* NestedDataSet(const TDataSetField* Field) {
    for (const auto& link : NestedLinks())
        if (link.first == Field) return link.second;
    return nullptr;
}

// ---- life ---------------------------------------------------------------------------------------

TClientDataSet::TClientDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TClientDataSet::~TClientDataSet() {
    // Closing comes first, while virtual calls still reach this class's overrides; from the base
    // destructor they no longer would.
    CloseCursor();
    if (FProvider) FProvider->RemoveFreeNotification(this);
    if (FDataSetField) {
        FDataSetField->RemoveFreeNotification(this);
        Unlink(this);
    }
}

void TClientDataSet::SetDataSetField(TDataSetField* Value) {
    if (Value == FDataSetField) return;
    // The field can change only while the data set is closed. Setting the same field again returns
    // before this test, so that is allowed on an open one.
    if (GetActive()) Fail(u"Cannot perform this operation on an open dataset");
    if (FDataSetField) {
        FDataSetField->RemoveFreeNotification(this);
        Unlink(this);
    }
    FDataSetField = Value;
    if (FDataSetField) {
        // Asks to be told when the field is destroyed; Notification then clears the pointer and
        // the link.
        FDataSetField->FreeNotification(this);
        NestedLinks().emplace_back(FDataSetField, this);
    }
}

// A provider set directly wins over the name. The name is looked up among the owner's components
// at each call, and a component of another class gives nullptr, as a missing owner does.
TDataSetProvider* TClientDataSet::GetProvider() const {
    if (FProvider) return FProvider;
    if (FProviderName.empty() || !GetOwner()) return nullptr;
    return dynamic_cast<TDataSetProvider*>(GetOwner()->FindComponent(FProviderName));
}

void TClientDataSet::SetProvider(TDataSetProvider* Value) {
    if (Value == FProvider) return;
    if (FProvider) FProvider->RemoveFreeNotification(this);
    FProvider = Value;
    if (FProvider) {
        FProvider->FreeNotification(this);
        // A name that is already there is kept, even when it differs from the provider's.
        if (FProviderName.empty()) FProviderName = FProvider->GetName();
    }
}

void TClientDataSet::SetProviderName(const String& Value) {
    // A name other than the linked provider's drops the link, so that GetProvider goes by the new
    // name instead of the old pointer.
    if (FProvider && !SameText(FProvider->GetName(), Value)) SetProvider(nullptr);
    FProviderName = Value;
}

void TClientDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TDataSet::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FProvider) FProvider = nullptr;
    if (Operation == opRemove && AComponent == FDataSetField) {
        FDataSetField = nullptr;
        Unlink(this);
    }
}

// Builds a fresh store with records numbered from 0 in packet order and puts it in place of this
// cursor's store. Clones keep the old one through their own pointers. The new store has no cursors
// yet; the caller's next steps attach them.
void TClientDataSet::ApplyPacket(TDataPacket Packet) {
    auto store = std::make_shared<TStore>();
    store->Columns = std::move(Packet.Columns);
    store->Records.reserve(Packet.Rows.size());
    std::vector<int> order;
    order.reserve(Packet.Rows.size());
    for (TDbRow& r : Packet.Rows) {
        TStore::TRecord rec;
        rec.Values = std::move(r);
        // Gives each row exactly one value per column, so that code can index by column unchecked:
        // with three columns, a row of two values gets a Null as its third.
        rec.Values.resize(store->Columns.size(), Null());
        order.push_back(static_cast<int>(store->Records.size()));
        store->Records.push_back(std::move(rec));
    }
    store->Order.Assign(order);
    FStore = std::move(store);
}

// Internal calculated fields keep their values in columns of their own after the packet's (never
// written back). A store that other cursors share already has the columns it will ever have.
void TClientDataSet::AddInternalCalcColumns() {
    // This makes the order of calls matter: the columns have to be added after ApplyPacket and
    // before a cursor is attached to the new store.
    if (!FStore->Cursors.empty()) return;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField& f = Fields(i);
        if (f.GetFieldKind() != fkInternalCalc) continue;
        auto& cols = FStore->Columns;
        // A packet may bring a column of that name already, for instance one taken by GetData from
        // a data set that had added it; a second one would be a duplicate.
        if (std::any_of(cols.begin(), cols.end(),
                        [&](const TPacketColumn& c) { return SameText(c.Def.Name, f.GetFieldName()); }))
            continue;
        TFieldDef d(f.GetFieldName(), f.GetDataType(), f.GetSize(), false);
        d.InternalCalcField = true;
        cols.push_back(TPacketColumn{d, TProviderFlags()});
        for (TStore::TRecord& rec : FStore->Records) {
            rec.Values.resize(cols.size(), Null());
            // Original must stay as wide as Values, since OldRowValue indexes both by the same
            // column. An empty one means that no old values are kept.
            if (!rec.Original.empty()) rec.Original.resize(cols.size(), Null());
        }
    }
}

void TClientDataSet::InternalOpen() {
    // CreateDataSet, SetData and CloneCursor put a store in place and set FStoreKept before they
    // open. Otherwise the rows come from the provider.
    if (!FStoreKept || !FStore) {
        TDataSetProvider* provider = GetProvider();
        if (!provider) Fail(u"Missing data provider or data packet");
        ApplyPacket(provider->GetData());
    }
    AddInternalCalcColumns();
    TFieldDefs& defs = GetFieldDefs();
    defs.Clear();
    // Definitions follow the order of the columns, which lets a field number minus 1 serve as the
    // column index elsewhere.
    for (const TPacketColumn& c : FStore->Columns) defs.Add(c.Def);
    FStore->Cursors.push_back(this);
    // An index name takes precedence over a list of field names. With neither, FKeys is empty and
    // rows show in order of arrival.
    if (!FIndexName.empty()) {
        const int i = FIndexDefs.IndexOf(FIndexName);
        if (i < 0) Fail(u"Index '" + FIndexName + u"' not found");
        const TIndexDef& d = FIndexDefs.Items(i);
        FKeys = KeysOf(d.Fields, d.Options, d.DescFields, d.CaseInsFields);
    } else {
        FKeys = KeysOf(FIndexFieldNames, TIndexOptions(), String(), String());
    }
    BuildOrder();
}

void TClientDataSet::InternalFieldsBound() {
    for (int i = 0; i < FieldCount(); ++i) {
        TField& f = Fields(i);
        // Only fields made by default take the packet's flags; others keep their own. Field
        // numbers start at 1, so field 1 reads column 0.
        if (f.GetFieldKind() == fkData && GetDefaultFields() && f.GetFieldNo() > 0)
            f.SetProviderFlags(FStore->Columns[static_cast<size_t>(f.GetFieldNo() - 1)].ProviderFlags);
    }
}

void TClientDataSet::Detach() {
    if (!FStore) return;
    auto& c = FStore->Cursors;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

// Lets go of the store, which lives on while a clone holds it. Clearing FStoreKept makes the next
// plain Open ask the provider again.
void TClientDataSet::InternalClose() {
    Detach();
    FStore.reset();
    FStoreKept = false;
    FOrder.Clear();
}

void TClientDataSet::InternalInitFieldDefs() {
    TFieldDefs& defs = GetFieldDefs();
    // The columns come from the store when there is one, otherwise from the provider without
    // fetching rows. With neither source the present definitions stay as they are.
    std::vector<TPacketColumn> columns;
    if (FStore) columns = FStore->Columns;
    else if (TDataSetProvider* p = GetProvider()) columns = p->GetColumns();
    else return;
    defs.Clear();
    for (const TPacketColumn& c : columns) defs.Add(c.Def);
}

void TClientDataSet::InternalRefresh() {
    TDataSetProvider* provider = GetProvider();
    if (!provider) return;
    // The new store starts with an empty log, so refreshing over pending changes would lose them.
    if (GetChangeCount() > 0) Fail(u"Must apply updates before refreshing data");
    // Fetched before anything is replaced: if the provider raises, the present rows and cursors
    // are untouched.
    TDataPacket packet = provider->GetData();
    // Copied because ApplyPacket replaces the store that holds the list. It is put back only after
    // the calculated columns are added, which needs an empty list.
    std::vector<TClientDataSet*> cursors = FStore->Cursors;
    ApplyPacket(std::move(packet));
    AddInternalCalcColumns();
    FStore->Cursors = cursors;
    for (TClientDataSet* c : cursors) c->FStore = FStore;
    // The clones rebuild their orders over the new records here; this cursor rebuilds its own in
    // the next step.
    StoreChanged(false);
    BuildOrder();
}

void TClientDataSet::CreateDataSet() {
    if (GetActive()) Fail(u"Cannot perform this operation on an open dataset");
    TDataPacket packet;
    for (const TFieldDef& d : GetFieldDefs().List())
        packet.Columns.push_back(
            TPacketColumn{d, d.InternalCalcField ? TProviderFlags() : TProviderFlags{pfInUpdate, pfInWhere}});
    // Without field definitions the data fields themselves describe the columns, with their own
    // provider flags.
    if (packet.Columns.empty()) {
        for (int i = 0; i < FieldCount(); ++i) {
            const TField& f = Fields(i);
            if (f.GetFieldKind() != fkData) continue;
            TFieldDef d(f.GetFieldName(), f.GetDataType(), f.GetSize(), f.GetRequired());
            d.Precision = f.GetPrecision();
            packet.Columns.push_back(TPacketColumn{d, f.GetProviderFlags()});
        }
    }
    if (packet.Columns.empty()) Fail(u"Field definitions missing");
    ApplyPacket(std::move(packet));
    // Tells InternalOpen to use the empty store just made instead of asking a provider for rows.
    FStoreKept = true;
    Open();
}

void TClientDataSet::SetData(const TDataPacket& Value) {
    // Has to come before ApplyPacket, because closing drops the store and clears FStoreKept.
    Close();
    ApplyPacket(Value);
    FStoreKept = true;
    Open();
}

// Copies the live rows in order of arrival, whatever index this cursor has. Pending edits go out
// as plain values, without their status or originals, and deleted rows are left out.
TDataPacket TClientDataSet::GetData() const {
    TDataPacket out;
    if (!FStore) return out;
    out.Columns = FStore->Columns;
    FStore->Order.ForEach([&](int r) {
        if (FStore->Records[static_cast<size_t>(r)].Live)
            out.Rows.push_back(FStore->Records[static_cast<size_t>(r)].Values);
    });
    return out;
}

void TClientDataSet::CloneCursor(TClientDataSet* Source, bool Reset, bool KeepSettings) {
    if (!Source || !Source->GetActive()) Fail(u"Cannot perform this operation on a closed dataset");
    Close();
    // Either flag leaves this cursor's own index and filter settings alone. The copying is done
    // before Open, which resolves the index name.
    if (!Reset && !KeepSettings) {
        FIndexDefs = Source->FIndexDefs;
        FIndexName = Source->FIndexName;
        FIndexFieldNames = Source->FIndexFieldNames;
        SetFilterOptions(Source->GetFilterOptions());
        SetFilter(Source->GetFilter());
        SetFiltered(Source->GetFiltered());
        OnFilterRecord = Source->OnFilterRecord;
    }
    // Shares the store itself, not a copy: an edit through either cursor shows in the other and
    // lands in the same log.
    FStore = Source->FStore;
    FStoreKept = true;
    Open();
}

// Drops the pending changes together with the rows, so nothing of them reaches a later delta.
// Record numbers start again at 0.
void TClientDataSet::EmptyDataSet() {
    CheckActive();
    Cancel();
    FStore->Records.clear();
    FStore->Order.Clear();
    StoreChanged(true);
}

// ---- rows ---------------------------------------------------------------------------------------

const TDbRow& TClientDataSet::Row(int Index) const {
    // Index is a position in this cursor's order; FOrder turns it into the record number, which is
    // the same for all cursors on the store.
    return FStore->Records[static_cast<size_t>(FOrder.At(Index))].Values;
}

int TClientDataSet::RowOfBookmark(const TBookmark& Bookmark) const {
    // An Id beyond the range of int is refused before the cast, which could otherwise turn it into
    // the number of another record.
    if (!Bookmark.IsValid() || Bookmark.Id() < 0 || Bookmark.Id() > INT_MAX) return -1;
    return FOrder.PositionOf(static_cast<int>(Bookmark.Id()));
}

// The value before pending changes: the original of a modified row, Null for an inserted one, else
// the current value. Deleted rows have no position in FOrder and so cannot be asked for.
Variant TClientDataSet::OldRowValue(int Index, int Column) const {
    const TStore::TRecord& rec = FStore->Records[static_cast<size_t>(FOrder.At(Index))];
    switch (rec.Status) {
    case usModified: return rec.Original[static_cast<size_t>(Column)];
    case usInserted: return Null();
    default: return rec.Values[static_cast<size_t>(Column)];
    }
}

// Turns semicolon lists of field names into column numbers with their direction and case rule. An
// unknown name in Fields raises, and an empty list gives no keys. FStore must exist, since names
// are looked up in its columns.
std::vector<TClientDataSet::TSortKey> TClientDataSet::KeysOf(const String& Fields, TIndexOptions Options,
                                                             const String& DescFields,
                                                             const String& CaseInsFields) const {
    auto names = [](const String& List) {
        std::vector<String> out;
        size_t start = 0;
        while (start <= List.size()) {
            size_t end = List.find(u';', start);
            if (end == String::npos) end = List.size();
            // Blanks are trimmed and empty pieces dropped: "ID; ;Name" gives ID and Name.
            String n = Trim(StringView(List).substr(start, end - start));
            if (!n.empty()) out.push_back(std::move(n));
            start = end + 1;
        }
        return out;
    };
    auto listed = [&](const std::vector<String>& List, const String& Name) {
        return std::any_of(List.begin(), List.end(), [&](const String& n) { return SameText(n, Name); });
    };
    const std::vector<String> desc = names(DescFields), caseIns = names(CaseInsFields);
    std::vector<TSortKey> keys;
    for (const String& n : names(Fields)) {
        int col = -1;
        for (size_t i = 0; i < FStore->Columns.size(); ++i)
            if (SameText(FStore->Columns[i].Def.Name, n)) col = static_cast<int>(i);
        if (col < 0) Fail(u"Field '" + n + u"' not found");
        // An option of the index applies to all its fields; the two lists switch it on for single
        // fields.
        keys.push_back(TSortKey{col, Options.Contains(ixDescending) || listed(desc, n),
                                Options.Contains(ixCaseInsensitive) || listed(caseIns, n)});
    }
    return keys;
}

namespace {

bool IsIntegerType(TVarType T) {
    switch (T) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: return true;
    default: return false;
    }
}

// Whether a field of type T converts the integer V to itself (a field of a 32-bit kind refuses what
// does not fit 32 bits), so that a search can take V as it is.
bool KeepsInteger(TFieldType T, int64_t V) {
    switch (T) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftShortint:
    case ftByte: return V >= std::numeric_limits<int>::min() && V <= std::numeric_limits<int>::max();
    case ftLargeint:
    case ftLongWord: return true;
    default: return false;
    }
}

// Gives exactly -1, 0 or 1 (3 against 5 gives -1), so a descending key can simply negate it.
template <class T> int Sign(T A, T B) { return A < B ? -1 : B < A ? 1 : 0; }

// Any pair of values but two integers; kept out of line so that the integer step of CompareKey stays
// small enough to be inlined into the searches and sorts.
[[gnu::noinline]] int CompareOtherValues(const Variant& A, const Variant& B, bool CaseInsensitive) {
    const TVarType ta = A.VarType(), tb = B.VarType();
    const bool an = ta == varNull || ta == varEmpty, bn = tb == varNull || tb == varEmpty;
    // Null and empty values are equal to each other and sort before everything else; a descending
    // key puts them last.
    if (an || bn) return an == bn ? 0 : an ? -1 : 1;
    if (ta == varUString && tb == varUString) {
        const int c =
            CaseInsensitive ? AnsiCompareText(A.StrView(), B.StrView()) : AnsiCompareStr(A.StrView(), B.StrView());
        return Sign(c, 0);
    }
    // Doubles compare straight, as the general comparison does.
    if (ta == varDouble && tb == varDouble) return Sign(A.AsDouble(), B.AsDouble());
    // Types that the general comparison cannot bring together are compared as text, so a sort does
    // not fail on a mixed column.
    try {
        return CompareVariants(A, B);
    } catch (const Exception&) {
        return Sign(CompareStr(VarToStr(A), VarToStr(B)), 0);
    }
}

}  // namespace

// Two integers, the most frequent keys, compare here, as the general comparison compares them: a
// search or a sort asks this for every step.
inline int TClientDataSet::CompareKey(const TSortKey& Key, const Variant& A, const Variant& B) {
    const int c = IsIntegerType(A.VarType()) && IsIntegerType(B.VarType())
                      ? Sign(A.IntegerValue(), B.IntegerValue())
                      : CompareOtherValues(A, B, Key.CaseInsensitive);
    // Turning the sign here makes ascending and descending keys look alike to the sorts and binary
    // searches, which just ask for less than 0.
    return Key.Descending ? -c : c;
}

// The first key that differs decides; 0 means that the rows are equal in all keys. An empty key
// list makes any two rows equal.
int TClientDataSet::CompareRows(const TDbRow& A, const TDbRow& B, const std::vector<TSortKey>& Keys) const {
    for (const TSortKey& k : Keys)
        if (const int c = CompareKey(k, A[static_cast<size_t>(k.Column)], B[static_cast<size_t>(k.Column)])) return c;
    return 0;
}

void TClientDataSet::BuildOrder() {
    // The copy of the keys that FindIntegerKey searches is tied to positions in FOrder, which are
    // about to change.
    KeysChanged();
    FOrder.Clear();
    if (!FStore) return;
    const auto& recs = FStore->Records;
    std::vector<int> order;
    order.reserve(recs.size());
    FStore->Order.ForEach([&](int r) {
        if (recs[static_cast<size_t>(r)].Live) order.push_back(r);
    });
    if (!FKeys.empty())
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return CompareRows(recs[static_cast<size_t>(a)].Values, recs[static_cast<size_t>(b)].Values, FKeys) < 0;
        });
    FOrder.Assign(order);
}

// The other cursors on the store (and with IncludeSelf this one) sort again and stay on their rows.
void TClientDataSet::StoreChanged(bool IncludeSelf) {
    if (!FStore) return;
    const auto& cursors = FStore->Cursors;
    if (!IncludeSelf && cursors.size() == 1 && cursors[0] == this) return;  // the common case: no clone
    // Walks a copy of the list, since moving a cursor may lead to one being opened or closed,
    // which changes the original.
    for (TClientDataSet* c : std::vector<TClientDataSet*>(cursors)) {
        if (c == this && !IncludeSelf) continue;
        // The record number is taken before the rebuild, because positions mean something else
        // afterwards.
        const int keep = c->RecordAt(c->CurrentRow());
        c->BuildOrder();
        c->RowsChanged(c->PositionOf(keep));
    }
}

void TClientDataSet::IndexChanged() {
    // On a closed data set there is nothing to sort; InternalOpen works out the keys from the same
    // settings.
    if (!GetActive()) return;
    CheckBrowseMode();
    if (!FIndexName.empty()) {
        const TIndexDef& d = FIndexDefs.Items(FIndexDefs.IndexOf(FIndexName));
        FKeys = KeysOf(d.Fields, d.Options, d.DescFields, d.CaseInsFields);
    } else {
        FKeys = KeysOf(FIndexFieldNames, TIndexOptions(), String(), String());
    }
    // Remembers the record, not the position, so the cursor stays on its row while the order
    // around it changes.
    const int keep = RecordAt(CurrentRow());
    BuildOrder();
    RowsChanged(PositionOf(keep));
}

void TClientDataSet::AddIndex(const String& Name, const String& Fields, TIndexOptions Options, const String& DescFields,
                              const String& CaseInsFields) {
    if (GetActive()) {
        const auto keys = KeysOf(Fields, Options, DescFields, CaseInsFields);  // names every field
        // A unique index over rows that already repeat a key is refused, as a post of such a row is.
        if ((Options.Contains(ixUnique) || Options.Contains(ixPrimary)) && FStore) {
            const auto& recs = FStore->Records;
            std::vector<int> live;
            for (size_t r = 0; r < recs.size(); ++r)
                if (recs[r].Live) live.push_back(static_cast<int>(r));
            const auto less = [&](int a, int b) {
                return CompareRows(recs[static_cast<size_t>(a)].Values, recs[static_cast<size_t>(b)].Values, keys) < 0;
            };
            std::sort(live.begin(), live.end(), less);
            // Sorting brings equal keys side by side, so comparing neighbours is enough: with 3,
            // 5, 5 the last pair is not less and raises. This runs before the definition is added,
            // so a refused index leaves no trace.
            for (size_t i = 1; i < live.size(); ++i)
                if (!less(live[i - 1], live[i])) Fail(u"Key violation.");
        }
    }
    TIndexDef& d = FIndexDefs.Add(Name, Fields, Options);
    d.DescFields = DescFields;
    d.CaseInsFields = CaseInsFields;
}

void TClientDataSet::DeleteIndex(const String& Name) {
    const int at = FIndexDefs.IndexOf(Name);
    if (at < 0) Fail(u"Index '" + Name + u"' not found");
    FIndexDefs.Delete(at);
    // If the deleted index was the active one, the cursor goes back to order of arrival.
    if (SameText(FIndexName, Name)) SetIndexName(String());
}

void TClientDataSet::SetIndexName(const String& Value) {
    // Tested before anything is assigned, so an unknown name leaves the present index in force.
    if (!Value.empty() && FIndexDefs.IndexOf(Value) < 0) Fail(u"Index '" + Value + u"' not found");
    FIndexName = Value;
    // The index name and the field list exclude each other: setting one clears the other.
    FIndexFieldNames.clear();
    IndexChanged();
}

void TClientDataSet::SetIndexFieldNames(const String& Value) {
    FIndexFieldNames = Value;
    FIndexName.clear();
    IndexChanged();
}

// Checks all unique and primary indexes, not just the active one, by reading every record for
// each, so a post costs time in proportion to the rows. ExceptRecord is the row being edited, or
// -1 for an insert.
void TClientDataSet::CheckUnique(const TDbRow& Values, int ExceptRecord) const {
    for (const TIndexDef& d : FIndexDefs.List()) {
        if (!d.Options.Contains(ixUnique) && !d.Options.Contains(ixPrimary)) continue;
        const auto keys = KeysOf(d.Fields, d.Options, d.DescFields, d.CaseInsFields);
        for (size_t r = 0; r < FStore->Records.size(); ++r) {
            const TStore::TRecord& rec = FStore->Records[r];
            if (!rec.Live || static_cast<int>(r) == ExceptRecord) continue;
            // Two Null keys compare as equal and so count as a violation, and a case-insensitive
            // index treats "abc" and "ABC" as the same key.
            if (CompareRows(rec.Values, Values, keys) == 0) Fail(u"Key violation.");
        }
    }
}

int TClientDataSet::InternalPostRow(TDbRow& Values, bool Inserting, int Index) {
    // Comes before any change to the store, so a refused post leaves rows, log and order as they
    // were.
    CheckUnique(Values, Inserting ? -1 : FOrder.At(Index));
    KeysChanged();
    auto& recs = FStore->Records;
    int id;
    if (Inserting) {
        id = static_cast<int>(recs.size());
        TStore::TRecord rec;
        rec.Values = std::move(Values);
        rec.Status = usInserted;
        rec.ChangeSeq = FStore->NextSeq++;
        recs.push_back(std::move(rec));
        auto& order = FStore->Order;
        // An insert goes before the record at Index in the shared order too, not just in this
        // cursor; a negative Index appends.
        order.Insert(Index >= 0 ? order.PositionOf(FOrder.At(Index)) : order.Size(), id);
    } else {
        id = FOrder.At(Index);
        TStore::TRecord& rec = recs[static_cast<size_t>(id)];
        // Only the first edit saves the originals and takes a place in the log. Further edits of a
        // modified row, or of one still inserted, just replace the values.
        if (rec.Status == usUnmodified) {
            // The values as read become the original ones; the posted row takes their place.
            rec.Original = std::move(rec.Values);
            rec.Status = usModified;
            rec.ChangeSeq = FStore->NextSeq++;
        }
        rec.Values = std::move(Values);
        // A row that keeps its place (no index, or its keys still between its neighbours') stays where
        // it is: the post costs no move of the order.
        if (StaysInPlace(Index)) {
            StoreChanged(false);
            return Index;
        }
        // Taken out before the search below: left in with its new key it could be out of order,
        // and a binary search needs a sorted list.
        FOrder.Erase(Index);
    }
    // The record's place in this cursor: by the index (after every row that does not sort above it),
    // else where it was made.
    int pos;
    if (!FKeys.empty()) {
        const TDbRow& v = recs[static_cast<size_t>(id)].Values;
        // With keys 10, 20, 20, 30 a new 20 goes to position 3, after its equals.
        pos = FOrder.PartitionPoint(
            [&](int r) { return CompareRows(v, recs[static_cast<size_t>(r)].Values, FKeys) >= 0; });
    } else {
        // Only inserts get here, since an edit without keys has already returned by way of
        // StaysInPlace.
        pos = Index >= 0 ? Index : FOrder.Size();
    }
    FOrder.Insert(pos, id);
    StoreChanged(false);
    return pos;
}

// Expects the new values to be in the record already, with its old position still in FOrder.
bool TClientDataSet::StaysInPlace(int Index) const {
    if (FKeys.empty()) return true;
    // Where the sorted insertion would put it: after every row that does not sort above it.
    const auto& recs = FStore->Records;
    const TDbRow& v = recs[static_cast<size_t>(FOrder.At(Index))].Values;
    if (Index > 0 && CompareRows(v, recs[static_cast<size_t>(FOrder.At(Index - 1))].Values, FKeys) < 0) return false;
    // Equal to the next row counts as moving, unlike equal to the one before: between 10 and 30 a
    // new key of 20 stays, but 30 has to go after the other 30.
    if (Index + 1 < FOrder.Size() && CompareRows(v, recs[static_cast<size_t>(FOrder.At(Index + 1))].Values, FKeys) >= 0)
        return false;
    return true;
}

void TClientDataSet::InternalDeleteRow(int Index) {
    KeysChanged();
    const int id = FOrder.At(Index);
    TStore::TRecord& rec = FStore->Records[static_cast<size_t>(id)];
    if (rec.Status == usInserted) {
        rec.Status = usUnmodified;  // never sent: gone without a trace in the log
    } else {
        // A row that was edited before keeps the originals from its first edit, which are what the
        // delta sends for a delete.
        if (rec.Status == usUnmodified) rec.Original = rec.Values;
        rec.Status = usDeleted;
        // A delete takes a new number even if the row was already modified: edited as change 3 and
        // deleted as change 8, it is sent in place 8.
        rec.ChangeSeq = FStore->NextSeq++;
    }
    rec.Live = false;
    FOrder.Erase(Index);
    StoreChanged(false);
}

// Searches by the active index and returns the position of the first match, -1 when no row
// matches, or -2 when the index cannot answer. The fields must be the index's leading ones, in its
// order.
int TClientDataSet::FindRow(std::span<TField* const> Fields, std::span<const Variant> Values,
                            TLocateOptions Options) const {
    const size_t count = Fields.size();
    if (FKeys.empty() || count > FKeys.size() || Options.Contains(loPartialKey)) return -2;
    if (count == 1 && !FKeys[0].Descending && IsIntegerType(Values[0].VarType())) {
        // The usual search, one integer: the key as given, without a converted copy.
        const TField& f = *Fields[0];
        // Field numbers start at 1 and columns at 0, hence the minus 1.
        if (f.GetFieldKind() != fkData || f.GetFieldNo() - 1 != FKeys[0].Column) return -2;
        const int64_t key = Values[0].IntegerValue();
        if (KeepsInteger(f.GetDataType(), key)) {
            const int pos = FindIntegerKey(key);
            if (pos != -2) return pos;
        }
    }
    // The key values in the form the index's fields store them (a key of one or two fields, the usual
    // one, without a heap block).
    constexpr size_t InlineKeys = 2;
    Variant inlineProbe[InlineKeys];
    std::vector<Variant> heapProbe(count > InlineKeys ? count : 0);
    Variant* probe = count > InlineKeys ? heapProbe.data() : inlineProbe;
    for (size_t i = 0; i < count; ++i) {
        const TField& f = *Fields[i];
        if (f.GetFieldKind() != fkData || f.GetFieldNo() - 1 != FKeys[i].Column) return -2;
        try {
            probe[i] = f.Convert(Values[i]);
        } catch (const Exception&) {
            // A value the field cannot hold is not reported as "not found" here; -2 leaves the
            // answer open.
            return -2;
        }
        // The case rule of the index must match that of the search, or equal strings need not
        // stand together in the order.
        if (probe[i].IsStr() && FKeys[i].CaseInsensitive != Options.Contains(loCaseInsensitive)) return -2;
    }
    if (count == 1 && !FKeys[0].Descending && IsIntegerType(probe[0].VarType())) {
        const int pos = FindIntegerKey(probe[0].IntegerValue());
        if (pos != -2) return pos;
    }
    auto compare = [&](const TDbRow& Row) {
        for (size_t i = 0; i < count; ++i)
            if (const int c = CompareKey(FKeys[i], Row[static_cast<size_t>(FKeys[i].Column)], probe[i])) return c;
        return 0;
    };
    const auto& recs = FStore->Records;
    // Rows sorting below the probe come first, so this is the start of the run of rows equal to
    // it; the loop ends where that run ends.
    const int first = FOrder.PartitionPoint([&](int r) { return compare(recs[static_cast<size_t>(r)].Values) < 0; });
    for (int pos = first; pos < FOrder.Size(); ++pos) {
        const TDbRow& row = recs[static_cast<size_t>(FOrder.At(pos))].Values;
        if (compare(row) != 0) break;
        bool all = true;
        for (size_t i = 0; i < count && all; ++i) {
            const Variant& value = row[static_cast<size_t>(FKeys[i].Column)];
            // Two integers that the index compares equal are equal; anything else is matched as a scan
            // matches it.
            all = (IsIntegerType(value.VarType()) && IsIntegerType(probe[i].VarType())) ||
                  ValueMatches(*Fields[i], value, Values[i], Options);
        }
        if (all) return pos;
    }
    return -1;
}

// Finds the first row whose leading key is Key by a binary search in a plain array of the keys,
// with the results that FindRow gives. It expects an ascending first key.
int TClientDataSet::FindIntegerKey(int64_t Key) const {
    const auto& recs = FStore->Records;
    const auto column = static_cast<size_t>(FKeys[0].Column);
    const int size = FOrder.Size();
    if (!FKeyCopyValid) {
        // Made again after a change only once the Locates since then would have read as many keys as
        // making it reads: a Locate after each post stays a search of the rows.
        if (++FLocatesSinceChange < size / 64) return -2;
        FLocatesSinceChange = 0;
        FKeyCopy.clear();
        FKeyCopy.reserve(static_cast<size_t>(size));
        FKeyCopyUsable = true;
        FOrder.ForEach([&](int r) {
            const Variant& v = recs[static_cast<size_t>(r)].Values[column];
            if (IsIntegerType(v.VarType())) FKeyCopy.push_back(v.IntegerValue());
            else FKeyCopyUsable = false;
        });
        FKeyCopyValid = true;
    }
    if (!FKeyCopyUsable) return -2;
    // With keys 10, 20, 20, 40, looking for 20 gives 1, for 30 gives 3 (where 40 stands, so not
    // found), and for 50 gives 4, the end.
    const auto at = std::lower_bound(FKeyCopy.begin(), FKeyCopy.end(), Key) - FKeyCopy.begin();
    const int pos = static_cast<int>(at);
    // The rows decide: the place is right when the row before it sorts below Key and the row there
    // holds Key (found) or sorts above it, or there is none (not found).
    auto keyAt = [&](int Pos, int64_t& Value) {
        const Variant& v = recs[static_cast<size_t>(FOrder.At(Pos))].Values[column];
        if (!IsIntegerType(v.VarType())) return false;
        Value = v.IntegerValue();
        return true;
    };
    int64_t k = 0;
    // The copy may be longer than the present order, so the position is tested against size before
    // a row is read.
    if (pos <= size && (pos == 0 || (keyAt(pos - 1, k) && k < Key))) {
        if (pos == size) return -1;
        if (keyAt(pos, k) && k >= Key) return k == Key ? pos : -1;
    }
    // The copy fell behind a change it was not told of.
    KeysChanged();
    return -2;
}

// ---- the change log -----------------------------------------------------------------------------

int TClientDataSet::GetChangeCount() const {
    // Counts changed records, not edits: a row posted three times counts once, and one inserted
    // and deleted again before an apply counts as nothing.
    if (!FStore) return 0;
    return static_cast<int>(std::count_if(FStore->Records.begin(), FStore->Records.end(),
                                          [](const TStore::TRecord& r) { return r.Status != usUnmodified; }));
}

TUpdateStatus TClientDataSet::UpdateStatus() const {
    // A row being inserted is not in the store yet, so its status comes from the state of the data
    // set.
    if (GetState() == dsInsert) return usInserted;
    const int row = CurrentRow();
    if (row < 0) return usUnmodified;
    return FStore->Records[static_cast<size_t>(FOrder.At(row))].Status;
}

namespace {

// Undoes one record's pending change. An undone insert stays in the store as a dead record, so the
// other numbers hold. Orders are not touched: the caller has to rebuild them, as rows may appear
// or vanish.
template <class TRecord> void Revert(TRecord& Rec) {
    switch (Rec.Status) {
    case usModified: Rec.Values = std::move(Rec.Original); break;
    case usInserted: Rec.Live = false; break;
    case usDeleted:
        Rec.Values = std::move(Rec.Original);
        Rec.Live = true;
        break;
    default: break;
    }
    Rec.Original.clear();
    Rec.Status = usUnmodified;
}

}  // namespace

void TClientDataSet::CancelUpdates() {
    CheckActive();
    // Ends a running edit first, so that it cannot be posted over the restored values.
    Cancel();
    for (auto& rec : FStore->Records) Revert(rec);
    StoreChanged(true);
}

// Accepts the present values as the new starting point without sending anything. Deleted records
// stay dead, and as no visible row changes, the cursors need no rebuild.
void TClientDataSet::MergeChangeLog() {
    CheckActive();
    CheckBrowseMode();
    for (auto& rec : FStore->Records) {
        rec.Status = usUnmodified;
        rec.Original.clear();
    }
}

// Lists the pending changes in the order they were made, one entry per record however often it was
// edited.
TDeltaPacket TClientDataSet::Delta() const {
    TDeltaPacket delta;
    delta.Columns = FStore->Columns;
    std::vector<int> changed;
    for (size_t r = 0; r < FStore->Records.size(); ++r)
        if (FStore->Records[r].Status != usUnmodified) changed.push_back(static_cast<int>(r));
    auto earlier = [&](int a, int b) {
        return FStore->Records[static_cast<size_t>(a)].ChangeSeq < FStore->Records[static_cast<size_t>(b)].ChangeSeq;
    };
    // Rows changed from the first to the last, as a loop over them does, are in order already.
    if (!std::is_sorted(changed.begin(), changed.end(), earlier)) std::sort(changed.begin(), changed.end(), earlier);
    delta.Rows.reserve(changed.size());
    for (int r : changed) {
        const TStore::TRecord& rec = FStore->Records[static_cast<size_t>(r)];
        TDeltaRow row;
        // Lets ApplyUpdates find the record again from the provider's result.
        row.RecordId = r;
        switch (rec.Status) {
        case usModified:
            row.Kind = ukModify;
            row.OldValues = rec.Original;
            row.NewValues = rec.Values;
            break;
        case usInserted:
            row.Kind = ukInsert;
            // An insert has no earlier values, so the old side is filled with Null to the same
            // width.
            row.OldValues.assign(rec.Values.size(), Null());
            row.NewValues = rec.Values;
            break;
        default:
            row.Kind = ukDelete;
            row.OldValues = rec.Original;
            // A delete carries the original values on both sides; edits made before it are not
            // sent.
            row.NewValues = rec.Original;
            break;
        }
        delta.Rows.push_back(std::move(row));
    }
    return delta;
}

int TClientDataSet::ApplyUpdates(int MaxErrors) {
    CheckActive();
    // A row still being edited is settled first, since Delta sees only what has been posted to the
    // store.
    CheckBrowseMode();
    TDataSetProvider* provider = GetProvider();
    if (!provider) Fail(u"Missing data provider or data packet");
    const TDeltaPacket delta = Delta();
    if (delta.Rows.empty()) return 0;
    // Keeps the store alive should a handler close this data set.
    const std::shared_ptr<TStore> store = FStore;
    TApplyResult result = provider->ApplyUpdates(delta, MaxErrors);
    auto& recs = store->Records;
    // After a rollback no row counts as applied, so the whole log stays for another try.
    if (!result.RolledBack) {
        for (size_t i = 0; i < delta.Rows.size(); ++i) {
            // Applied runs parallel to the rows of the delta; a row that was not applied keeps its
            // status and originals.
            if (!result.Applied[i]) continue;
            auto& rec = recs[static_cast<size_t>(delta.Rows[i].RecordId)];
            rec.Status = usUnmodified;
            rec.Original.clear();
        }
    }
    bool abort = false;
    for (TApplyError& e : result.Errors) {
        // Without a handler an error is skipped: the change stays in the log. After raAbort the
        // handler is not called again and the remaining errors are skipped too.
        TReconcileAction action = raSkip;
        const TDeltaRow& row = delta.Rows[e.Row];
        if (OnReconcileError && !abort) OnReconcileError(this, e.Error, row.Kind, action);
        if (action == raAbort) abort = true;
        // Cancelling gives up the user's change and restores the record, but not after a rollback,
        // which leaves the log whole.
        if (action == raCancel && !result.RolledBack) Revert(recs[static_cast<size_t>(row.RecordId)]);
    }
    // A handler may have closed this data set or given it other data; then the old store's rows
    // are no longer its to show.
    if (FStore == store) StoreChanged(true);
    return result.ErrorCount();
}
