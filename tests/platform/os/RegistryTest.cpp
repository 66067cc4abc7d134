#include "platform/os/Registry.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(Registry, KeysAndValuesIgnoreCaseAndSurviveTheFileForm) {
    TMemoryRegistry R;
    EXPECT_FALSE(R.WriteString(TRegRoot::CurrentUser, u"Software\\Velmora", u"Last", u"x"));  // no key yet
    ASSERT_TRUE(R.CreateKey(TRegRoot::CurrentUser, u"Software\\Velmora\\Login"));
    EXPECT_TRUE(R.KeyExists(TRegRoot::CurrentUser, u"SOFTWARE\\velmora"));
    EXPECT_FALSE(R.KeyExists(TRegRoot::LocalMachine, u"Software\\Velmora"));
    ASSERT_TRUE(R.WriteString(TRegRoot::CurrentUser, u"Software\\Velmora\\Login", u"Terminal", u"T1\tA\\B\r\n"));
    TRegValue Bin;
    Bin.Kind = TRegValue::TKind::Binary;
    Bin.Bytes = std::string("\x00\xff\x10", 3);
    ASSERT_TRUE(R.WriteValue(TRegRoot::CurrentUser, u"Software\\Velmora\\Login", u"Blob", Bin));
    TRegValue Num;
    Num.Kind = TRegValue::TKind::Integer;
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

// A store file damaged by hand or by a broken disk is a clear error naming the file and the line, and
// the content held before stays; integer values of every width Save writes still read.
TEST(Registry, DamagedStoreFailsNamingTheLine) {
    TMemoryRegistry R;
    R.Load("K\t0\tSoftware\nV\ti\tOld\t7\n");
    const char* const damaged[] = {"x", "99999999999999999999", "4294967296", "-1", " 5", "12abc"};
    for (const char* value : damaged) {
        try {
            R.Load(std::string("K\t0\tSoftware\nV\ts\tName\tText\nV\ti\tCount\t") + value + "\n", u"store.txt");
            ADD_FAILURE() << value << " was read";
        } catch (const EReadError& E) {
            EXPECT_EQ(E.Message(), u"store.txt, line 3: '" + Utf8ToString(value) +
                                       u"' is not an integer value from 0 to 4294967295");
        }
        EXPECT_EQ(R.ReadValue(TRegRoot::CurrentUser, u"Software", u"Old")->Integer, 7u) << value;
        EXPECT_FALSE(R.ReadValue(TRegRoot::CurrentUser, u"Software", u"Name").has_value()) << value;
    }
    for (const auto& [text, value] : {std::pair<const char*, uint32_t>{"", 0}, {"0", 0}, {"4294967295", 4294967295u}}) {
        R.Load(std::string("K\t0\tSoftware\nV\ti\tCount\t") + text + "\n");
        EXPECT_EQ(R.ReadValue(TRegRoot::CurrentUser, u"Software", u"Count")->Integer, value) << text;
    }
}

// Names compare as the Windows registry compares them: without regard to the case of any letter, each
// letter on its own ("ß" is not "SS"). The store the Linux build keeps is the in-memory one written to a
// file; the Windows build's is the system's, checked here on a key of its own.
TEST(Registry, NamesIgnoreTheCaseOfEveryLetter) {
    TMemoryRegistry Memory;
    std::vector<TRegistryStore*> Stores{&Memory};
#ifdef _WIN32
    Stores.push_back(&Registry());
#endif
    const String Key = u"Software\\Velmora\\Tests\\LetterCase";
    for (TRegistryStore* S : Stores) {
        ASSERT_TRUE(S->CreateKey(TRegRoot::CurrentUser, Key + u"\\Gr\u00f6\u00dfe \u0418\u043c\u044f"));
        EXPECT_TRUE(S->KeyExists(TRegRoot::CurrentUser, Key + u"\\GR\u00d6\u00dfE \u0418\u041c\u042f"));
        EXPECT_FALSE(S->KeyExists(TRegRoot::CurrentUser, Key + u"\\GR\u00d6SSE \u0418\u041c\u042f"));
        ASSERT_TRUE(S->WriteString(TRegRoot::CurrentUser, Key, u"\u00d6lfeld \u0141\u00f3d\u017a", u"1"));
        ASSERT_TRUE(S->WriteString(TRegRoot::CurrentUser, Key, u"Stra\u00dfe", u"2"));
        EXPECT_EQ(S->ReadString(TRegRoot::CurrentUser, Key, u"\u00f6LFELD \u0142\u00d3D\u0179"), u"1");
        EXPECT_EQ(S->ReadString(TRegRoot::CurrentUser, Key, u"STRA\u00dfE"), u"2");
        EXPECT_FALSE(S->ReadString(TRegRoot::CurrentUser, Key, u"STRASSE").has_value());
        ASSERT_TRUE(
            S->WriteString(TRegRoot::CurrentUser, Key, u"\u00f6lfeld \u0142\u00f3d\u017a", u"3"));  // the same name
        EXPECT_EQ(S->ReadString(TRegRoot::CurrentUser, Key, u"\u00d6lfeld \u0141\u00f3d\u017a"), u"3");
        EXPECT_TRUE(S->DeleteValue(TRegRoot::CurrentUser, Key, u"\u00d6LFELD \u0141\u00d3D\u0179"));
        EXPECT_TRUE(S->DeleteValue(TRegRoot::CurrentUser, Key, u"stra\u00dfe"));
        EXPECT_FALSE(S->ReadString(TRegRoot::CurrentUser, Key, u"Stra\u00dfe").has_value());
    }
}

TEST(Registry, StoreInUseIsReplaceable) {
    TMemoryRegistry Mine;
    TRegistryStore* Previous = SetRegistry(&Mine);
    EXPECT_EQ(&Registry(), &Mine);
    SetRegistry(Previous);
    EXPECT_NE(&Registry(), &Mine);
}

}  // namespace
