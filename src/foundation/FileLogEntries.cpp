// Structured log entries and the method trail.
#include "foundation/FileLogEntries.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/StartupCode.h"

// Indexed by the Boolean's value, so "False" must stay first.
const char16_t* const LogBoolNames[2] = {u"False", u"True"};
// The order follows the numbers of the vt kinds, from vtInteger (0) to vtUnicodeString (17); a
// name moved or inserted would label the others wrongly.
const char16_t* const LogVarRecKindNames[18] = {
    u"vtInteger",  u"vtBoolean", u"vtChar",      u"vtExtended",   u"vtString",    u"vtPointer",
    u"vtPChar",    u"vtObject",  u"vtClass",     u"vtWideChar",   u"vtPWideChar", u"vtAnsiString",
    u"vtCurrency", u"vtVariant", u"vtInterface", u"vtWideString", u"vtInt64",     u"vtUnicodeString"};
const char16_t* const LogEntryTypeLabels[5] = {u"", u"Info.: ", u"Debug: ", u"Warn.:", u"Error: "};

namespace {

TLogger* GFileLogger = nullptr;  // not owned; never set inside the library

// Pushes a name for the lifetime of the scope.
class TTrailScope {
public:
    // A null logger is allowed, since both the push and the pop return at once for it.
    TTrailScope(TLogger* Logger, const String& Name) : FLogger(Logger) { PushMethodName(Logger, Name); }
    // Runs as well when an exception leaves the scope, such as the one LogParams raises, so the
    // trail stays balanced.
    ~TTrailScope() { PopMethodName(FLogger); }
    // A copy would pop a second time and take away the caller's name.
    TTrailScope(const TTrailScope&) = delete;
    TTrailScope& operator=(const TTrailScope&) = delete;

private:
    TLogger* FLogger;
};

// A short string holds 255 characters at most; the rest is cut off.
TVarRec ShortString(String S) {
    if (S.size() > 255) S.resize(255);
    return TVarRec::ShortStr(std::move(S));
}

// Reads the class name and details from the object itself, so it must still be alive at this
// moment. A component adds its name, a string list its capacity and count; others give just the
// class name.
String DescribeObject(const TObject* Object) {
    const String Head = u"$_H_TObject = ";
    if (Object == nullptr) return Head + u" ^(NIL)";
    String Text = Head + Object->ClassName();
    if (const auto* C = dynamic_cast<const TComponent*>(Object)) {
        Text += u" (" + C->GetName() + u")";
    } else if (const auto* L = dynamic_cast<const TStringList*>(Object)) {
        Text += u" (capacity=" + IntToStr(L->GetCapacity()) + u", count=" + IntToStr(L->GetCount()) + u")";
    }
    return Text;
}

// The entry's own copy of a value: pointers and objects become their description.
TVarRec OwnCopy(const TVarRec& V) {
    // Pointers and objects are turned into text now, because what they point to may be gone by the
    // time the entry is read.
    switch (V.VType) {
    case vtPointer:
        if (V.VPointer == nullptr) return ShortString(u"$_H_Pointer =  ^(NIL)");
        return ShortString(u"$_H_Pointer =  ^(" + Format(u"%p", {TVarRec::Pointer(V.VPointer)}) + u")");
    case vtObject: return ShortString(DescribeObject(V.VObject));
    case vtString: return ShortString(V.VText);
    default: return V;  // texts, numbers, variants and interfaces are held by value or by reference count
    }
}

// Names cut at each ";" (a "," counts as one): a trailing separator gives no empty last name.
TParamNameArray SplitNames(String Names) {
    for (Char& C : Names)
        if (C == u',') C = u';';
    TParamNameArray Out;
    // "A,B;C" gives three names, "A;B;" two, and "A;;B" three with an empty one in the middle. An
    // empty text gives none, and spaces are kept.
    while (!Names.empty()) {
        const size_t P = Names.find(u';');
        if (P == String::npos) {
            Out.push_back(Names);
            break;
        }
        Out.push_back(Names.substr(0, P));
        Names.erase(0, P + 1);
    }
    return Out;
}

}  // namespace

TLogger* GetFileLogger() { return GFileLogger; }
// Stores the pointer alone: whoever frees the logger must first set another one or null here.
void SetFileLogger(TLogger* ALogger) { GFileLogger = ALogger; }

// The text is split into lines first, and all of them travel in a single entry.
void LogStrings(TLogger* Logger, TLogEntryType EntryType, const String& Text) {
    if (Logger == nullptr) return;
    TStringList Lines;
    Lines.SetText(Text);
    LogStringList(Logger, EntryType, Lines);
}

