// The login parameters of a program's command line (see LoginSMX.h): the switches read over the last
// login into the login information, and the switch list with which a program starts another one
// logged in.
#include "domain/personnel/LoginSMX.h"

#include "domain/personnel/PersonelKL.h"
#include "platform/os/CommandLine.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/AnsiText.h"

namespace {

// Turns a command line into a login and a login back into a command line. ExtractCommandLineParams
// first fills the login information from the stored last login and then lets the switches
// overwrite single fields, so a switch wins over the registry. BuildParamList writes the same
// form, a sign, a name, a separator and the value, for a program about to be started. Both take
// the names from LoginParamNames, which keeps the two sides in step.
bool HasSwitchSign(const String& AParam) { return !AParam.empty() && (AParam[0] == u'/' || AParam[0] == u'-'); }

}  // namespace

bool TLoginSMX::NewLoginParameterFormat() {
    const String first = OsCommandLine::ParamStr(1);
    return Trim(first).empty() || HasSwitchSign(first);
}

// The reset comes before the format check, so a False return for the other format leaves default
// values and nothing of the last login.
bool TLoginSMX::ExtractCommandLineParams(TLoginInfo& LoginInfo) {
    LoginInfo = TLoginInfo();
    if (!NewLoginParameterFormat()) return false;
    String password, user;
    // GetLastLoginInfo returns without touching its arguments when the terminal has no stored key;
    // these -1 values then reach LoginInfo.
    int department = -1, hotel = -1;
    GetLastLoginInfo(password, user, department, hotel);
    LoginInfo.UserPassword = password;
    LoginInfo.UserLogin = AnsiUpperCase(user);
    LoginInfo.DepartmentId = department;
    LoginInfo.HotelNumber = hotel;

    bool result = true;
    const auto& names = LoginParamNames();
    for (int i = 1; i <= OsCommandLine::ParamCount(); ++i) {
        const String param = OsCommandLine::ParamStr(i);
        if (!HasSwitchSign(param)) {
            // "invalid parameter switch": not reported, the parse goes on.
            result = false;
            continue;
        }
        result = true;
        int found = -1;
        // A name matches as a prefix and the first hit ends the search, so a new name that begins
        // with an existing one must stand before it in the list.
        for (int n = 0; n < LoginParamCount && found < 0; ++n) {
            const String& name = names[static_cast<size_t>(n)];
            if (param.size() > name.size() && SameText(StringView(param).substr(1, name.size()), name)) found = n;
            else if (param.size() == name.size() + 1 && SameText(StringView(param).substr(1), name)) found = n;
        }
        if (found < 0) continue;  // "not recognized": not reported either
        // Skips the sign, the name and one separator: in /User:anna the name has 4 characters,
        // start is 6 and the value is anna. /User alone gives an empty value.
        const size_t start = 1 + names[static_cast<size_t>(found)].size() + 1;
        const String value = param.size() > start ? param.substr(start) : String();
        const String& name = names[static_cast<size_t>(found)];
        if (SameText(name, u"Help")) continue;
        if (SameText(name, u"Nopic")) {
            LoginInfo.NoPicture = true;
            continue;
        }
        if (SameText(name, u"WebUpdate")) {
            LoginInfo.Webupdate = true;
            continue;
        }
        // The switches that work without a value are dealt with above. Here an empty one, as in
        // /Hotel:, keeps what the last login supplied.
        if (value.empty()) continue;
        if (SameText(name, u"User")) LoginInfo.UserLogin = AnsiUpperCase(value);
        else if (SameText(name, u"Password")) LoginInfo.UserPassword = value;
        else if (SameText(name, u"Department")) LoginInfo.DepartmentId = StrToIntDef(value, -1);
        else if (SameText(name, u"Hotel")) LoginInfo.HotelNumber = StrToIntDef(value, -1);
        else if (SameText(name, u"Terminal")) LoginInfo.Terminal = AnsiUpperCase(value);
        else if (SameText(name, u"RunScheduled"))
            LoginInfo.RunScheduled = Trim(value).empty() ? 0 : StrToDateTime(value);
        else if (SameText(name, u"Project")) LoginInfo.ProjectID = StrToIntDef(value, 0);
    }
    return result;
}

String TLoginSMX::BuildParamList(const String& AUser, const String& APassword, int APK_Department, int AHotelNumber,
                                 const String& ATerminal, int AProjectID) {
    const auto& names = LoginParamNames();
    auto param = [&](int AIndex, const String& AValue) {
        return u"/" + names[static_cast<size_t>(AIndex)] + u":" + AValue;
    };
    // Finds the position by name, so the order of the list may change; a name no longer in it
    // raises instead of producing a wrong switch.
    auto index = [&](const char16_t* AName) {
        for (int n = 0; n < LoginParamCount; ++n)
            if (SameText(names[static_cast<size_t>(n)], AName)) return n;
        throw Exception(u"TLoginSMX.BuildParamList: unknown login parameter");
    };
    String list = param(index(u"User"), AUser) + u" " + param(index(u"Password"), APassword) + u" " +
                  param(index(u"Department"), IntToStr(APK_Department)) + u" " +
                  param(index(u"Hotel"), IntToStr(AHotelNumber)) + u" " +
                  param(index(u"Project"), IntToStr(AProjectID));
    if (!ATerminal.empty()) list += u" " + param(index(u"Terminal"), ATerminal);
    return list;
}
