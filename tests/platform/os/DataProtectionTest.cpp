// Per-user protection of small secrets: the round trip, a changed or foreign blob refused, and a key
// file that others could read or that is reached through a link never used.
#include "platform/os/DataProtection.h"

#include "common/TargetSkips.h"
#include "common/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

using namespace OsDataProtection;

class DataProtectionTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        KeyDir = Folder / "keys";
        SetKeyFolder(Utf8ToString(KeyDir.string()));
    }
    void TearDown() override {
        SetKeyFolder(String());
        TempFolderTest::TearDown();
    }
    std::filesystem::path KeyDir;
};

TEST_F(DataProtectionTest, WhatIsProtectedComesBackAndIsNotStoredInTheClear) {
    std::string blob, back;
    ASSERT_TRUE(Protect("Secret42", blob));
    EXPECT_EQ(blob.find("Secret42"), std::string::npos);
    ASSERT_TRUE(Unprotect(blob, back));
    EXPECT_EQ(back, "Secret42");
    std::string again;
    ASSERT_TRUE(Protect("Secret42", again));
    EXPECT_NE(again, blob);  // a fresh nonce each time
}

TEST_F(DataProtectionTest, TheKeyFileIsTheUsersAlone) {
    SKIP_ON_WINDOWS("the system keeps the user's key");
    std::string blob;
    ASSERT_TRUE(Protect("Secret42", blob));
    struct stat st {};
    ASSERT_EQ(stat((KeyDir / "user.key").string().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DataProtectionTest, AChangedBlobOrOneOfAnotherKeyIsRefused) {
    std::string blob, out;
    ASSERT_TRUE(Protect("Secret42", blob));
    EXPECT_FALSE(Unprotect("Secret42", out));  // an old value in the clear is no blob
    EXPECT_FALSE(Unprotect(std::string(), out));
    // Windows: the system's blob, whose checks are the system's (Wine's do not cover every byte), and
    // one key per user.
    SKIP_ON_WINDOWS("the system's data protection checks its own blobs and keeps one key per user");
    std::string changed = blob;
    changed[changed.size() / 2] ^= 1;
    EXPECT_FALSE(Unprotect(changed, out));
    SetKeyFolder(Utf8ToString((Folder / "other").string()));
    std::string other;
    ASSERT_TRUE(Protect("x", other));  // makes the other key
    EXPECT_FALSE(Unprotect(blob, out));
}

TEST_F(DataProtectionTest, AKeyFileOthersMayReadOrALinkIsNotUsed) {
    SKIP_ON_WINDOWS("the system keeps the user's key");
    std::string blob, out;
    ASSERT_TRUE(Protect("Secret42", blob));
    chmod((KeyDir / "user.key").string().c_str(), 0644);
    EXPECT_FALSE(Unprotect(blob, out));
    EXPECT_FALSE(Protect("y", out));
    chmod((KeyDir / "user.key").string().c_str(), 0600);
    std::filesystem::rename(KeyDir / "user.key", Folder / "planted.key");
    std::filesystem::create_symlink(Folder / "planted.key", KeyDir / "user.key");
    EXPECT_FALSE(Unprotect(blob, out));
    EXPECT_FALSE(Protect("y", out));
}

}  // namespace
