// Project codes: the combo box's items with "No project" first, each item drawn in its project's
// colour with the contrasting text at the place the font size asks, and the key and dates of a new row.
#include "domain/DomainFixture.h"
#include "domain/series/IdentityFX.h"
#include "domain/series/ProjectCodesFX.h"

#include <gtest/gtest.h>

namespace {

// Records what is painted.
struct TPainted {
    // In the order painted, since a later fill covers an earlier one.
    std::vector<std::pair<TRect, TColor>> Fills;
    struct TText {
        int X, Y;
        String Text;
        TColor Color;
    };
    std::vector<TText> Texts;
};

// Stands in for the screen. The canvas takes ownership of the painter, so the records are kept in
// a TPainted outside it, where the test can still read and reset them.
class TRecordingPainter : public TPainter {
public:
    explicit TRecordingPainter(TPainted& APainted) : FPainted(APainted) {}
    void FillRect(const TRect& ARect, TColor AColor) override { FPainted.Fills.emplace_back(ARect, AColor); }
    void WriteText(int X, int Y, const String& AText, TColor ATextColor) override {
        FPainted.Texts.push_back({X, Y, AText, ATextColor});
    }

private:
    TPainted& FPainted;
};

// Both modules are reset because a new project row draws its key from a number series. Set-up
// starts with the series module and tear-down ends with it.
class ProjectCodesFXTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        if (IsSkipped()) return;
        IdentityFX::Finalization();
        IdentityFX::Initialization();
        ProjectCodesFX::Finalization();
        ProjectCodesFX::Initialization();
    }
    void TearDown() override {
        if (IsSkipped()) return DomainTest::TearDown();
        ProjectCodesFX::Finalization();
        ProjectCodesFX::Initialization();
        IdentityFX::Finalization();
        IdentityFX::Initialization();
        DomainTest::TearDown();
    }
    // Inserts a project directly, so no number is drawn for its key. Its number is made from the
    // key: 1 gives N1.
    void Project(int Key, const String& Name, int Color) {
        Exec(u"INSERT INTO ProjectCodes (PK_ProjectCode, Name, Number, Color, Period) VALUES (?, ?, ?, ?, 0)",
             {Variant(Key), Variant(Name), Variant(u"N" + IntToStr(Key)), Variant(Color)});
    }
};

TEST_F(ProjectCodesFXTest, TheComboHasNoProjectFirstAndOneItemPerProject) {
    Project(1, u"Red", 255);
    Project(2, u"White", 0xFFFFFF);
    TComboBox combo(nullptr);
    // An item that setup did not make, to show that the list is emptied and not added to.
    combo.GetItems().Add(u"old");
    TProjectCodesFX::SetupProjectCombo(&combo);
    TProjectCodesFX::SetupProjectCombo(&combo);  // again: the earlier items and their objects go
    TStrings& items = combo.GetItems();
    ASSERT_EQ(items.GetCount(), 3);
    EXPECT_EQ(items.Get(0), u"No project");
    EXPECT_EQ(items.GetObject(0), nullptr);
    // The item's text is the colour as a number; the name to show is in the attached object.
    EXPECT_EQ(items.Get(1), u"255");
    auto* red = dynamic_cast<TProjectObject*>(items.GetObject(1));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->ProjectName, u"Red");
    EXPECT_EQ(red->ProjectNumberPK, 1);
    EXPECT_EQ(red->ProjectColor, 255);
    EXPECT_EQ(red->GetOwner(), &combo);
    // Two projects give two owned objects, as "No project" has none. Four would mean that the
    // objects of the first call were left behind.
    EXPECT_EQ(combo.GetComponentCount(), 2);
}

TEST_F(ProjectCodesFXTest, ItemsAreDrawnInTheProjectsColourWithContrastingText) {
    Project(1, u"Red", 255);
    Project(2, u"White", 0xFFFFFF);
    TComboBox combo(nullptr);
    TProjectCodesFX::SetupProjectCombo(&combo);
    TPainted painted;
    combo.GetCanvas().SetPainter(std::make_unique<TRecordingPainter>(painted));
    // Neither corner is at zero, so drawing that ignores the item's position fails.
    const TRect rect{10, 20, 110, 40};
    struct Case {
        int Index, FontSize;
        TColor Ground, Text;
        int X, Y;
        // Sizes 8 and 9 put the text 3 right and 2 down from the corner, at 13, 22; size 15 puts
        // it 6 and 6, at 16, 26. Red takes white text, the two white grounds take black.
        const char16_t* Name;
    } cases[] = {{0, 8, clWhite, clBlack, 13, 22, u"No project"},
                 {1, 15, 255, clWhite, 16, 26, u"Red"},
                 {2, 9, 0xFFFFFF, clBlack, 13, 22, u"White"}};
    for (const auto& c : cases) {
        // Emptied for each case, so the counts below belong to one item.
        painted = TPainted();
        TProjectCodesFX::ProjectComboBoxDrawItem(&combo, c.Index, rect, TOwnerDrawState{}, c.FontSize);
        ASSERT_EQ(painted.Fills.size(), 2u) << c.Index;
        // The whole rectangle is first filled white, and the item's ground is then drawn one pixel
        // in from each side: 10 to 110 becomes 11 to 109.
        EXPECT_EQ(painted.Fills[0], std::make_pair(rect, TColor(clWhite)));
        EXPECT_EQ(painted.Fills[1], std::make_pair(TRect{11, 21, 109, 39}, c.Ground));
        ASSERT_EQ(painted.Texts.size(), 1u);
        EXPECT_EQ(painted.Texts[0].X, c.X);
        EXPECT_EQ(painted.Texts[0].Y, c.Y);
        EXPECT_EQ(painted.Texts[0].Text, c.Name);
        EXPECT_EQ(painted.Texts[0].Color, c.Text);
        EXPECT_EQ(combo.GetCanvas().Font().GetSize(), c.FontSize);
    }
}

TEST_F(ProjectCodesFXTest, ANewRowGetsItsKeyFromTheSeriesAndTheSystemDate) {
    TProjectCodesFX q(nullptr, TXState::Get(u"Projects"));
    TBasicClient* client = q.GetClient();
    client->Open();
    client->Append();
    // The series does not exist yet; Append makes it and draws its first number.
    EXPECT_EQ(q.Properties->GetPK_ProjectCode(), 1);
    EXPECT_EQ(q.Properties->GetPeriod(), 0);
    EXPECT_EQ(q.Properties->GetFromDate(), Date());
    EXPECT_EQ(q.Properties->GetToDate(), Date());
    q.Properties->SetName(u"Summer");
    q.Properties->SetNumber(u"S1");
    q.Properties->SetColor(0xFF00);
    client->Post();
    client->Append();
    // The key is drawn at Append, not when the row is stored, so the cancelled row has already
    // used 2.
    EXPECT_EQ(q.Properties->GetPK_ProjectCode(), 2);
    client->Cancel();
    // Post only changes the client's copy. This sends the rows to the database, and it must come
    // before the session is dropped.
    ASSERT_TRUE(client->ExtApplyUpdates());
    TXState::Drop(q.GetState(), true);
    EXPECT_EQ(Count(u"ProjectCodes"), 1);
    EXPECT_TRUE(TIdentityFX::IdentityExists(idtProjectCode, -1));
    // The shared query reads the committed row, and the next line shows that repeated calls give
    // the same object.
    EXPECT_EQ(TProjectCodesFX::Shared()->GetClient()->GetRecordCount(), 1);
    EXPECT_EQ(TProjectCodesFX::Shared(), TProjectCodesFX::Shared());
}

}  // namespace
