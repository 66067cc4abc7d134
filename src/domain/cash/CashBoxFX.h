// The hotels' cash registers (table CashBox): selections for the screens, the shared list, the
// drawer counter and the table of the eleven cash-box events that the cash-register journal reports.
// The cash box named "System" is the system's own; the selections offered to users leave it out.
// Implemented in CashBoxFX.cpp and CashBoxJournal.cpp (the cash-register journal's statement).
#pragma once

#include "domain/tables/BaseCashBoxFX.h"

#include <array>

inline constexpr int CashBoxEventCount = 11;
// The three-letter code and the text of each cash-box event, by event number. Numbers 1 and 2 are
// both receipt sales, read from two sources by the journal.
inline constexpr std::array<const char16_t*, CashBoxEventCount> CashBoxEventAbbs{
    u"CIS", u"CRS", u"CRS", u"CDO", u"PCC", u"PCW", u"PCP", u"ZRP", u"XRP", u"ZRC", u"CRC"};
inline constexpr std::array<const char16_t*, CashBoxEventCount> CashBoxEventTexts{
    u"Cash Incomplete Sales", u"Cash Receipt Sales", u"Cash Receipt Sales",    u"Cash Drawer Opening",
    u"Petty Cash Change",     u"Price Changed Ware", u"Price Changed Product", u"Z-Report Print",
    u"X-Report Print",        u"Z-Report Copy",      u"Cash Receipt Copy"};
// The payment kinds paid at a cash register (Cash, CreditCard, Currency), as a statement lists them.
inline constexpr const char16_t* CashBoxPaymentKindsCSV = u"3,4,6";

class TCashBoxFX : public TBaseCashBoxFX {
    VELMORA_CLASS(TCashBoxFX, TBaseCashBoxFX)
public:
    explicit TCashBoxFX(TComponent* AOwner, TXState* AState = nullptr);

    // Soft deletion: the current row of the open data set gets the hotel's system date and time in
    // MarkAsDeleted and is posted; nothing on a closed data set or past its end. The caller applies.
    void Delete() override;

    // The department keys must be whole numbers (EVelmoraException otherwise); empty: no condition.
    void SelectForDepartment(const String& APK_DepartmentCSV);
    void SelectSelectable();
    void SelectForEditList();
    void ExcludeSystem();
    void SelectOnlyActive();
    // The cash-register journal of the period; see CashBoxJournal.cpp.
    void SelectForJournalReport(TDateTime AFromDate, TDateTime AToDate, const String& AHotelNumberCSV,
                                const String& ADepartmentCSV, const String& AUserIdNumberCSV,
                                const String& AWareGroupCSV, const String& AWareCSV);

    // Every cash box, opened on the default session on first use.
    static TCashBoxFX* Shared();
    // Counts one drawer opening of the cash box on the server, in one statement, so that openings on
    // several terminals are all counted. True when the cash box was there and counted.
    static bool LogOpenTray(TXState* AState, int ACashBoxId);
    // The key of the cash box named "System" in the shared list; the variant conversion error when
    // there is none.
    static int GetSystemId();
    // "<code> - <text>" per event, each line ended by CR LF.
    static String GetCashBoxEventListAbbTextCR_FMT();
    // The code of an event number 0..10; any other text, or number, as it stands.
    static String GetCashBoxEventAbb(const String& AValue);
};

namespace CashBoxFX {
// Clears the shared list's variable; the shut-down frees the shared list.
void Initialization();
void Finalization();
}  // namespace CashBoxFX
