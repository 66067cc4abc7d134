// The personnel constants: the personnel list's columns named from the catalog, the login parameters,
// the user-group names, and the master credential configured as a salted hash.
#include "common/TestEnv.h"
#include "catalog/VelmoraFX.h"
#include "domain/personnel/PersonelKL.h"
#include "domain/personnel/PersonelTL.h"
#include "domain/personnel/PersonnelFX.h"
#include "platform/crypto/PasswordHash.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Sets or unsets the master credential's variables for one test and starts the unit again with them;
// the unit starts once more without them at the end.
class MasterCredential : public ::testing::Test {
protected:
    void TearDown() override { Configure(nullptr, nullptr); }
    // A null value leaves its variable unset. Both variables are in place before Initialization
    // runs, so a test can ask about the credential as soon as this returns.
    static void Configure(const char* User, const char* Hash) {
        for (auto [name, value] :
             {std::pair{"VELMORA_MASTER_USER", User}, std::pair{"VELMORA_MASTER_PASSWORD_HASH", Hash}})
            SetTestEnv(name, value);
        PersonelKL::Initialization();
    }
};

// Each thread stores the address of the first column it is given. Eight equal addresses mean that
// one set was made, however the threads met.
TEST(PersonelKL, ThreadsThatFirstAskForTheColumnsAtOnceShareOneNamedSet) {
    PersonelKL::Initialization();
    // One slot per thread, sized before they start. The threads write different elements, so they
    // need no lock as long as the vector does not grow.
    std::vector<const TColumnProperty*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop variable moves on while the thread runs.
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = PersonelColumns().data(); });
    // The slots may be read only after the joins, and a std::thread destroyed while still joinable
    // would end the program.
    for (std::thread& t : threads) t.join();
    for (const TColumnProperty* s : seen) EXPECT_EQ(s, seen[0]);
    // Sharing alone would also hold for a set without names, so one name is checked too.
    EXPECT_EQ(seen[0][2].FieldName, VelmoraDef->Personel()->LastName());
}

TEST(PersonelKL, TheColumnsAreNamedFromTheCatalogAtStartUp) {
    // An earlier test may have started the unit, so it is stopped first to get the columns back to
    // their unnamed state.
    PersonelKL::Finalization();
    for (const TColumnProperty& c : PersonelColumns()) EXPECT_EQ(c.FieldName, u"");  // before the start-up
    PersonelKL::Initialization();
    const auto& cols = PersonelColumns();
    // Samples by row. The expected names come from the catalog itself, while captions and widths
    // are written out; a column inserted before a sampled row shifts it and fails here.
    const struct {
        int Row;
        const String& Column;
        const char16_t* Caption;
        int Width;
    } rows[] = {
        {0, VelmoraDef->Personel()->UserIDCode(), u"User ID", -1},
        {2, VelmoraDef->Personel()->LastName(), u"Last name", 128},
        {8, VelmoraDef->Personel()->ZipCodeNumber(), u"Zipcode", -1},
        {9, VelmoraDef->Personel()->EmploymentDate(), u"Employmentdate", -1},
        {13, VelmoraDef->Personel()->MobilePhoneNumber(), u"Cellphone", 64},
        {20, VelmoraDef->Personel()->MarkAsDeleted(), u"Marked as deleted", 96},
        {23, VelmoraDef->Personel()->WorkDayEnd(), u"Workday end", -1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Row);
        EXPECT_EQ(cols[r.Row].FieldName, r.Column);
        EXPECT_EQ(cols[r.Row].Caption, r.Caption);
        EXPECT_EQ(cols[r.Row].Width, r.Width);
    }
    // The samples above leave most rows unseen, so these two counts run over the whole list; each
    // comparison adds 1 or 0.
    int sorted = 0, unsized = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        EXPECT_NE(cols[i].FieldName, u"");
        EXPECT_GE(VelmoraDef->Personel()->Exist(cols[i].FieldName), 0) << U8(cols[i].FieldName);
        EXPECT_EQ(cols[i].Field, u"");
        EXPECT_FALSE(cols[i].LockedWidth || cols[i].LookUp);
        sorted += cols[i].SortOrder != sortNone;
        unsized += cols[i].Width == -1;
    }
    EXPECT_EQ(cols[2].SortOrder, sortAscending);
    // With row 2 known to be sorted, a count of one means that no other column is.
    EXPECT_EQ(sorted, 1);
    EXPECT_EQ(unsized, 9);
}

// Entries are checked by position, and the group names by their enum ordinal, so a list and its
// order have to change together.
TEST(PersonelKL, LoginParametersAndUserGroupNames) {
    EXPECT_EQ(LoginParamNames()[0], u"Help");
    EXPECT_EQ(LoginParamNames()[5], u"Nopic");
    EXPECT_EQ(LoginParamNames()[9], u"Project");
    EXPECT_EQ(LoginParamDescriptions()[6], u"Overrides the actual terminal name");
    EXPECT_EQ(LoginParamDescriptions()[8], u"Client started to run scheduled");
    EXPECT_EQ(UserGroupNames()[ugNone], u"<None>");
    EXPECT_EQ(UserGroupNames()[ugPowerUser], u"Poweruser");
}

