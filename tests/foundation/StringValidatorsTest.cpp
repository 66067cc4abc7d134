// Checks of typed input and the encodings for other systems.
#include "foundation/StringCL.h"

#include <gtest/gtest.h>

namespace {

TEST(StringValidatorsTest, ValidFileNameRejectsTheReservedCharacters) {
    EXPECT_TRUE(TString::ValidFileName(u""));
    EXPECT_TRUE(TString::ValidFileName(u"Night audit 2014-06-15.txt"));
    for (const char16_t* bad : {u"a\"b", u"a*b", u"a/b", u"c:x", u"a<b", u"a>b", u"a?b", u"a\\b", u"a|b"})
        EXPECT_FALSE(TString::ValidFileName(bad)) << U8(bad);
}

TEST(StringValidatorsTest, ValidateStringTakesOnlyMembersOfTheSet) {
    const TSysCharSet digits = TSysCharSet::Range(u'0', u'9') + TSysCharSet{u',', u'-'};
    EXPECT_TRUE(TString::ValidateString(u"", digits));
    EXPECT_TRUE(TString::ValidateString(u"1,3-5", digits));
    EXPECT_FALSE(TString::ValidateString(u"1,a", digits));
    // This character's code is 49 + 256 = 305. Its low byte equals "1", so a check that cut the
    // code to eight bits would wrongly accept it.
    EXPECT_FALSE(TString::ValidateString(String(1, static_cast<Char>(u'1' + 256)), digits));
}

// The quoted cases show that a space before the "@" passes within quotes but not outside them, and
// that a quote escaped with a backslash is accepted; a carriage return is refused even there.
TEST(StringValidatorsTest, ValidEmailAddressAcceptsAndRejects) {
    struct Case {
        const char16_t* address;
        bool valid;
    } cases[] = {
        {u"anna.berg@hotel.dk", true},  {u"anna@mail.hotel.dk", true},   {u"\"anna berg\"@hotel.dk", true},
        {u"\"a\\\"b\"@hotel.dk", true}, {u"a+b=c@my-hotel.dk", true},    {u"a@b--c.dk", true},
        {u"anna@hoteldk", false},    // one domain part
        {u"anna@-hotel.dk", false},  // a part beginning with "-"
        {u"anna@hotel.dk.", false},  // ends with a dot
        {u"anna@hotel-.dk", false},     {u"anna.@hotel.dk", false},      {u".anna@hotel.dk", false},
        {u"an na@hotel.dk", false},     {u"anna@hot_el.dk", false},      {u"anna", false},
        {u"@hotel.dk", false},          {u"\"an\rna\"@hotel.dk", false}, {u"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TString::ValidEmailAddress(c.address), c.valid) << U8(c.address);
}

TEST(StringValidatorsTest, ValidEANNumberWantsExactlyLenDigits) {
    EXPECT_TRUE(TString::ValidEANNumber(u"5790000123456", 13));
    EXPECT_FALSE(TString::ValidEANNumber(u"579000012345", 13));
    EXPECT_FALSE(TString::ValidEANNumber(u"57900001234567", 13));
    EXPECT_FALSE(TString::ValidEANNumber(u"579000012345x", 13));
}

TEST(StringValidatorsTest, ValidateEANStripsALeadingPrefix) {
    struct Case {
        const char16_t* value;
        bool force;
        bool valid;
        const char16_t* after;
    } cases[] = {
        {u"0005790000123456", false, true, u"5790000123456"},
        {u"1005790000123456", false, false, u"1005790000123456"},
        {u"1005790000123456", true, true, u"5790000123456"},
        {u"5790000123456", false, true, u"5790000123456"},
        {u"579-0000-12345-6", false, true, u"579-0000-12345-6"},  // 13 digits: left as typed
        {u"579000012345", false, false, u"579000012345"},         // too short
    };
    for (const Case& c : cases) {
        String v = c.value;
        // Sixteen digits are three too many for 13. The surplus "000" goes without force, "100"
        // only with it, and both then leave 5790000123456.
        EXPECT_EQ(TString::ValidateEAN(v, 13, c.force), c.valid) << U8(c.value);
        // Checked after failures too: a refused text must stay as it was typed.
        EXPECT_EQ(U8(v), U8(c.after)) << U8(c.value);
    }
}

TEST(StringValidatorsTest, ValidNumberCSVKeepsWholeNumbersOfZeroOrMore) {
    // The letter, the empty piece and -3 are dropped and the rest is joined again without gaps; 0
    // counts as valid.
    EXPECT_EQ(U8(TString::ValidNumberCSV(u"1,x,,-3,0,42", u',')), "1,0,42");
    EXPECT_EQ(U8(TString::ValidNumberCSV(u"a;b", u';')), "");
    EXPECT_EQ(U8(TString::ValidNumberCSV(u"", u',')), "");
    EXPECT_EQ(U8(TString::ValidNumberCSV(u"7;8;", u';')), "7;8");
}

TEST(StringValidatorsTest, EscapeStringMakesLikeLiterals) {
    EXPECT_EQ(U8(TString::EscapeString(u"50% off")), "50[%] off");
    // The quote is doubled for the SQL literal, while "_", "[", "]" and "-" are each put in
    // brackets so that LIKE takes them literally.
    EXPECT_EQ(U8(TString::EscapeString(u"O'Brien_[x]-y")), "O''Brien[_][[]x[]][-]y");
}

TEST(StringValidatorsTest, ConvertParamEscapesAtItsBoundaryCodes) {
    struct Case {
        Char c;
        const char16_t* encoded;
    } cases[] = {
        {0, u"%00"}, {31, u"%1F"}, {32, u"+"},    {33, u"%21"},  {47, u"%2F"},  {48, u"0"},
        {57, u"9"},  {58, u"%3A"}, {60, u"%3C"},  {61, u"="},    {62, u"%3E"},  {63, u"?"},
        {64, u"@"},  {65, u"A"},   {90, u"Z"},    {91, u"%5B"},  {94, u"%5E"},  {95, u"_"},
        {96, u"`"},  {122, u"z"},  {123, u"%7B"}, {127, u"%7F"}, {255, u"%FF"}, {256, u"\u0100"},
    };
    // String(1, c) builds a text of one character even for code 0, where a plain literal would
    // end. The cases sit on both sides of the changes: 47 is escaped and 48 is not, 255 is escaped
    // and 256 passes unchanged.
    for (const Case& c : cases) EXPECT_EQ(U8(TString::ConvertParam(String(1, c.c))), U8(c.encoded)) << int(c.c);
    // The last letter's code lies below 256, so it becomes the single escape %E6, not the two
    // bytes that UTF-8 would give.
    EXPECT_EQ(U8(TString::ConvertParam(u"a b&c=\u00E6")), "a+b%26c=%E6");
}

TEST(StringValidatorsTest, ConvertTo7BitUsesTheGsmAlphabet) {
    struct Case {
        const char16_t* text;
        std::string bytes;
    } cases[] = {
        {u"@\u00A3$", std::string("\x00\x01\x02", 3)},
        {u"_\u00E9\u00C5\u00E5", "\x11\x05\x0E\x0F"},
        {u"Az09 ", "Az09 "},
        {u"\u00C4\u00D6\u00A7\u00BF\u00E0", "\x5B\x5C\x5F\x60\x7F"},
        {u"\u0394\u03A3", "\x10\x18"},
        {u"\r\n", "\r\n"},
        {u"[\u20AC", "\x5B\xAC"},  // outside the alphabet: the low byte of the code
        {u"", ""},
    };
    // std::string compares by length, so the 0x00 that stands for "@" counts as a byte and does
    // not end the text.
    for (const Case& c : cases) EXPECT_EQ(TString::ConvertTo7Bit(c.text), c.bytes) << U8(c.text);
}

TEST(StringValidatorsTest, MimeEncodesTheStandardBase64) {
    const TMimeBytes man{'M', 'a', 'n'};
    EXPECT_EQ(U8(TString::MIMEEncode(&man, 3)), "TWFu");
    // Each byte missing from the group of three gives one "=" at the end: two bytes give one, a
    // single byte gives two.
    EXPECT_EQ(U8(TString::MIMEEncode(&man, 2)), "TWE=");
    EXPECT_EQ(U8(TString::MIMEEncode(&man, 1)), "TQ==");
    EXPECT_EQ(U8(TString::MIMEEncode(&man, 0)), "");
    EXPECT_EQ(U8(TString::MIMEEncode(nullptr, 0)), "");
    const TMimeBytes all{0xFB, 0xFF, 0xBF};
    // The bits split into 62, 63, 62, 63, which are the last two characters of the alphabet, "+"
    // and "/".
    EXPECT_EQ(U8(TString::MIMEEncode(&all, 3)), "+/+/");
    // A count above the three bytes given raises, and a null pointer is accepted only with a count
    // of 0.
    EXPECT_THROW(TString::MIMEEncode(&man, 4), EMimeError);
    EXPECT_THROW(TString::MIMEEncode(nullptr, 1), EMimeError);
}

TEST(StringValidatorsTest, MimeRoundTripsLengthsZeroToFive) {
    const TMimeBytes source{0x00, 0xFF, 0x10, 0x80, 0x7F};
    for (int n = 0; n <= 5; ++n) {
        const String code = TString::MIMEEncode(&source, n);
        int discard = -1;
        const auto stream = TString::MIMEDeCode(code, discard);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->GetPosition(), 0);
        // discard is the number of padding bytes: for n = 4 it is (3 - 1) % 3 = 2, and the stream
        // then holds six bytes.
        EXPECT_EQ(discard, (3 - n % 3) % 3) << n;
        TMimeBytes bytes = stream->Bytes();
        ASSERT_EQ(bytes.size(), static_cast<size_t>(n + discard)) << n;
        // The padding bytes are cut off before comparing, since the decoder leaves them in the
        // stream.
        bytes.resize(static_cast<size_t>(n));
        EXPECT_EQ(bytes, TMimeBytes(source.begin(), source.begin() + n)) << n;
    }
}

TEST(StringValidatorsTest, MimeDecodesPaddingLineBreaksAndRejectsBadCode) {
    struct Case {
        const char16_t* code;
        std::string bytes;
        int discard;
    } cases[] = {
        {u"TWE=", std::string("Ma\0", 3), 1},
        {u"TQ==", std::string("M\0\0", 3), 2},
        {u"TWE=\r\n", std::string("Ma\0", 3), 1},  // the line break does not hide the padding
        {u"TW\r\nFu TWFu", "ManMan", 0},
        {u"TWE", "Ma", 0},  // an unpadded last group keeps its whole bytes
        {u"", "", 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 lets a case that expects 0 prove that the call set it.
        int discard = -1;
        const auto stream = TString::MIMEDeCode(c.code, discard);
        EXPECT_EQ(std::string(stream->Bytes().begin(), stream->Bytes().end()), c.bytes) << U8(c.code);
        EXPECT_EQ(discard, c.discard) << U8(c.code);
    }
    // Padding in the middle or with nothing before it fails, and so does a single left-over
    // character: its six bits do not make a byte.
    for (const char16_t* bad : {u"TW=E", u"=", u"A", u"TWFuT", u"TW==TWFu=", u"T=E="}) {
        int discard = 0;
        EXPECT_THROW(TString::MIMEDeCode(bad, discard), EMimeError) << U8(bad);
    }
    try {
        int discard = 0;
        TString::MIMEDeCode(u"TW=E", discard);
    } catch (const EMimeError& e) {
        EXPECT_EQ(U8(e.Message()), "Invalid Mime Code");
    }
}

}  // namespace
