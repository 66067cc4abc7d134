// The notification hub: who hears of a notification, in which order, and what a subscription keeps.
#include "domain/personnel/NotificationSMX.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

// Records what it hears in a journal shared by the test's subscribers.
class TSubscriber : public TObject, public INotificationSubscriber {
public:
    // By default a subscriber neither handles nor raises, so it hears its events and lets the walk
    // go on to the next one.
    TSubscriber(char AName, std::vector<String>& AJournal, bool AHandles = false, bool ARaises = false)
        : Name(AName), Journal(AJournal), Handles(AHandles), Raises(ARaises) {}
    TNotificationSet GetNotifications() override { return Set; }
    void SetNotifications(TNotificationSet ASet) override { Set = ASet; }
    void HandleNotification(TObject* Sender, TNotificationType NotifyEvent, void* CustomData, bool& Handled) override {
        // An entry is the name, a colon and the ordinal of the event, followed by a suffix for
        // each pointer that is not null. C hearing ntLogin with both pointers set writes "C:0
        // sender data", and B hearing ntLogout with neither writes "B:1".
        Journal.push_back(String(1, char16_t(Name)) + u":" + IntToStr(int(NotifyEvent)) + (Sender ? u" sender" : u"") +
                          (CustomData ? u" data" : u""));
        // The entry is written before the throw, so a failing subscriber still shows in the
        // journal. Handled is assigned after it, so a failing subscriber never reports the event
        // as handled.
        if (Raises) throw std::runtime_error("subscriber failed");
        Handled = Handles;
    }

    char Name;
    std::vector<String>& Journal;
    bool Handles, Raises;
    TNotificationSet Set;
};

class NotificationSMXTest : public ::testing::Test {
protected:
    // The hub outlives the fixture, whose subscribers die with each test. Removing all three keeps
    // dangling pointers and leftover subscriptions out of the next test, and it also runs for
    // subscribers the test never added.
    void TearDown() override {
        for (TSubscriber* s : {&A, &B, &C}) Hub->Remove(s);
    }
    TNotificationSMX* Hub = GetNotificationSMX();
    // Declared ahead of the subscribers that hold a reference to it, so it is built before them
    // and destroyed after them.
    std::vector<String> Journal;
    TSubscriber A{'A', Journal}, B{'B', Journal}, C{'C', Journal};
};

TEST_F(NotificationSMXTest, TheHubIsOneObjectThatCallersCannotFree) {
    EXPECT_EQ(Hub, GetNotificationSMX());
    EXPECT_EQ(Hub, TNotificationSMX::NewInstance());
    try {
        // The call has to raise. If it returned, FAIL would end the test there, before the hub is
        // used again.
        Hub->FreeInstance();
        FAIL() << "freed";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  u"TNotificationSMX: Don't Free the TNotificationSMX Singleton. It'll be Freed automatically!");
    }
    EXPECT_EQ(Hub, GetNotificationSMX());
}

TEST_F(NotificationSMXTest, NewestSubscriberHearsFirstAndOneThatHandlesEndsTheWalk) {
    // Add returns the position of the subscription, counted from 0. These positions fix the order
    // of the walk, which runs from the highest down.
    EXPECT_EQ(Hub->Add(&A, {ntLogin, ntLogout}), 0);
    EXPECT_EQ(Hub->Add(&B, {ntLogout}), 1);
    EXPECT_EQ(Hub->Add(&C, {ntLogin}), 2);
    int data = 0;
    Hub->DoNotify(&A, ntLogin, &data);  // B lacks ntLogin: skipped
    Hub->DoNotify(nullptr, ntLogout, nullptr);
    Hub->DoNotify(nullptr, ntLoginFailed, nullptr);  // nobody wants it
    // ntLogin reaches C at position 2 and then A at 0, and ntLogout reaches B at 1 and then A at
    // 0. Sender and data are passed on unchanged to each of them.
    EXPECT_EQ(Journal, (std::vector<String>{u"C:0 sender data", u"A:0 sender data", u"B:1", u"A:1"}));

    Journal.clear();
    // C sits at the end of the list and is asked first, so once it handles ntLogin, A hears
    // nothing although it subscribed to that event.
    C.Handles = true;
    Hub->DoNotify(nullptr, ntLogin, nullptr);
    EXPECT_EQ(Journal, (std::vector<String>{u"C:0"}));
}

TEST_F(NotificationSMXTest, SubscribingAgainMovesToTheEndWithTheNewSet) {
    Hub->Add(&A, {ntLogin});
    Hub->Add(&B, {ntLogin});
    // A held position 0 and B position 1. The old entry of A goes, B moves down to 0 and A is
    // appended at 1, so the count stays at 2 and A now hears before B.
    EXPECT_EQ(Hub->Add(&A, {ntLogin, ntUserChange}), 1);
    EXPECT_EQ(Hub->Count(), 2);
    // The new set is kept in the subscriber itself, where the hub puts it through the interface.
    EXPECT_TRUE(A.Set.Contains(ntUserChange));
    Hub->DoNotify(nullptr, ntLogin, nullptr);
    EXPECT_EQ(Journal, (std::vector<String>{u"A:0", u"B:0"}));
}

TEST_F(NotificationSMXTest, AnObjectWithoutTheInterfaceIsNotAdded) {
    TObject plain;
    // The result is -1 for both an object that lacks the interface and a null pointer, and the
    // list stays empty.
    EXPECT_EQ(Hub->Add(&plain, {ntLogin}), -1);
    EXPECT_EQ(Hub->Add(nullptr, {ntLogin}), -1);
    EXPECT_EQ(Hub->Count(), 0);
}

TEST_F(NotificationSMXTest, ARaisingSubscriberIsSkippedAndTheWalkGoesOn) {
    Hub->Add(&A, {ntLogout});
    B.Raises = true;
    // Handles is set as well to show that the exception wins: B throws before it can assign
    // Handled, so A is still reached.
    B.Handles = true;
    Hub->Add(&B, {ntLogout});
    Hub->DoNotify(nullptr, ntLogout, nullptr);
    EXPECT_EQ(Journal, (std::vector<String>{u"B:1", u"A:1"}));
    Hub->Remove(&B);
    Journal.clear();
    Hub->DoNotify(nullptr, ntLogout, nullptr);
    EXPECT_EQ(Journal, (std::vector<String>{u"A:1"}));
}

}  // namespace
