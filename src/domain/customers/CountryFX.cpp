// TCountryFX: selections, translation-country look-ups, shared lists, conversions and currency rates
// (see CountryFX.h).
#include "domain/customers/CountryFX.h"

#include "catalog/VelmoraFX.h"
#include "database/IntegerCL.h"
#include "database/SharedQuery.h"
#include "platform/rtl/StartupCode.h"

#include <initializer_list>

namespace {

// Builds and runs the country queries. The Select... methods only change the SQL text of their own
// object, which the caller opens afterwards. The static functions work on a temporary query that
// ends with the call, on one of the shared lists behind the slots below, or on the prepared
// rate-history query that stays between calls. A look-up in a shared list moves that list's
// cursor, so code holding the pointer from Shared() can find it on another row afterwards.
const char16_t* const kClass = u"TCountryFX";

// Each list has its own slot, because the lists differ in sort order or in selection and cannot
// stand in for one another.
SharedQuery::TSlot GShared;
SharedQuery::TSlot GSharedActive;
SharedQuery::TSlot GSharedByCode;
// The prepared rate-history query of the session-less GetCurrencyWithHistory, made by its first call.
TUnitState<TCountryFX> GHistoryQuery;

const TCountriesDef& Def() { return *VelmoraDef->Countries(); }

// The CountryNumber values of every row of ARows from its first, joined by ",".
String CountryNumbersOf(TDataSet& ARows) {
    String csv;
    bool first = true;
    for (ARows.First(); !ARows.Eof(); ARows.Next()) {
        // The flag, not a test for empty text, decides on the comma, so an empty first value still
        // keeps its place. The rows 3, 7 and 12 give "3,7,12".
        csv += (first ? u"" : u",") + ARows.FieldByName(Def().CountryNumber()).GetAsString();
        first = false;
    }
    return csv;
}

// The countries that have translations of one kind of object: AMember names the member, AFrom follows
// "FROM Countries ", AJoins are the join lines of its objects.
String TranslationCountries(TXState* AXState, const String& AMember, const char16_t* AFrom, int AType,
                            std::initializer_list<String> AJoins) {
    TExtSQLQuery q(nullptr, AXState);
    TStringList& sql = q.GetSQL();
    sql.BeginUpdate();
    // DISTINCT returns a country once however many of its objects are translated. The leading SQL
    // comment carries the member's name, so the statement can be recognised in a server trace.
    sql.Add(u"/*" + q.ClassName() + u"." + AMember + u"*/SELECT DISTINCT Countries.CountryNumber FROM Countries " +
            AFrom);
    sql.Add(u"INNER JOIN Translation WITH (NOLOCK) ON Translation.CountryNumber = Countries.CountryNumber");
    // There is no WHERE in this statement: the line extends the ON clause of the join above it and
    // must follow it directly.
    sql.Add(u"AND Translation.Type =" + IntToStr(AType));
    // The object joins have to stand before the MarkAsDeleted line, which then belongs to the ON
    // clause of the last one. As all joins are inner, it filters rows just as a WHERE would.
    for (const String& join : AJoins) sql.Add(join);
    sql.Add(u"AND Countries.MarkAsDeleted = 0");
    sql.EndUpdate();
    q.Open();
    return CountryNumbersOf(q);
}

// The kinds of translated objects with one join line each: the member, the text after "FROM
// Countries" (GetCSVKeysForProductGroup has a single blank before the hint), the translation type.
struct TTranslationKind {
    const char16_t* Member;
    const char16_t* From;
    // The number alone does not separate all kinds: room sub-types and table setups both use 3,
    // and only the table named in Join decides which object numbers count.
    int Type;
    // Must end inside its ON clause, since a line starting with AND is added after it.
    const char16_t* Join;
};
const TTranslationKind kProducts{
    u"GetCSVKeysForProducts", u" WITH (NOLOCK)", 2,
    u"INNER JOIN Products  WITH (NOLOCK) ON Products.ProductNumber = Translation.ObjectNumber"};
const TTranslationKind kRoomSubTypes{
    u"GetCSVKeysForRoomSubTypes", u" WITH (NOLOCK)", 3,
    u"INNER JOIN RoomSubTypes  WITH (NOLOCK) ON RoomSubTypes.RoomSubTypeNumber = Translation.ObjectNumber"};
// Table setups share the translation type of room sub-types.
const TTranslationKind kTableSetups{u"GetCSVKeysForTableSetups", u" WITH (NOLOCK)", 3,
                                    u"INNER JOIN ConferenceRoomTables  WITH (NOLOCK) ON "
                                    u"ConferenceRoomTables.ConferenceRoomTableNumber = Translation.ObjectNumber"};
const TTranslationKind kHalls{
    u"GetCSVKeysForHalls", u" WITH (NOLOCK)", 4,
    u"INNER JOIN ConferenceRooms  WITH (NOLOCK) ON ConferenceRooms.ConferenceRoomNumber = Translation.ObjectNumber"};
const TTranslationKind kHallTypes{u"GetCSVKeysForHallTypes", u" WITH (NOLOCK)", 6,
                                  u"INNER JOIN ConferenceRoomTypes  WITH (NOLOCK) ON "
                                  u"ConferenceRoomTypes.ConferenceRoomTypeNumber = Translation.ObjectNumber"};
const TTranslationKind kProductGroup{
    u"GetCSVKeysForProductGroup", u"WITH (NOLOCK)", 9,
    u"INNER JOIN ProductGroup WITH (NOLOCK) ON ProductGroup.ProductGroupID = Translation.ObjectNumber"};

// Kinds with a single join line come through here; ware groups need three lines and call the
// general overload directly.
String TranslationCountries(TXState* AXState, const TTranslationKind& AKind) {
    return TranslationCountries(AXState, AKind.Member, AKind.From, AKind.Type, {String(AKind.Join)});
}

// A new shared country list with the given sort order (and selection).
SharedQuery::TMake MakeList(std::initializer_list<std::pair<const char16_t*, int>> ASortNumbers, bool AActiveOnly) {
    // The returned function owns copies of the names and numbers, because the array behind an
    // initializer_list lasts only as long as the caller's expression.
    std::vector<std::pair<String, int>> sort;
    for (const auto& [column, number] : ASortNumbers) sort.emplace_back(column, number);
    return [sort, AActiveOnly](TComponent* AOwner, TXState* AState) {
        auto list = std::make_unique<TCountryFX>(AOwner, AState);
        // The pairs {SortNumber, 1} and {CountryName, 2} make the sort number the first key and
        // the name the tie-breaker.
        for (const auto& [column, number] : sort) list->GetTableDef()->GetItem(column)->SortNumber = number;
        if (AActiveOnly) list->SelectActive();
        return std::unique_ptr<TExtQuery>(std::move(list));
    };
}

// The first row of a temporary country list with one condition.
template <class TRead> auto ReadFirst(const String& AColumn, const Variant& AValue, TRead ARead) {
    TCountryFX q(nullptr);
    // A value set before the query is opened becomes a condition of its statement, so this has to
    // come before Open.
    q.SetValues(AColumn, AValue);
    q.Open();
    // ARead runs while q still exists and its result is returned by value, so nothing refers to
    // the query after the call. There is no test for an empty result: an unknown key is read as
    // the property's value without a row, such as 0 for the country number.
    return ARead(q);
}

}  // namespace

