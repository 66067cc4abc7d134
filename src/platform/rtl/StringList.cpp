// String lists.
#include "platform/rtl/StringList.h"

#include "platform/text/AnsiText.h"

#include <algorithm>

// ---- TStrings

void TStrings::Error(const String& Msg, int Data) const {
    // Works on a copy and fills in the first "%d" only; a message without one is raised as it
    // stands and Data goes unused.
    String text = Msg;
    const size_t at = text.find(u"%d");
    if (at != String::npos) text.replace(at, 2, IntToStr(Data));
    throw EStringListError(text);
}

// Replaces by removing and inserting again, so the object is read first and handed back with the
// new text; otherwise the entry would lose it.
void TStrings::Put(int Index, const String& S) {
    TObject* obj = GetObject(Index);
    Delete(Index);
    InsertObject(Index, S, obj);
}

// Defaults for a list class that keeps no objects: reading gives null and writing is ignored.
TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

// Built on Insert here, while TStringList builds Insert on InsertObject. A subclass that does the
// latter must override both, or the two would call each other without end.
void TStrings::InsertObject(int Index, const String& S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

int TStrings::Add(const String& S) {
    const int at = GetCount();
    Insert(at, S);
    return at;
}

int TStrings::AddObject(const String& S, TObject* AObject) {
    // Add may be overridden to choose the position, so the object goes to the index it returns and
    // not to the old count.
    const int at = Add(S);
    PutObject(at, AObject);
    return at;
}

int TStrings::IndexOf(const String& S) const {
    for (int i = 0, n = GetCount(); i < n; ++i)
        if (CompareStrings(Get(i), S) == 0) return i;
    return -1;
}

// Matches by pointer identity and gives the lowest index, or -1; searching for null finds the
// first entry without an object.
int TStrings::IndexOfObject(const TObject* AObject) const {
    for (int i = 0, n = GetCount(); i < n; ++i)
        if (GetObject(i) == AObject) return i;
    return -1;
}

void TStrings::Exchange(int Index1, int Index2) {
    BeginUpdate();
    try {
        // Both entries are read before either is written, since the first Put overwrites what the
        // second one needs.
        const String s1 = Get(Index1), s2 = Get(Index2);
        TObject* o1 = GetObject(Index1);
        TObject* o2 = GetObject(Index2);
        Put(Index1, s2);
        PutObject(Index1, o2);
        Put(Index2, s1);
        PutObject(Index2, o1);
    } catch (...) {
        // The update count must come down on failure too, or the change events would stay
        // suppressed for good. The other methods that bracket their work with BeginUpdate do the
        // same.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) return;
    BeginUpdate();
    try {
        const String s = Get(CurIndex);
        TObject* obj = GetObject(CurIndex);
        PutObject(CurIndex, nullptr);  // the entry moves; an owning list must not free its object
        Delete(CurIndex);
        // NewIndex is the position after the removal: moving 0 to 2 in a, b, c leaves b, c, then
        // inserts at 2 and gives b, c, a.
        InsertObject(NewIndex, s, obj);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::AddStrings(const TStrings& Strings) {
    BeginUpdate();
    try {
        // The count is taken once before the loop, so a list added to itself does not chase its
        // own growth. Only the object pointers are carried over, so both lists then refer to the
        // same objects.
        for (int i = 0, n = Strings.GetCount(); i < n; ++i) AddObject(Strings.Get(i), Strings.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Assign(const TPersistent* Source) {
    const auto* src = dynamic_cast<const TStrings*>(Source);
    if (src == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Without this test, assigning a list to itself would clear the very entries it is about to
    // copy.
    if (src == this) return;
    BeginUpdate();
    try {
        Clear();
        // The separators and the strict flag travel with the texts, but the update count does not:
        // it belongs to the bracket open on this list.
        FDelimiter = src->FDelimiter;
        FQuoteChar = src->FQuoteChar;
        FNameValueSeparator = src->FNameValueSeparator;
        FStrictDelimiter = src->FStrictDelimiter;
        AddStrings(*src);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Compares code unit by code unit, not through CompareStrings, so "A" and "a" differ here even
// where IndexOf treats them as equal. Objects are not compared.
bool TStrings::Equals(const TStrings& Strings) const {
    const int n = GetCount();
    if (n != Strings.GetCount()) return false;
    for (int i = 0; i < n; ++i)
        if (Get(i) != Strings.Get(i)) return false;
    return true;
}

int TStrings::CompareStrings(const String& S1, const String& S2) const { return AnsiCompareText(S1, S2); }

String TStrings::GetNames(int Index) const {
    const String s = Get(Index);
    const size_t at = s.find(FNameValueSeparator);
    return at == String::npos ? String() : s.substr(0, at);
}

String TStrings::GetValueFromIndex(int Index) const {
    if (Index < 0) return String();
    const String s = Get(Index);
    const size_t at = s.find(FNameValueSeparator);
    // Only the first separator splits the line: "a=b=c" has the name "a" and the value "b=c".
    return at == String::npos ? String() : s.substr(at + 1);
}

void TStrings::SetValueFromIndex(int Index, const String& Value) {
    if (Value.empty()) {
        if (Index >= 0) Delete(Index);
        return;
    }
    // A negative index means a new line. It starts empty and so has no name: the value "x" is
    // stored as "=x".
    if (Index < 0) Index = Add(String());
    Put(Index, GetNames(Index) + FNameValueSeparator + Value);
}

int TStrings::IndexOfName(const String& Name) const {
    for (int i = 0, n = GetCount(); i < n; ++i) {
        const String s = Get(i);
        const size_t at = s.find(FNameValueSeparator);
        // A line without a separator is passed over, so searching for an empty name finds "=x" but
        // not "x".
        if (at != String::npos && CompareStrings(s.substr(0, at), Name) == 0) return i;
    }
    return -1;
}

String TStrings::GetValues(const String& Name) const {
    const int i = IndexOfName(Name);
    return i >= 0 ? GetValueFromIndex(i) : String();
}

void TStrings::SetValues(const String& Name, const String& Value) {
    int i = IndexOfName(Name);
    if (Value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    if (i < 0) i = Add(String());
    // The whole line is rewritten, so the name takes the spelling passed in: setting "Size" over a
    // matching "size=1" leaves "Size=...".
    Put(i, Name + FNameValueSeparator + Value);
}

String TStrings::GetDelimitedText() const {
    const int n = GetCount();
    // One empty item would otherwise give an empty text, which SetDelimitedText reads back as no
    // items at all.
    if (n == 1 && Get(0).empty()) return String(2, FQuoteChar);
    String r;
    for (int i = 0; i < n; ++i) {
        const String s = Get(i);
        const bool quote = std::any_of(s.begin(), s.end(), [&](Char c) {
            // NUL forces quotes even in strict mode; the other control characters and the blank do
            // so only outside it.
            return c == 0 || c == FQuoteChar || c == FDelimiter || (!FStrictDelimiter && c <= u' ');
        });
        if (i > 0) r += FDelimiter;
        if (quote) {
            r += FQuoteChar;
            for (Char c : s) {
                // Doubling lets the reader tell an inner quote from the closing one: a"b is
                // written as "a""b".
                if (c == FQuoteChar) r += FQuoteChar;
                r += c;
            }
            r += FQuoteChar;
        } else {
            r += s;
        }
    }
    return r;
}

// Each pass reads one item, then at most one delimiter. With the default settings, a, "b c" d
// gives three items: a, then b c, then d, the last split off by the blank alone.
void TStrings::SetDelimitedText(StringView Value) {
    BeginUpdate();
    try {
        Clear();
        const size_t n = Value.size();
        size_t p = 0;
        // Every control character, NUL too, is a blank between items.
        auto isBlank = [](Char c) { return c <= u' '; };
        auto skipBlanks = [&] {
            if (!FStrictDelimiter)
                while (p < n && isBlank(Value[p])) ++p;
        };
        skipBlanks();
        while (p < n) {
            String s;
            // Only a quote at the very start of an item opens a quoted one; further in, it is an
            // ordinary character.
            if (Value[p] == FQuoteChar) {
                // A quoted item ends at the first single quote; doubled quotes stand for one.
                ++p;
                while (p < n) {
                    if (Value[p] == FQuoteChar) {
                        if (p + 1 < n && Value[p + 1] == FQuoteChar) {
                            s += FQuoteChar;
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    // Delimiters and blanks are plain text inside the quotes. If the closing quote
                    // never comes, the item runs to the end of the value.
                    s += Value[p++];
                }
            } else {
                const size_t start = p;
                while (p < n && Value[p] != FDelimiter && (FStrictDelimiter || Value[p] > u' ')) ++p;
                // Two delimiters in a row stop the scan at once, so "a,,b" yields an empty item in
                // the middle.
                s.assign(Value.substr(start, p - start));
            }
            Add(s);
            skipBlanks();
            if (p < n && Value[p] == FDelimiter) {
                ++p;
                skipBlanks();
                if (p == n) Add(String());  // a delimiter with nothing but blanks after it ends an empty item
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

String TStrings::GetCommaText() const {
    // GetDelimitedText takes its settings from the fields, so this const method swaps them for the
    // duration of the call and puts them back on both ways out.
    auto& self = const_cast<TStrings&>(*this);
    const Char d = FDelimiter, q = FQuoteChar;
    const bool strict = FStrictDelimiter;
    self.FDelimiter = u',';
    self.FQuoteChar = u'"';
    self.FStrictDelimiter = false;
    String r;
    try {
        r = GetDelimitedText();
    } catch (...) {
        self.FDelimiter = d, self.FQuoteChar = q, self.FStrictDelimiter = strict;
        throw;
    }
    self.FDelimiter = d, self.FQuoteChar = q, self.FStrictDelimiter = strict;
    return r;
}

void TStrings::SetCommaText(StringView Value) {
    const Char d = FDelimiter, q = FQuoteChar;
    const bool strict = FStrictDelimiter;
    // The comma settings hold only while the value is read; the list's own ones return afterwards,
    // also when reading raises.
    FDelimiter = u',';
    FQuoteChar = u'"';
    FStrictDelimiter = false;
    try {
        SetDelimitedText(Value);
    } catch (...) {
        FDelimiter = d, FQuoteChar = q, FStrictDelimiter = strict;
        throw;
    }
    FDelimiter = d, FQuoteChar = q, FStrictDelimiter = strict;
}

String TStrings::GetText() const {
    String r;
    for (int i = 0, n = GetCount(); i < n; ++i) {
        r += Get(i);
        r += sLineBreak;
    }
    return r;
}

void TStrings::SetText(StringView Value) {
    BeginUpdate();
    try {
        Clear();
        const size_t n = Value.size();
        size_t p = 0;
        while (p < n) {
            const size_t start = p;
            while (p < n && Value[p] != u'\r' && Value[p] != u'\n') ++p;
            Add(String(Value.substr(start, p - start)));
            // CR is tested before LF so that CR LF counts as one break. LF CR counts as two: "a",
            // LF, CR, "b" gives a, an empty line and b.
            if (p < n && Value[p] == u'\r') ++p;
            if (p < n && Value[p] == u'\n') ++p;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::BeginUpdate() {
    // The count is already 1 when SetUpdateState runs. TStringList therefore calls OnChanging
    // directly there, because Changing would see the open update and stay silent.
    if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // Only the outermost call of a nested set reaches 0 and reports the change. A surplus call is
    // ignored, so the count cannot go negative.
    if (FUpdateCount > 0 && --FUpdateCount == 0) SetUpdateState(false);
}

// ---- TStringList

TStringList::~TStringList() {
    // The handlers go first, so that nothing raised while the objects are freed can call back with
    // a list half destroyed.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (FOwnsObjects)
        for (auto& item : FList) delete item.FObject;
}

void TStringList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= GetCount()) Error(u"List index out of bounds (%d)", Index);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::SetUpdateState(bool Updating) {
    // Called while the update count is 0 on both sides, so the events fire.
    if (Updating) {
        if (OnChanging) OnChanging(this);
    } else if (OnChange) {
        OnChange(this);
    }
}

String TStringList::Get(int Index) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)].FString;
}

void TStringList::Put(int Index, const String& S) {
    // A new text could break the order that the binary search in Find relies on.
    if (FSorted) Error(u"Operation not allowed on sorted list", 0);
    CheckIndex(Index);
    Changing();
    FList[static_cast<size_t>(Index)].FString = S;
    Changed();
}

TObject* TStringList::GetObject(int Index) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)].FObject;
}

void TStringList::PutObject(int Index, TObject* AObject) {
    CheckIndex(Index);
    Changing();
    // The previous object is dropped without being freed, even by an owning list; Move depends on
    // this to take an object out before Delete.
    FList[static_cast<size_t>(Index)].FObject = AObject;
    Changed();
}

void TStringList::Grow() {
    // The growth steps of the run-time library's lists, so that the capacity reads the same.
    const int delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
    // From empty the capacity runs 4, 8, 12, 28, 44, 60, 76, 95.
    SetCapacity(FCapacity + delta);
}

void TStringList::SetCapacity(int Value) {
    if (Value < GetCount()) Error(u"List capacity out of bounds (%d)", Value);
    // FCapacity is kept apart from the vector's own capacity: reserve does not shrink storage, so
    // a lower value changes only the number reported.
    FCapacity = Value;
    FList.reserve(static_cast<size_t>(Value));
}

// Checks neither the index nor the sorted state; callers pass a position they have validated or
// one that Find returned.
void TStringList::InsertItem(int Index, const String& S, TObject* AObject) {
    Changing();
    if (GetCount() == FCapacity) Grow();
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::Insert(int Index, const String& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const String& S, TObject* AObject) {
    if (FSorted) Error(u"Operation not allowed on sorted list", 0);
    // An index equal to the count is valid and appends.
    if (Index < 0 || Index > GetCount()) Error(u"List index out of bounds (%d)", Index);
    InsertItem(Index, S, AObject);
}

int TStringList::Add(const String& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const String& S, TObject* AObject) {
    int at;
    if (!FSorted) {
        at = GetCount();
    } else if (Find(S, at)) {
        // The duplicates rule applies to sorted lists only. When ignored, neither S nor AObject is
        // stored, so the object stays with the caller. With dupAccept the new entry goes in front
        // of its equals.
        if (FDuplicates == dupIgnore) return at;
        if (FDuplicates == dupError) Error(u"String list does not allow duplicates", 0);
    }
    InsertItem(at, S, AObject);
    return at;
}

void TStringList::Delete(int Index) {
    CheckIndex(Index);
    Changing();
    TObject* obj = FList[static_cast<size_t>(Index)].FObject;
    FList.erase(FList.begin() + Index);
    // Freed after the entry has left the list, so a destructor that looks at the list no longer
    // finds it.
    if (FOwnsObjects) delete obj;
    Changed();
}

void TStringList::Clear() {
    if (FList.empty()) return;
    Changing();
    std::vector<TStringItem> old;
    // The entries are moved out first, so the list already reads as empty while the owned objects
    // are freed.
    old.swap(FList);
    FCapacity = 0;
    if (FOwnsObjects)
        for (auto& item : old) delete item.FObject;
    Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
    Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
    // Checked first: on a sorted list the entry would be taken out and never put back.
    if (FSorted) Error(u"Operation not allowed on sorted list", 0);
    CheckIndex(CurIndex);
    // After the removal the list is one shorter and InsertObject accepts its new count, so each
    // index valid now is still valid then.
    CheckIndex(NewIndex);
    TStrings::Move(CurIndex, NewIndex);
}

int TStringList::CompareStrings(const String& S1, const String& S2) const {
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

// Needs a list ordered by CompareStrings. Searching b in a, b, b, c with dupAccept: mid 1 matches
// and hi becomes 0, mid 0 is smaller and lo becomes 1, so Index is 1, the first match. Searching b
// in a, c ends with lo at 1, the place to insert.
bool TStringList::Find(const String& S, int& Index) const {
    int lo = 0, hi = GetCount() - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareStrings(FList[static_cast<size_t>(mid)].FString, S);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                // Without accepted duplicates one match is enough: lo = mid lies above hi = mid -
                // 1, which ends the loop with Index at the match.
                if (FDuplicates != dupAccept) lo = mid;
            }
        }
    }
    Index = lo;
    return found;
}

int TStringList::IndexOf(const String& S) const {
    if (!FSorted) return TStrings::IndexOf(S);
    int at;
    return Find(S, at) ? at : -1;
}

void TStringList::Sort() {
    CustomSort([](TStringList* List, int I1, int I2) {
        return List->CompareStrings(List->FList[static_cast<size_t>(I1)].FString,
                                    List->FList[static_cast<size_t>(I2)].FString);
    });
}

void TStringList::CustomSort(const std::function<int(TStringList* List, int Index1, int Index2)>& Compare) {
    if (FList.size() < 2) return;
    Changing();
    // Sort a permutation so that the comparer sees indexes into the list as it stands.
    std::vector<int> order(FList.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // The stable sort keeps entries that compare equal in their present order. No entry moves
    // until it is done, so a comparer that raises leaves the list as it was.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return Compare(this, a, b) < 0; });
    std::vector<TStringItem> sorted;
    sorted.reserve(FList.capacity());
    // order[k] is the old index of the entry that ends at k: 2, 0, 1 puts the third entry first.
    for (int i : order) sorted.push_back(std::move(FList[static_cast<size_t>(i)]));
    FList.swap(sorted);
    Changed();
}

void TStringList::SetSorted(bool Value) {
    if (FSorted == Value) return;
    // Sorted before the flag is set, so Find never relies on an order not yet made. Turning the
    // flag off leaves the entries where they are.
    if (Value) Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (FCaseSensitive == Value) return;
    // Set before sorting because CompareStrings reads it; a sorted list must be reordered to match
    // the comparison Find will now use.
    FCaseSensitive = Value;
    if (FSorted) Sort();
}
