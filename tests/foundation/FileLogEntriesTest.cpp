/*
 * Tests the free functions that turn log calls into entries for a TLogger. A fake logger catches
 * each entry, so its type, message number and contents can be read back. The functions also keep
 * the logger's method trail, a text that works as a stack: a name is put on for the time of a call
 * and must be off again afterwards, also when the call raises. Each function must accept a null
 * logger and then do nothing.
 */
#include "foundation/FileLogEntries.h"

#include <gtest/gtest.h>

namespace {

class TFakeLogger : public TLogger {
    // The class name given here is the one that appears in the mismatch exception,
    // "TFakeLogger.Add".
    VELMORA_CLASS(TFakeLogger, TLogger)
public:
    struct Got {
        TLogEntryType Type;
        int32_t Msg;
        std::unique_ptr<TLogMessage> Entry;
    };
    std::vector<Got> Entries;
    TLogWriter Writer;
    bool HasWriter = false;
    TLogWriter* GetWriter() override { return HasWriter ? &Writer : nullptr; }
    // Takes over ownership of the entry, so it stays readable after the log call has returned.
    void AddEntry(TLogEntryType AType, int32_t Msg, std::unique_ptr<TLogMessage> Entry) override {
        Entries.push_back({AType, Msg, std::move(Entry)});
    }
    // at() and the cast to a reference both throw on a missing or different entry, so a wrong one
    // fails the test instead of being read as a list.
    TParameterList& Params(size_t I) { return dynamic_cast<TParameterList&>(*Entries.at(I).Entry); }
};

TEST(FileLogEntries, WithoutLoggerNothingHappens) {
    EXPECT_EQ(GetFileLogger(), nullptr);
    LogStrings(nullptr, letInfo, u"M", u"a\r\nb");
    // Two names and one value would raise with a logger present; the null check has to come before
    // the counting.
    LogParams(nullptr, letError, u"T", u"a,b", {1});  // mismatching counts, still silent
    PushMethodName(nullptr, u"A");
    PopMethodName(nullptr);
    SetLogUserNumber(nullptr, 5);
}

TEST(FileLogEntries, MethodTrail) {
    TFakeLogger L;
    PushMethodName(&L, u"A");
    PushMethodName(&L, u"B");
    EXPECT_EQ(L.MethodTrail, u"\"A\";\"B\"");
    EXPECT_EQ(CurrentMethodName(&L), u"B");
    // The name A is now on the trail twice. Popping must take the last one and leave the first, so
    // removal goes by position and not by name.
    PushMethodName(&L, u"A");
    PopMethodName(&L);
    EXPECT_EQ(L.MethodTrail, u"\"A\";\"B\"");
    PopMethodName(&L);
    EXPECT_EQ(L.MethodTrail, u"\"A\"");
    PopMethodName(&L);
    EXPECT_EQ(L.MethodTrail, u"");
    EXPECT_EQ(CurrentMethodName(&L), u"N/A");
}

TEST(FileLogEntries, StringsAreSplitIntoLinesAndTheTrailRestored) {
    TFakeLogger L;
    LogStrings(&L, letDebug, u"TX.Run", u"one\r\ntwo\nthree\rfour");
    // A carriage return with its line feed counts as one break, and either alone counts as one
    // too, which makes four lines and no empty ones.
    ASSERT_EQ(L.Entries.size(), 1u);
    EXPECT_EQ(L.Entries[0].Msg, msgLogStringList);
    EXPECT_EQ(L.Entries[0].Type, letDebug);
    auto& E = dynamic_cast<TStringListLog&>(*L.Entries[0].Entry);
    EXPECT_EQ(E.EntryType, letDebug);
    EXPECT_EQ(E.StringList->GetCount(), 4);
    EXPECT_EQ(E.StringList->Get(3), u"four");
    EXPECT_EQ(L.MethodTrail, u"");
}

TEST(FileLogEntries, ParamsNamesAndValueCopies) {
    TFakeLogger L;
    TStringList List;
    List.Add(u"x");
    LogParams(&L, letInfo, u"Open", u"a,b;c", {5, static_cast<const void*>(nullptr), static_cast<TObject*>(&List)});
    ASSERT_EQ(L.Entries.size(), 1u);
    EXPECT_EQ(L.Entries[0].Msg, msgLogParameterList);
    auto& P = L.Params(0);
    EXPECT_EQ(P.ParamNameArray, (TParamNameArray{u"a", u"b", u"c"}));
    // Plain values are kept as they are, while pointers and objects are turned into text during
    // the call. The entry can therefore be written later, when the object may be gone.
    EXPECT_EQ(P.ConstArray[0].VInt, 5);
    EXPECT_EQ(P.ConstArray[1].VType, vtString);
    EXPECT_EQ(P.ConstArray[1].VText, u"$_H_Pointer =  ^(NIL)");
    EXPECT_EQ(P.ConstArray[2].VText.substr(0, 25), u"$_H_TObject = TStringList");
    EXPECT_NE(P.ConstArray[2].VText.find(u", count=1)"), String::npos);
}

TEST(FileLogEntries, NameSplittingRules) {
    struct Case {
        const char16_t* Names;
        TParamNameArray Expected;
    } Cases[] = {
        {u"", {}},
        {u"a;", {u"a"}},
        {u"a;;b", {u"a", u"", u"b"}},
        {u"a,b", {u"a", u"b"}},
    };
    for (const auto& C : Cases) {
        TFakeLogger L;
        // Used for its length only: a braced list has a fixed size in the source, hence one call
        // per length below.
        std::vector<TVarRec> Values(C.Expected.size(), TVarRec::Int(1));
        // The value list has the expected length, so a wrong split shows as the mismatch exception.
        switch (Values.size()) {
        case 0: LogParams(&L, letInfo, u"T", C.Names, {}); break;
        case 1: LogParams(&L, letInfo, u"T", C.Names, {1}); break;
        case 2: LogParams(&L, letInfo, u"T", C.Names, {1, 2}); break;
        default: LogParams(&L, letInfo, u"T", C.Names, {1, 2, 3}); break;
        }
        EXPECT_EQ(L.Params(0).ParamNameArray, C.Expected);
    }
}

// Three names meet two values. The exception leaves in the middle of the call, after which the
// trail must hold just the outer name and no half-made entry may reach the logger.
TEST(FileLogEntries, CountMismatchRaisesAndRestoresTheTrail) {
    TFakeLogger L;
    PushMethodName(&L, u"Outer");
    try {
        LogParams(&L, letError, u"TX.Save", u"Load", u"a,b;c", {1, 2});
        FAIL() << "no exception";
    } catch (Exception& E) {
        EXPECT_EQ(E.Message(), u"TFakeLogger.Add: Number of elements mismatch in TX.Save.Load! (Names=3,Params=2)");
    }
    EXPECT_EQ(L.MethodTrail, u"\"Outer\"");
    EXPECT_TRUE(L.Entries.empty());
}

TEST(FileLogEntries, UserNumberReachesOnlyAWriter) {
    TFakeLogger L;
    // Without a writer the number is dropped and not kept for later.
    SetLogUserNumber(&L, 7);  // no writer: nothing
    L.HasWriter = true;
    SetLogUserNumber(&L, 9);
    EXPECT_EQ(L.Writer.GetUserNumber(), 9);
}

}  // namespace
