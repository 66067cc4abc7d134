// A fresh temporary folder per test, made the current folder while the test runs (the daily log goes to
// "Logs" under it), removed afterwards; and a manual clock in place so that waits cost nothing.
#pragma once

#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

class TempFolderTest : public ::testing::Test {
protected:
    TempFolderTest() : FClock(EncodeDate(2014, 12, 31) + EncodeTime(7, 5, 3, 9)), FScope(FClock) {}

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Folder = std::filesystem::temp_directory_path() / ("velmora-" + std::string(info->test_suite_name()) + "-" +
                                                           info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        FSavedDir = GetCurrentDir();
        SetCurrentDir(Utf8ToString(Folder.string()));
    }
    void TearDown() override {
        SetCurrentDir(FSavedDir);
        std::filesystem::remove_all(Folder);
    }

    String Root() const { return Utf8ToString(Folder.string()); }
    // A path from UTF-8 bytes: a plain string would be read in the ANSI code page on Windows.
    static std::filesystem::path Utf8Path(const std::string& Name) { return std::u8string(Name.begin(), Name.end()); }
    TManualClock& TestClock() { return FClock; }

    static std::string ReadBytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The daily log of this test program for the clock's day, empty when there is none.
    std::string LogText() const {
        const auto logs = Folder / "Logs";
        if (!std::filesystem::exists(logs)) return std::string();
        std::string all;
        for (const auto& e : std::filesystem::directory_iterator(logs)) all += ReadBytes(e.path());
        return all;
    }

    std::filesystem::path Folder;

private:
    TManualClock FClock;
    TClockScope FScope;
    String FSavedDir;
};
