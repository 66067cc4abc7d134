// The foundation's column tables carry the catalog's column names once the program has started.
#include "catalog/VelmoraColumnNames.h"
#include "catalog/VelmoraFX.h"
#include "foundation/CustomerKL.h"
#include "foundation/FolioKL.h"

#include <gtest/gtest.h>

namespace {

// Every row has a name; a catalog row the catalog's spelling of the column it names.
template <class TColumns>
void ExpectEveryRowNamed(const TColumns& Columns, const TCatalogColumnSource& (*Source)(int)) {
    // The same index goes to the column table and to Source, so both have to list their rows in
    // the same order; a row inserted in one alone shifts the comparisons after it.
    for (size_t i = 0; i < Columns.size(); ++i) {
        const TCatalogColumnSource& source = Source(static_cast<int>(i));
        EXPECT_FALSE(Columns[i].FieldName.empty()) << i;
        // A null Table marks a row with no catalog column behind it. Its name then only has to be
        // non-empty, and Source's Column is not read.
        if (source.Table != nullptr) {
            EXPECT_EQ(Columns[i].FieldName, String(source.Column)) << i;
        }
    }
}

// The row numbers are written out, so moving a row in the table breaks this test even where the
// name itself is right. Rows 16, 22 and 28 take their names from tables other than Customer.
TEST(VelmoraColumnNamesTest, CustomerColumnsAreFilledFromTheCatalogAtStartUp) {
    const auto& cols = CustomerColumns();
    EXPECT_EQ(cols[7].FieldName, VelmoraDef->Customer()->ADDRESS1());
    EXPECT_EQ(cols[0].FieldName, VelmoraDef->Customer()->MARKASDELETED());
    EXPECT_EQ(cols[10].FieldName, VelmoraDef->Customer()->ZipCodeOverwrite());
    EXPECT_EQ(cols[16].FieldName, VelmoraDef->MailAddresses()->MailAddress());  // not a Customer column
    EXPECT_EQ(cols[22].FieldName, VelmoraDef->Personel()->UserIDCode());
    EXPECT_EQ(cols[28].FieldName, VelmoraDef->Card()->CardString());
    EXPECT_EQ(cols[3].FieldName, u"FullName");
    ExpectEveryRowNamed(cols, &CustomerColumnSource);
}

TEST(VelmoraColumnNamesTest, FolioSearchColumnsAreFilledFromTheCatalogAtStartUp) {
    const auto& cols = FolioSearchColumns();
    EXPECT_EQ(cols[1].FieldName, VelmoraDef->Invoices()->BillNumber());
    EXPECT_EQ(cols[4].FieldName, VelmoraDef->Folios()->OpenFolio());
    EXPECT_EQ(cols[8].FieldName, VelmoraDef->ReservationAddress()->LINK());
    EXPECT_EQ(cols[16].FieldName, VelmoraDef->FolioRestResTableChairsXTab()->ChairNumber());
    EXPECT_EQ(cols[25].FieldName, VelmoraDef->Reservations()->Status());
    ExpectEveryRowNamed(cols, &FolioSearchColumnSource);
}

TEST(VelmoraColumnNamesTest, ColumnNameSpellsAsTheCatalogAndRefusesUnknownColumns) {
    // Table and column are matched without regard to case, and the answer has the catalog's
    // spelling: asking for address1 gives ADDRESS1.
    EXPECT_EQ(VelmoraColumnNames::ColumnName(u"customer", u"address1"), u"ADDRESS1");
    EXPECT_THROW(VelmoraColumnNames::ColumnName(u"Customer", u"NoSuchColumn"), EVelmoraException);
    EXPECT_THROW(VelmoraColumnNames::ColumnName(u"NoSuchTable", u"ADDRESS1"), EVelmoraException);
    try {
        VelmoraColumnNames::ColumnName(u"Customer", u"Nope");
    } catch (const EVelmoraException& e) {
        // The message gives the table and column asked for, joined by a dot, so the caller can
        // tell which name failed.
        EXPECT_EQ(e.Message(), u"VelmoraColumnNames.ColumnName: the catalog defines no column Customer.Nope");
    }
}

}  // namespace
