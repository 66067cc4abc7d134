// The access rights on the embedded hotel database: levels of present, absent and unknown rows, the
// loading per user, the mappings between selector areas and program parts, the function names.
#include "domain/DomainFixture.h"
#include "domain/personnel/PersonelAccessFX.h"
#include "domain/personnel/PersonelAccessKL.h"

#include <gtest/gtest.h>

namespace {

class PersonelAccessFXTest : public DomainTest {
protected:
    // Writes the row by SQL, past the access object. Rights that are already loaded do not change
    // until the object reads the table again.
    void AddRight(int User, TProgramPart Part, int Function, int Access) {
        Exec(u"INSERT INTO PersonelAccess (UserIdNumber, AreaNumber, AreaFunctionNumber, Access) VALUES (?, ?, ?, ?)",
             {Variant(User), Variant(static_cast<int>(Part)), Variant(Function), Variant(Access)});
    }
};

// The stored numbers map as 0 to read only, 1 to read and write and 2 to no access. Any other
// number, such as 7 or -1, denies access, whereas a missing row grants full access.
TEST_F(PersonelAccessFXTest, TheLevelIsTheStoredOneReadWriteWithoutARowAndNoneForAnUnknownLevel) {
    AddRight(5, ppCashier, 2, 0);
    AddRight(5, ppCashier, 3, 2);
    AddRight(5, ppCashier, 4, 1);
    AddRight(5, ppCashier, 5, 7);  // no level the program knows
    AddRight(5, ppCashier, 6, -1);
    // Were the rows not limited to the loaded user, function 7 would come out as no access. User 5
    // has no row for it and so gets read and write.
    AddRight(6, ppCashier, 7, 2);  // another user's row
    TPersonelAccessFX* access = TPersonelAccessFX::Shared();
    access->LoadAccessForUser(5);
    // The last case asks for function 2 in another part. It must not find the cashier row with the
    // same function number, so the part belongs to the lookup as much as the function does.
    const struct {
        int Function;
        TProgramPart Part;
        TAccessLevel Level;
    } cases[] = {
        {2, ppCashier, alReadOnly},    {3, ppCashier, alNoAccess}, {4, ppCashier, alReadWrite},
        {5, ppCashier, alNoAccess},    {6, ppCashier, alNoAccess}, {7, ppCashier, alReadWrite},
        {2, ppMarketing, alReadWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Function);
        EXPECT_EQ(access->HasAccess(c.Function, c.Part), c.Level);
    }
    // The selector's areas answer for their program parts.
    AddRight(5, ppNightAudit, 1, 2);
    // Loading the user who is already loaded keeps the rows held, so the client is closed first to
    // make the next load read the new row.
    access->GetClient()->Close();
    access->LoadAccessForUser(5);
    // This overload takes a selector area and translates it to its program part: afExecNightAudit
    // finds the row stored under ppNightAudit, and afExecCashier the cashier row with level 0.
    EXPECT_EQ(access->HasAccess(1, afExecNightAudit), alNoAccess);
    EXPECT_EQ(access->HasAccess(2, afExecCashier), alReadOnly);
}

TEST_F(PersonelAccessFXTest, LoadingTheSameUserAgainDoesNotReadTheTable) {
    AddRight(5, ppMarketing, 2, 2);
    TPersonelAccessFX* access = TPersonelAccessFX::Shared();
    access->LoadAccessForUser(5);
    EXPECT_EQ(access->HasAccess(2, ppMarketing), alNoAccess);
    // The table now says read only while the object still holds no access, so the answers below
    // tell whether the table was read again.
    Exec(u"UPDATE PersonelAccess SET Access = 0");
    access->LoadAccessForUser(5);  // the rows held stay
    EXPECT_EQ(access->HasAccess(2, ppMarketing), alNoAccess);
    // The static check answers from the shared object's rows. The only row is function 2 of
    // ppMarketing, and it decides for a company, while a guest depends on no stored row and gets
    // full access.
    EXPECT_EQ(TPersonelAccessFX::CheckAccessCustomerForm(ctCompany), alNoAccess);
    EXPECT_EQ(TPersonelAccessFX::CheckAccessCustomerForm(ctGuest), alReadWrite);
    access->LoadAccessForUser(6);  // another user: read
    EXPECT_EQ(access->GetUserIDNumber(), 6);
    // The load for user 6 replaced the rows of user 5, so coming back reads the table and finds
    // the 0 written above.
    access->LoadAccessForUser(5);
    EXPECT_EQ(access->HasAccess(2, ppMarketing), alReadOnly);
}

TEST_F(PersonelAccessFXTest, AskingBeforeAnythingIsLoadedRaises) {
    // A separate object rather than the shared one, which may already hold a user's rows. Its user
    // number is -1 until a load, as the message shows.
    TPersonelAccessFX access(nullptr);
    try {
        access.HasAccess(1, ppCashier);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  u"TPersonelAccessFX.HasAccess: No Access data is loaded for UserIDNumber; -1!\r\nDataset is closed!");
    }
}

