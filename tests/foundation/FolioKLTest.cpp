// Folio constants: the messages, the search columns and their reload after a change of language.
#include "foundation/FolioKL.h"

#include "platform/rtl/ResourceStrings.h"

#include <gtest/gtest.h>

namespace {

// Callers use the message numbers directly, so the texts must keep their places. Numbers 1 to 73
// are valid, and 0 and 74 raise instead of reading beside the table. Unused numbers give an empty
// text.
TEST(FolioKLTest, MessagesAreNumberedFromOne) {
    EXPECT_EQ(FolioMessages(1), u"Function have not performed. Unknown reason.");
    EXPECT_EQ(FolioMessages(6), u"");
    EXPECT_EQ(FolioMessages(10), u"No Card to Cancel!\r(No transactions or all transactions are closed)");
    EXPECT_EQ(FolioMessages(44), u"Zipcode");
    EXPECT_EQ(U8(FolioMessages(66)).substr(0, 32), "Missing \"Bank Creditor number\" (");
    EXPECT_TRUE(U8(FolioMessages(73)).ends_with("\rCancel bill to be able to update rest of address info."));
    int empty = 0;
    // Counting the empty texts over the whole range notices a message lost or filled in at a
    // number not checked above.
    for (int i = 1; i <= FolioMessageCount; ++i) empty += FolioMessages(i).empty() ? 1 : 0;
    EXPECT_EQ(empty, 13);
    EXPECT_THROW(FolioMessages(0), ERangeError);
    EXPECT_THROW(FolioMessages(74), ERangeError);
    EXPECT_EQ(String(FolioTypeNames[ftTable]), u"Table");
}

TEST(FolioKLTest, SearchColumnsKeepTheirKeysAndFixedNames) {
    const auto& cols = FolioSearchColumns();
    for (const TColumnProperty& c : cols) {
        EXPECT_EQ(c.Width, -1) << U8(c.Caption);
        EXPECT_EQ(c.SortOrder, sortNone);
        EXPECT_FALSE(c.LockedWidth || c.LookUp);
        EXPECT_TRUE(c.LookUpForreignKey.empty());
    }
    // Field and FieldName are set independently: the search key is the last name while the name is
    // HotelName, so neither can be derived from the other.
    EXPECT_EQ(cols[0].Field, u"C.LastName");
    EXPECT_EQ(cols[0].FieldName, u"HotelName");
    EXPECT_EQ(cols[3].Field, u"");
    EXPECT_EQ(cols[23].Field, u"RA.CompanyForm");
    EXPECT_EQ(cols[23].FieldName, u"EanNo");
    EXPECT_EQ(cols[24].Caption, u"Debtor Acc.");
    EXPECT_EQ(String(FolioSearchColumnSource(16).Table), u"FolioRestResTableChairsXTab");
    // Column 17 has no source table, which marks a name that is fixed.
    EXPECT_EQ(FolioSearchColumnSource(17).Table, nullptr);
}

TEST(FolioKLTest, ALanguageChangeReloadsCaptionsAndMessagesAndKeepsFieldAndFieldName) {
    // A copy, unlike the reference taken further down: the reload changes the table in place, and
    // a reference would compare it with itself.
    const auto before = FolioSearchColumns();
    SetResourceTranslation({{u"FolioKL.FolioSearchColumns.11", u"Adresse"},
                            {u"FolioKL.FolioSearchColumns.0", u"Hotelnavn"},
                            {u"FolioKL.FolioMessages.4", u"Indtast et efternavn."}});
    // Reloads the texts without a new start of the unit. Captions and messages without a
    // translation keep their built-in text, as column 12 and message 5 show.
    TRessourceHandlerList::ChangeLanguage();
    const auto& after = FolioSearchColumns();
    EXPECT_EQ(after[11].Caption, u"Adresse");
    EXPECT_EQ(after[0].Caption, u"Hotelnavn");
    EXPECT_EQ(after[12].Caption, u"Zip");
    EXPECT_EQ(FolioMessages(4), u"Indtast et efternavn.");
    EXPECT_EQ(FolioMessages(5), u"The Email is empty");
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].Field, before[i].Field) << i;
        EXPECT_EQ(after[i].FieldName, before[i].FieldName) << i;
        EXPECT_EQ(after[i].Width, before[i].Width) << i;
    }
    // The translation is process-wide; clearing it and reloading brings the English texts back for
    // other tests.
    ClearResourceTranslation();
    TRessourceHandlerList::ChangeLanguage();
    EXPECT_EQ(FolioSearchColumns()[11].Caption, u"Address");
    EXPECT_EQ(FolioMessages(4), u"Type a lastname.");
}

}  // namespace
