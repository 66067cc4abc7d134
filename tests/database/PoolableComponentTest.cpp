// The component pool over real sessions of the embedded database: the meta of a pooled component,
// matching by name, class, server and connection, the refusals, a freed component leaving the pool,
// the capacity, and the collection's life inside the object pool.
#include "database/PoolableComponent.h"

#include "database/SessionFixture.h"
#include "foundation/SystemTL.h"

namespace sessions {
namespace {

// Adds no behaviour; it exists to have a class of its own, so that a lookup by TBaseQuery can be
// told from one by the exact class.
class TTestQuery : public TBaseQuery {
    VELMORA_CLASS(TTestQuery, TBaseQuery)
public:
    using TBaseQuery::TBaseQuery;
};

// The overrides do nothing but make the model complete enough to be created; the pool tests never
// apply data.
class TTestModel : public TBaseMX {
    VELMORA_CLASS(TTestModel, TBaseMX)
public:
    using TBaseMX::TBaseMX;
    TClientDataSet* GetMasterDataset() override { return nullptr; }
    bool ApplyData() override { return true; }
    void DiscardData() override {}
};

template <class F> String MessageOf(F&& Action) {
    try {
        Action();
    } catch (const Exception& E) {
        return E.Message();
    }
    // A text of its own makes a missing exception readable in the failed comparison. Exceptions
    // that do not derive from Exception pass through.
    return u"(nothing raised)";
}

class ComponentPool : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before the pool is used.
        if (IsSkipped()) return;
        Collection = GetComponentCollection();
        ASSERT_NE(Collection, nullptr);
        Default = TXState::GetDefaultState();
        Worker = Named(u"Worker", true);
        // The lookups by connection below mean something only if the two sessions have different
        // ids.
        ASSERT_NE(Default->GetSPID(), Worker->GetSPID());
    }
    void TearDown() override {
        // After a skip, Collection and Worker are still null, so only the base part may run.
        if (IsSkipped()) return SessionTest::TearDown();
        // Components go first, while the pool they unlink from and the sessions they use still
        // exist. Worker is dropped only when nothing in the pool refers to it any more.
        Owned.clear();
        Collection->Clear();
        TXState::Drop(Worker, false);
        SessionTest::TearDown();
    }
    template <class T> T* Make(TXState* State) {
        // The component gets no owner, so Owned alone decides when it is freed; the tests shorten
        // Owned to free components at a chosen moment.
        Owned.push_back(std::make_unique<T>(nullptr, State));
        return static_cast<T*>(Owned.back().get());
    }

    TComponentCollection* Collection = nullptr;
    TXState* Default = nullptr;
    TXState* Worker = nullptr;
    std::vector<std::unique_ptr<TComponent>> Owned;
};

