// Report constants loaded from the string resources.
#include "foundation/ReportKL.h"

#include "platform/rtl/ResourceStrings.h"
#include "platform/rtl/StartupCode.h"
#include "platform/rtl/UnitState.h"

namespace {

// Keeps the report module's five name tables in one block that is loaded, published and dropped as
// a whole. The accessors at the end reach it through Tables(), which hands Initialization to
// GTables.Get as the routine that fills the block. They return references into that block, not
// copies, so no reference may be kept past Finalization. Each table is a plain array, and a name
// is identified only by its position.
struct TTables {
    std::array<String, 19> ReportNames;
    std::array<String, 5> ReportDeliveryNames;
    std::array<String, 6> ReportFileFormatNames;
    std::array<String, 4> ReportTriggerNames;
    std::array<String, 13> PeriodNames;
};

TUnitState<TTables> GTables;

const TTables& Tables() { return GTables.Get(&ReportKL::Initialization); }

}  // namespace

VELMORA_STARTUP_CODE void ReportKL::Initialization() {
    auto t = std::make_unique<TTables>();
    // The count in each LoadResStrings call must equal the array's size and the number of texts
    // listed; adding a name means changing the struct, the accessor and the header too.
    t->ReportNames = LoadResStrings<19>(
        u"ReportKL.ReportNames",
        {u"Debtor", u"Owner balance", u"Customer segment", u"Price your room", u"Accounts", u"Allotment", u"SMS",
         u"Turnaway", u"Cleaning rooms", u"Total rooms", u"Arrival rooms spec", u"Inhouse rooms spec",
         u"Departure rooms spec", u"New / Changed / Cancelled", u"Arrival halls spec", u"Inhouse halls spec",
         u"Departure halls spec", u"Departure Early Payout", u"Itinerary"});
    t->ReportDeliveryNames =
        LoadResStrings<5>(u"ReportKL.ReportDeliveryNames", {u"Unknown", u"Print", u"Mail", u"File", u"FTP"});
    t->ReportFileFormatNames =
        LoadResStrings<6>(u"ReportKL.ReportFileFormatNames", {u"Unknown", u"HTML", u"PDF", u"RFT", u"Excel", u"Text"});
    t->ReportTriggerNames = LoadResStrings<4>(u"ReportKL.ReportTriggerNames",
                                              {u"Pattern", u"Before NightAudit", u"After NightAudit", u"Fire warning"});
    // After "All" at 0 come groups of three for day, week, month and year, each ordered current,
    // previous, next: "Last month" is 1 + 3 * 2 + 1 = 8.
    t->PeriodNames =
        LoadResStrings<13>(u"ReportKL.PeriodNames",
                           {u"All", u"Today", u"Yesterday", u"Tomorrow", u"This Week", u"Last Week", u"Next Week",
                            u"This month", u"Last month", u"Next month", u"This year", u"Last year", u"Next year"});
    // Published only once all five tables are filled, so an exception while loading leaves no
    // half-filled block behind.
    GTables.Set(std::move(t));
}

void ReportKL::Finalization() { GTables.Reset(); }

const std::array<String, 19>& ReportNames() { return Tables().ReportNames; }
const std::array<String, 5>& ReportDeliveryNames() { return Tables().ReportDeliveryNames; }
const std::array<String, 6>& ReportFileFormatNames() { return Tables().ReportFileFormatNames; }
const std::array<String, 4>& ReportTriggerNames() { return Tables().ReportTriggerNames; }
const std::array<String, 13>& PeriodNames() { return Tables().PeriodNames; }
