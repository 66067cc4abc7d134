// The last login of a terminal (see LoginSMX.h): kept per user in the registry under the database and
// the terminal, the password always stored protected for the current user; a clear-text password of an
// earlier version is still read. The master user's login is never kept.
#include "domain/personnel/LoginSMX.h"

#include "database/BaseX.h"
#include "domain/personnel/PersonelKL.h"
#include "platform/os/DataProtection.h"
#include "platform/os/Registry.h"
#include "platform/text/AnsiText.h"

namespace {

// The registry key of the terminal's last login: per database and terminal.
String LastLoginKey() {
    return u"Software\\Velmora\\" + TXState::GetDefaultState()->GetDatabaseName() + u"\\" +
           GetLoginSMX()->GetTerminal();
}

}  // namespace

void TLoginSMX::GetLastLoginInfo(String& APassword, String& AUserName, int& APK_Department, int& AHotelNumber) {
    TRegistryStore& reg = Registry();
    const String key = LastLoginKey();
    if (!reg.KeyExists(TRegRoot::CurrentUser, key)) return;
    auto integer = [&](const char16_t* AName) {
        const auto v = reg.ReadValue(TRegRoot::CurrentUser, key, AName);
        return v && v->Kind == TRegValue::TKind::Integer ? static_cast<int>(v->Integer) : -1;
    };
    const auto user = reg.ReadValue(TRegRoot::CurrentUser, key, u"LastUserName");
    AUserName = user && user->Kind == TRegValue::TKind::String ? user->Text : String();
    // Written protected as binary data; a text value is a clear-text password of an earlier version.
    APassword = String();
    if (const auto pw = reg.ReadValue(TRegRoot::CurrentUser, key, u"LastPassword")) {
        std::string plain;
        if (pw->Kind == TRegValue::TKind::Binary && OsDataProtection::Unprotect(pw->Bytes, plain))
            APassword = Utf8ToString(plain);
        else if (pw->Kind == TRegValue::TKind::String) APassword = pw->Text;
    }
    APK_Department = integer(u"LastDepartment");
    AHotelNumber = integer(u"LastHotelNumber");
}

void TLoginSMX::SaveLoginInfo(const String& APassword, const String& AUserName, int APK_Department, int AHotelNumber) {
    if (IsMasterUserName(AnsiUpperCase(Trim(AUserName)))) return;
    TRegistryStore& reg = Registry();
    const String key = LastLoginKey();
    if (!reg.CreateKey(TRegRoot::CurrentUser, key)) return;
    reg.WriteString(TRegRoot::CurrentUser, key, u"LastUserName", AUserName);
    // Never in clear text: a password that cannot be protected is not kept.
    TRegValue password;
    password.Kind = TRegValue::TKind::Binary;
    if (OsDataProtection::Protect(StringToUtf8(APassword), password.Bytes))
        reg.WriteValue(TRegRoot::CurrentUser, key, u"LastPassword", password);
    else reg.DeleteValue(TRegRoot::CurrentUser, key, u"LastPassword");
    TRegValue number;
    number.Kind = TRegValue::TKind::Integer;
    number.Integer = static_cast<uint32_t>(APK_Department);
    reg.WriteValue(TRegRoot::CurrentUser, key, u"LastDepartment", number);
    number.Integer = static_cast<uint32_t>(AHotelNumber);
    reg.WriteValue(TRegRoot::CurrentUser, key, u"LastHotelNumber", number);
}
