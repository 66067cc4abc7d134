// Customer constants: resource tables and the grid columns.
#include "foundation/CustomerKL.h"

#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"

namespace {

// A row's position is its identity: the caption's resource key, the index in CustomerColumns and
// the argument of CustomerColumnSource all use it, so a row moved here moves in all three. Keep
// the number of rows equal to CustomerColumnCount; with fewer, the rest would be rows of null
// pointers.
constexpr TCatalogColumnRow Rows[CustomerColumnCount] = {
    {u"Velmora.Customer.MarkAsDeleted", {u"Customer", u"MARKASDELETED"}, nullptr, u"Active", 48},
    {u"Velmora.Customer.CustomerNumber", {u"Customer", u"CustomerNumber"}, nullptr, u"Cust. no.", 48},
    {u"Velmora.Customer.CustomerTypeNumber", {u"Customer", u"CustomerTypeNumber"}, nullptr, u"Type", 36},
    {u"MemField_FullName", {nullptr, nullptr}, u"FullName", u"Full Name", 128, sortAscending},
    {u"Velmora.Customer.Title", {u"Customer", u"TITLE"}, nullptr, u"Title", 36},
    {u"Velmora.Customer.FirstName", {u"Customer", u"FIRSTNAME"}, nullptr, u"First Name", 96},
    {u"Velmora.Customer.LastName", {u"Customer", u"LASTNAME"}, nullptr, u"Last Name", 96},
    {u"Velmora.Customer.Address1", {u"Customer", u"ADDRESS1"}, nullptr, u"Address1", 96},
    {u"Velmora.Customer.Address2", {u"Customer", u"ADDRESS2"}, nullptr, u"Address2", 80},
    {u"Velmora.Customer.Address3", {u"Customer", u"ADDRESS3"}, nullptr, u"Address3", 80},
    {u"Velmora.Customer.ZipCodeOverWrite", {u"Customer", u"ZipCodeOverwrite"}, nullptr, u"Zip", 48},
    {u"Velmora.Customer.CityOverWrite", {u"Customer", u"CityOverWrite"}, nullptr, u"City", 60},
    {u"Velmora.Countries.CountryCode", {u"Countries", u"CountryCode"}, nullptr, u"Country", 24},
    {u"Velmora.Countries.CountryName", {u"Countries", u"CountryName"}, nullptr, u"Country Name", 60},
    {u"Velmora.Customer.PhoneNumber", {u"Customer", u"PHONENUMBER"}, nullptr, u"Phone", 60},
    {u"Velmora.Customer.CellPhoneNumber", {u"Customer", u"CELLPHONENUMBER"}, nullptr, u"Mobile", 60},
    {u"Velmora.Customer.EMail", {u"MailAddresses", u"MailAddress"}, nullptr, u"EMail", 80},
    {u"Velmora.Customer.WWWAddress", {u"Customer", u"WWWADDRESS"}, nullptr, u"Web", 80},
    {u"Velmora.Customer.CompanyNumber", {u"Customer", u"COMPANYNUMBER"}, nullptr, u"SE no.", 92},
    {u"Velmora.Customer.IATANumber", {u"Customer", u"IATANumber"}, nullptr, u"IATA no.", 92},
    {u"Velmora.Customer.CompanyForm", {u"Customer", u"COMPANYFORM"}, nullptr, u"EAN no.", 92},
    {u"Velmora.Customer.ExternDebitorNumber", {u"Customer", u"ExternDebitorNumber"}, nullptr, u"Debitor no.", 92},
    {u"Velmora.Personel.UserIdCode", {u"Personel", u"UserIDCode"}, nullptr, u"Salesman", 60},
    {u"Velmora.Customer.FlagA", {u"Customer", u"FLAGA"}, nullptr, u"FlagA", 36},
    {u"Velmora.Customer.FlagB", {u"Customer", u"FLAGB"}, nullptr, u"FlagB", 36},
    {u"Velmora.Customer.FlagC", {u"Customer", u"FLAGC"}, nullptr, u"FlagC", 36},
    {u"Velmora.Customer.FlagD", {u"Customer", u"FLAGD"}, nullptr, u"FlagD", 36},
    {u"Velmora.Customer.MemberCardNumber", {u"Customer", u"MemberCardNumber"}, nullptr, u"Card No.", 64},
    {u"Velmora.Card.CardString", {u"Card", u"CardString"}, nullptr, u"Bonus Card", 64},
    {u"MemField_OwnerRoomNumber", {nullptr, nullptr}, u"OwnerRoomNumber", u"Owner Room", 48},
    {u"MemField_Segment", {nullptr, nullptr}, u"Segments1", u"Segment", 48},
    {u"MemField_POS", {nullptr, nullptr}, u"PointOfSale", u"P.O.S.", 48},
    {u"MemField_Purpose", {nullptr, nullptr}, u"Purpose", u"Purpose", 48},
    {u"MemField_GuestType", {nullptr, nullptr}, u"GuestTypes1", u"Guest Type", 48},
    {u"MemField_Note1", {nullptr, nullptr}, u"Note1", u"Note1", 48},
    {u"MemField_Note2", {nullptr, nullptr}, u"Note2", u"Note2", 48},
    {u"MemField_Note3", {nullptr, nullptr}, u"Note3", u"Note3", 48},
    {u"MemField_InetLogin", {nullptr, nullptr}, u"InetLogin", u"InetLogin", 80},
    {u"MemField_InetPassword", {nullptr, nullptr}, u"InetPassword", u"InetPassword", 80},
};

// A named object, because CustomerColumnSource returns a reference and needs something that
// outlives the call.
constexpr TCatalogColumnSource NoSource{nullptr, nullptr};

struct TTables {
    std::array<String, 6> CustomerStatusNames;
    std::array<String, 12> CustomerSearchFieldNames;
    std::array<TColumnProperty, CustomerColumnCount> CustomerColumns;
    TCatalogColumnResolver Resolve;  // the catalog's, as the start-up found it; empty when none was set
};

// The accessors return references into these tables, so do not keep one beyond Finalization or a
// new start-up.
TUnitState<TTables> GTables;
// The catalog rows are named through the resolver when the columns are first asked for after the
// start-up, not while the module loads: the names come from the catalog's definitions, which are
// made on first use too.
TLazyStep GNaming;

}  // namespace

