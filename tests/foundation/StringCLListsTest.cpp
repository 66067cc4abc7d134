/*
 * Checks TString's text helpers, mainly with tables of input and expected output: cleaning,
 * searching and comparing, and splitting and joining. Positions count from 1, and 0 means not
 * found. Some helpers also write to an argument: CompareStr may rewrite the text it compares,
 * ResolveNextToken shortens its text with every token, and TaggedToString fills a result variable.
 * Their tests therefore check the variable as well as the returned value.
 */
#include "foundation/StringCL.h"
#include "platform/rtl/ResourceStrings.h"

#include <gtest/gtest.h>

TEST(StringCLClean, CharacterFilters) {
    struct Case {
        String Got, Expected;
    };
    // Some rows fix less obvious rules. TrimTrailingLineFeed removes one CR LF pair and leaves a
    // lone LF. RightTrimChars takes a set of characters: 12.500 loses its two zeros and stops at
    // the 5. With the flag true, StripInvalidChars drops leading zeros, so 0012a34 becomes 1234
    // and 000 becomes empty. FastKeepChars drops character 0x101 although the set names it.
    // LeftPadStr also cuts: 12345 at width 3 gives 123.
    const Case cases[] = {
        {TString::StripBrackets(u"[srv\\inst].[db]"), u"srv\\inst.db"},
        {TString::StripInvalidFileChars(u"a b\"c*d/e:f<g>h?i\\j|k.l-m", u"_"), u"a_b_c_d_e_f_g_h_i_j_k.l-m"},
        {TString::StripInvalidFileChars(u"a b:c", u""), u"abc"},
        {TString::StripInvalidFileChars(u"a b", u"--"), u"a--b"},
        {TString::StripInvalidComponentNameChars(u"Query-1.a b", u""), u"Query1ab"},
        {TString::StripInvalidChars(u"a1b2c3", u"abc", u"xy"), u"axbxcx"},
        {TString::StripInvalidChars(u"a1b2c3", u"abc", u""), u"abc"},
        {TString::StripInvalidChars(u"0012a34", u"0123456789", true, u'0', u""), u"1234"},
        {TString::StripInvalidChars(u"00x2a4", u"0123456789", true, u'0', u"--"), u"x2--4"},
        {TString::StripInvalidChars(u"000", u"0123456789", true, u'0', u""), u""},
        {TString::StripInvalidChars(u"0a", u"0", false, u'0', u"#"), u"0#"},
        {TString::StripInvalidSQLChars(u"O'Brien \"x\""), u"OBrien x"},
        {TString::TrimTrailingLineFeed(u"ab\r\n"), u"ab"},
        {TString::TrimTrailingLineFeed(u"ab\n"), u"ab\n"},
        {TString::TrimTrailingLineFeed(u"ab\r\n\r\n"), u"ab\r\n"},
        {TString::RightTrimChars(u"12.500", u"0."), u"12.5"},
        {TString::RightTrimChars(u"000", u"0"), u""},
        {TString::QualifyString(u"A-b+1 *\u00c5\u00e6\u00f8!?\u00e9/"), u"A-b+1*\u00c5\u00e6\u00f8/"},
        {TString::FastKeepChars(u"a1b2\u0101", TSysCharSet::Range(u'0', u'9') + TSysCharSet{u'b', 0x101}), u"1b2"},
        {TString::ExtractNumbers(u"+45 12-34 ab5"), u"4512345"},
        {TString::UpcaseFirstChar(u"aNNA mARIA \u00f8STER berg"), u"Anna Maria \u00f8ster Berg"},
        {TString::RemoveCountryCodeFromPhoneMask(u"45_99 99 99 99"), u"99 99 99 99"},
        {TString::RemoveCountryCodeFromPhoneMask(u"99 99"), u"99 99"},
        {TString::LeftPadStr(u"7", u'0', 3), u"007"},
        {TString::LeftPadStr(u"12345", u'0', 3), u"123"},
        {TString::LeftPadStr(u"abc", u'0', 3), u"abc"},
        {TString::ConcatWithWildcard(u"", u"b", u"%"), u"b"},
        {TString::ConcatWithWildcard(u"a", u"b", u"%"), u"a%b"},
        {TString::Empty(u"  x "), u"x"},
        {TString::Empty(u"  "), u"(Empty)"},
    };
    // The rows carry no name, so the index identifies the one that failed.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(U8(cases[i].Got), U8(cases[i].Expected)) << "row " << i;
}

