/*
 * Drives the pool through its request cycle: a meta describes what is wanted, Get looks for an
 * item that fits, and on a miss the caller builds a new item, which joins the collection by
 * itself. The request travels as a unique_ptr passed by reference, so the pointer tells afterwards
 * what happened: it is empty after a hit or a refusal and still filled after a miss. Return hands
 * an item back, so that a later matching request can get the same object. The remaining tests
 * cover the factory's argument rules, the keep event, the single global pool and the recycling
 * thread.
 */
#include "foundation/Poolable.h"

#include "foundation/SystemTL.h"

#include <gtest/gtest.h>

namespace {

// The class object passed to the base constructor is what ties an item to its class. The tests ask
// Get for this one, and TTestCollection is built around it.
class TTestItem : public TPoolableItem {
    VELMORA_CLASS(TTestItem, TPoolableItem)
public:
    TTestItem(TPoolableCollection* C, std::unique_ptr<TPoolMeta> M) : TPoolableItem(C, std::move(M), StaticClass()) {}
};

// A second item class, so that one collection can hold items which take up room but do not belong
// to the requested class.
class TOtherItem : public TPoolableItem {
    VELMORA_CLASS(TOtherItem, TPoolableItem)
public:
    TOtherItem(TPoolableCollection* C, std::unique_ptr<TPoolMeta> M) : TPoolableItem(C, std::move(M), StaticClass()) {}
};

class TTestCollection : public TPoolableCollection {
    VELMORA_CLASS_CREATABLE(TTestCollection, TPoolableCollection)
public:
    // FullCollectionRefusesWithTheItemNames depends on the 30: it adds 29 items of one class and
    // one of another, and expects the number in the error text.
    TTestCollection() : TPoolableCollection(TTestItem::StaticClass()) { SetCapacity(30); }
    void SetCap(int C) { SetCapacity(C); }
};

// The session pool's usual request: a named session with its connection parameters.
std::unique_ptr<TPoolMeta> Reserved(const String& Name, const String& Password = u"secret") {
    auto M = TPoolMetaFactory::Singleton(Name, false);
    M->GetParams()->Add(u"HostName=srv");
    M->GetParams()->Add(u"Password=" + Password);
    return M;
}

// Differs from Reserved in the flag alone. Name and default parameters are equal, so a shared
// request can match an item that was made from a reserved one.
std::unique_ptr<TPoolMeta> Shared(const String& Name) {
    auto M = TPoolMetaFactory::Singleton(Name, true);
    M->GetParams()->Add(u"HostName=srv");
    M->GetParams()->Add(u"Password=secret");
    return M;
}

// The default periods are valid for recyclable ranges; a caller that passes false must also pass
// zero periods, or the factory throws.
std::unique_ptr<TPoolMeta> RangeMeta(const String& Name, bool Recyclable = true, int Keep = 30, int Expire = 60) {
    auto M = TPoolMetaFactory::Range(Name, 0, Recyclable, Keep, Expire);
    M->GetParams()->Add(u"Database=Hotel");
    return M;
}

// The caller's order: a request, Get, and when nothing is found a new item that owns the request.
TPoolableItem* Take(TPoolableCollection& C, std::unique_ptr<TPoolMeta> Request) {
    // Get must run before the move: after a miss Request still owns the meta and can be given to
    // the new item. If Get refuses by throwing, no item is made. The returned pointer is not the
    // caller's to delete, since the collection holds the item.
    if (TPoolableItem* Found = C.Get(TTestItem::StaticClass(), Request)) return Found;
    return new TTestItem(&C, std::move(Request));
}

// Gives back the exception's text, or a fixed marker when nothing was thrown, so that accepted and
// refused cases can be compared in the same way. Anything not derived from Exception passes
// through.
String Message(const std::function<void()>& F) {
    try {
        F();
    } catch (Exception& E) {
        return E.Message();
    }
    return u"(no exception)";
}

TEST(Poolable, ReservedItemServesOneUserAtATime) {
    TTestCollection C;
    TPoolableItem* Item = Take(C, Reserved(u"NightAuditConnection"));
    EXPECT_TRUE(Item->GetPoolMeta()->GetInUse());

    std::unique_ptr<TPoolMeta> Again = Reserved(u"NightAuditConnection");
    // Written out instead of using Message because the exception's type matters here as well as
    // its text.
    try {
        C.Get(TTestItem::StaticClass(), Again);
        FAIL() << "no refusal";
    } catch (ERangeError& E) {
        // Both metas are printed, the new request first, and the request too carries InUse=1
        // before it is served. The password's key stays while its value is blanked. Parameter
        // lines end in CR LF, but the sections are parted by a lone CR.
        EXPECT_EQ(E.Message(),
                  u"TPoolableCollection.Get: TPoolMetaSingleton.IndexOf Reserved item in use: PoolItemMetaClass = "
                  u"TPoolMetaSingleton\rNew Item: InstanceName=NightAuditConnection; InUse=1; Params:\r"
                  u"HostName=srv\r\nPassword=\r\n\rPool Item: InstanceName=NightAuditConnection; InUse=1; Params:\r"
                  u"HostName=srv\r\nPassword=\r\n");
        EXPECT_EQ(E.Message().find(u"secret"), String::npos);
    }
    EXPECT_EQ(Again, nullptr);  // a refused request's meta is freed
    EXPECT_EQ(C.GetCount(), 1);

    C.Return(Item);
    EXPECT_FALSE(Item->GetPoolMeta()->GetInUse());
    // The flag cleared by Return is what makes the item available: the same request that was
    // refused above now gets the same object, marked in use again.
    EXPECT_EQ(Take(C, Reserved(u"NightAuditConnection")), Item);
    EXPECT_TRUE(Item->GetPoolMeta()->GetInUse());
}

TEST(Poolable, PasswordIsMaskedWhateverItsCase) {
    TTestCollection C;
    auto M = TPoolMetaFactory::Singleton(u"S", false);
    M->GetParams()->Add(u"PASSWORD=Top");
    Take(C, std::move(M));
    auto R = TPoolMetaFactory::Singleton(u"S", false);
    R->GetParams()->Add(u"PASSWORD=Top");
    std::unique_ptr<TPoolMeta> Req(std::move(R));
    // The equal request collides with the item still in use, and the refusal text is what gets
    // examined. The key must appear in its own spelling, with nothing between the equals sign and
    // the line end.
    const String Text = Message([&] { C.Get(nullptr, Req); });
    EXPECT_NE(Text.find(u"PASSWORD=\r\n"), String::npos);
    EXPECT_EQ(Text.find(u"Top"), String::npos);
}

TEST(Poolable, SharedRequestIsServedWhileTheItemIsInUse) {
    TTestCollection C;
    TPoolableItem* Item = Take(C, Reserved(u"Default"));
    std::unique_ptr<TPoolMeta> Req = Shared(u"Default");
    // The item is reserved and in use, which would refuse another reserved request, yet a shared
    // one receives it.
    EXPECT_EQ(C.Get(TTestItem::StaticClass(), Req), Item);
    EXPECT_EQ(Req, nullptr);
    // A shared item stays in use when handed back.
    TPoolableItem* SharedItem = Take(C, Shared(u"Common"));
    C.Return(SharedItem);
    EXPECT_TRUE(SharedItem->GetPoolMeta()->GetInUse());
}

TEST(Poolable, RangeItemIsReusedAndRenamed) {
    TTestCollection C;
    TPoolableItem* Item = Take(C, RangeMeta(u"First"));
    C.Return(Item);

    // The item is free again, but a keep period of 20 against its 30 is enough to prevent a match.
    std::unique_ptr<TPoolMeta> Different = RangeMeta(u"Other", true, 20, 60);
    EXPECT_EQ(C.Get(TTestItem::StaticClass(), Different), nullptr);
    ASSERT_NE(Different, nullptr);  // nothing found: the caller keeps the request

    // Equal periods and parameters make the match; the name plays no part for a range. The item
    // takes the request's name and remembers its former one.
    std::unique_ptr<TPoolMeta> Equal = RangeMeta(u"Second");
    EXPECT_EQ(C.Get(TTestItem::StaticClass(), Equal), Item);
    EXPECT_EQ(Item->GetPoolMeta()->GetInstanceName(), u"Second");
    EXPECT_EQ(Item->GetPoolMeta()->GetInstanceNameOld(), u"First");

    // In use now: the next equal request finds nothing and makes a second range item.
    std::unique_ptr<TPoolMeta> Third = RangeMeta(u"Second");
    EXPECT_EQ(C.Get(TTestItem::StaticClass(), Third), nullptr);
    new TTestItem(&C, std::move(Third));
    EXPECT_EQ(C.GetCount(), 2);
}

TEST(Poolable, FullCollectionRefusesWithTheItemNames) {
    TTestCollection C;
    // The names S0 to S28 are all different, so no Take finds an earlier item and 29 are added.
    for (int I = 0; I < 29; ++I) Take(C, Reserved(u"S" + IntToStr(I)));
    new TOtherItem(&C, Reserved(u"X"));  // of another class: not listed
    // The name matches no item, so the request gets as far as the capacity check with 30 of 30
    // places taken.
    std::unique_ptr<TPoolMeta> Req = Reserved(u"New");
    const String Text = Message([&] { C.Get(TTestItem::StaticClass(), Req); });
    String Names;
    // The separator goes before every name but the first: S0, S1 and so on to S28.
    for (int I = 0; I < 29; ++I) Names += (I ? u", " : u"") + (u"S" + IntToStr(I));
    EXPECT_EQ(Text, u"TPoolableCollection.Get: TTestCollection.Get: Capacity range overflow: Capacity = 30. by "
                    u"PoolMetaClass = 'TPoolMetaSingleton' and item 'New'.\rItems in pool collection: " +
                        Names + u".");
    EXPECT_EQ(Req, nullptr);
    EXPECT_EQ(C.GetCount(), 30);
}

TEST(Poolable, InvalidRequestIsRefused) {
    TTestCollection C;
    // Built directly, since the factory would already throw on the empty name and Get's own
    // validation would not be reached.
    auto M = std::make_unique<TPoolMetaSingleton>(u"", false);
    std::unique_ptr<TPoolMeta> Req(std::move(M));
    EXPECT_EQ(Message([&] { C.Get(nullptr, Req); }),
              u"TPoolableCollection.Get: TTestCollection.Get: Invalid Pool Meta Data! Validation failed");
    EXPECT_EQ(Req, nullptr);
}

TEST(Poolable, SameNameCoexistsOnlyWithinOneKind) {
    TTestCollection C;
    Take(C, Reserved(u"Audit"));
    // A reserved request of the same name and other parameters matches nothing and may join.
    std::unique_ptr<TPoolMeta> Req = Reserved(u"Audit", u"other");
    EXPECT_EQ(C.Get(TTestItem::StaticClass(), Req), nullptr);
    new TTestItem(&C, std::move(Req));
    EXPECT_EQ(C.GetCount(), 2);
    // A range of that name does not coexist with the singletons: the item refuses to join.
    EXPECT_EQ(Message([&] { new TTestItem(&C, RangeMeta(u"Audit")); }),
              u"TTestItem.Get.BeforeCreateCheck Reserved item in use: PoolItemMetaClass = 'TPoolMetaRange'");
    // The constructor threw, so the refused item must not have stayed behind in the collection.
    EXPECT_EQ(C.GetCount(), 2);
}

TEST(Poolable, FactoryRules) {
    // The period rows show the limits: 30 with 60 passes and 60 with 30 fails, yet 30 with 0
    // passes, so an expiry of 0 is not compared with the keep period.
    struct Case {
        int MaxCount;
        bool Recyclable;
        int Keep, Expire;
        const char16_t* Error;  // null: accepted
    } Cases[] = {
        {1, true, 0, 0, u"TPoolMetaFactory.Range: Range can be 0 or >1. For one instance use Singleton."},
        {-1, true, 0, 0, u"TPoolMetaFactory.Range: Range can be 0 or >1. For one instance use Singleton."},
        {0, false, 30, 60, u"TPoolMetaFactory.Range: Periods can only be used with Recyclable."},
        {0, true, 60, 30,
         u"TPoolMetaFactory.Range: Expired items can not be defined with value less then minimum period to keep value."},
        {0, true, 30, 60, nullptr},
        {0, false, 0, 0, nullptr},
        {5, true, 30, 0, nullptr},
    };
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.MaxCount);
        const String Got = Message([&] { TPoolMetaFactory::Range(u"R", K.MaxCount, K.Recyclable, K.Keep, K.Expire); });
        EXPECT_EQ(Got, K.Error ? String(K.Error) : String(u"(no exception)"));
    }
    EXPECT_EQ(Message([] { TPoolMetaFactory::Singleton(u"", true); }),
              u"TPoolMetaFactory.Singleton: Singleton items have to be marked with a unique identifier name.");
}