// ---- selections ----------------------------------------------------------------------------------

void TCountryFX::SelectOnlyActive() { GetWhereSQL().Add(u"AND MarkAsDeleted = 0"); }

void TCountryFX::SelectActive() {
    // Comment() only opens the SQL comment, so the literal passed to it must contain the closing
    // mark before the statement starts.
    GetSelectSQL().SetText(Comment(u".SelectActive*/SELECT * FROM Countries  ") + GetTableHintSQL());
    // Conditions added earlier are dropped here. Narrowing calls such as
    // SelectOnlyWithCurrencyCode therefore belong after SelectActive.
    GetWhereSQL().Clear();
    SelectOnlyActive();
}

// A country with NULL in the column counts as not being a member.
void TCountryFX::SelectWithoutMemberOfEUMoney() { GetWhereSQL().Add(u"AND ISNULL(MemberOfEUMoney, 0) = 0"); }

void TCountryFX::SelectOnlyWithCurrencyCode() { GetWhereSQL().Add(u"AND ISNULL(CurrencyCode, '') <> ''"); }

void TCountryFX::SelectAllCountries() {
    // Only the select text is replaced. Conditions and order already set on the object stay in
    // force, and without them deleted countries are listed too.
    GetSelectSQL().SetText(
        Comment(u".SelectAllCountries*/ Select Countryname, CountryNumber from Countries WITH (NOLOCK)"));
}

