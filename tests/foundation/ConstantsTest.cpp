/*
 * Checks the constant tables and texts that several units build when they start. Most tests follow
 * one path: change a process-wide input such as the display depth, the translation, the format
 * settings or the catalog resolver, run the unit's Initialization, and read the result through its
 * accessor. Because both the inputs and the built tables are shared by the whole process, such a
 * test puts its input back and runs Initialization again, or later tests would read its values.
 */
#include "foundation/CardKL.h"
#include "foundation/CustomerKL.h"
#include "foundation/DateTimeKL.h"
#include "foundation/ReportKL.h"
#include "foundation/SystemKL.h"
#include "platform/os/Display.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ResourceStrings.h"

#include <gtest/gtest.h>

TEST(SystemKL, LightBackgroundFollowsTheDisplaysColourDepth) {
    struct Case {
        int Bits;
        TColor Expected;
    };
    // Depths of 4 and 8 bits get the system's light colour, 16 and 32 the fixed one, so the bound
    // lies above 8 and no higher than 16.
    for (const Case c : {Case{8, cl3DLight}, Case{4, cl3DLight}, Case{16, 0x00F7C3BD}, Case{32, 0x00F7C3BD}}) {
        SetDisplayBitsPerPixel(c.Bits);
        SystemKL::Initialization();
        EXPECT_EQ(LightBackgroundColor(), c.Expected) << c.Bits << " bits";
    }
    // Zero takes the forced depth away, and the display's own counts again.
    SetDisplayBitsPerPixel(0);
    SystemKL::Initialization();
    EXPECT_EQ(LightBackgroundColor(), 0x00F7C3BD);  // this build's display: 32 bits
}

// These arrays are read by enumerator, so their order must follow the enumeration; an entry added
// in only one of the two would shift the names checked here.
TEST(SystemKL, TablesIndexedByTheirEnumerations) {
    EXPECT_EQ(String(ProgramPartNames[ppNightAuditStub]), u"VelmoraNALoader");
    EXPECT_EQ(String(IdentityTableNames[idtCreditCard]), u"Interface.CreditCard.SeqNo");
    EXPECT_EQ(String(IdentityTableNames[idtCashBoxXReportPrint]), u"CASHBOXXREPORTPRINTIDENTITY");
    EXPECT_EQ(String(InstallFileExtensions[ipfaService]), u".exe");
    EXPECT_EQ(YesNoNames()[true], u"Yes");
    EXPECT_EQ(SearchKindShortNames()[4], u"Tr");
}

TEST(Constants, TranslationReplacesResourceTextsAtTheNextStart) {
    // A key is unit, table and index, counted from 0 as in the array: YesNoNames.1 is the text for
    // true. Entries without a translation keep their built-in text, as YesNoNames()[0] shows.
    SetResourceTranslation({{u"SystemKL.YesNoNames.1", u"Ja"},
                            {u"CustomerKL.CustomerColumns.3", u"Fulde navn"},
                            {u"DateTimeKL.MonthNames.0", u"januar"},
                            {u"ReportKL.PeriodNames.1", u"I dag"}});
    SystemKL::Initialization();
    CustomerKL::Initialization();
    DateTimeKL::Initialization();
    ReportKL::Initialization();
    EXPECT_EQ(YesNoNames()[1], u"Ja");
    EXPECT_EQ(YesNoNames()[0], u"No");
    EXPECT_EQ(CustomerColumns()[3].Caption, u"Fulde navn");
    EXPECT_EQ(MonthNames()[0], u"januar");
    EXPECT_EQ(PeriodNames()[1], u"I dag");
    ClearResourceTranslation();
    // Clearing the translation is followed by a new start of each unit, since the tables are
    // filled there.
    SystemKL::Initialization();
    CustomerKL::Initialization();
    DateTimeKL::Initialization();
    ReportKL::Initialization();
    EXPECT_EQ(YesNoNames()[1], u"Yes");
    EXPECT_EQ(CustomerColumns()[3].Caption, u"Full Name");
    EXPECT_EQ(MonthNames()[11], u"December");
}

