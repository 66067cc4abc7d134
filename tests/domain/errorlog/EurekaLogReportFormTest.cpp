// The fallback crash report page: its test button, the memos it fills and the contact texts the
// embedding program sets, as the report preview receives them.
#include "domain/errorlog/EurekaLogReportForm.h"

#include <gtest/gtest.h>

namespace {

class EurekaLogReportFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        Previous = SetReportPreviewHandler([this](const TReport& R) {
            Subject = R.EmailSubject;
            Recipients = R.EmailRecipients.GetCommaText();
            Memos.clear();
            for (TReportBand band : {rbDetail, rbFooter})
                for (const TReportMemo* m : R.Memos(band)) Memos.push_back(m->Lines.GetText());
        });
    }
    void TearDown() override {
        SetReportPreviewHandler(Previous);
        EurekaLogReportForm::Finalization();
    }
    TReportPreviewHandler Previous;
    String Subject, Recipients;
    std::vector<String> Memos;
};

TEST_F(EurekaLogReportFormTest, TheTestButtonShowsThePageWithoutACallStack) {
    TEurekaLogReportForm form(nullptr);
    form.TestButton->Click();
    ASSERT_EQ(Memos.size(), 3u);
    // Each line of the fixed text ends with a line feed and a carriage return, so an empty line
    // follows each in the memo.
    EXPECT_EQ(Memos[0].substr(0, 41), u"We are sorry for the inconvenience.\r\n\r\nAn");
    EXPECT_NE(Memos[0].find(u"\r\nContact person:" + String(48, u'_') + u".\r\n"), String::npos);
    EXPECT_EQ(Memos[1], u"Message: fdafsadfsafsafs\r\n\r\n\r\nCallstack: \r\n\r\n<not generated>\r\n");
    EXPECT_EQ(Memos[2], u"Test hotel\r\n");
    EXPECT_EQ(Subject, u"Unknown Velmora error");
}

TEST_F(EurekaLogReportFormTest, TheContactTextsAndTheCallStackReachThePage) {
    TErrorReportContact contact;
    contact.ProductName = u"Night audit";
    contact.FaxNumber = u"+45 7010 2030";
    contact.Recipients = {u"support@example.com", u"crash@example.com"};
    EurekaLogReportForm::SetErrorReportContact(contact);
    TEurekaLogReportForm form(nullptr);
    TStringList stack;
    stack.Add(u"Velmora information:");
    stack.Add(u"<html>100%</html>");
    form.Execute(u"Access violation 50%", &stack, u"Strandhotellet");
    ASSERT_EQ(Memos.size(), 3u);
    EXPECT_NE(Memos[0].find(u"in Night audit."), String::npos);
    EXPECT_NE(Memos[0].find(u"\r\n+45 7010 2030\r\n"), String::npos);
    EXPECT_EQ(Memos[1], u"Message: Access violation 50%\r\n\r\n\r\nCallstack: \r\n\r\nVelmora information:\r\n"
                        u"<html>100%</html>\r\n");
    EXPECT_EQ(Recipients, u"support@example.com,crash@example.com");
}

}  // namespace
