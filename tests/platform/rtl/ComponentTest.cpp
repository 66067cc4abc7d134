/*
 * Exercises component ownership, naming, removal notices and collections through small subclasses
 * that record what reaches them. The watcher appends to a vector and the dying component counts in
 * an int, both held by reference, so a test declares that storage before the components and lets
 * it outlive them. Components are created with new and freed by their owner unless a test deletes
 * them itself. Collections build their items from the class reference given to the constructor.
 */
#include "platform/rtl/Classes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records the notifications it gets and forgets a watched component that goes away.
class TWatcher : public TComponent {
    VELMORA_CLASS(TWatcher, TComponent)
public:
    TWatcher(TComponent* AOwner, std::vector<String>& Log) : TComponent(AOwner), FLog(Log) {}
    TComponent* Watched = nullptr;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // The entry is written before Watched is cleared below, or the removal would be logged as
        // "other". A watcher named W that loses its watched component logs "W-watched".
        FLog.push_back(GetName() + (Operation == opInsert ? u"+" : u"-") +
                       (AComponent == Watched ? u"watched" : u"other"));
        if (Operation == opRemove && AComponent == Watched) Watched = nullptr;
    }

private:
    std::vector<String>& FLog;
};

class TDying : public TComponent {
    VELMORA_CLASS(TDying, TComponent)
public:
    TDying(TComponent* AOwner, int& Frees) : TComponent(AOwner), FFrees(Frees) {}
    ~TDying() override { ++FFrees; }

private:
    int& FFrees;
};

}  // namespace

TEST(Component, OwnerFreesItsComponents) {
    int frees = 0;
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* a = new TDying(owner.get(), frees);
    auto* b = new TDying(owner.get(), frees);
    new TDying(b, frees);  // a grandchild
    a->SetName(u"A");
    EXPECT_EQ(owner->GetComponentCount(), 2);
    EXPECT_EQ(owner->GetComponents(1), b);
    // The index is the position in the owner's list: b was created second, so it is 1.
    EXPECT_EQ(b->GetComponentIndex(), 1);
    // The lookup ignores case: "a" finds the component named "A".
    EXPECT_EQ(owner->FindComponent(u"a"), a);
    EXPECT_THROW(owner->GetComponents(2), EListError);
    delete a;  // leaves the owner's list
    EXPECT_EQ(owner->GetComponentCount(), 1);
    EXPECT_EQ(owner->FindComponent(u"A"), nullptr);
    owner.reset();
    // One free comes from the direct delete of a, and two from the owner: b, and the grandchild
    // that b owns.
    EXPECT_EQ(frees, 3);
}

TEST(Component, NamesAreIdentifiersUniqueWithinTheOwner) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName(u"Query1");
    try {
        // Names clash regardless of case, and the message quotes the refused spelling, not the
        // existing one.
        b->SetName(u"QUERY1");
        FAIL();
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), u"A component named QUERY1 already exists");
    }
    EXPECT_THROW(b->SetName(u"1x"), EComponentError);
    EXPECT_THROW(b->SetName(u"a b"), EComponentError);
    b->SetName(u"_x2");
    // The duplicate check must skip the component itself, or a change of case alone would be
    // refused.
    a->SetName(u"query1");  // its own name in another case
    b->SetTag(42);
    EXPECT_EQ(b->GetTag(), 42);
}

TEST(Component, FreeNotificationReachesTheWatcherBothWays) {
    std::vector<String> log;
    auto watcher = std::make_unique<TWatcher>(nullptr, log);
    watcher->SetName(u"W");
    auto* watched = new TComponent(nullptr);
    watcher->Watched = watched;
    // Neither component owns the other, so this link is the only way the watcher hears of the
    // deletion.
    watched->FreeNotification(watcher.get());
    delete watched;
    EXPECT_EQ(watcher->Watched, nullptr);
    EXPECT_EQ(log, std::vector<String>{u"W-watched"});
    // The link is two-way and removed after use: a watcher freed first leaves nothing dangling.
    auto* other = new TComponent(nullptr);
    other->FreeNotification(watcher.get());
    watcher.reset();
    delete other;  // must not reach the freed watcher (the sanitizer checks)
}

