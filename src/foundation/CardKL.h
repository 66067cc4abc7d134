// Card and ware constants: the credit-card columns and fields, card interfaces, the card-number
// prefixes and the empty ware group.
#pragma once

#include "foundation/WareTL.h"

#include <array>

inline constexpr std::array<const char16_t*, 7> CreditCardColumnNames{
    u"CardTypeText", u"CardNo", u"ExpireDate", u"ResearchNo", u"AuthStatus", u"AuthCode", u"AccountCreditText"};
inline constexpr std::array<const char16_t*, 7> CreditCardFieldNames{
    u"CardTypeText",        u"CardNumberHotCopy", u"ExpireDate",       u"ResearchNumber",
    u"AuthorizationStatus", u"AuthorizationCode", u"AccountCreditText"};
inline constexpr std::array<const char16_t*, 2> CardInterfaceNames{u"None", u"Genidata"};

// The order matters: the card check takes the last row whose prefix begins the number, so a
// longer prefix before a shorter one that begins it names the card only when the shorter does not
// match.
inline constexpr std::array<TCreditCardRecord, 30> CreditCardPrefixes{{
    {u"2014", u"enRoute"},
    {u"2149", u"enRoute"},
    {u"300", u"Diners Club/Carte Blanche"},
    {u"301", u"Diners Club/Carte Blanche"},
    {u"302", u"Diners Club/Carte Blanche"},
    {u"303", u"Diners Club/Carte Blanche"},
    {u"304", u"Diners Club/Carte Blanche"},
    {u"305", u"Diners Club/Carte Blanche"},
    {u"34", u"American Express"},
    {u"361480", u"Diners Club (DK)"},
    {u"36", u"Diners Club/Carte Blanche"},
    {u"3747", u"American Express (DK)"},
    {u"37", u"American Express"},
    {u"38", u"Diners Club/Carte Blanche"},
    {u"4571", u"VISA/Dankort"},
    {u"417500", u"VISA Electron (DK)"},
    {u"4", u"VISA"},
    {u"5019", u"Dankort"},
    {u"5100", u"Mastercard/Eurocard"},
    {u"51", u"Mastercard"},
    {u"52", u"Mastercard"},
    {u"53", u"Mastercard"},
    {u"541303", u"Mastercard/Eurocard"},
    {u"54", u"Mastercard"},
    {u"55", u"Mastercard"},
    {u"6011", u"Discover"},
    {u"6304", u"Irish laser"},
    {u"6706", u"Irish laser"},
    {u"6771", u"Irish laser"},
    {u"6709", u"Irish laser"},
}};

// An empty ware group (WareNumber 0 after start-up).
TSubWareGroup& SubWareGroup();

namespace CardKL {
void Initialization();
void Finalization();
}  // namespace CardKL
