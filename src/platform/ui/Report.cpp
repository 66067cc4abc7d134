// The report page's memos and printing; the screen preview goes to the handler in place, by default a
// text on standard error (see Report.h).
#include "platform/ui/Report.h"

#include <cstdio>

namespace {

TReportPreviewHandler* Preview = nullptr;  // heap-held; the default when none

void DefaultPreview(const TReport& R) {
    std::fprintf(stderr, "%s\n", U8(R.DocumentName).c_str());
    for (TReportBand band : {rbDetail, rbFooter})
        for (const TReportMemo* m : R.Memos(band)) std::fprintf(stderr, "%s\n", U8(m->Lines.GetText()).c_str());
}

}  // namespace

TReportMemo* TReport::AddMemo(TReportBand Band) {
    auto* memo = new TReportMemo(this);  // owned by the report as its component
    (Band == rbDetail ? FDetail : FFooter).push_back(memo);
    return memo;
}

void TReport::Print() {
    if (DeviceType != u"Screen") throw EPrinter(u"Printer selected is not valid");
    if (Preview && *Preview) (*Preview)(*this);
    else DefaultPreview(*this);
}

TReportPreviewHandler SetReportPreviewHandler(TReportPreviewHandler Handler) {
    TReportPreviewHandler previous = Preview ? std::move(*Preview) : TReportPreviewHandler();
    delete Preview;
    Preview = Handler ? new TReportPreviewHandler(std::move(Handler)) : nullptr;
    return previous;
}