TEST(StringCLClean, EmptyTextIsAResource) {
    // The translation applies to the whole process and must be cleared again, or later tests would
    // read this text in place of (Empty). A failed EXPECT does not leave the test, so the clearing
    // still runs.
    SetResourceTranslation({{u"StringCL.Empty", u"(Tom)"}});
    EXPECT_EQ(TString::Empty(u""), u"(Tom)");
    ClearResourceTranslation();
}

TEST(StringCLClean, HtmlTagsAndEntities) {
    struct Case {
        const char16_t *Html, *Text;
    };
    // A run of blanks and tabs shrinks to one blank, while a line break vanishes without leaving
    // one, so b and c end up joined. Entities are decoded once: the doubly escaped ampersand comes
    // out as &amp; and stays that way. Decoded angle brackets are not taken for tags.
    const Case cases[] = {
        {u"", u""},
        {u"<p>Hello <b>World</b></p>", u"HelloWorld"},  // a blank before "<" goes
        {u"<p>Hello</p> World<br>", u"Hello World"},
        {u"a  \t b\r\nc", u"a bc"},
        {u"x <br> y", u"x y"},
        {u"&lt;tag&gt; &quot;q&quot; &apos;s&apos; &amp;amp;", u"<tag> \"q\" 's' &amp;"},
        {u"<a href=\"x\">link</a>  end", u"link end"},
    };
    for (const auto& c : cases) EXPECT_EQ(U8(TString::StripHTMLTags(c.Html)), U8(c.Text)) << U8(c.Html);
}

TEST(StringCLClean, RtfControlWords) {
    struct Case {
        const char16_t *Rtf, *Text;
    };
    // A control word is removed together with a semicolon that follows it, and may also end the
    // text. Plain braces and line breaks stay. A backslash before a backslash or brace stands for
    // that character itself.
    const Case cases[] = {
        {u"{\\rtf1;Hello}", u"{Hello}"},
        {u"a\\\\b\\{c\\}", u"a\\b{c}"},
        {u"text\\par", u"text"},
        {u"x\\b;y\r\nz", u"xy\r\nz"},
    };
    for (const auto& c : cases) EXPECT_EQ(U8(TString::StripRTFTags(c.Rtf)), U8(c.Text)) << U8(c.Rtf);
}

TEST(StringCLSearch, CountsAndPositions) {
    EXPECT_EQ(TString::CharacterCount(u'a', u"banana"), 3);
    EXPECT_TRUE(TString::Unique(u"abc"));
    EXPECT_FALSE(TString::Unique(u"abca"));
    EXPECT_TRUE(TString::Unique(u""));
    // Occurrences do not overlap: aaaa holds two of aa and aaa holds one. An empty search text
    // counts as 0 and must not loop.
    EXPECT_EQ(TString::CountPos(u"aa", u"aaaa"), 2);
    EXPECT_EQ(TString::CountPos(u"aa", u"aaa"), 1);
    EXPECT_EQ(TString::CountPos(u"", u"aaa"), 0);
    EXPECT_EQ(TString::LastPos(u"a", u"banana"), 6);
    EXPECT_EQ(TString::LastPos(u"x", u"banana"), 0);
    // The list begins and ends with the separator so that its first and last entries are enclosed
    // like the others. Case is ignored.
    EXPECT_EQ(TString::PosCSV(u"b", u",A,B,C,", -1, u","), 3);  // where ",B," begins
    EXPECT_EQ(TString::PosCSV(u"d", u",A,B,C,", -1, u","), 0);
    // An empty list gives -1, which keeps it apart from the 0 for an entry that is not in the
    // list.
    EXPECT_EQ(TString::PosCSV(u"x", u"", -1, u","), -1);
    EXPECT_EQ(TString::PosCSV(u"\u00e6", u";\u00c6;", 0, u";"), 1);  // upper-cased by the locale
    // All the given texts must occur: AB is found regardless of case but CD is missing. An empty
    // list is therefore satisfied by any text.
    EXPECT_FALSE(TString::TextInString({u"AB", u"CD"}, u"xxabyy"));
    EXPECT_TRUE(TString::TextInString({u"AB"}, u"xxabyy"));
    EXPECT_TRUE(TString::TextInString({}, u"x"));
    EXPECT_TRUE(TString::IndexOf(u"abc", {u"x", u"ABC"}));
    // Whole entries are compared, so a mere beginning of ABC does not match.
    EXPECT_FALSE(TString::IndexOf(u"ab", {u"x", u"ABC"}));
}

