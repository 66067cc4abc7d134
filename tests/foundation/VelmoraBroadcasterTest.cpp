/*
 * Checks the life of the broadcaster that the module shares between observers. An observer finds
 * it on its own when it is constructed, and BroadcastNotify reaches the attached ones in the order
 * they were made. Finalization detaches them and ends the broadcaster, which stays gone until
 * Initialization runs again. That state outlives a test, so the fixture resets it on both sides.
 */
#include "foundation/VelmoraBroadcaster.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with a live module and no broadcaster, and leaves the module live.
class VelmoraBroadcasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Finalization drops a broadcaster that earlier code left behind; Initialization then
        // lifts the shut-down, or GetBroadcaster would return null.
        VelmoraBroadcaster::TUnitController::Finalization();
        VelmoraBroadcaster::TUnitController::Initialization();
    }
    void TearDown() override {
        VelmoraBroadcaster::TUnitController::Finalization();
        VelmoraBroadcaster::TUnitController::Initialization();
    }
};

TEST_F(VelmoraBroadcasterTest, ObserversAttachInCreationOrder) {
    std::vector<int> Order;
    TVelmoraObserver First, Second;
    First.SetOnUpdate([&](TzqObserver*, int32_t, TObject*) { Order.push_back(1); });
    Second.SetOnUpdate([&](TzqObserver*, int32_t, TObject*) { Order.push_back(2); });
    ASSERT_NE(GetBroadcaster(), nullptr);
    EXPECT_EQ(First.GetSubject(), GetBroadcaster());
    BroadcastNotify(msgStateConnected, nullptr);
    EXPECT_EQ(Order, (std::vector<int>{1, 2}));
    EXPECT_EQ(GetBroadcaster(), GetBroadcaster());
}

TEST_F(VelmoraBroadcasterTest, ShutDownDetachesObserversAndIsFinal) {
    TVelmoraObserver Observer;
    int Updates = 0;
    Observer.SetOnUpdate([&](TzqObserver*, int32_t, TObject*) { ++Updates; });
    EXPECT_TRUE(IsBroadcasterAlive());
    VelmoraBroadcaster::TUnitController::Finalization();
    EXPECT_EQ(Observer.GetSubject(), nullptr);
    EXPECT_FALSE(IsBroadcasterAlive());
    EXPECT_EQ(GetBroadcaster(), nullptr);
    EXPECT_EQ(GetBroadcaster(), nullptr);         // not re-created
    BroadcastNotify(msgStateReconnect, nullptr);  // a broadcaster that is gone does nothing
    EXPECT_EQ(Updates, 0);
    TVelmoraObserver Late;  // an observer made after shut-down stays unattached
    EXPECT_EQ(Late.GetSubject(), nullptr);
}

}  // namespace
