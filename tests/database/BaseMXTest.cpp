// The master-data model: the apply-mode writer, the modified test over master and detail, the reload
// between its two events and the validation data set made on first read.
#include "database/BaseMX.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A model over two small client data sets whose apply answers what the test says.
class TTestMX : public TBaseMX {
public:
    // The data sets are created with the model as owner and are freed with it. Without a detail
    // FDetail stays null, which is how the model learns that it has only a master.
    explicit TTestMX(bool WithDetail) : TBaseMX(nullptr) {
        FMaster = NewClient(u"Master");
        if (WithDetail) FDetail = NewClient(u"Detail");
    }
    TClientDataSet* GetMasterDataset() override { return FMaster; }
    TClientDataSet* GetDetailDataset() override { return FDetail; }
    // The entry in Log lets a test see where the refresh falls between the two events.
    bool RefreshData() override {
        Log.push_back("refresh");
        return RefreshAnswer;
    }
    // Counting comes before the answer, so a refused apply can be told from one that was never
    // asked for.
    bool ApplyData() override {
        ++Applies;
        return ApplyAnswer;
    }
    void DiscardData() override {}

    std::vector<std::string> Log;
    bool RefreshAnswer = false;
    bool ApplyAnswer = false;
    int Applies = 0;

private:
    // Only the field definitions are set up. The data set stays closed until a test calls
    // CreateDataSet, and some cases depend on a closed master.
    TClientDataSet* NewClient(const String& Name) {
        auto* c = new TClientDataSet(this);
        c->SetName(Name);
        c->GetFieldDefs().Add(u"Id", ftInteger);
        c->GetFieldDefs().Add(u"Name", ftString, 20);
        return c;
    }
    TClientDataSet* FMaster = nullptr;
    TClientDataSet* FDetail = nullptr;
};

// C must have been created before. With Post false the row is left in the middle of its insert,
// neither posted nor in the change log.
void AddRow(TClientDataSet* C, int Id, bool Post) {
    C->Append();
    C->FieldByName(u"Id").SetAsInteger(Id);
    if (Post) C->Post();
}

TEST(BaseMX, ANewApplyModeIsTakenOnlyWhenTheApplySucceeds) {
    struct Case {
        TApplyMode From, To;
        bool ApplyAnswer;
        TApplyMode Expected;
        int Applies;
    };
    const Case cases[] = {
        {amInsert, amDelete, false, amInsert, 1},
        {amInsert, amDelete, true, amDelete, 1},
        {amInsert, amInsert, false, amInsert, 0},  // the same mode: nothing is applied
    };
    for (const Case& c : cases) {
        TTestMX model(false);
        // From is not applied anywhere: a new model starts in amInsert, and this check confirms
        // the state that the cases assume.
        EXPECT_EQ(model.GetApplyMode(), amInsert);
        // The answer has to be in place before the mode is set, because SetApplyMode calls
        // ApplyData at once. With a refusal the change from amInsert to amDelete costs one apply
        // and the mode stays amInsert.
        model.ApplyAnswer = c.ApplyAnswer;
        model.SetApplyMode(c.To);
        EXPECT_EQ(model.GetApplyMode(), c.Expected);
        EXPECT_EQ(model.Applies, c.Applies);
    }
}

TEST(BaseMX, ModifiedPostsAnOpenEditAndReadsBothChangeLogs) {
    struct Case {
        const char* Name;
        bool WithDetail;
        std::function<void(TTestMX&)> Prepare;
        bool Modified;
    };
    const std::vector<Case> cases = {
        {"no detail, master closed", false, [](TTestMX&) {}, false},
        {"master open, no changes", false, [](TTestMX& m) { m.MasterDataset()->CreateDataSet(); }, false},
        {"master row being inserted", false,
         [](TTestMX& m) {
             // The row is still open when Modified is called. It only counts as a change because
             // Modified posts it first.
             m.MasterDataset()->CreateDataSet();
             AddRow(m.MasterDataset(), 1, false);
         },
         true},
        {"detail changed, master closed", true,
         [](TTestMX& m) {
             // The master is never opened here, so a posted detail row alone must be enough.
             m.DetailDataset()->CreateDataSet();
             AddRow(m.DetailDataset(), 7, true);
         },
         true},
        {"changes merged", true,
         [](TTestMX& m) {
             m.MasterDataset()->CreateDataSet();
             AddRow(m.MasterDataset(), 1, true);
             // Merging makes the posted row part of the base data and empties the change log, so
             // the row is still there but no longer counts as a change.
             m.MasterDataset()->MergeChangeLog();
             m.DetailDataset()->CreateDataSet();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestMX model(c.WithDetail);
        c.Prepare(model);
        EXPECT_EQ(model.Modified(), c.Modified);
        // A closed data set has no browse state to check. For the case with the open insert this
        // shows that the row was really posted.
        if (model.MasterDataset()->GetActive()) {
            EXPECT_EQ(model.MasterDataset()->GetState(), dsBrowse);
        }
    }
}

TEST(BaseMX, ReloadDataRunsBetweenItsEventsAndAnswersTheRefresh) {
    for (bool answer : {false, true}) {
        TTestMX model(false);
        model.RefreshAnswer = answer;
        EXPECT_EQ(model.ReloadData(), answer);  // no events set
        // The reload without events has already logged a refresh, which would otherwise stand in
        // front of the expected three entries.
        model.Log.clear();
        model.BeforeRefreshData = [&](TObject* Sender) {
            EXPECT_EQ(Sender, &model);
            model.Log.push_back("before");
        };
        model.AfterRefreshData = [&](TObject* Sender) {
            EXPECT_EQ(Sender, &model);
            model.Log.push_back("after");
        };
        EXPECT_EQ(model.ReloadData(), answer);
        // The order is the same for both answers, so the second event also comes after a refresh
        // that failed.
        EXPECT_EQ(model.Log, (std::vector<std::string>{"before", "refresh", "after"}));
    }
}

TEST(BaseMX, TheValidationDataSetIsMadeOnFirstReadAndOwnedByTheModel) {
    TTestMX model(false);
    // Counted after construction, so the master data set is already in the number and only the
    // validation data set can add to it.
    const int components = model.GetComponentCount();
    TValidateDataSet* errors = model.GetValidateDataSet();
    ASSERT_NE(errors, nullptr);
    // A second read gives the same object, so errors collected earlier are not lost.
    EXPECT_EQ(model.GetValidateDataSet(), errors);
    EXPECT_EQ(errors->GetOwner(), &model);
    EXPECT_EQ(model.GetComponentCount(), components + 1);
    EXPECT_TRUE(errors->GetActive());
}

}  // namespace