void TCountryFX::SelectWithCSV(const String& ACountryNumberCSV) {
    String list = TInteger::IntegerCSV(ACountryNumberCSV, ClassName(), u"SelectWithCSV");
    // SQL Server does not accept an empty IN (), so an empty list becomes IN (-1). The list "3,7"
    // becomes IN (3,7).
    if (list.empty()) list = u"-1";
    GetSelectSQL().SetText(Comment(u".SelectWithCSV*/SELECT CountryNumber, CountryName FROM Countries  ") +
                           GetTableHintSQL());
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    where.Add(u"AND MarkAsDeleted=0");
    where.Add(u"AND CountryNumber IN (" + list + u")");
    where.EndUpdate();
    SetOrderBySQL(u"ORDER BY CountryName");
}

void TCountryFX::SelectPayments() {
    TStringListFX& select = GetSelectSQL();
    select.BeginUpdate();
    select.Clear();
    // The hint text has to bring its own leading blank here, as the table name before it ends
    // without one.
    select.Add(Comment(u".SelectPayments*/SELECT * FROM Countries") + GetTableHintSQL());
    // The join gives one row for each matching ware, so a country with two payment wares comes
    // back twice, and SELECT * returns the columns of all three tables.
    select.Add(u"INNER JOIN Ware WITH (NOLOCK) ON Countries.CountryNumber=Ware.CountryNumber AND Ware.CountryNumber>0");
    select.Add(u"INNER JOIN WareGroups WITH (NOLOCK) ON Ware.WareGroupNumber=WareGroups.WareGroupNumber AND "
               u"WareGroups.Payment=1/*wgtPayment*/");
    select.EndUpdate();
}

// NULL is read as 0, so a country without a rate is left out together with those whose rate is 0
// or less.
void TCountryFX::SelectOnlyWithCurrencyProduct() { GetWhereSQL().Add(u"AND ISNULL(CurrencyProduct, 0) > 0"); }

void TCountryFX::SelectOrderBySortNumber() { SetOrderBySQL(u"ORDER BY SortNumber ASC"); }

void TCountryFX::SelectDefaultCountries() {
    GetSelectSQL().SetText(Comment(u".SelectDefaultCountries*/SELECT CountryNumber, CountryName FROM Countries  ") +
                           GetTableHintSQL());
    // The old conditions are replaced by a fixed choice of three codes. A code that is absent or
    // marked as deleted just gives fewer rows.
    TStringListFX& where = GetWhereSQL();
    where.BeginUpdate();
    where.Clear();
    where.Add(u"AND MarkAsDeleted = 0");
    where.Add(u"AND CountryCode IN ('GB','D','I')");
    where.EndUpdate();
    SetOrderBySQL(u"ORDER BY CountryName");
}

String TCountryFX::GetCSVKeys() { return CountryNumbersOf(*GetClient()); }

// ---- countries with translations -----------------------------------------------------------------

String TCountryFX::GetCSVKeysForWareGroup(TXState* AXState, int AWareGroupNumber) {
    // Only wares with AllowFilterVelmoraOnline = 1 count. The third line extends the ON clause of
    // the WareGroups join, so for group 5 the statement ends with "AND WareGroups.WareGroupNumber
    // = 5" followed by the MarkAsDeleted condition.
    return TranslationCountries(
        AXState, u"GetCSVKeysForWareGroup", u" WITH (NOLOCK)", 1,
        {u"INNER JOIN Ware  WITH (NOLOCK) ON Ware.WareNumber = Translation.ObjectNumber AND Ware.AllowFilterVelmoraOnline =1",
         u"INNER JOIN WareGroups  WITH (NOLOCK) ON Ware.WareGroupNumber = WareGroups.WareGroupNumber",
         u"AND WareGroups.WareGroupNumber = " + IntToStr(AWareGroupNumber)});
}

