// The blocked order of a client data set's records, against a plain vector doing the same: enough
// records and changes that blocks split, empty out and go, with reads in turn and at random.
#include "platform/db/RowOrder.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

void ExpectSame(const TRowOrder& Order, const std::vector<int>& Model, const char* Step) {
    ASSERT_EQ(Order.Size(), static_cast<int>(Model.size())) << Step;
    std::vector<int> seen;
    Order.ForEach([&](int r) { seen.push_back(r); });
    ASSERT_EQ(seen, Model) << Step;
    for (int i = 0; i < Order.Size(); ++i) ASSERT_EQ(Order.At(i), Model[static_cast<size_t>(i)]) << Step << " at " << i;
    for (int i = static_cast<int>(Model.size()) - 1; i >= 0; i -= 7)
        ASSERT_EQ(Order.At(i), Model[static_cast<size_t>(i)]) << Step;
    for (size_t i = 0; i < Model.size(); ++i) ASSERT_EQ(Order.PositionOf(Model[i]), static_cast<int>(i)) << Step;
}

TEST(RowOrder, FollowsInsertsAndErasesAnywhereAsAVectorDoes) {
    std::mt19937 random(20240229);
    std::vector<int> model(3000);
    std::iota(model.begin(), model.end(), 0);
    std::shuffle(model.begin(), model.end(), random);
    TRowOrder order;
    order.Assign(model);
    ExpectSame(order, model, "assigned");
    int next = 3000;
    // Inserts at the front, the end and anywhere (blocks split); then erases until few are left
    // (blocks empty out), with every record number that left the order asked for.
    for (int step = 0; step < 4000; ++step) {
        const int at = step % 3 == 0   ? 0
                       : step % 3 == 1 ? static_cast<int>(model.size())
                                       : static_cast<int>(random() % (model.size() + 1));
        order.Insert(at, next);
        model.insert(model.begin() + at, next++);
    }
    ExpectSame(order, model, "inserted");
    std::vector<int> gone;
    while (model.size() > 50) {
        const int at = static_cast<int>(random() % model.size());
        gone.push_back(model[static_cast<size_t>(at)]);
        order.Erase(at);
        model.erase(model.begin() + at);
    }
    ExpectSame(order, model, "erased");
    for (int r : gone) EXPECT_EQ(order.PositionOf(r), -1);
    EXPECT_EQ(order.PositionOf(-1), -1);
    EXPECT_EQ(order.PositionOf(next + 100), -1);
    while (!model.empty()) {
        order.Erase(0);
        model.erase(model.begin());
    }
    ExpectSame(order, model, "emptied");
    order.Insert(0, 7);
    EXPECT_EQ(order.At(0), 7);
}

TEST(RowOrder, PartitionPointIsTheFirstRecordNotBefore) {
    std::vector<int> records(2000);
    std::iota(records.begin(), records.end(), 0);
    TRowOrder order;
    EXPECT_EQ(order.PartitionPoint([](int) { return true; }), 0);
    order.Assign(records);
    for (int i = 0; i < 500; ++i) order.Insert(1000, 5000 + i);  // a run of records in the middle, splitting a block
    // Records before the run (0..999) count as before, from the run on none.
    EXPECT_EQ(order.PartitionPoint([](int r) { return r < 1000; }), 1000);
    for (int bound : {0, 1, 383, 384, 385, 999})
        EXPECT_EQ(order.PartitionPoint([&](int r) { return r < bound; }), bound);
    EXPECT_EQ(order.PartitionPoint([](int) { return true; }), order.Size());
    EXPECT_EQ(order.PartitionPoint([](int) { return false; }), 0);
}

}  // namespace
