// A printable report page: page set-up, memos in the detail and footer bands, the e-mail settings of
// its preview, and printing. Printing to the screen opens the preview, which goes through a
// replaceable handler: on a desktop the preview window, here (headless) a text on standard error;
// tests put a recorder in place.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

#include <functional>
#include <memory>
#include <vector>

enum TReportBand { rbDetail, rbFooter };
enum TReportAlignment { raLeftJustify, raCenter, raRightJustify };

class TReportMemo : public TComponent {
    VELMORA_CLASS(TReportMemo, TComponent)
public:
    explicit TReportMemo(TComponent* AOwner) : TComponent(AOwner) {}

    TStringList Lines;
    String FontName = u"Arial";
    int FontSize = 10;
    bool FontBold = false;
    bool Stretch = false;
    TReportAlignment Alignment = raLeftJustify;
    bool Transparent = false;
    bool Border = true;
    // A memo placed below another, moving with it as it stretches.
    TReportMemo* ShiftRelativeTo = nullptr;
};

class TReport : public TComponent {
    VELMORA_CLASS(TReport, TComponent)
public:
    explicit TReport(TComponent* AOwner) : TComponent(AOwner) {}

    // Page set-up, in millimetres.
    String PaperName = u"A4";
    bool Portrait = true;
    double PaperWidth = 210, PaperHeight = 297;
    double MarginLeft = 6.35, MarginTop = 6.35, MarginRight = 6.35, MarginBottom = 6.35;
    String PrinterName = u"Default", BinName = u"Default";
    String DocumentName = u"Report";
    String DeviceType = u"Screen";  // "Screen" or "Printer"

    // The preview.
    bool PreviewMaximized = false;
    bool OutlineEnabled = false;
    bool TextSearchEnabled = false;
    bool EmailEnabled = false;
    String EmailReportFormat = u"PDF";
    bool EmailShowDialog = false;
    String EmailSubject;
    TStringList EmailBody;
    TStringList EmailRecipients;

    // A memo in a band, owned by the report.
    TReportMemo* AddMemo(TReportBand Band);
    const std::vector<TReportMemo*>& Memos(TReportBand Band) const { return Band == rbDetail ? FDetail : FFooter; }

    // Prints on the device: the screen's preview handler, or the printer (none here: EPrinter).
    void Print();

private:
    std::vector<TReportMemo*> FDetail, FFooter;  // owned as components of the report
};

VELMORA_EXCEPTION(EPrinter, Exception)

using TReportPreviewHandler = std::function<void(const TReport& AReport)>;
// Replaces the preview (an empty handler restores the default) and returns the previous one.
TReportPreviewHandler SetReportPreviewHandler(TReportPreviewHandler Handler);