TEST(Component, FellowsOfOneOwnerHearThroughTheOwner) {
    std::vector<String> log;
    TComponent owner(nullptr);
    auto* w = new TWatcher(&owner, log);
    w->SetName(u"W");
    auto* c = new TComponent(&owner);
    // The watcher's own insertion is not logged: it happens inside the TComponent constructor,
    // when the override is not yet active. The component c logs as "other" because Watched is
    // still null.
    EXPECT_EQ(log, std::vector<String>{u"W+other"});
    w->Watched = c;
    log.clear();
    delete c;
    EXPECT_EQ(w->Watched, nullptr);
    EXPECT_EQ(log, std::vector<String>{u"W-watched"});
}

TEST(Component, InsertingMovesAComponentToItsNewOwner) {
    TComponent first(nullptr), second(nullptr);
    auto* c = new TComponent(&first);
    c->SetName(u"C");
    second.InsertComponent(c);
    EXPECT_EQ(c->GetOwner(), &second);
    EXPECT_EQ(first.GetComponentCount(), 0);
    auto* d = new TComponent(&first);
    d->SetName(u"C");
    // The clash must be found before d leaves its old owner, so that a refused move changes
    // nothing.
    EXPECT_THROW(second.InsertComponent(d), EComponentError);
    EXPECT_EQ(d->GetOwner(), &first);
}

namespace {

class TNamedItem : public TCollectionItem {
    VELMORA_CLASS_CREATABLE(TNamedItem, TCollectionItem)
public:
    String Name;
    void Assign(const TPersistent* Source) override {
        // The cast gives null for a null source as well as for another class, so both go on to the
        // base class.
        if (const auto* s = dynamic_cast<const TNamedItem*>(Source)) {
            Name = s->Name;
            return;
        }
        TCollectionItem::Assign(Source);
    }
};

class TCountingCollection : public TCollection {
    VELMORA_CLASS(TCountingCollection, TCollection)
public:
    TCountingCollection() : TCollection(TNamedItem::StaticClass()) {}
    int Updates = 0;

protected:
    void Update(TCollectionItem*) override { ++Updates; }
};

}  // namespace

TEST(Collection, ItemsAreMadeByTheItemClassAndOwned) {
    TCountingCollection c;
    auto* a = static_cast<TNamedItem*>(c.Add());
    a->Name = u"a";
    auto* b = static_cast<TNamedItem*>(c.Add());
    b->Name = u"b";
    auto* z = static_cast<TNamedItem*>(c.Insert(0));
    z->Name = u"z";
    EXPECT_EQ(a->ClassName(), u"TNamedItem");
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.GetItems(0), z);
    // Insert(0) made the order z, a, b. The index follows the position, while the ID follows
    // creation: a 0, b 1, z 2.
    EXPECT_EQ(a->GetIndex(), 1);
    EXPECT_EQ(a->GetID(), 0);
    EXPECT_EQ(z->GetID(), 2);
    EXPECT_EQ(c.FindItemID(1), b);
    EXPECT_EQ(c.FindItemID(7), nullptr);
    b->SetIndex(0);
    EXPECT_EQ(c.GetItems(0), b);
    // Moving b to the front made the order b, z, a, so index 1 is z.
    c.Delete(1);  // z
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.FindItemID(2), nullptr);
    EXPECT_THROW(c.GetItems(2), EListError);
    delete a;  // an item freed directly leaves its collection
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.Add()->GetID(), 3);  // numbers are never reused
    EXPECT_GT(c.Updates, 0);
}

TEST(Collection, AssignCopiesItemsAndUpdatesOnce) {
    TCountingCollection src, dst;
    static_cast<TNamedItem*>(src.Add())->Name = u"x";
    static_cast<TNamedItem*>(src.Add())->Name = u"y";
    dst.Add();
    // Clears the count left by Add, so that only the updates from Assign are measured.
    dst.Updates = 0;
    dst.Assign(&src);
    ASSERT_EQ(dst.Count(), 2);
    EXPECT_EQ(static_cast<TNamedItem*>(dst.GetItems(1))->Name, u"y");
    // Replacing one old item by two new ones is several changes, yet it reports a single update.
    EXPECT_EQ(dst.Updates, 1);
    dst.Clear();
    EXPECT_EQ(dst.Count(), 0);
    // An item class that is not a collection item is refused at construction, not at the first
    // Add.
    EXPECT_THROW(TCollection(TStringList::StaticClass()), EInvalidOperation);
}