TEST(Poolable, ReturningRecyclableRangeRaisesKeepEventOnce) {
    int Fired = 0;
    TObject* Sender = nullptr;
    // This handler is a process-wide default and has to be set before the metas are made. It
    // refers to local variables, so it must also be removed before the test ends.
    SetDefaultRangeMinPeriodKeepEvent([&](TObject* S) {
        ++Fired;
        Sender = S;
    });
    TTestCollection C;
    TPoolableItem* Recyclable = Take(C, RangeMeta(u"A"));
    TPoolableItem* Plain = Take(C, RangeMeta(u"B", false, 0, 0));
    // The default is removed before the items are returned, and the event still fires for the
    // recyclable one: the handler was picked up while the request and its item were being made.
    SetDefaultRangeMinPeriodKeepEvent(nullptr);
    C.Return(Plain);
    EXPECT_EQ(Fired, 0);
    C.Return(Recyclable);
    EXPECT_EQ(Fired, 1);
    // The sender is the item's meta, not the item.
    EXPECT_EQ(Sender, Recyclable->GetPoolMeta());
}

TEST(Poolable, BasePutIsAbstract) {
    TTestCollection C;
    EXPECT_THROW(C.Put(Reserved(u"P")), EAbstractError);
}

class PoolModuleTest : public ::testing::Test {
protected:
    // Shutting down first gives the test a fresh pool, whatever ran earlier. TearDown repeats the
    // pair so that later tests find the unit started, and it must therefore bear a second
    // Finalization in a row after a test that made its own.
    void SetUp() override {
        Poolable::TUnitController::Finalization();
        Poolable::TUnitController::Initialization();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(PoolModuleTest, OnePoolCollectionsByClassAndNoneAfterShutDown) {
    TPool* Pool = GetPool();
    ASSERT_NE(Pool, nullptr);
    EXPECT_EQ(GetPool(), Pool);
    // The failed second construction must leave the global pool as it was, which the next check
    // confirms.
    EXPECT_EQ(Message([] { TPool Second(nullptr); }),
              u"TPool implementation is singleton. Only one instance permited.");
    EXPECT_EQ(GetPool(), Pool);

    // The first call makes the collection for this class and the second finds it again, hence a
    // count of 1.
    TPoolableCollection* C = Pool->GetCollection(TTestCollection::StaticClass());
    EXPECT_EQ(Pool->GetCollection(TTestCollection::StaticClass()), C);
    EXPECT_EQ(Pool->GetCount(), 1);
    TPoolableItem* Item = Take(*C, Reserved(u"X"));
    // The pool is given the item alone and has to reach the right collection from it.
    Pool->Return(Item);
    EXPECT_FALSE(Item->GetPoolMeta()->GetInUse());

    Poolable::TUnitController::Finalization();  // frees the pool, its collections, items and metas
    EXPECT_EQ(GetPool(), nullptr);
}

TEST(Poolable, RecyclingThreadStopsWhenFreed) {
    // Declared before the threads, which hold a pointer to it, so that it is destroyed after them.
    TTestCollection C;
    // Destroyed without having run, so the destructor must also cope with a thread that was not
    // started.
    TRecyclableThread Unstarted(&C);
    EXPECT_FALSE(Unstarted.GetTerminated());
    {
        TRecyclableThread Started(&C);
        // The callback runs the work it is handed directly, on whichever thread calls it.
        Started.Start([](const std::function<void()>& F) { F(); });
    }  // terminated and joined without waiting out its round
}

}  // namespace
