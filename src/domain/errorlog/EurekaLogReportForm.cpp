// The fallback crash report page.
#include "domain/errorlog/EurekaLogReportForm.h"

#include "platform/rtl/Format.h"

namespace {

// ErrorReportContact hands out copies of this object, so Finalization can free it without leaving
// a form with a stale pointer.
TErrorReportContact* GContact = nullptr;  // heap-held once set; the defaults while none

// The memos' lines end with a line feed and a carriage return, in that order.
constexpr const char16_t* LineEnd = u"\n\r";

// Gives the three memos one common look; what differs, such as Stretch and the order on the page,
// is set by the constructor afterwards.
TReportMemo* CentredMemo(TReport& AReport, TReportBand ABand, int AFontSize, bool ABold) {
    TReportMemo* memo = AReport.AddMemo(ABand);
    memo->FontName = u"Arial";
    memo->FontSize = AFontSize;
    memo->FontBold = ABold;
    memo->Alignment = raCenter;
    memo->Transparent = true;
    memo->Border = false;
    return memo;
}

// Each entry gets LineEnd, the empty ones too, which is how the blank lines arise. With the
// default contact the fax number is empty, so its line stays blank as well. The 48 underscores
// leave room to write a name by hand.
String InfoText(const TErrorReportContact& C) {
    const String lines[] = {
        u"We are sorry for the inconvenience.",
        u"An unknown error has occurred in " + C.ProductName + u".",
        u"Please fax this page (after printing it) or e-mail it to " + C.MakerName +
            u" with one of the two icons in the top left corner of the preview.",
        String(),
        u"If you fax this page please print the page first and then fax it to the following number:",
        String(),
        C.FaxNumber,
        u"Contact person:" + StringOfChar(u'_', 48) + u".",
        String(),
        u"ATTENTION SOFTWARE DEPARTMENT.",
    };
    String text;
    for (const String& line : lines) text += line + LineEnd;
    return text;
}

}  // namespace

// Sets up everything that stays the same between reports; Execute only fills in the texts.
TEurekaLogReportForm::TEurekaLogReportForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(u"EurekaLogReportForm");
    SetBorderStyle(bsDialog);
    SetBorderIcons({});
    SetPosition(poMainFormCenter);
    SetBounds(0, 0, 564, 296);
    GetFont().SetName(u"Tahoma");

    TestButton = new TButton(this);
    TestButton->SetParent(this);
    TestButton->SetCaption(u"TestButton");
    TestButton->OnClick = [this](TObject* Sender) { TestButtonClick(Sender); };

    EurekaLogReport = new TReport(this);
    TReport& r = *EurekaLogReport;
    r.PaperName = u"A4";
    r.Portrait = true;
    r.PaperWidth = 210;
    r.PaperHeight = 297;
    r.MarginLeft = r.MarginTop = r.MarginRight = r.MarginBottom = 6.35;
    r.PrinterName = r.BinName = u"Default";
    r.DocumentName = u"Report";
    r.DeviceType = u"Screen";
    r.PreviewMaximized = true;
    r.OutlineEnabled = true;
    r.TextSearchEnabled = true;
    r.EmailEnabled = true;
    r.EmailReportFormat = u"PDF";
    r.EmailShowDialog = true;
    r.EmailSubject = u"Unknown Velmora error";
    r.EmailBody.Add(u"This is  a generated error message from Velmora. Please see the attatched file.");
    r.EmailBody.Add(String());
    r.EmailBody.Add(u"/The Velmora Team");
    // The recipients are read once, here, whereas Execute reads the contact texts again at each
    // call. A later SetErrorReportContact therefore changes the page of an existing form but not
    // its mail recipients.
    for (const String& recipient : EurekaLogReportForm::ErrorReportContact().Recipients)
        r.EmailRecipients.Add(recipient);

    InfoMemo = CentredMemo(r, rbDetail, 12, true);
    InfoMemo->Stretch = true;
    CallStackMemo = CentredMemo(r, rbDetail, 8, false);
    CallStackMemo->Stretch = true;
    // The first memo grows with its text, so the call stack is placed relative to it instead of at
    // a fixed height.
    CallStackMemo->ShiftRelativeTo = InfoMemo;
    HotelMemo = CentredMemo(r, rbFooter, 8, false);
}

// Each SetText replaces the former text, so one form can show several reports in turn.
void TEurekaLogReportForm::Execute(const String& AMessage, const TStrings* ACallStack, const String& AHotelName) {
    InfoMemo->Lines.SetText(InfoText(EurekaLogReportForm::ErrorReportContact()));
    // A null list and an empty one both print as "<not generated>".
    const String callStack = ACallStack && ACallStack->Count() > 0 ? ACallStack->GetText() : String(u"<not generated>");
    CallStackMemo->Lines.SetText(Format(u"Message: %s", {TVarRec(AMessage)}) + LineEnd + LineEnd + u"Callstack: " +
                                 LineEnd + callStack);
    HotelMemo->Lines.SetText(AHotelName);
    // Set again before printing, so the report goes to the preview even if the device was changed
    // after construction.
    EurekaLogReport->DeviceType = u"Screen";
    EurekaLogReport->Print();
}

// Passes an empty list, so the sample page also shows the "<not generated>" text.
void TEurekaLogReportForm::TestButtonClick(TObject*) {
    TStringList empty;
    Execute(u"fdafsadfsafsafs", &empty, u"Test hotel");
}

namespace EurekaLogReportForm {

TErrorReportContact ErrorReportContact() { return GContact ? *GContact : TErrorReportContact(); }

// The first call allocates the object and later calls overwrite it in place, so there is one
// allocation to free.
void SetErrorReportContact(const TErrorReportContact& Value) {
    if (GContact) *GContact = Value;
    else GContact = new TErrorReportContact(Value);
}

void Finalization() {
    delete GContact;
    // With the pointer cleared, a later ErrorReportContact falls back to the defaults and a second
    // Finalization does nothing.
    GContact = nullptr;
}

}  // namespace EurekaLogReportForm
