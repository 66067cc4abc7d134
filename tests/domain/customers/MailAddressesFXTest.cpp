// TMailAddressesFX on the embedded database: one row per customer and kind through saving, updating
// and deleting (a row with an empty address taken over, never doubled), the fall-back to the
// default address, and the searches by address.
#include "domain/customers/MailAddressesFX.h"

#include "domain/customers/CustomerFixture.h"

namespace {

class MailAddressesFXTest : public CustomerTest {
protected:
    void SetUp() override {
        CustomerTest::SetUp();
        if (IsSkipped()) return;
        Writer = TXState::Get(u"MailWriter", nullptr, true, false);
    }
    void TearDown() override {
        if (IsSkipped()) return CustomerTest::TearDown();
        TXState::Drop(Writer, true);
        CustomerTest::TearDown();
    }
    // The rows of the customer and kind, as "address;address;".
    String Rows(int Customer, TMailAddressType Kind) {
        Writer->Commit();
        Writer->BeginTrans();
        const TDbResult r =
            Exec(u"SELECT MailAddress FROM MailAddresses WHERE CustomerNumber = ? AND MailAddressType = ?",
                 {Variant(Customer), Variant(static_cast<int>(Kind))});
        String text;
        for (const auto& row : r.Sets.at(0).Rows) text += VarToStr(row.at(0)) + u";";
        return text;
    }
    void AddAddress(int Customer, TMailAddressType Kind, const String& Address) {
        Exec(u"INSERT INTO MailAddresses (CustomerNumber, MailAddressType, MailAddress) VALUES (?, ?, ?)",
             {Variant(Customer), Variant(static_cast<int>(Kind)), Variant(Address)});
    }
    TXState* Writer = nullptr;
};

TEST_F(MailAddressesFXTest, SaveKeepsOneRowThroughInsertUpdateAndDelete) {
    TMailAddressesFX::Save(Writer, 7, maInvoiceMail, u"");
    EXPECT_EQ(Rows(7, maInvoiceMail), u"");  // nothing to save, nothing written

    TMailAddressesFX::Save(Writer, 7, maInvoiceMail, u"ann@example.com");
    EXPECT_EQ(Rows(7, maInvoiceMail), u"ann@example.com;");
    TMailAddressesFX::Save(Writer, 7, maInvoiceMail, u"lee@example.com");
    EXPECT_EQ(Rows(7, maInvoiceMail), u"lee@example.com;");
    TMailAddressesFX::Save(Writer, 7, maDefaultMail, u"home@example.com");
    EXPECT_EQ(Rows(7, maInvoiceMail), u"lee@example.com;");  // another kind is another row
    EXPECT_EQ(Rows(7, maDefaultMail), u"home@example.com;");

    TMailAddressesFX::Save(Writer, 7, maInvoiceMail, u"");
    EXPECT_EQ(Rows(7, maInvoiceMail), u"");
    EXPECT_EQ(Rows(7, maDefaultMail), u"home@example.com;");
}

// A row of the kind whose address is empty is the kind's row: saving an address updates it.
TEST_F(MailAddressesFXTest, SaveUpdatesARowWithAnEmptyAddressInsteadOfAddingASecond) {
    AddAddress(8, maVoucherMail, u"");
    TMailAddressesFX::Save(Writer, 8, maVoucherMail, u"");
    EXPECT_EQ(Rows(8, maVoucherMail), u";");
    TMailAddressesFX::Save(Writer, 8, maVoucherMail, u"bo@example.com");
    EXPECT_EQ(Rows(8, maVoucherMail), u"bo@example.com;");
}

TEST_F(MailAddressesFXTest, SaveOnTheReadOnlySessionIsRefused) {
    EXPECT_ANY_THROW(TMailAddressesFX::Save(TXState::GetDefaultState(), 9, maDefaultMail, u"x@example.com"));
    EXPECT_EQ(Count(u"MailAddresses"), 0);
}

TEST_F(MailAddressesFXTest, ReadingFallsBackToTheDefaultAddress) {
    AddAddress(1, maDefaultMail, u"ann@example.com");
    AddAddress(1, maInvoiceMail, u"invoices@example.com");
    AddAddress(2, maPrivateMail, u"bo@example.com");
    EXPECT_EQ(TMailAddressesFX::GetMailAddress(1, maInvoiceMail), u"invoices@example.com");
    EXPECT_EQ(TMailAddressesFX::GetMailAddress(1, maVoucherMail), u"ann@example.com");
    EXPECT_EQ(TMailAddressesFX::GetMailAddress(2, maVoucherMail), u"");
    EXPECT_EQ(TMailAddressesFX::GetMailAddress(3, maDefaultMail), u"");

    // Only default addresses count for the searches.
    EXPECT_TRUE(TMailAddressesFX::CheckEmailAddressExists(u"ann@example.com"));
    EXPECT_FALSE(TMailAddressesFX::CheckEmailAddressExists(u"bo@example.com"));
    EXPECT_EQ(TMailAddressesFX::GetCustomerNumberFromEmailAddress(u"ann@example.com"), 1);
    EXPECT_EQ(TMailAddressesFX::GetCustomerNumberFromEmailAddress(u"invoices@example.com"), -1);
}

}  // namespace
