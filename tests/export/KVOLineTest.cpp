// The export line builder against the general formatters it stands in for: dates and time stamps over
// many days and times, numbers at their limits, record texts of every length with bytes after their end,
// terminators short, long and outside ASCII, lines that outgrow the builder's own buffer, and the
// person line's name against the full-name formatter.
#include "export/ExportFixture.h"
#include "export/KVOLine.h"
#include "foundation/CustomerKL.h"
#include "foundation/StringCL.h"
#include "platform/os/FileSystem.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/text/AnsiCodePage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using namespace KVOCompact;

namespace {

// A record of its own with a chosen terminator; the area past each text is left as 0xE9 bytes.
class LineRecord {
public:
    explicit LineRecord(const String& Terminator) : FBytes(KVO_INVOICE_RECORD_SIZE, 0xE9), FRecord(FBytes.data()) {
        FRecord.WriteShortString(KVO_FIELD_TERMINATOR, Terminator);
        FRecord.Write<uint16_t>(KVO_DECIMAL_SEPARATOR, u'.');
    }
    TKVORecord& operator*() { return FRecord; }
    TKVORecord* operator->() { return &FRecord; }

private:
    std::vector<uint8_t> FBytes;
    TKVORecord FRecord;
};

std::string Ansi(const String& Text) { return StringToAnsi(Text); }

TEST(ExportLine, DatesAndStampsAreTheGeneralFormattersTextOnEveryDay) {
    LineRecord rec(u"|");
    // Days that repeat and days that follow each other, so that a remembered day is both used and
    // replaced; negative dates (the day truncated toward zero, the time the absolute fraction) and the
    // calendar's ends; times that round up to the next millisecond and the day's last one.
    const double days[] = {42004.0, 42003.0, 42004.0, 42005.0,   42003.0,   42004.0, 0.0,  -0.25,
                           -1.5,    -1.0,    1.0,     -693593.5, 2958465.0, 60.0,    59.0, 61.0};
    const double times[] = {0.0,
                            0.5,
                            7.0 / 24 + 5.0 / 1440 + 3.009 / 86400,
                            0.99999999,
                            0.999999994,
                            0.9999999999,
                            1.0 / 86400000 * 0.5,
                            1.0 / 86400000 * 0.4999,
                            0.3333333333};
    for (double day : days)
        for (double time : times) {
            const double value = day < 0 ? day - time : day + time;
            if (!(value > -693594.0 && value < 2958466.0)) continue;
            TExportLine line(*rec);
            char* p = line.Stamp(line.Date(line.Begin(), value), value);
            EXPECT_EQ(line.Bytes(p), Ansi(FormatDateTime(u"yyyymmdd", value) + u"|" +
                                          FormatDateTime(u"yyyymmddhhnnsszzz", value) + u"|"))
                << value;
        }
}

TEST(ExportLine, NumbersAreIntToStrsAndFloatToStrsText) {
    LineRecord rec(u"; ");
    const int64_t integers[] = {0,
                                1,
                                -1,
                                9,
                                10,
                                99,
                                100,
                                -100,
                                4711,
                                2147483647,
                                -2147483647 - 1,
                                1000000000000000000,
                                std::numeric_limits<int64_t>::max(),
                                std::numeric_limits<int64_t>::min()};
    for (int64_t v : integers) {
        TExportLine line(*rec);
        EXPECT_EQ(line.Bytes(line.Integer(line.Begin(), v)), Ansi(IntToStr(v)) + "; ") << v;
    }
    const double floats[] = {0.0, 12.0, -3.0, 0.25, 1e14, 999999999999999.0, 1e15, -1e15, 1e300, 123.456};
    for (double v : floats) {
        TExportLine line(*rec);
        EXPECT_EQ(line.Bytes(line.Float(line.Begin(), v)), Ansi(FloatToStr(v)) + "; ") << v;
    }
}

TEST(ExportLine, RecordTextsOfEveryLengthEndAtTheirLength) {
    LineRecord rec(u"|");
    for (size_t len = 0; len <= 40; ++len)
        for (bool accent : {false, true}) {
            // Plain ASCII, or with one character outside it last; the bytes after the text are 0xE9.
            String text;
            for (size_t i = 0; i < len; ++i) text += static_cast<Char>(u'a' + i % 26);
            if (accent && len > 0) text.back() = u'\u00e9';
            std::memset(rec->At(KVO_INV_LEDGER_TEXT14), 0xE9, KVO_SHORTSTRING_SIZE);
            rec->WriteShortString(KVO_INV_LEDGER_TEXT14, text);
            for (size_t cut : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{16}, size_t{30}}) {
                TExportLine line(*rec);
                EXPECT_EQ(line.Bytes(line.Short(line.Begin(), KVO_INV_LEDGER_TEXT14, cut)),
                          Ansi(cut ? Copy(text, 1, static_cast<int>(cut)) : text) + "|")
                    << len << " " << accent << " " << cut;
            }
            EXPECT_EQ(TExportLine(*rec).IsAsciiShort(KVO_INV_LEDGER_TEXT14), !accent || len == 0) << len;
        }
}