TEST_F(MasterCredential, TheConfiguredCredentialMatchesWithoutRegardToCase) {
    // A hash cannot be compared without regard to case, so the typed password must be brought to
    // capitals before it is hashed. The configured hash is therefore made of the capital form.
    const std::string hash = U8(PasswordHash::Make(u"S\u00c6RLIG-42", 1000));
    Configure("Service", hash.c_str());
    EXPECT_EQ(MasterUserName(), u"Service");
    const struct {
        const char16_t* Name;
        const char16_t* Password;
        bool NameMatches, PasswordMatches;
    } cases[] = {
        {u"Service", u"S\u00c6RLIG-42", true, true},
        {u"SERVICE", u"s\u00e6rlig-42", true, true},  // both without regard to case, letters beyond ASCII too
        {u"service", u"wrong", true, false},
        {u"Servic", u"S\u00c6RLIG-42", false, true},
        {u"", u"", false, false},
    };
    // Name and password are judged apart: the cut name "Servic" fails while the right password
    // beside it still matches.
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.Name));
        EXPECT_EQ(IsMasterUserName(c.Name), c.NameMatches);
        EXPECT_EQ(IsMasterPassword(c.Password), c.PasswordMatches);
    }
}

TEST_F(MasterCredential, TheMasterLoginCheckNeedsTheNameAndThenThePassword) {
    const std::string hash = U8(PasswordHash::Make(u"GEHEIM", 1000));
    Configure("Service", hash.c_str());
    EXPECT_EQ(TPersonnelFX::MasterLoginCheck(u"service", u"GEHEIM"), mlsFullMatch);
    EXPECT_EQ(TPersonnelFX::MasterLoginCheck(u"SERVICE", u"geheim"), mlsFullMatch);
    EXPECT_EQ(TPersonnelFX::MasterLoginCheck(u"service", u"wrong"), mlsUserNameMatch);
    // The name decides first. A right password under another name gives no match, not a partial
    // one.
    EXPECT_EQ(TPersonnelFX::MasterLoginCheck(u"anna", u"GEHEIM"), mlsNoMatch);
    EXPECT_TRUE(TPersonnelFX::IsMasterLogin(u"Service", u"Geheim"));
    EXPECT_FALSE(TPersonnelFX::IsMasterLogin(u"Service", u"wrong"));
    // With the variables gone, an empty login must not equal the missing credential, and the
    // earlier one must no longer work.
    Configure(nullptr, nullptr);
    EXPECT_EQ(TPersonnelFX::MasterLoginCheck(u"", u""), mlsNoMatch);
    EXPECT_EQ(TPersonnelFX::MasterLoginCheck(u"service", u"GEHEIM"), mlsNoMatch);
}

TEST_F(MasterCredential, AHashMadeForTheMasterPasswordIsOfItsCapitals) {
    const std::string hash = U8(MakeMasterPasswordHash(u"geheim"));
    // rfind with position 0 tests only the beginning of the text, so 0 means that the hash starts
    // with this prefix.
    EXPECT_EQ(hash.rfind("pbkdf2-sha256$600000$", 0), 0u) << hash;
    // PasswordHash::Matches is given the capitals directly, which shows that "geheim" was
    // capitalized before hashing.
    EXPECT_TRUE(PasswordHash::Matches(u"GEHEIM", Utf8ToString(hash)));
    Configure("Service", hash.c_str());
    EXPECT_TRUE(IsMasterPassword(u"GeHeIm"));
}

TEST_F(MasterCredential, AnUnsetEmptyOrUnreadableCredentialMatchesNothing) {
    // A readable hash that the empty password really fits, so the last case is refused because of
    // its emptiness and not because of a bad format.
    const std::string hashOfEmpty = U8(PasswordHash::Make(u"", 10));
    const struct {
        const char* What;
        const char* User;
        const char* Hash;
    } cases[] = {
        {"unset", nullptr, nullptr},
        {"empty", "", ""},
        {"blank", "  ", " "},
        {"a hash that is no hash", "Service", "GEHEIM"},
        {"only a name", "Service", nullptr},
        {"even a hash of the empty text", "", hashOfEmpty.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case replaces both variables, so nothing of the case before remains.
        Configure(c.User, c.Hash);
        EXPECT_FALSE(IsMasterUserName(u""));
        // Two blanks are exactly the name set in the "blank" case, and still no match.
        EXPECT_FALSE(IsMasterUserName(u"  "));
        EXPECT_FALSE(IsMasterPassword(u"GEHEIM"));
        EXPECT_FALSE(IsMasterPassword(u""));
    }
}

}  // namespace
