/*
 * Checks the list that links a subject with its observers, from both ends. An observer has at most
 * one subject; attaching, replacing or freeing on one side must update the other, or a stale
 * pointer stays behind. Notify walks the list in order and runs an observer's update callback
 * before its call callback. Tests of that walk log the callbacks through Recorder and compare the
 * whole log, so a missing, extra or misplaced one fails.
 */
#include "foundation/zqObserver.h"

#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what reaches each observer: "<name>:u<msg>" for an update, "<name>:c<msg>" for a call.
struct Recorder {
    std::vector<std::string> Log;

    std::unique_ptr<TzqObserver> Make(TzqSubject& S, const std::string& Name) {
        // CreateAttached returns an observer that is already in S's list and belongs to the
        // caller. The callback holds this Recorder's address, so the Recorder must outlive the
        // observer.
        auto O = S.CreateAttached(
            [this, Name](TzqObserver*, int32_t Msg, TObject*) { Log.push_back(Name + ":u" + std::to_string(Msg)); });
        O->SetOnCall(MakeCall(Name));
        return O;
    }
    TzqCallNotifyEvent MakeCall(const std::string& Name) {
        struct Call : TzqCallNotify {
            Recorder* R;
            std::string N;
            Call(Recorder* AR, std::string AN) : R(AR), N(std::move(AN)) {}
            void Invoke(TzqObserver*, int32_t Msg, TObject*, const TVarRecArray&) override {
                R->Log.push_back(N + ":c" + std::to_string(Msg));
            }
        };
        return std::make_shared<Call>(this, Name);
    }
};

TEST(zqObserver, AttachTwiceOrNullKeepsOneEntry) {
    TzqSubject S;
    TzqObserver O;
    S.Attach(&O);
    S.Attach(&O);
    S.Attach(nullptr);
    EXPECT_EQ(S.GetCount(), 1);
    EXPECT_EQ(O.GetSubject(), &S);
}

TEST(zqObserver, AttachTakesTheObserverFromItsPreviousSubject) {
    TzqSubject A, B;
    {
        TzqObserver O;
        A.Attach(&O);
        B.Attach(&O);
        EXPECT_FALSE(A.HasObserver(&O));
        EXPECT_TRUE(B.HasObserver(&O));
        EXPECT_EQ(O.GetSubject(), &B);
    }
    // The freed observer left neither list pointing at it.
    EXPECT_EQ(A.GetCount(), 0);
    EXPECT_EQ(B.GetCount(), 0);
}

TEST(zqObserver, NotifiesInListOrderUpdateThenCall) {
    TzqSubject S;
    Recorder R;
    auto A = R.Make(S, "a");
    auto B = R.Make(S, "b");
    S.Notify(7, nullptr);
    EXPECT_EQ(R.Log, (std::vector<std::string>{"a:u7", "a:c7", "b:u7", "b:c7"}));
}

TEST(zqObserver, UpdatingSuppressesOnlyTheUpdateCallback) {
    TzqSubject S;
    Recorder R;
    auto A = R.Make(S, "a");
    A->BeginUpdate();
    S.Notify(1, nullptr);
    A->EndUpdate();
    A->EndUpdate();  // already at 0: stays 0
    EXPECT_EQ(A->GetUpdateCount(), 0);
    S.Notify(2, nullptr);
    EXPECT_EQ(R.Log, (std::vector<std::string>{"a:c1", "a:u2", "a:c2"}));
}

TEST(zqObserver, FailingObserverStopsTheWalkAndNamesItsPosition) {
    TzqSubject S;
    Recorder R;
    auto A = R.Make(S, "a");
    auto B = S.CreateAttached(
        [](TzqObserver*, int32_t, TObject*) { throw EVelmoraException(u"TX", u"Run", u"original text"); });
    auto C = R.Make(S, "c");
    try {
        // Observer a, at index 0, has run when b throws at index 1, so the log ends at a:c5 and c
        // is not reached.
        S.Notify(5, nullptr);
        FAIL() << "no exception";
    } catch (EVelmoraException& E) {
        // The walk raises its own message with the index of the failing observer; "original text"
        // does not appear in it.
        EXPECT_EQ(E.Message(), u"TzqSubject.Notify: 1");
    }
    EXPECT_EQ(R.Log, (std::vector<std::string>{"a:u5", "a:c5"}));
    EXPECT_EQ(S.GetCount(), 3);
}

