/*
 * Drives the in-memory registry store and the replaceable store behind Registry(). Values of three
 * kinds go into one store, through its saved form into a second, and are read back there, partly
 * under other letter cases; a second test swaps the global store and puts the previous one back.
 */
#include "platform/os/Registry.h"

#include <gtest/gtest.h>

namespace {

TEST(Registry, KeysAndValuesIgnoreCaseAndSurviveTheFileForm) {
    TMemoryRegistry R;
    EXPECT_FALSE(R.WriteString(TRegRoot::CurrentUser, u"Software\\Velmora", u"Last", u"x"));   // no key yet
    ASSERT_TRUE(R.CreateKey(TRegRoot::CurrentUser, u"Software\\Velmora\\Login"));
    EXPECT_TRUE(R.KeyExists(TRegRoot::CurrentUser, u"SOFTWARE\\velmora"));
    EXPECT_FALSE(R.KeyExists(TRegRoot::LocalMachine, u"Software\\Velmora"));
    ASSERT_TRUE(R.WriteString(TRegRoot::CurrentUser, u"Software\\Velmora\\Login", u"Terminal", u"T1\tA\\B\r\n"));
    TRegValue Bin;
    Bin.Kind = TRegValue::TKind::Binary;
    // The length is given because the data starts with a zero byte, which would end a plain C
    // string at once.
    Bin.Bytes = std::string("\x00\xff\x10", 3);
    ASSERT_TRUE(R.WriteValue(TRegRoot::CurrentUser, u"Software\\Velmora\\Login", u"Blob", Bin));
    TRegValue Num;
    Num.Kind = TRegValue::TKind::Integer;
    // Above 2147483647, so a signed 32-bit step in the file form would change it.
    Num.Integer = 4000000000u;
    ASSERT_TRUE(R.WriteValue(TRegRoot::CurrentUser, u"Software\\Velmora\\Login", u"Count", Num));

    TMemoryRegistry Copy;
    Copy.Load(R.Save());
    EXPECT_EQ(Copy.ReadString(TRegRoot::CurrentUser, u"software\\velmora\\login", u"TERMINAL"), u"T1\tA\\B\r\n");
    EXPECT_EQ(Copy.ReadValue(TRegRoot::CurrentUser, u"Software\\Velmora\\Login", u"Blob")->Bytes, Bin.Bytes);
    EXPECT_EQ(Copy.ReadValue(TRegRoot::CurrentUser, u"Software\\Velmora\\Login", u"Count")->Integer, 4000000000u);
    EXPECT_EQ(Copy.SubKeyNames(TRegRoot::CurrentUser, u"Software"), std::vector<String>{u"Velmora"});
    EXPECT_TRUE(Copy.DeleteValue(TRegRoot::CurrentUser, u"Software\\Velmora\\Login", u"Terminal"));
    EXPECT_FALSE(Copy.ReadString(TRegRoot::CurrentUser, u"Software\\Velmora\\Login", u"Terminal").has_value());
}

TEST(Registry, StoreInUseIsReplaceable) {
    TMemoryRegistry Mine;
    TRegistryStore* Previous = SetRegistry(&Mine);
    EXPECT_EQ(&Registry(), &Mine);
    // Mine is local, so the previous store must be back before it goes out of scope.
    SetRegistry(Previous);
    EXPECT_NE(&Registry(), &Mine);
}

}  // namespace