TEST(DateTimeKL, FormatsComeFromTheSettingsAtStartUp) {
    const TFormatSettings saved = FormatSettings;
    FormatSettings.DateSeparator = u'-';
    FormatSettings.ShortDateFormat = u"dd/mm/yyyy";
    FormatSettings.LongTimeFormat = u"hh:nn:ss";
    FormatSettings.ShortTimeFormat = u"hh:nn";
    DateTimeKL::Initialization();
    FormatSettings = saved;  // later changes do not reach the constants
    // The day and month forms carry the separator '-', although ShortDateFormat is written with
    // '/'. The date and time forms instead join ShortDateFormat and the time format unchanged with
    // a space.
    EXPECT_EQ(DayMonthFormat(), u"dd-mm");
    EXPECT_EQ(DayMonthYearFormat(), u"dd-mm-yy");
    EXPECT_EQ(DateLongTimeFormat(), u"dd/mm/yyyy hh:nn:ss");
    EXPECT_EQ(DateShortTimeFormat(), u"dd/mm/yyyy hh:nn");
    EXPECT_EQ(DefaultDateFormat(), u"dd/mm/yyyy");
    EXPECT_EQ(DefaultTimeFormat(), u"hh:nn");
    EXPECT_EQ(DateTimeLocaleId(), 1030);
    EXPECT_EQ(String(SortableDateFormat), u"yyyymmdd");
    // Builds the constants once more from the settings restored above, for the tests that follow.
    DateTimeKL::Initialization();
}

TEST(CustomerKL, ColumnsTakeTheirNamesFromTheCatalog) {
    const TCatalogColumnResolver* current = CatalogColumnResolver();
    // Copied by value before the resolver is replaced, so the way back does not hang on what the
    // pointer refers to later.
    const TCatalogColumnResolver started = current != nullptr ? *current : nullptr;  // the catalog's, set at start-up
    SetCatalogColumnResolver(nullptr);
    CustomerKL::Initialization();
    const auto& cols = CustomerColumns();
    EXPECT_EQ(cols[0].FieldName, u"");  // a catalog row before the catalog has filled it
    EXPECT_EQ(cols[3].FieldName, u"FullName");
    EXPECT_EQ(cols[30].FieldName, u"Segments1");
    for (int i = 0; i < CustomerColumnCount; ++i) {
        EXPECT_EQ(cols[size_t(i)].SortOrder, i == 3 ? sortAscending : sortNone) << i;
        EXPECT_FALSE(cols[size_t(i)].LockedWidth || cols[size_t(i)].LookUp);
    }
    std::vector<String> asked;
    // Stands in for the catalog: it notes each question and answers with the column's own name. It
    // holds asked by reference, so it must be replaced before the test ends.
    SetCatalogColumnResolver([&](const String& Table, const String& Column) {
        asked.push_back(Table + u"." + Column);
        return Column;
    });
    CustomerKL::Initialization();  // a new start builds the table anew
    SetCatalogColumnResolver(started);
    const auto& filled = CustomerColumns();
    // 28 questions and 11 fixed rows make up the 39 rows, 0 to 38.
    EXPECT_EQ(asked.size(), 28u);  // the eleven fixed rows ask nothing
    EXPECT_EQ(asked.front(), u"Customer.MARKASDELETED");
    EXPECT_EQ(filled[16].Field, u"Velmora.Customer.EMail");
    EXPECT_EQ(filled[16].FieldName, u"MailAddress");  // from MailAddresses, not Customer
    // Row 16 is question 15: the questions come in row order, and one row before it, row 3, is
    // fixed.
    EXPECT_EQ(asked[15], u"MailAddresses.MailAddress");
    EXPECT_EQ(filled[26].FieldName, u"FLAGD");
    EXPECT_EQ(filled[26].Caption, u"FlagD");
    EXPECT_EQ(filled[38].Width, 80);
    // A null Table marks a row with a fixed name; the two words make a failure readable.
    EXPECT_EQ(String(CustomerColumnSource(3).Table == nullptr ? u"fixed" : u"catalog"), u"fixed");
    CustomerKL::Initialization();
}

// A card number starting with 361480 also starts with 36, so a search from the front that stops at
// the first match needs the longer prefix first.
TEST(CardKL, PrefixTableKeepsLongerPrefixesBeforeShorterOnes) {
    EXPECT_EQ(String(CreditCardPrefixes[9].Prefix), u"361480");
    EXPECT_EQ(String(CreditCardPrefixes[10].Prefix), u"36");
    EXPECT_EQ(String(CreditCardPrefixes.back().Prefix), u"6709");
    EXPECT_EQ(SubWareGroup().WareNumber, 0);
}