// The maximum is taken over one user and one part: 3 and 11 count, while the cashier's 30 is left
// out although it is higher.
TEST_F(PersonelAccessFXTest, TheHighestFunctionNumberOfAUsersPart) {
    AddRight(5, ppReports, 3, 0);
    AddRight(5, ppReports, 11, 0);
    AddRight(5, ppCashier, 30, 0);
    TPersonelAccessFX q(nullptr);
    // This only prepares the query. It has to come before Open, after which the result is read
    // from the MaxAreaNumber column.
    q.SelectMaxAreaFunctionNumber(ppReports, 5);
    q.Open();
    EXPECT_EQ(q.FieldByName(u"MaxAreaNumber").GetAsInteger(), 11);
}

TEST(PersonelAccessNames, AreasPartsAndFunctionNames) {
    // The loop relies on the areas being numbered without gaps from afExecBooking to afExecDummy.
    // Each area must survive the way to its part and back.
    for (int a = afExecBooking; a <= afExecDummy; ++a) {
        const auto area = static_cast<TSelectorAreaFunctions>(a);
        EXPECT_EQ(TPersonelAccessFX::ProgramPartToSelectorArea(TPersonelAccessFX::SelectorAreaToProgramPart(area)),
                  area);
    }
    EXPECT_EQ(TPersonelAccessFX::SelectorAreaToProgramPart(afExecBooking), ppReception);
    EXPECT_EQ(TPersonelAccessFX::SelectorAreaToProgramPart(afExecNewVersion), ppWebUpdate);
    EXPECT_EQ(TPersonelAccessFX::SelectorAreaToProgramPart(afExecDummy), ppAll);
    // The way back holds only when starting from an area. A part without an area of its own falls
    // to afExecDummy, and that leads on to ppAll, not to ppImport.
    EXPECT_EQ(TPersonelAccessFX::ProgramPartToSelectorArea(ppImport), afExecDummy);
    // The function number is cut to its low seven bits before the lookup: 130 becomes 2 and finds
    // "Invoice", while -1 becomes 127. A number beyond a part's table gives an empty name instead
    // of an error.
    const struct {
        int Function;
        TProgramPart Part;
        const char16_t* Name;
    } cases[] = {
        {2, ppCashier, u"Invoice"},
        {0, ppImport, u""},
        {0, ppMarketing, u"Guest :"},
        {36, ppMarketing, u"Dummy"},
        {32, ppReception, u"afExtraHallPlan4"},
        {38, ppReception, u"Allow Hall booking in the past"},
        {39, ppReception, u""},  // past the table
        {28, ppHotelSetup, u"Dummy"},
        {25, ppManagement, u"Schedule"},
        {15, ppReports, u"Fire warning"},
        {6, ppSelector, u"Execute NightAudit"},
        {128 + 2, ppCashier, u"Invoice"},  // the low seven bits
        {-1, ppCashier, u""},              // 127: past the table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Function);
        EXPECT_EQ(TPersonelAccessFX::GetAreaFunctionName(c.Function, c.Part), c.Name);
    }
    // The module names are read by position, so inserting a name before this one would shift it.
    EXPECT_EQ(SelectorModuleNames[7], std::u16string_view(u"WEBUpdate"));
}

}  // namespace