String TCountryFX::GetCSVKeysForProducts(TXState* AXState) { return TranslationCountries(AXState, kProducts); }

String TCountryFX::GetCSVKeysForRoomSubTypes(TXState* AXState) { return TranslationCountries(AXState, kRoomSubTypes); }

String TCountryFX::GetCSVKeysForTableSetups(TXState* AXState) { return TranslationCountries(AXState, kTableSetups); }

String TCountryFX::GetCSVKeysForHalls(TXState* AXState) { return TranslationCountries(AXState, kHalls); }

String TCountryFX::GetCSVKeysForHallTypes(TXState* AXState) { return TranslationCountries(AXState, kHallTypes); }

String TCountryFX::GetCSVKeysForProductGroup(TXState* AXState) { return TranslationCountries(AXState, kProductGroup); }

// ---- currency rates ------------------------------------------------------------------------------

Currency TCountryFX::GetCurrencyLatest(TXState* /*AState*/, int ACountryNumber) {
    TCountryFX* list = Shared();
    if (!list->GetClient()->Locate(Def().CountryNumber(), Variant(ACountryNumber), {})) return Currency(100);
    // Properties reads the row on which Locate has just stopped, so nothing may move the shared
    // list between the two steps.
    return list->Properties->GetCurrencyProduct();
}

Currency TCountryFX::GetCurrencyWithHistory(TXState* AState, int ACountryNumber, TDateTime ADateStamp) {
    TExtSQLQuery q(nullptr, AState);
    TStringList& sql = q.GetSQL();
    sql.BeginUpdate();
    sql.Add(
        u"/*" + q.ClassName() +
        u".GetCurrencyWithHistory*/SELECT TOP 1 Product FROM CurrencyRate WITH (NOLOCK) INNER JOIN CountryCurrencyXTab "
        u"WITH (NOLOCK)on CurrencyRate.FK_Currency=CountryCurrencyXTab.FK_Currency");
    // One flag governs both the condition and its parameter, because asking for DateStamp in a
    // statement without that parameter would fail. A stamp of -1 switches both off, a stamp of 0
    // keeps both.
    const bool dated = ADateStamp > -1;
    // This continues the ON clause of the first join and so has to come before the next INNER
    // JOIN.
    if (dated) sql.Add(u"AND DateStamp<=:DateStamp");
    sql.Add(u"INNER JOIN Country WITH (NOLOCK) ON PK_Country=CountryCurrencyXTab.FK_Currency AND FK_OldCountry=" +
            IntToStr(ACountryNumber));
    // Together with TOP 1 this makes the highest FK_Log the newest rate; DateStamp only limits
    // which rows take part.
    sql.Add(u"ORDER BY FK_Log DESC");
    sql.EndUpdate();
    if (dated) q.ParamByName(u"DateStamp").SetAsSQLTimeStamp(ADateStamp);
    q.Open();
    // A country without history gives 0 here, while GetCurrencyLatest answers 100 for a country it
    // does not know.
    return q.Eof() ? Currency() : q.Fields(0).GetAsCurrency();
}

Currency TCountryFX::GetCurrencyWithHistory(int ACountryNumber, TDateTime ADateStamp) {
    if (!GHistoryQuery.Assigned()) {
        auto query = std::make_unique<TCountryFX>(nullptr);
        query->GetSelectSQL().SetText(
            u"/*" + query->ClassName() +
            u".GetCurrencyWithHistory*/SELECT TOP 1 Product FROM CurrencyRate WITH (NOLOCK)"
            u" INNER JOIN CountryCurrencyXTab WITH (NOLOCK)on CurrencyRate.FK_Currency=CountryCurrencyXTab.FK_Currency and "
            u"DateStamp<=:DateStamp"
            u" INNER JOIN Country WITH (NOLOCK)on PK_Country = CountryCurrencyXTab.FK_Currency and "
            u"FK_OldCountry=:CountryNumber ORDER BY FK_Log DESC");
        // The statement must be complete before it is prepared. Country and date are parameters,
        // so later calls change only their values.
        query->CreateSQL();
        query->Prepare();
        // The query is stored only after Prepare has succeeded. If a step above throws, the state
        // stays unassigned and the next call builds the query again.
        GHistoryQuery.Set(std::move(query));
    }
    TCountryFX& query = GHistoryQuery.GetMutable(nullptr);
    // Opening a query that is already open does nothing, so without this the row of the previous
    // call would be read again.
    query.Close();
    query.ParamByName(u"CountryNumber").SetAsInteger(ACountryNumber);
    query.ParamByName(u"DateStamp").SetAsSQLTimeStamp(ADateStamp);
    query.Open();
    return query.Eof() ? Currency() : query.Fields(0).GetAsCurrency();
}

