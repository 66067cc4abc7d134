// The card-number check: card type by prefix, allowed lengths and the Luhn checksum.
#include "foundation/StringCL.h"

#include "foundation/CardKL.h"

#include <initializer_list>

namespace {

const String WrongCard = u"Wrong creditcard number:\r\r";

// The digit counts allowed for the prefix row at Index (0-based, in the table's order).
bool LengthAllowed(size_t Index, int Digits) {
    auto any = [Digits](std::initializer_list<int> lengths) {
        for (int l : lengths)
            if (l == Digits) return true;
        return false;
    };
    // The ranges below count the table's rows from 1, so Index 2 is row 3 and requires 14 digits.
    // They are tied to the order of CreditCardPrefixes: inserting or moving a row there means
    // renumbering them here.
    const size_t row = Index + 1;
    if (row <= 2) return false;                                                           // enRoute
    if ((row >= 3 && row <= 8) || row == 10 || row == 11 || row == 14) return any({14});  // Diners Club
    if (row == 9 || row == 12 || row == 13) return any({15});                             // American Express
    if (row >= 15 && row <= 18) return any({13, 16});                                     // VISA, Dankort
    if (row >= 19 && row <= 26) return any({16});                                         // Mastercard, Discover
    return any({16, 19});                                                                 // Irish laser
}

// Expects digits only, which ValidCreditCard has checked before calling.
bool LuhnValid(const String& Digits) {
    int sum = 0;
    bool twice = false;
    // Working from the right leaves the check digit undoubled for odd and even lengths alike.
    // "4242" adds 2, 8, 2 and 8 to 20 and passes.
    for (auto it = Digits.rbegin(); it != Digits.rend(); ++it) {
        int d = *it - u'0';
        if (twice) {
            d *= 2;
            // Subtracting 9 equals adding the two digits of the doubled value: 8 doubled is 16,
            // which counts as 7.
            if (d > 9) d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

}  // namespace

// MessageText carries the reason on failure and the card's name on success.
bool TString::ValidCreditCard(const String& CardNumber, String& MessageText) {
    MessageText.clear();
    String number;
    for (Char c : CardNumber)
        if (c != u' ' && c != u'-') number += c;
    // A number that is empty, or holds just blanks and hyphens, passes with an empty MessageText,
    // so a caller that needs a card must check for that itself.
    if (number.empty()) return true;
    for (Char c : number) {
        if (c < u'0' || c > u'9') {
            MessageText = WrongCard + u"Invalid characters in cardnumber!";
            return false;
        }
    }
    size_t match = 0;
    bool found = false;
    size_t index = 0;
    for (const auto& row : CreditCardPrefixes) {
        const StringView prefix(row.Prefix);
        // An empty prefix would match whatever number is given, so such rows are skipped. The loop
        // does not stop at a hit: the last matching row wins, and where one prefix begins with
        // another, their order in the table decides the type.
        if (!prefix.empty() && StringView(number).substr(0, prefix.size()) == prefix) {
            match = index;
            found = true;
        }
        ++index;
    }
    if (!found) {
        MessageText = WrongCard + u"Unknown Card Type!";
        return false;
    }
    if (Length(number) > 28) {
        MessageText = WrongCard + u"Length is too long!";
        return false;
    }
    if (!LengthAllowed(match, Length(number))) {
        MessageText = WrongCard + u"Length is incorrect!";
        return false;
    }
    if (match >= 2 && !LuhnValid(number)) {
        MessageText = WrongCard + u"Bad checksum!";
        return false;
    }
    MessageText = String(CreditCardPrefixes[match].Name);
    return true;
}
