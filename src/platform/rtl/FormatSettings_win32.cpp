// The user locale's number, date and time conventions, read as the run-time library reads them.
#include "platform/rtl/FormatSettings.h"

#include <windows.h>

namespace {

String LocaleString(LCTYPE type, const String& fallback) {
    wchar_t buf[256];
    const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buf, 256);
    // The returned length includes the terminator, so 0 is a failure and 1 an empty text; both
    // give the fallback. Text too long for the buffer also fails.
    if (n <= 1) return fallback;
    // wchar_t is 16 bits wide on Windows, so the units can be read as char16_t.
    return String(reinterpret_cast<const char16_t*>(buf), static_cast<size_t>(n - 1));
}

Char LocaleChar(LCTYPE type, Char fallback) {
    const String s = LocaleString(type, String());
    return s.empty() ? fallback : s[0];
}

// The number is requested as text and parsed; a missing or non-numeric value gives the fallback.
int LocaleInt(LCTYPE type, int fallback) {
    const String s = LocaleString(type, String());
    int v = 0;
    return TryStrToInt(s, v) ? v : fallback;
}

// The locale's date patterns use the locale's separator literally; ours write "/" for it.
String ConvertDatePattern(const String& pattern, Char dateSep) {
    String out;
    bool quoted = false;
    for (Char c : pattern) {
        if (c == u'\'') {
            // Quoted text is copied as it stands, so a separator or 'M' inside it survives; only
            // the quote marks change to double ones. With '-' as separator, "dd-MM-yyyy" becomes
            // "dd/mm/yyyy".
            quoted = !quoted;
            out.push_back(u'"');
        } else if (!quoted && c == dateSep) {
            out.push_back(u'/');
        } else if (!quoted && (c == u'M')) {
            out.push_back(u'm');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

TFormatSettings TFormatSettings::System() {
    TFormatSettings fs;
    fs.DecimalSeparator = LocaleChar(LOCALE_SDECIMAL, u'.');
    fs.ThousandSeparator = LocaleChar(LOCALE_STHOUSAND, u',');
    fs.ListSeparator = LocaleChar(LOCALE_SLIST, u',');
    // Has to be read before the date patterns below, which are converted with it.
    fs.DateSeparator = LocaleChar(LOCALE_SDATE, u'/');
    fs.TimeSeparator = LocaleChar(LOCALE_STIME, u':');
    fs.CurrencyString = LocaleString(LOCALE_SCURRENCY, fs.CurrencyString);
    fs.CurrencyFormat = static_cast<uint8_t>(LocaleInt(LOCALE_ICURRENCY, 0));
    fs.NegCurrFormat = static_cast<uint8_t>(LocaleInt(LOCALE_INEGCURR, 0));
    fs.CurrencyDecimals = static_cast<uint8_t>(LocaleInt(LOCALE_ICURRDIGITS, 2));
    fs.ShortDateFormat = ConvertDatePattern(LocaleString(LOCALE_SSHORTDATE, u"M/d/yyyy"), fs.DateSeparator);
    fs.LongDateFormat = ConvertDatePattern(LocaleString(LOCALE_SLONGDATE, u"dddd, MMMM d, yyyy"), fs.DateSeparator);
    fs.TimeAMString = LocaleString(LOCALE_S1159, u"AM");
    fs.TimePMString = LocaleString(LOCALE_S2359, u"PM");
    // Time patterns are put together from the clock kind and the leading-zero flag.
    const String hour = LocaleInt(LOCALE_ITLZERO, 0) == 0 ? u"h" : u"hh";
    // A value of 0 means the 12-hour clock, so the fallback of 0 also gives an AM/PM pattern.
    const String ampm = LocaleInt(LOCALE_ITIME, 0) == 0 ? u" AMPM" : u"";
    fs.ShortTimeFormat = hour + u":mm" + ampm;
    fs.LongTimeFormat = hour + u":mm:ss" + ampm;
    for (int i = 0; i < 12; ++i) {
        // The month constants are consecutive, so adding i reaches each month. A name that cannot
        // be read keeps its English default.
        fs.ShortMonthNames[i] = LocaleString(LOCALE_SABBREVMONTHNAME1 + i, fs.ShortMonthNames[i]);
        fs.LongMonthNames[i] = LocaleString(LOCALE_SMONTHNAME1 + i, fs.LongMonthNames[i]);
    }
    // The locale counts days from Monday; our tables from Sunday.
    for (int i = 0; i < 7; ++i) {
        // Sunday, index 0 here, maps to 6, the locale's last day; Monday, index 1, maps to 0.
        const int loc = (i + 6) % 7;
        fs.ShortDayNames[i] = LocaleString(LOCALE_SABBREVDAYNAME1 + loc, fs.ShortDayNames[i]);
        fs.LongDayNames[i] = LocaleString(LOCALE_SDAYNAME1 + loc, fs.LongDayNames[i]);
    }
    return fs;
}
