// The fallback crash report: a printable page with an apology, the message, the call stack and the
// hotel's name, shown in the report preview (from which the user prints it or mails it as PDF) when
// the crash-report hook's own handling of an exception fails. The form itself is never shown; it
// only carries the report.
#pragma once

#include "platform/ui/Forms.h"
#include "platform/ui/Report.h"
#include "platform/ui/StdCtrls.h"

#include <vector>

// The page's texts that name the product, its maker and the maker's fax number, and the recipients of
// the report e-mail; the embedding program sets them.
struct TErrorReportContact {
    String ProductName = u"Velmora";
    String MakerName = u"Velmora";
    String FaxNumber;
    std::vector<String> Recipients;
};

class TEurekaLogReportForm : public TForm {
    VELMORA_CLASS(TEurekaLogReportForm, TForm)
public:
    explicit TEurekaLogReportForm(TComponent* AOwner);

    // Fills the three memos and prints the report to the screen, which opens the preview.
    void Execute(const String& AMessage, const TStrings* ACallStack, const String& AHotelName);
    void TestButtonClick(TObject* Sender);

    // The form's components, owned by it.
    TButton* TestButton;
    TReport* EurekaLogReport;
    TReportMemo* InfoMemo;
    TReportMemo* CallStackMemo;
    TReportMemo* HotelMemo;
};

namespace EurekaLogReportForm {

// The contact texts in use (the defaults until set).
TErrorReportContact ErrorReportContact();
void SetErrorReportContact(const TErrorReportContact& Value);
// Frees the contact texts set (the crash-report hook's shut-down calls it).
void Finalization();

}  // namespace EurekaLogReportForm
