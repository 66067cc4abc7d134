// Lists of texts with the run-time library's conventions: Name=Value lines, the comma text with
// its quoting rules, the text form with CR LF line ends, an object per entry, sorting with a
// duplicates rule, and change events around every change.
#pragma once

#include "platform/rtl/Persistent.h"
#include "platform/rtl/String.h"

#include <functional>
#include <vector>

// The line break of the text form.
inline constexpr const char16_t* sLineBreak = u"\r\n";

using TNotifyEvent = std::function<void(TObject* Sender)>;

// The common interface of lists of texts. Indexes are 0-based.
class TStrings : public TPersistent {
    VELMORA_CLASS(TStrings, TPersistent)
public:
    ~TStrings() override = default;

    // The storage that a list class supplies.
    virtual int GetCount() const = 0;
    virtual String Get(int Index) const = 0;
    virtual void Put(int Index, const String& S);
    virtual TObject* GetObject(int Index) const;
    virtual void PutObject(int Index, TObject* AObject);
    virtual void Insert(int Index, const String& S) = 0;
    virtual void InsertObject(int Index, const String& S, TObject* AObject);
    virtual void Delete(int Index) = 0;
    virtual void Clear() = 0;
    virtual int Add(const String& S);
    virtual int AddObject(const String& S, TObject* AObject);
    virtual int IndexOf(const String& S) const;
    virtual void Exchange(int Index1, int Index2);
    virtual void Move(int CurIndex, int NewIndex);

    int Count() const { return GetCount(); }
    String operator[](int Index) const { return Get(Index); }
    String GetStrings(int Index) const { return Get(Index); }
    void SetStrings(int Index, const String& S) { Put(Index, S); }
    TObject* GetObjects(int Index) const { return GetObject(Index); }
    void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }
    int IndexOfObject(const TObject* AObject) const;
    void AddStrings(const TStrings& Strings);
    void Append(const String& S) { Add(S); }
    void Assign(const TPersistent* Source) override;
    bool Equals(const TStrings& Strings) const;

    // Name=Value lines. The name is the text before the first separator; a line without one has an
    // empty name and an empty value. Names compare as the list compares its texts.
    String GetNames(int Index) const;
    String GetValueFromIndex(int Index) const;
    void SetValueFromIndex(int Index, const String& Value);
    String GetValues(const String& Name) const;
    // Sets the value of Name, adding the line when absent; an empty value removes the line.
    void SetValues(const String& Name, const String& Value);
    virtual int IndexOfName(const String& Name) const;
    Char GetNameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(Char C) { FNameValueSeparator = C; }

    // The texts joined by the delimiter. An item is quoted (QuoteChar, inner quotes doubled) when it
    // holds the delimiter, the quote or, unless StrictDelimiter, a blank or control character; a
    // single empty item gives two quotes. Reading splits at the delimiter and, unless
    // StrictDelimiter, at blanks, and takes quoted items whole.
    String GetDelimitedText() const;
    void SetDelimitedText(StringView Value);
    // The delimited text with "," and '"', whatever Delimiter and QuoteChar are.
    String GetCommaText() const;
    void SetCommaText(StringView Value);
    Char GetDelimiter() const { return FDelimiter; }
    void SetDelimiter(Char C) { FDelimiter = C; }
    Char GetQuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(Char C) { FQuoteChar = C; }
    bool GetStrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool B) { FStrictDelimiter = B; }

    // Every line followed by CR LF; reading accepts CR, LF and CR LF, and a final line break
    // adds no empty line.
    String GetText() const;
    virtual void SetText(StringView Value);

    // Changes between BeginUpdate and the matching EndUpdate raise one OnChanging at the start and
    // one OnChange at the end.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

protected:
    // Compares two texts as the list does: by the user's locale, without letter case here.
    virtual int CompareStrings(const String& S1, const String& S2) const;
    virtual void SetUpdateState(bool Updating) { (void)Updating; }
    [[noreturn]] void Error(const String& Msg, int Data) const;

private:
    int FUpdateCount = 0;
    Char FDelimiter = u',';
    Char FQuoteChar = u'"';
    Char FNameValueSeparator = u'=';
    bool FStrictDelimiter = false;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
    VELMORA_CLASS_CREATABLE(TStringList, TStrings)
public:
    TStringList() = default;
    explicit TStringList(bool OwnsObjects) : FOwnsObjects(OwnsObjects) {}
    ~TStringList() override;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    int GetCount() const override { return static_cast<int>(FList.size()); }
    String Get(int Index) const override;
    void Put(int Index, const String& S) override;
    TObject* GetObject(int Index) const override;
    void PutObject(int Index, TObject* AObject) override;
    void Insert(int Index, const String& S) override;
    void InsertObject(int Index, const String& S, TObject* AObject) override;
    void Delete(int Index) override;
    void Clear() override;
    int Add(const String& S) override;
    int AddObject(const String& S, TObject* AObject) override;
    int IndexOf(const String& S) const override;
    void Exchange(int Index1, int Index2) override;
    void Move(int CurIndex, int NewIndex) override;

    // Binary search of a sorted list: true and the first matching index, or false and the
    // index where S would be inserted.
    virtual bool Find(const String& S, int& Index) const;
    virtual void Sort();
    void CustomSort(const std::function<int(TStringList* List, int Index1, int Index2)>& Compare);

    bool GetSorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates GetDuplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    // An owning list frees the object of an entry when the entry is deleted or the list cleared
    // or freed; by default the list only refers to its objects.
    bool GetOwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }
    int GetCapacity() const { return FCapacity; }
    void SetCapacity(int Value);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    int CompareStrings(const String& S1, const String& S2) const override;
    void SetUpdateState(bool Updating) override;
    virtual void Changed();
    virtual void Changing();

private:
    struct TStringItem {
        String FString;
        TObject* FObject = nullptr;
    };
    void CheckIndex(int Index) const;
    void InsertItem(int Index, const String& S, TObject* AObject);
    void Grow();

    std::vector<TStringItem> FList;
    int FCapacity = 0;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
    TDuplicates FDuplicates = dupIgnore;
};