TEST(StringCLSearch, PosTokenFindsTheEarliestEnclosedOccurrence) {
    // The square bracket is at position 3, its id at 4, the round bracket at 8. A result points at
    // the opening delimiter, not at the token.
    const String s = u"x;[id];(id)";
    EXPECT_EQ(TString::PosToken(u"id", s, 2, 2, VarArrayOf({u"(", u"["}), VarArrayOf({u")", u"]"}), false), 3);
    EXPECT_EQ(TString::PosToken(u"id", s, 2, 2, VarArrayOf({u"(", u"["}), VarArrayOf({u")", u"]"}), true), 8);
    // An opening count of 1 leaves just the round bracket in use, so the earlier [id] no longer
    // qualifies.
    EXPECT_EQ(TString::PosToken(u"id", s, 1, 2, VarArrayOf({u"(", u"["}), VarArrayOf({u")", u"]"}), false), 8);
    EXPECT_EQ(TString::PosToken(u"id", s, 0, 0, u"[", u"]", false), 3);  // single values ignore the counts
    // Without an opening delimiter the match begins at the token itself, one place further on.
    EXPECT_EQ(TString::PosToken(u"id", s, 0, 0, Null(), u"]", false), 4);
    EXPECT_EQ(TString::PosToken(u"zz", s, 0, 0, u"[", u"]", false), 0);
    // A count larger than the array must not lead to reading past its end.
    EXPECT_EQ(TString::PosToken(u"id", s, 5, 1, VarArrayOf({u"("}), VarArrayOf({u")"}), false), 8);
}

TEST(StringCLSearch, CompareStrOptions) {
    // A variable, not a literal, because CompareStr can change its first argument. It is set
    // afresh wherever an earlier call may have altered it.
    String s = u"abc";
    EXPECT_EQ(TString::CompareStr(s, u"ABC", {coCaseInsensitive}), 0);
    EXPECT_EQ(s, u"ABC");  // the caller's text became upper case
    s = u"abc";
    EXPECT_NE(TString::CompareStr(s, u"ABC", {}), 0);
    EXPECT_EQ(s, u"abc");
    s = u"a1b2";
    // By character, the question is whether the characters of s occur in the other text; 1 and 2
    // do not, so the result is not 0.
    EXPECT_EQ(TString::CompareStr(s, u"ab", {coByChar}), 2);
    EXPECT_EQ(s, u"a1b2");
    EXPECT_EQ(TString::CompareStr(s, u"AB", {coByChar, coCaseInsensitive, coRemoveInvalidChars}), 2);
    // The text was both upper-cased and stripped: a1b2 became A1B2, then lost the 1 and the 2.
    EXPECT_EQ(s, u"AB");
    s = u"ba";
    EXPECT_EQ(TString::CompareStr(s, u"ab", {coByChar}), 0);  // differ, but every character occurs
    s = u"x";
    EXPECT_GT(TString::CompareStr(s, u"", {coByChar}), 0);  // an empty text: the plain comparison
    s = u"a1";
    EXPECT_EQ(TString::CompareStr(s, u"ab", {coRemoveInvalidChars}) != 0, true);
    EXPECT_EQ(s, u"a1");  // without coByChar nothing is removed
}