TEST(ExportLine, AnyTerminatorFollowsEveryFieldAlsoPastTheBuildersOwnBuffer) {
    const String terminators[] = {u"",
                                  u";",
                                  u"; ",
                                  String(16, u'-'),
                                  String(17, u'-'),
                                  String(255, u'='),
                                  u"\u00a7",
                                  u" \u00a7 " + String(20, u'x')};
    for (const String& term : terminators) {
        LineRecord rec(term);
        rec->WriteShortString(KVO_INV_LEDGER_TEXT14, String(200, u't'));
        const std::string t = Ansi(term);
        // Enough fields for a 255-character terminator to take the line past 1,024 bytes several times.
        TExportLine line(*rec);
        char* p = line.Begin();
        std::string expected;
        for (int i = 0; i < 12; ++i) {
            p = line.Ascii(p, "1");
            p = line.Empty(p);
            p = line.Empties(p, 3);
            p = line.Short(p, KVO_INV_LEDGER_TEXT14);
            p = line.Integer(p, -i);
            expected += "1" + t + t + t + t + t + std::string(200, 't') + t + std::to_string(-i) + t;
        }
        EXPECT_EQ(line.Bytes(line.EndLine(p)), expected + "\r\n") << term.size();
    }
}

// A line put together in its file's buffer leaves there the bytes a line of its own holds, also when it
// outgrows the room it took there (a long terminator) and when it is finished half way.
TEST(ExportLine, ALineInTheFilesBufferIsTheLineOfItsOwn) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("velmora-line-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const String name = Utf8ToString((dir / "line.txt").string());
    std::string expected;
    TFileWriter file;
    file.Open(name, TFileWriter::TMode::Create, 2048);
    for (const String& term : {String(u"; "), String(255, u'=')}) {
        LineRecord rec(term);
        rec->WriteShortString(KVO_INV_LEDGER_TEXT14, u"Invoice 4711");
        auto build = [&](TExportLine& line, int fields) {
            char* p = line.Begin();
            for (int i = 0; i < fields; ++i) p = line.Integer(line.Short(p, KVO_INV_LEDGER_TEXT14), i);
            return p;
        };
        for (int fields : {1, 10}) {
            TExportLine own(*rec);
            expected += std::string(own.Bytes(own.EndLine(build(own, fields))));
            TExportLine inFile(*rec, file);
            inFile.Finish(inFile.EndLine(build(inFile, fields)));
        }
        TExportLine own(*rec);  // a line given up after its fields, without the line end
        expected += std::string(own.Bytes(build(own, 3)));
        TExportLine inFile(*rec, file);
        inFile.Finish(build(inFile, 3));
    }
    file.Close();
    EXPECT_EQ(ReadFileBytes(name), expected);
    std::filesystem::remove_all(dir);
}

class PersonName : public ExportTest {};

TEST_F(PersonName, IsTheFullNameFormattersTextCutToThirty) {
    void* p = InvoiceBytes();
    ASSERT_TRUE(KVOCompact::SetInvoiceVars(&p));
    const String longFirst(40, u'f');
    struct Case {
        const char16_t* first;
        const char16_t* last;
    } cases[] = {
        {u"Anna", u"Berg"},
        {u"", u"Berg"},
        {u"Anna", u""},
        {u"", u""},
        {u"  Anna ", u" Berg  "},
        {u"\tAnna", u"Berg\x01"},
        {u" ", u" "},
        {u"Anna", u"   "},
        {u"Maria-Josefina Elisabeth", u"Andersson-Lindqvist"},
        {longFirst.c_str(), u"L"},
        {u"\u00c5sa", u"\u00d6berg"},
        {u"Anna", u"B\u00e9rg"},
    };
    for (const auto& c : cases) {
        Invoice.SetFirstName(c.first);
        Invoice.SetLastName(c.last);
        ASSERT_TRUE(KVOCompact::OpenCustomerFile(InvoiceBytes()));
        ASSERT_TRUE(KVOCompact::WriteCustomerLine(InvoiceBytes()));
        KVOCompact::OpenFiles::Detach(Invoice.CustomerFile())->Close();
        const std::string line = ReadBytes(OutFile(PersonSuffix));
        size_t at = 0;
        for (int i = 0; i < 4; ++i) at = line.find("; ", at) + 2;
        const String full =
            TString::FormatFullName(DefaultNameFormat, Invoice.GetFirstName(), Invoice.GetLastName(), String());
        EXPECT_EQ(line.substr(at, line.find("; ", at) - at), Ansi(Copy(full, 1, 30)))
            << StringToUtf8(c.first) << "/" << StringToUtf8(c.last);
    }
}

}  // namespace
