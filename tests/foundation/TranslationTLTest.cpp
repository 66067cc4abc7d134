// The translation handlers' list: reloading in registration order, unregistering at a unit's shut-down,
// and the list made again after the shut-down.
#include "foundation/FolioKL.h"
#include "foundation/TranslationTL.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TRecordingHandler : public TRessourceArrayHandler {
public:
    TRecordingHandler(std::vector<int>& ACalls, int AId, bool* AFreed = nullptr)
        : FCalls(ACalls), FId(AId), FFreed(AFreed) {}
    ~TRecordingHandler() override {
        if (FFreed) *FFreed = true;
    }
    void ReloadRessources() override { FCalls.push_back(FId); }

private:
    std::vector<int>& FCalls;
    int FId;
    bool* FFreed;
};

bool HoldsFolioHandler() {
    const TRessourceHandlerList& list = TRessourceHandlerList::Shared();
    for (int i = 0; i < list.Count(); ++i)
        if (list.Items(i)->InheritsFrom(TFolioRAH::StaticClass())) return true;
    return false;
}

// The tests take the units down and up again; afterwards both run as after the program's start.
class TranslationTLTest : public ::testing::Test {
protected:
    void TearDown() override {
        FolioKL::Finalization();
        TranslationTL::Finalization();
        TranslationTL::Initialization();
        FolioKL::Initialization();
    }
};

TEST_F(TranslationTLTest, ChangeLanguageReloadsInRegistrationOrderAndUnregisterFrees) {
    FolioKL::Finalization();
    std::vector<int> calls;
    TRessourceHandlerList::ChangeLanguage();  // nothing registered: nothing happens
    EXPECT_EQ(TRessourceHandlerList::Shared().Count(), 0);
    bool firstFreed = false;
    auto first = std::make_unique<TRecordingHandler>(calls, 1, &firstFreed);
    const TRessourceArrayHandler* firstPtr = first.get();
    TRessourceHandlerList::Shared().Add(std::move(first));
    TRessourceHandlerList::Shared().Add(std::make_unique<TRecordingHandler>(calls, 2));
    TRessourceHandlerList::ChangeLanguage();
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    TRessourceHandlerList::Unregister(firstPtr);
    EXPECT_TRUE(firstFreed);
    TRessourceHandlerList::Unregister(firstPtr);  // no longer registered: nothing
    TRessourceHandlerList::ChangeLanguage();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
    bool secondFreed = false;
    TRessourceHandlerList::Shared().Add(std::make_unique<TRecordingHandler>(calls, 3, &secondFreed));
    TranslationTL::Finalization();  // frees the list with the handlers still in it
    EXPECT_TRUE(secondFreed);
}

TEST_F(TranslationTLTest, AUnitsShutDownTakesItsHandlerOut) {
    ASSERT_TRUE(HoldsFolioHandler());
    FolioKL::Finalization();
    EXPECT_FALSE(HoldsFolioHandler());
    // A language change between this unit's shut-down and the list's reaches no released table.
    TRessourceHandlerList::ChangeLanguage();
}

TEST_F(TranslationTLTest, SharedMakesANewListAfterTheShutDownWhichItsLastHandlerFrees) {
    FolioKL::Finalization();
    TranslationTL::Finalization();
    EXPECT_EQ(TRessourceHandlerList::Shared().Count(), 0);  // made again, empty
    // A unit started after the shut-down registers into the new list; its own shut-down takes the
    // handler out and, the list being empty and no longer the unit's, frees it (the sanitizer's leak
    // check holds the test to that).
    FolioKL::Initialization();
    EXPECT_TRUE(HoldsFolioHandler());
    FolioKL::Finalization();
    TranslationTL::Initialization();
}

}  // namespace
