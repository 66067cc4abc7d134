// The logged-in user's Old copy, and the stored ordinals of the login vocabulary.
#include "domain/personnel/PersonelTL.h"

#include <gtest/gtest.h>

namespace {

// The numbers have gaps, as between utAutoNight at 4 and utHotel at 7, so a value added in the
// wrong place would shift the ones after it and change the meaning of stored rows.
TEST(PersonelTL, StoredOrdinalsKeepTheirNumbers) {
    EXPECT_EQ(utOrdinary, 1);
    EXPECT_EQ(utSystem, 2);
    EXPECT_EQ(utAutoDay, 3);
    EXPECT_EQ(utAutoNight, 4);
    EXPECT_EQ(utHotel, 7);
    EXPECT_EQ(utChannelBooking, 8);
    EXPECT_EQ(ugSorvanta, 1);
    EXPECT_EQ(ugUser, 4);
    EXPECT_EQ(afExecNightAudit, 6);
    EXPECT_EQ(afExecDummy, 8);
    EXPECT_EQ(erMasterPasswordRequired, 5);
    EXPECT_EQ(mlsFullMatch, 2);
    // Each member sets the bit of its ordinal: 0, 1 and 8 give 1 + 2 + 256 = 0x0103.
    EXPECT_EQ((TPersonelTypeSet{utNotDefined, utOrdinary, utChannelBooking}.Bits()), 0x0103);
}

TEST(PersonelTL, AFreshLoginHoldsZeroEmptyAndFalse) {
    TLoginInfoClass info(true);
    // The object and its Old copy must start out alike.
    for (const TLoginInfoClass* i : {&info, info.GetOld()}) {
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->GetUserId(), 0);
        EXPECT_EQ(i->GetUserLogin(), u"");
        EXPECT_EQ(i->GetUserGroup(), ugNone);
        EXPECT_EQ(i->GetUserType(), utNotDefined);
        EXPECT_EQ(i->GetExpires(), 0);
        EXPECT_FALSE(i->GetIsMasterLogin());
        EXPECT_EQ(i->GetArea(), afExecBooking);
        EXPECT_EQ(i->GetProjectID(), 0);
    }
    // The copy has no Old of its own, so the chain ends after one step.
    EXPECT_EQ(info.GetOld()->GetOld(), nullptr);
}

TEST(PersonelTL, EverySetterLeavesThePreviousValueInOld) {
    TLoginInfoClass info(true);
    info.SetUserId(5);
    // The values run 0, 5, 7: the second call moves 5 into Old, and the 0 is lost.
    info.SetUserId(7);
    EXPECT_EQ(info.GetUserId(), 7);
    EXPECT_EQ(info.GetOld()->GetUserId(), 5);
    info.SetUserId(7);  // no comparison: the same value overwrites Old's copy
    EXPECT_EQ(info.GetOld()->GetUserId(), 7);

    // One assignment each, from the fresh values; Old then holds the fresh ones.
    info.SetUserLogin(u"ANNA");
    info.SetUserFirstName(u"Anna");
    info.SetUserLastName(u"Berg");
    info.SetUserPassword(u"x");
    info.SetUserGroup(ugSupervisor);
    info.SetUserType(utOrdinary);
    info.SetDepartmentId(3);
    info.SetDepartmentName(u"Reception");
    info.SetHotelId(100);
    info.SetHotelNumber(2);
    info.SetHotelName(u"Strand");
    info.SetExpires(45000.5);
    info.SetExpiresIn(30);
    info.SetTerminal(u"KASSA1");
    info.SetNoPicture(true);
    info.SetWebupdate(true);
    info.SetRunScheduled(45001);
    info.SetIsMasterLogin(true);
    info.SetPreferredLanguageId(9);
    info.SetCashDeskId(4);
    info.SetArea(afExecNightAudit);
    // Bound once and read again after later setters, so the setters have to update this Old object
    // in place instead of replacing it.
    const TLoginInfoClass& old = *info.GetOld();
    EXPECT_EQ(old.GetUserLogin(), u"");
    EXPECT_EQ(old.GetUserGroup(), ugNone);
    EXPECT_EQ(old.GetHotelName(), u"");
    EXPECT_FALSE(old.GetIsMasterLogin());
    EXPECT_EQ(old.GetArea(), afExecBooking);
    EXPECT_EQ(info.GetArea(), afExecNightAudit);
    EXPECT_EQ(info.GetExpires(), 45000.5);

    // A logout that clears the fields and a new login leave the cleared values in Old, not the
    // previous user's.
    info.SetUserLogin(String());
    // The call before moved "ANNA" into Old; this one overwrites it with the empty text. Old
    // reaches back one assignment per field, not one login.
    info.SetUserLogin(u"BO");
    EXPECT_EQ(old.GetUserLogin(), u"");
    EXPECT_EQ(info.GetUserLogin(), u"BO");
}

TEST(PersonelTL, ThePlainFieldsNeverTouchOld) {
    TLoginInfoClass info(true);
    info.SetProjectID(12);
    info.SetLocalGiftTokenHotelId(3);
    // A setter that kept the previous value would now leave 12 in Old; the 0 expected below shows
    // that it does not.
    info.SetProjectID(13);
    EXPECT_EQ(info.GetProjectID(), 13);
    EXPECT_EQ(info.GetOld()->GetProjectID(), 0);
    EXPECT_EQ(info.GetOld()->GetLocalGiftTokenHotelId(), 0);
}

// Without an Old copy the setters have nowhere to put the previous value and must still store the
// new one.
TEST(PersonelTL, WithoutOldEveryAssignmentIsTaken) {
    TLoginInfoClass info(false);
    EXPECT_EQ(info.GetOld(), nullptr);
    info.SetUserId(5);
    info.SetUserLogin(u"ANNA");
    info.SetArea(afExecCashier);
    EXPECT_EQ(info.GetUserId(), 5);
    EXPECT_EQ(info.GetUserLogin(), u"ANNA");
    EXPECT_EQ(info.GetArea(), afExecCashier);
}

}  // namespace
