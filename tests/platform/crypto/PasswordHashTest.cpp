// Stored password hashes: the known PBKDF2-HMAC-SHA-256 values, the stored form, and what matches.
#include "platform/crypto/PasswordHash.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Writes each byte as two lower-case hex digits, the high half first, so 0x1f gives "1f". The
// bytes are read as unsigned char because a negative char would index Digits below zero.
std::string Hex(const std::string& Bytes) {
    static const char Digits[] = "0123456789abcdef";
    std::string h;
    for (unsigned char b : Bytes) {
        h += Digits[b >> 4];
        h += Digits[b & 15];
    }
    return h;
}

// The last case asks for 40 bytes, more than the 32 that one SHA-256 output gives, so a second
// block has to be derived and cut short.
TEST(PasswordHash, DerivesThePublishedPbkdf2Sha256Values) {
    const struct {
        const char* Password;
        const char* Salt;
        uint32_t Iterations;
        size_t Length;
        const char* Key;
    } cases[] = {
        {"password", "salt", 1, 32, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
        {"password", "salt", 2, 32, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"},
        {"password", "salt", 4096, 32, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 40,
         "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Password);
        EXPECT_EQ(Hex(PasswordHash::DeriveSha256(c.Password, c.Salt, c.Iterations, c.Length)), c.Key);
    }
}

TEST(PasswordHash, AStoredHashCarriesItsCostAndAFreshSalt) {
    const String a = PasswordHash::Make(u"GEHEIM", 1000);
    const String b = PasswordHash::Make(u"GEHEIM", 1000);
    EXPECT_EQ(a.rfind(u"pbkdf2-sha256$1000$", 0), 0u) << U8(a);
    // 19 characters of prefix, 32 of salt, a dollar sign and 64 of key make 116.
    EXPECT_EQ(a.size(), String(u"pbkdf2-sha256$1000$").size() + 32 + 1 + 64);
    EXPECT_NE(a, b);  // salted
    // Pos counts from 1 and answers 0 for no match, so the password does not show in the stored
    // text.
    EXPECT_EQ(Pos(u"GEHEIM", a), 0);
    EXPECT_TRUE(PasswordHash::Matches(u"GEHEIM", a));
    EXPECT_TRUE(PasswordHash::Matches(u"GEHEIM", b));
    EXPECT_FALSE(PasswordHash::Matches(u"GEHEIm", a));
    EXPECT_FALSE(PasswordHash::Matches(u"", a));
    EXPECT_TRUE(PasswordHash::Matches(u"\u00c6BLE", PasswordHash::Make(u"\u00c6BLE", 10)));
    EXPECT_THROW(PasswordHash::Make(u"x", 0), Exception);
}

TEST(PasswordHash, AnEmptyOrMalformedStoredHashMatchesNothing) {
    const String good = PasswordHash::Make(u"GEHEIM", 10);
    // Salt and key are cut out of a real hash by position, so that most texts below can be spoiled
    // in just one place.
    const String salt = good.substr(String(u"pbkdf2-sha256$10$").size(), 32);
    const String key = good.substr(good.size() - 64);
    for (const String& stored :
         {String(), String(u"GEHEIM"), String(u"pbkdf2-sha256$10$") + salt, u"pbkdf2-sha1$10$" + salt + u"$" + key,
          u"pbkdf2-sha256$0$" + salt + u"$" + key, u"pbkdf2-sha256$99999999999$" + salt + u"$" + key,
          u"pbkdf2-sha256$x$" + salt + u"$" + key, u"pbkdf2-sha256$10$zz$" + key,
          u"pbkdf2-sha256$10$" + salt + u"$" + key + u"0", u"pbkdf2-sha256$10$" + salt + u"$" + key + u"$"}) {
        SCOPED_TRACE(U8(stored));
        EXPECT_FALSE(PasswordHash::Matches(u"GEHEIM", stored));
        EXPECT_FALSE(PasswordHash::Matches(u"", stored));
    }
    // The same pieces put together unspoiled do match, so the refusals above come from the damage
    // and not from a wrong cut.
    EXPECT_TRUE(PasswordHash::Matches(u"GEHEIM", u"pbkdf2-sha256$10$" + salt + u"$" + key));
}

}  // namespace