void LogStrings(TLogger* Logger, TLogEntryType EntryType, const String& MethodName, const String& Text) {
    if (Logger == nullptr) return;
    // The name stays on the trail while the shorter form adds the entry, and goes when the scope
    // ends.
    TTrailScope Scope(Logger, MethodName);
    LogStrings(Logger, EntryType, Text);
}

void LogStringList(TLogger* Logger, TLogEntryType EntryType, const TStrings& List) {
    if (Logger == nullptr) return;
    auto Entry = std::make_unique<TStringListLog>();
    Entry->EntryType = EntryType;
    // Copies the lines, so the caller may change or free its list afterwards.
    Entry->StringList->Assign(&List);
    // The logger takes over the entry with this call; Entry is empty afterwards.
    Logger->AddEntry(EntryType, msgLogStringList, std::move(Entry));
}

void LogStringList(TLogger* Logger, TLogEntryType EntryType, const String& MethodName, const TStrings& List) {
    if (Logger == nullptr) return;
    TTrailScope Scope(Logger, MethodName);
    LogStringList(Logger, EntryType, List);
}

// Pairs each name with the value at the same place. With a null logger it returns before anything
// is checked, so a wrong number of names shows up just when a logger is in use.
void LogParams(TLogger* Logger, TLogEntryType EntryType, const String& Text, const String& ParamNames,
               std::initializer_list<TVarRec> Values, TParamPrintStyle Style) {
    if (Logger == nullptr) return;
    auto Entry = std::make_unique<TParameterList>();
    Entry->EntryType = EntryType;
    Entry->Text = Text;
    Entry->Style = Style;
    Entry->ParamNameArray = SplitNames(ParamNames);
    for (const TVarRec& V : Values) Entry->ConstArray.push_back(OwnCopy(V));
    const size_t Names = Entry->ParamNameArray.size(), Count = Entry->ConstArray.size();
    // Names "A;B" with three values raise an exception reporting Names=2,Params=3. The entry is
    // then freed and does not reach the logger.
    if (Names != Count)
        throw Exception(Logger->ClassName() + u".Add: Number of elements mismatch in " + CurrentMethodName(Logger) +
                        u"." + Text + u"! (Names=" + IntToStr(static_cast<int64_t>(Names)) + u",Params=" +
                        IntToStr(static_cast<int64_t>(Count)) + u")");
    Logger->AddEntry(EntryType, msgLogParameterList, std::move(Entry));
}

void LogParams(TLogger* Logger, TLogEntryType EntryType, const String& MethodName, const String& Text,
               const String& ParamNames, std::initializer_list<TVarRec> Values, TParamPrintStyle Style) {
    if (Logger == nullptr) return;
    // The push comes before the call so that its error text, which reads CurrentMethodName, names
    // this method.
    TTrailScope Scope(Logger, MethodName);
    LogParams(Logger, EntryType, Text, ParamNames, Values, Style);
}

// The trail is one text of quoted names joined by ";": after A and B it reads "A";"B" with the
// quotes. A name must not contain ";" itself, because the pop and CurrentMethodName look for the
// last one.
void PushMethodName(TLogger* Logger, const String& Name) {
    if (Logger == nullptr) return;
    const String Quoted = u"\"" + Name + u"\"";
    Logger->MethodTrail = Logger->MethodTrail.empty() ? Quoted : Logger->MethodTrail + u";" + Quoted;
}

// Cuts off the last name without checking which it is, so pushes and pops must pair up. With a
// single name left, the trail becomes empty.
void PopMethodName(TLogger* Logger) {
    if (Logger == nullptr) return;
    const size_t P = Logger->MethodTrail.rfind(u';');
    Logger->MethodTrail.resize(P == String::npos ? 0 : P);
}

// An empty trail gives "N/A", a null logger the empty text.
String CurrentMethodName(TLogger* Logger) {
    if (Logger == nullptr) return String();
    const size_t P = Logger->MethodTrail.rfind(u';');
    String Name = P == String::npos ? Logger->MethodTrail : Logger->MethodTrail.substr(P + 1);
    std::erase(Name, u'"');
    return Name.empty() ? String(u"N/A") : Name;
}

void SetLogUserNumber(TLogger* Logger, int32_t UserNumber) {
    if (Logger == nullptr) return;
    // A logger without a writer ignores the number; it is not kept for a writer set later.
    if (TLogWriter* W = Logger->GetWriter()) W->SetUserNumber(UserNumber);
}

namespace FileLog {
// Drops the reference without freeing the logger, which belongs to someone else.
VELMORA_STARTUP_CODE void TUnitController::Initialization() { GFileLogger = nullptr; }
}  // namespace FileLog