// ---- shared lists --------------------------------------------------------------------------------

TCountryFX* TCountryFX::Shared() {
    // The cast relies on MakeList creating TCountryFX objects and nothing else; the same holds for
    // the two lists below.
    return static_cast<TCountryFX*>(SharedQuery::Get(GShared, StaticClass(), String(kClass) + u".Shared",
                                                     MakeList({{u"SortNumber", 1}, {u"CountryName", 2}}, false)));
}

TCountryFX* TCountryFX::SharedActive() {
    return static_cast<TCountryFX*>(SharedQuery::Get(GSharedActive, StaticClass(), String(kClass) + u".SharedActive",
                                                     MakeList({{u"SortNumber", 1}, {u"CountryName", 2}}, true)));
}

TCountryFX* TCountryFX::SharedByCode() {
    return static_cast<TCountryFX*>(SharedQuery::Get(GSharedByCode, StaticClass(), String(kClass) + u".SharedByCode",
                                                     MakeList({{u"CountryCode", 1}}, false)));
}

// ---- conversions ---------------------------------------------------------------------------------

String TCountryFX::CountryCode(int aCountryNumber) {
    TCountryFX q(nullptr);
    // The number set on the closed query becomes the condition under which the client rows are
    // opened.
    q.Properties->SetCountryNumber(aCountryNumber);
    TBasicClient* rows = q.GetClient();
    rows->Open();
    return rows->Eof() ? String() : rows->FieldByName(u"CountryCode").GetAsString();
}

int TCountryFX::CountryNumber(const String& ACountryCode) {
    return ReadFirst(Def().CountryCode(), Variant(ACountryCode),
                     [](TCountryFX& q) { return q.Properties->GetCountryNumber(); });
}

String TCountryFX::CurrencyCode(int ACountryNumber) {
    return ReadFirst(Def().CountryNumber(), Variant(ACountryNumber),
                     [](TCountryFX& q) { return q.Properties->GetCurrencyCode(); });
}

String TCountryFX::CountryName(int ACountryNumber) {
    return ReadFirst(Def().CountryNumber(), Variant(ACountryNumber),
                     [](TCountryFX& q) { return q.Properties->GetCountryName(); });
}

Currency TCountryFX::GetCurrencyFromCurrencyCode(const String& ACurrencyCode) {
    TCountryFX* list = Shared();
    // "eur" finds "EUR". When several countries share a currency, the first in the list's order,
    // by sort number and then name, supplies the rate.
    if (!list->GetClient()->Locate(Def().CurrencyCode(), Variant(ACurrencyCode), {loCaseInsensitive}))
        return Currency(100);
    return list->Properties->GetCurrencyProduct();
}

int TCountryFX::GetCountryIDFromCurrencyCode(const String& ACurrencyCode) {
    TCountryFX* list = Shared();
    // The search is the same as in GetCurrencyFromCurrencyCode, so for an unchanged list the
    // number and the rate of a code come from the same country.
    if (!list->GetClient()->Locate(Def().CurrencyCode(), Variant(ACurrencyCode), {loCaseInsensitive})) return 0;
    return list->Properties->GetCountryNumber();
}

// ---- module --------------------------------------------------------------------------------------

namespace CountryFX {

VELMORA_STARTUP_CODE void Initialization() {
    GShared.Reset();
    GSharedActive.Reset();
    GSharedByCode.Reset();
    GHistoryQuery.Reset();
}

void Finalization() {
    // The query belongs to this module and is freed here, while the slots only give up their
    // references to lists owned by the object pool.
    GHistoryQuery.Reset();
    GShared.Reset();
    GSharedActive.Reset();
    GSharedByCode.Reset();
}

}  // namespace CountryFX