TEST_F(ComponentPool, AComponentIsFoundOnlyForItsNameClassServerAndConnection) {
    EXPECT_EQ(GetComponentCollection(), Collection);
    auto* query = Make<TTestQuery>(Worker);
    auto* model = Make<TTestModel>(Default);
    Collection->Put(u"TTestQuery.Shared", query, false);
    Collection->Put(u"TTestModel.Shared", model, false);
    ASSERT_EQ(Collection->GetCount(), 2);
    const TPoolMeta* meta = Collection->Items(0)->GetPoolMeta();
    EXPECT_FALSE(meta->GetInUse());
    // These four values are the whole key of a pooled component. The connection id is the
    // session's SPID, which separates two sessions on the same server.
    EXPECT_EQ(meta->GetParams()->GetText(), u"InstanceName=TTestQuery.Shared\r\nClassName=TTestQuery\r\nHostName=" +
                                                Worker->GetServerName() + u"\r\nConnectionId=" +
                                                IntToStr(Worker->GetSPID()) + u"\r\n");

    struct Case {
        const char* Name;
        TClass Class;
        String InstanceName;
        TXState* State;
        TComponent* Expected;
    };
    // Matching is exact: TBaseQuery does not find its descendant TTestQuery, and
    // 'TTestQuery.SharedActive' does not match the shorter name it begins with.
    const Case cases[] = {
        {"same query", TTestQuery::StaticClass(), u"TTestQuery.Shared", Worker, query},
        {"same model, default session", TTestModel::StaticClass(), u"TTestModel.Shared", Default, model},
        {"another connection", TTestQuery::StaticClass(), u"TTestQuery.Shared", Default, nullptr},
        {"another class", TBaseQuery::StaticClass(), u"TTestQuery.Shared", Worker, nullptr},
        {"another name", TTestQuery::StaticClass(), u"TTestQuery.SharedActive", Worker, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A hit leaves the item free and a miss adds nothing, so both checks below hold for every
        // case alike.
        EXPECT_EQ(Collection->Get<TComponent>(c.Class, c.InstanceName, c.State), c.Expected);
        EXPECT_EQ(Collection->GetCount(), 2);
        for (int i = 0; i < Collection->GetCount(); ++i) EXPECT_FALSE(Collection->Items(i)->GetPoolMeta()->GetInUse());
    }
    EXPECT_EQ(Collection->Get<TTestQuery>(TTestQuery::StaticClass(), u"TTestQuery.Shared", Worker), query);
    // The item matches by its key, but it is not a TTestModel, so the caller gets nullptr and not
    // a pointer of the wrong type.
    EXPECT_EQ(Collection->Get<TTestModel>(TTestQuery::StaticClass(), u"TTestQuery.Shared", Worker), nullptr);
}

TEST_F(ComponentPool, OnlyQueriesAndModelsAreServed) {
    const String only = u"Currently only TBaseMX and TBaseQuery or any derived classes supported!";
    TClientDataSet other(nullptr);
    // A class that is neither is refused before the pool is asked: no session, nothing matched.
    EXPECT_EQ(MessageOf([&] { Collection->Get<TComponent>(TClientDataSet::StaticClass(), u"X", nullptr); }),
              u"TComponentCollection.Get: " + only);
    EXPECT_EQ(MessageOf([&] { Collection->Put(u"X", &other, false); }), u"TComponentCollection.Put: " + only);
    EXPECT_EQ(MessageOf([] { TXE5Fix::GetObject(42); }), u"TXE5Fix.GetObject - expecting object");
    EXPECT_EQ(MessageOf([&] { Collection->Put(u"", Make<TTestQuery>(Worker), false); }),
              u"TPoolMetaFactory.Singleton: Singleton items have to be marked with a unique identifier name.");
    // Each refusal came before anything was added.
    EXPECT_EQ(Collection->GetCount(), 0);
}

TEST_F(ComponentPool, AFreedComponentLeavesThePoolAndIsNeverHandedOut) {
    auto* query = Make<TTestQuery>(Worker);
    auto* kept = Make<TTestQuery>(Worker);
    Collection->Put(u"First", query, false);
    Collection->Put(u"Second", query, false);  // one component under two names
    Collection->Put(u"Kept", kept, false);
    ASSERT_EQ(Collection->GetCount(), 3);
    // One component may stand behind several items, and all of them must go with it: both First
    // and Second leave, so the count falls from 3 to 1. The pointer query is dangling from here on
    // and is not used again.
    Owned.erase(Owned.begin());  // frees the first query
    ASSERT_EQ(Collection->GetCount(), 1);
    EXPECT_EQ(Collection->Items(0)->GetComponent(), kept);
    EXPECT_EQ(Collection->Get<TTestQuery>(TTestQuery::StaticClass(), u"First", Worker), nullptr);
    EXPECT_EQ(Collection->Get<TTestQuery>(TTestQuery::StaticClass(), u"Second", Worker), nullptr);
    // An item that leaves first unlinks from its component, which may then be freed safely.
    Collection->Clear();
    Owned.clear();
}

TEST_F(ComponentPool, FiftyComponentsFillThePoolUntilTheyAreFreed) {
    for (int i = 0; i < 50; ++i) Collection->Put(u"Query" + IntToStr(i), Make<TTestQuery>(Worker), false);
    EXPECT_EQ(Collection->GetCapacity(), 50);
    // In a full pool even a lookup raises when the name is not there, where a pool with room
    // returns nullptr, as the same call does further down.
    const String refusal =
        MessageOf([&] { Collection->Get<TTestQuery>(TTestQuery::StaticClass(), u"Query50", Worker); });
    // Position 0 means that the message starts with this text; the names of the remaining items
    // follow it and are not compared.
    EXPECT_EQ(
        refusal.find(u"TPoolableCollection.Get: TComponentCollection.Get: Capacity range overflow: Capacity = 50. "
                     u"by PoolMetaClass = 'TPoolMetaSingleton' and item 'Query50'.\rItems in pool collection: "
                     u"Query0, Query1, "),
        0u)
        << U8(refusal);
    EXPECT_EQ(Collection->GetCount(), 50);
    Owned.resize(10);  // forty freed: their items go, so the pool has room again
    EXPECT_EQ(Collection->GetCount(), 10);
    EXPECT_EQ(Collection->Get<TTestQuery>(TTestQuery::StaticClass(), u"Query50", Worker), nullptr);
    Collection->Put(u"Query50", Make<TTestQuery>(Worker), false);
    // Make appends to Owned, so the last element is the component just put in as Query50.
    EXPECT_EQ(Collection->Get<TTestQuery>(TTestQuery::StaticClass(), u"Query50", Worker), Owned.back().get());
}

TEST_F(ComponentPool, ThePoolsShutDownFreesItsComponentsAfterTheCollection) {
    // Components owned by the pool object, as the shared instances are.
    auto* query = new TTestQuery(GetPool(), Worker);
    Collection->Put(u"Owned", query, false);
    Collection->Put(u"Model", new TTestModel(GetPool(), Default), true);
    TXState::Drop(Worker, false);
    // The session is gone; a new one is taken at the end, because TearDown drops Worker again.
    Worker = nullptr;
    {
        // The login service's observer deletes this process's login-information rows when the pool ends.
        const auto db = CreateDbBackend(u"SQLite");
        db->Open({{u"Database", File}});
        db->Execute(u"CREATE TABLE PersonnelLogInfo (Id INTEGER PRIMARY KEY, pid int, TerminalName varchar(50))");
    }
    // Ends the pool with its component collection, so the pointer held in Collection is stale
    // until it is fetched again below.
    Poolable::TUnitController::Finalization();
    EXPECT_EQ(GetComponentCollection(), nullptr);
    Poolable::TUnitController::Initialization();
    Collection = GetComponentCollection();
    // The new pool knows no database yet, so it needs the connection string before the first
    // session is taken. This also leaves a working pool to TearDown and to later tests.
    Pool()->Init(ptNormal, String(), ConnectionString());
    Worker = Named(u"Worker", true);
}

}  // namespace
}  // namespace sessions