VELMORA_STARTUP_CODE void CustomerKL::Initialization() {
    // The tables are built aside and handed over when complete. If loading a text throws, GTables
    // and GNaming are still as they were.
    auto t = std::make_unique<TTables>();
    t->CustomerStatusNames = LoadResStrings<6>(u"CustomerKL.CustomerStatusNames",
                                               {u"None", u"Potential", u"Pending", u"Previous", u"Current", u"Future"});
    t->CustomerSearchFieldNames =
        LoadResStrings<12>(u"CustomerKL.CustomerSearchFieldNames",
                           {u"Company", u"Contact person", u"Agency", u"CPR/Card no.", u"Lastname / Company name",
                            u"Firstname", u"Agent", u"Company Corp", u"Phone", u"Customer no", u"IATA no.", u"SE no."});
    // Catalog rows leave this call with a caption and width but an empty FieldName.
    BuildCatalogColumns(Rows, u"CustomerKL.CustomerColumns", t->CustomerColumns);
    // Takes a copy, so a resolver set or removed later does not reach these tables until
    // Initialization runs again. The catalog's start-up therefore has to come before this one.
    if (const TCatalogColumnResolver* resolve = CatalogColumnResolver()) t->Resolve = *resolve;
    // Read now because the move into GTables below leaves t null.
    const bool named = static_cast<bool>(t->Resolve);
    // Disarmed before the tables are exchanged, so a step left armed by an earlier start-up is not
    // pending during the change.
    GNaming.Disarm();
    GTables.Set(std::move(t));
    // Armed after Set, so the step finds the new tables in place. Without a resolver it stays
    // unarmed, since calling the empty function would throw.
    if (named) GNaming.Arm();
}

void CustomerKL::Finalization() {
    // The naming step writes into the tables, so it is called off before they go.
    GNaming.Disarm();
    GTables.Reset();
}

const std::array<String, 6>& CustomerStatusNames() {
    return GTables.Get(&CustomerKL::Initialization).CustomerStatusNames;
}
const std::array<String, 12>& CustomerSearchFieldNames() {
    return GTables.Get(&CustomerKL::Initialization).CustomerSearchFieldNames;
}
const std::array<TColumnProperty, CustomerColumnCount>& CustomerColumns() {
    // Fetched before GNaming runs, because a start-up made on this first use is what arms the
    // step. It has to be mutable, as the step writes the field names into it.
    TTables& t = GTables.GetMutable(&CustomerKL::Initialization);
    // Uses the resolver kept in the tables, not the one set at the moment of the call. When the
    // step is not armed, the columns are returned as they stand.
    GNaming.Run([&t] { FillCatalogColumnFieldNames(Rows, t.CustomerColumns, t.Resolve); });
    return t.CustomerColumns;
}

const TCatalogColumnSource& CustomerColumnSource(int Row) {
    // The range is tested before Rows is indexed, so any number may be passed. Row 0 gives
    // Customer.MARKASDELETED; row 3, which has a fixed name, and rows -1 and 39 all give NoSource.
    return Row >= 0 && Row < CustomerColumnCount && Rows[Row].Source.Table != nullptr ? Rows[Row].Source : NoSource;
}

void FillCustomerColumnFieldNames(const TCatalogColumnResolver& Resolve) {
    TTables& t = GTables.GetMutable(&CustomerKL::Initialization);
    // Calls off the pending step; otherwise the next CustomerColumns would overwrite these names
    // with those from the stored resolver.
    GNaming.Disarm();
    // Can be repeated with another resolver: catalog rows are overwritten and fixed rows keep
    // their names.
    FillCatalogColumnFieldNames(Rows, t.CustomerColumns, Resolve);
}
