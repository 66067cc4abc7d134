// The card-number check: type by the last matching prefix, lengths, Luhn checksum and the messages.
#include "foundation/StringCL.h"

#include <gtest/gtest.h>

namespace {

TEST(StringCreditCardTest, AcceptsAndRejectsCardNumbers) {
    const String wrong = u"Wrong creditcard number:\r\r";
    // Blanks and hyphens are skipped, so a text of nothing else counts as empty and is valid
    // without a card type. In the Luhn sum for 4571000000000001 every second digit from the right
    // is doubled, with 14 reduced to 5: 8 + 5 + 5 + 1 + 1 = 20, a multiple of ten. Ending in 2 it
    // gives 21 and fails. The fifteen-digit 457100000000006 also sums to 20, so its length alone
    // is at fault.
    struct Case {
        const char16_t* number;
        bool valid;
        String message;
    } cases[] = {
        {u"", true, u""},
        {u"  - ", true, u""},
        {u"4571000000000001", true, u"VISA"},  // the later, shorter prefix row wins
        {u"4571-0000 0000-0001", true, u"VISA"},
        {u"4000000000006", true, u"VISA"},
        {u"4175000000000001", true, u"VISA"},
        {u"5019000000000008", true, u"Dankort"},
        {u"340000000000009", true, u"American Express"},
        {u"374700000000003", true, u"American Express"},
        {u"36148000000005", true, u"Diners Club/Carte Blanche"},
        {u"30000000000004", true, u"Diners Club/Carte Blanche"},
        {u"5100000000000008", true, u"Mastercard"},
        {u"5413030000000007", true, u"Mastercard"},
        {u"5500000000000004", true, u"Mastercard"},
        {u"6011000000000004", true, u"Discover"},
        {u"6304000000000000000", true, u"Irish laser"},
        {u"6304000000000000", true, u"Irish laser"},
        {u"4571 0000 x", false, wrong + u"Invalid characters in cardnumber!"},
        {u"9999000000000000", false, wrong + u"Unknown Card Type!"},
        {u"40000000000000000000000000006", false, wrong + u"Length is too long!"},
        {u"201400000000009", false, wrong + u"Length is incorrect!"},  // enRoute allows no length
        {u"457100000000006", false, wrong + u"Length is incorrect!"},
        {u"340000000000000009", false, wrong + u"Length is incorrect!"},
        {u"4571000000000002", false, wrong + u"Bad checksum!"},
        {u"6011000000000005", false, wrong + u"Bad checksum!"},
    };
    for (const Case& c : cases) {
        // Starts with old text so that a check which forgets to set the message is noticed, above
        // all for the empty number, where it must be cleared.
        String message = u"left over";
        EXPECT_EQ(TString::ValidCreditCard(c.number, message), c.valid) << U8(c.number);
        EXPECT_EQ(U8(message), U8(c.message)) << U8(c.number);
    }
}

}  // namespace