TEST(zqObserver, DisabledSubjectNotifiesNobody) {
    TzqSubject S;
    Recorder R;
    auto A = R.Make(S, "a");
    S.SetEnabled(false);
    S.Notify(1, nullptr);
    S.Notify(2, nullptr, TVarRecArray{});
    EXPECT_TRUE(R.Log.empty());
    S.SetEnabled(true);
    // The form that takes an array runs only the call callback: a:c3 without a:u3.
    S.Notify(3, nullptr, TVarRecArray{});
    EXPECT_EQ(R.Log, (std::vector<std::string>{"a:c3"}));
}

TEST(zqObserver, ObserverDetachingDuringTheWalkEndsItCleanly) {
    TzqSubject S;
    Recorder R;
    auto A = R.Make(S, "a");
    std::unique_ptr<TzqObserver> B;
    B = S.CreateAttached([&](TzqObserver* Self, int32_t, TObject*) {
        // Taking itself out cuts the list from two entries to one while index 1 is being handled,
        // so the walk cannot rely on the count it started with.
        Self->SetSubject(nullptr);
        R.Log.push_back("b:left");
    });
    S.Notify(1, nullptr);  // the list shrinks under the walk
    EXPECT_EQ(R.Log, (std::vector<std::string>{"a:u1", "a:c1", "b:left"}));
    EXPECT_EQ(S.GetCount(), 1);
}

TEST(zqObserver, FreeingSubjectLeavesObserversAliveWithoutSubject) {
    // Declared outside the block so that they outlive S; declared after it, they would be
    // destroyed first and test nothing.
    TzqObserver O1, O2;
    {
        TzqSubject S;
        S.Attach(&O1);
        O2.SetSubject(&S);
        EXPECT_EQ(S.GetCount(), 2);
    }
    EXPECT_EQ(O1.GetSubject(), nullptr);
    EXPECT_EQ(O2.GetSubject(), nullptr);
}

TEST(zqObserver, SetItemReplacesAndDetachesTheOldObserver) {
    TzqSubject S, Other;
    TzqObserver A, B, C;
    S.Attach(&A);
    S.Attach(&B);
    Other.Attach(&C);
    // C leaves Other and takes index 0 from A, while B keeps index 1: the entry is replaced, not
    // inserted.
    S.SetItem(0, &C);
    EXPECT_EQ(S.GetItem(0), &C);
    EXPECT_EQ(S.GetItem(1), &B);
    EXPECT_EQ(A.GetSubject(), nullptr);
    EXPECT_EQ(C.GetSubject(), &S);
    EXPECT_EQ(Other.GetCount(), 0);
    EXPECT_THROW(S.GetItem(2), EListError);
}

TEST(zqObserver, CallCarriesTheDataAsObjectValue) {
    TzqSubject S;
    TObject Payload;
    TObject* Seen = nullptr;
    struct Call : TzqCallNotify {
        TObject** Out;
        explicit Call(TObject** O) : Out(O) {}
        void Invoke(TzqObserver*, int32_t, TObject* Caller, const TVarRecArray& Data) override {
            // The two-argument Notify passes the payload as the single element of Data, not as
            // Caller, which is why Caller is null here.
            ASSERT_EQ(Caller, nullptr);
            ASSERT_EQ(Data.size(), 1u);
            ASSERT_EQ(Data[0].VType, vtObject);
            *Out = Data[0].VObject;
        }
    };
    TzqObserver O;
    O.SetOnCall(std::make_shared<Call>(&Seen));
    S.Attach(&O);
    S.Notify(40, &Payload);
    EXPECT_EQ(Seen, &Payload);
}

}  // namespace