TEST(StringCLTokens, ResolveNextTokenEatsTheText) {
    // Every call cuts off the token and its separator. An empty result does not by itself mean the
    // end: the last case returns an empty token while x is still waiting, so a loop has to test
    // the remaining text.
    String s = u"a;b;";
    EXPECT_EQ(TString::ResolveNextToken(s, u';'), u"a");
    EXPECT_EQ(s, u"b;");
    EXPECT_EQ(TString::ResolveNextToken(s, u';'), u"b");
    EXPECT_EQ(s, u"");
    EXPECT_EQ(TString::ResolveNextToken(s, u';'), u"");
    s = u"abc";
    EXPECT_EQ(TString::ResolveNextToken(s, u';'), u"abc");
    EXPECT_EQ(s, u"");
    s = u";x";
    EXPECT_EQ(TString::ResolveNextToken(s, u';'), u"");
    EXPECT_EQ(s, u"x");
}

TEST(StringCLTokens, ExplodeImplodeAndLists) {
    // A separator at either end yields an empty element there, whereas an empty text yields no
    // elements at all.
    EXPECT_EQ(TString::Explode(u"a,b,", u","), (ShortStringArray{u"a", u"b", u""}));
    EXPECT_EQ(TString::Explode(u",a", u","), (ShortStringArray{u"", u"a"}));
    EXPECT_EQ(TString::Explode(u"a::b", u"::"), (ShortStringArray{u"a", u"b"}));
    EXPECT_TRUE(TString::Explode(u"", u",").empty());
    EXPECT_EQ(TString::Implode({u"a", u"", u"b"}, u';'), u"a;;b");
    EXPECT_EQ(TString::Implode({}, u';'), u"");
    String csv = TString::ArrayToCSV(u",", u"'", u"'", {u"x", u"y"});
    EXPECT_EQ(csv, u"'x','y'");
    // Equal arguments must give equal text again, so nothing may carry over from the first call.
    csv = TString::ArrayToCSV(u",", u"'", u"'", {u"x", u"y"});
    EXPECT_EQ(csv, u"'x','y'");
    EXPECT_EQ(TString::ArrayToCSV(u" ", u"[", u"]", {}), u"");
    EXPECT_EQ(TString::StringArrayElementMaxLength({u"ab", u"abcd", u""}), 4);
    EXPECT_EQ(TString::StringArrayElementMaxLength({}), 0);
}

TEST(StringCLTokens, Tags) {
    // Both the tag name and the value are trimmed before they are joined.
    EXPECT_EQ(TString::TagAdd(u" Name ", u" Berg "), u"<Name>Berg</Name>");
    String v = u"junk";
    EXPECT_TRUE(TString::TaggedToString(u"Name", u"x<Name>Berg</Name>y", v));
    EXPECT_EQ(v, u"Berg");
    // True means that the opening tag was found, not that a value could be read. Without a closing
    // tag after it the result is emptied, as it also is when the function returns false.
    EXPECT_TRUE(TString::TaggedToString(u"Name", u"<Name>Berg", v));
    EXPECT_EQ(v, u"");  // no closing tag
    EXPECT_TRUE(TString::TaggedToString(u"Name", u"</Name><Name>Berg", v));
    EXPECT_EQ(v, u"");  // the closing tag comes first
    v = u"junk";
    EXPECT_FALSE(TString::TaggedToString(u"Name", u"<Other>x</Other>", v));
    EXPECT_EQ(v, u"");
    // The default replaces Null, while an unassigned Variant becomes an empty text.
    EXPECT_EQ(TString::VarToStrDef(Null(), u"-"), u"-");
    EXPECT_EQ(TString::VarToStrDef(12, u"-"), u"12");
    EXPECT_EQ(TString::VarToStrDef(Variant(), u"-"), u"");
}
