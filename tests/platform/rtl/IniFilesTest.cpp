/*
 * Loads one ini text into the reader and looks values up in it: names match without letter case,
 * the first of two equal keys wins, and a value runs to the end of its line.
 */
#include "platform/rtl/IniFiles.h"

#include <gtest/gtest.h>

TEST(IniFile, FollowsTheWindowsRules) {
    TIniFile ini(u"");
    ini.SetText(u"; comment\r\n[Database]\r\nServerName = SRV01 ; not a comment\r\nserverNAME=second\r\nEmpty=\r\n"
                u"Quoted=\"a b\"\r\n[database]\r\nDatabaseName=late\r\n[DATABASE]\r\n");
    EXPECT_EQ(ini.ReadString(u"DATABASE", u"servername", u"x"), u"SRV01 ; not a comment");
    EXPECT_EQ(ini.ReadString(u"Database", u"Empty", u"x"), u"");
    EXPECT_EQ(ini.ReadString(u"Database", u"Missing", u"x"), u"x");
    EXPECT_EQ(ini.ReadString(u"Database", u"Quoted", u"x"), u"a b");
    EXPECT_EQ(ini.ReadString(u"Database", u"DatabaseName", u"x"), u"late");  // a repeated section adds to the first
    EXPECT_FALSE(ini.SectionExists(u"Online"));
    // A path that does not exist raises nothing on construction; each lookup then falls back to
    // its default.
    EXPECT_EQ(TIniFile(u"/nonexistent/UserId.Sys").ReadString(u"Database", u"ServerName", u"d"), u"d");
}
