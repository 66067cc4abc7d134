// A fresh embedded hotel database for a settings test: nothing cached in the catalogue, the system date
// read again, nobody logged in unless the test logs a user in, and silent reports collected.
#pragma once

#include "domain/DomainFixture.h"
#include "domain/settings/HotelSetupFX.h"
#include "domain/settings/HotelSetupHooks.h"
#include "domain/settings/HotelSetupKL.h"

#include <vector>

class SettingsTest : public DomainTest {
protected:
    void SetUp() override {
        DomainTest::SetUp();
        if (IsSkipped()) return;
        ForgetCache();
        THotelSetupFX::ReloadSystemDate();
        User() = 0;
        Reports().clear();
        HotelSetupHooks::SetLoggedInUser(&CurrentUser);
        HotelSetupHooks::SetSilentReport(&CollectReport);
    }
    void TearDown() override {
        if (IsSkipped()) return DomainTest::TearDown();
        HotelSetupHooks::SetLoggedInUser(nullptr);
        HotelSetupHooks::SetSilentReport(nullptr);
        ForgetCache();
        DomainTest::TearDown();
    }

    static void ForgetCache() {
        for (TSettingRecord& R : SettingRecords()) {
            R.Loaded = -1;
            R.Cached.clear();
        }
    }
    // A stored global value.
    void Store(const String& AKey, const String& AValue) {
        Exec(u"INSERT INTO HotelSetup (SEARCHKEY, KeyValue) VALUES (?, ?)", {Variant(AKey), Variant(AValue)});
    }
    // A hotel's own value of the stored setting AKey.
    void StoreForHotel(const String& AKey, int ACustomerNumber, const String& AValue) {
        Exec(u"INSERT INTO HotelSetupValue (KeyValue) VALUES (?)", {Variant(AValue)});
        Exec(u"INSERT INTO HotelSetupValueXTab (HotelSetupNumber, CustomerNumber, FK_ValueNumber) "
             u"SELECT HotelSetUpNumber, ?, (SELECT MAX(PK_ValueNumber) FROM HotelSetupValue) FROM HotelSetup "
             u"WHERE SEARCHKEY = ?",
             {Variant(ACustomerNumber), Variant(AKey)});
    }
    int RowNumberOf(const String& AKey) {
        return One(u"SELECT HotelSetUpNumber FROM HotelSetup WHERE SEARCHKEY = ?", {Variant(AKey)}).AsInteger();
    }

    struct TReport {
        String ClassName, Message, Extra;
    };
    static int& User() {
        static int U = 0;
        return U;
    }
    static std::vector<TReport>& Reports() {
        static std::vector<TReport> R;
        return R;
    }

private:
    static int CurrentUser() { return User(); }
    static void CollectReport(const Exception& E, const String& Extra) {
        Reports().push_back({E.ClassName(), E.Message(), Extra});
    }
};
