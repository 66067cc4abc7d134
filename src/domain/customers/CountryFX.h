// TCountryFX: the countries known to the hotel, with their codes, language codes, currency and current
// rates. The selections shape the query's statement for the suite's screens (the caller opens it);
// three shared, process-wide lists serve the conversions and rate look-ups; the rate of a country as
// of a date comes from the rate history; the GetCSVKeysFor... family lists the countries for which
// translations of a kind of object exist.
#pragma once

#include "domain/tables/BaseCountriesFX.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"

class TCountryFX : public TBaseCountriesFX {
    VELMORA_CLASS(TCountryFX, TBaseCountriesFX)
public:
    explicit TCountryFX(TComponent* AOwner, TXState* AState = nullptr)
        : TBaseCountriesFX(AOwner, AState, StaticClass()) {}

    // ---- selections ----
    void SelectOnlyActive();
    void SelectActive();
    void SelectWithoutMemberOfEUMoney();
    void SelectOnlyWithCurrencyCode();
    void SelectAllCountries();
    // ACountryNumberCSV: whole numbers separated by commas; any other text is refused before the
    // statement changes. An empty list selects no country.
    void SelectWithCSV(const String& ACountryNumberCSV);
    void SelectPayments();
    void SelectOnlyWithCurrencyProduct();
    void SelectOrderBySortNumber();
    void SelectDefaultCountries();
    // The CountryNumber of every row of the open client data set, joined by ","; the cursor ends past
    // the last row.
    String GetCSVKeys();

    // ---- countries with translations, as "n1,n2,..." ----
    static String GetCSVKeysForWareGroup(TXState* AXState, int AWareGroupNumber);
    static String GetCSVKeysForProducts(TXState* AXState);
    static String GetCSVKeysForProductGroup(TXState* AXState);
    static String GetCSVKeysForRoomSubTypes(TXState* AXState);
    static String GetCSVKeysForHalls(TXState* AXState);
    static String GetCSVKeysForHallTypes(TXState* AXState);
    static String GetCSVKeysForTableSetups(TXState* AXState);

    // ---- currency rates ----
    // The product rate of the shared list (of the default session, whatever session is given); 100
    // for an unknown country.
    static Currency GetCurrencyLatest(TXState* AState, int ACountryNumber);
    // The newest rate dated on or before ADateStamp (any date for -1 or less); 0 when there is none.
    static Currency GetCurrencyWithHistory(TXState* AState, int ACountryNumber, TDateTime ADateStamp);
    // The same on the module's prepared query of the default session; the date is always a condition.
    static Currency GetCurrencyWithHistory(int ACountryNumber, TDateTime ADateStamp);

    // ---- shared lists (owned by the object pool; the caller does not free them) ----
    // Every country by sort number, then name.
    static TCountryFX* Shared();
    // The active countries by sort number, then name.
    static TCountryFX* SharedActive();
    // Every country by code.
    static TCountryFX* SharedByCode();

    // ---- conversions ----
    static String CountryCode(int aCountryNumber);
    // 0 for an unknown code.
    static int CountryNumber(const String& ACountryCode);
    static String CurrencyCode(int ACountryNumber);
    static String CountryName(int ACountryNumber);
    // In the shared list, letter case ignored: the product rate (100 when no country has the code),
    // the country number (0 when none).
    static Currency GetCurrencyFromCurrencyCode(const String& ACurrencyCode);
    static int GetCountryIDFromCurrencyCode(const String& ACurrencyCode);

private:
    String Comment(const String& ALiteral) const { return u"/*" + ClassName() + ALiteral; }
};

namespace CountryFX {
// Start-up clears the shared-list references and the rate-history query; shut-down frees the query.
void Initialization();
void Finalization();
}  // namespace CountryFX
