// Reading dates and times from text with the rules of the run-time library's StrToDate family.
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"

#include <cmath>

namespace {

// Scans the decimal number at S[i] (at most 9 digits so that it fits), moving i past it.
bool ScanNumber(StringView S, size_t& i, int& Value, int& Digits) {
    Value = 0;
    Digits = 0;
    while (i < S.size() && S[i] >= u'0' && S[i] <= u'9') {
        // A tenth digit fails the scan even when the leading ones are zeros. Nine digits reach
        // 999999999 at most, which fits an int.
        if (Digits == 9) return false;
        Value = Value * 10 + (S[i] - u'0');
        ++Digits;
        ++i;
    }
    return Digits > 0;
}

// Moves i only on a match, so callers can try an optional separator and go on from the same place.
bool ScanChar(StringView S, size_t& i, Char C) {
    if (i < S.size() && S[i] == C) {
        ++i;
        return true;
    }
    return false;
}

bool ScanText(StringView S, size_t& i, StringView Word) {
    // An empty word must not match: with an empty AM text in the settings, every time would
    // otherwise count as morning.
    if (Word.empty() || i + Word.size() > S.size()) return false;
    if (CompareText(S.substr(i, Word.size()), Word) != 0) return false;
    i += Word.size();
    return true;
}

void SkipBlanks(StringView S, size_t& i) {
    while (i < S.size() && S[i] == u' ') ++i;
}

enum class TDateOrder { DMY, MDY, YMD };

// The first day, month or year letter decides, so yyyy-mm-dd gives YMD; a pattern with none of
// them counts as DMY.
TDateOrder OrderOf(StringView Pattern) {
    for (Char c : Pattern) {
        switch (c) {
        case u'd':
        case u'D': return TDateOrder::DMY;
        case u'm':
        case u'M': return TDateOrder::MDY;
        case u'y':
        case u'Y': return TDateOrder::YMD;
        default: break;
        }
    }
    return TDateOrder::DMY;
}

int CurrentYear() {
    int y, m, d;
    DecodeDate(Date(), y, m, d);
    return y;
}

bool ScanDate(StringView S, size_t& i, TDateTime& Value, const TFormatSettings& Settings) {
    int n[3], len[3];
    int count = 0;
    if (!ScanNumber(S, i, n[0], len[0])) return false;
    count = 1;
    // Stops after three numbers. A fourth part stays unread, and ReadDate then refuses the text
    // because i is short of the end.
    while (count < 3 && ScanChar(S, i, Settings.DateSeparator)) {
        if (!ScanNumber(S, i, n[count], len[count])) return false;
        ++count;
    }
    // A lone number is no date, which lets TryStrToDateTime go on to read 12 as the hour.
    if (count < 2) return false;
    int y, m, d, ylen = 4;
    const TDateOrder order = OrderOf(Settings.ShortDateFormat);
    if (count == 2) {
        y = CurrentYear();
        if (order == TDateOrder::DMY) {
            d = n[0];
            m = n[1];
        } else {
            // Year-first order shares this branch: without its year it is also month, then day.
            m = n[0];
            d = n[1];
        }
    } else {
        switch (order) {
        case TDateOrder::DMY:
            d = n[0];
            m = n[1];
            y = n[2];
            ylen = len[2];
            break;
        case TDateOrder::MDY:
            m = n[0];
            d = n[1];
            y = n[2];
            ylen = len[2];
            break;
        default:
            y = n[0];
            ylen = len[0];
            m = n[1];
            d = n[2];
            break;
        }
        // The digits typed count, not the value: 0024 stays year 24. With current year 2025 and a
        // window of 50 the threshold is 1975, so 80 becomes 1980, while 30 becomes 1930 and then
        // moves up to 2030. A window of 0 keeps the current century.
        if (ylen <= 2) {
            const int window = Settings.TwoDigitYearCenturyWindow;
            const int threshold = CurrentYear() - window;
            y += threshold / 100 * 100;
            if (window > 0 && y < threshold) y += 100;
        }
    }
    // The numbers have not been checked until here; this refuses a month 13 or a 30 February.
    return TryEncodeDate(y, m, d, Value);
}

bool ScanTime(StringView S, size_t& i, TDateTime& Value, const TFormatSettings& Settings) {
    int h, n = 0, s = 0, ms = 0, digits;
    if (!ScanNumber(S, i, h, digits)) return false;
    // The parts nest, so seconds need minutes and milliseconds need seconds. A separator with no
    // number behind it fails the whole time.
    if (ScanChar(S, i, Settings.TimeSeparator)) {
        if (!ScanNumber(S, i, n, digits)) return false;
        if (ScanChar(S, i, Settings.TimeSeparator)) {
            if (!ScanNumber(S, i, s, digits)) return false;
            if (ScanChar(S, i, u'.') || ScanChar(S, i, Settings.DecimalSeparator))
                if (!ScanNumber(S, i, ms, digits)) return false;
        }
    }
    SkipBlanks(S, i);
    int half = 0;  // 1 for AM, 2 for PM
    if (ScanText(S, i, Settings.TimeAMString) || ScanText(S, i, u"AM")) half = 1;
    else if (ScanText(S, i, Settings.TimePMString) || ScanText(S, i, u"PM")) half = 2;
    if (half != 0) {
        if (h < 0 || h > 12) return false;
        // Twelve is the zero hour of its half: 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes
        // 13.
        if (h == 12) h = 0;
        if (half == 2) h += 12;
    }
    return TryEncodeTime(h, n, s, ms, Value);
}

// Cuts control characters such as tabs as well as blanks. The result points into the caller's text
// and copies nothing.
StringView TrimmedView(StringView S) {
    size_t b = 0, e = S.size();
    while (b < e && S[b] <= u' ') ++b;
    while (e > b && S[e - 1] <= u' ') --e;
    return S.substr(b, e - b);
}

bool ReadDate(StringView S, TDateTime& Value, const TFormatSettings& Settings) {
    size_t i = 0;
    TDateTime v = 0;
    // The whole text must be used up. Scanning into a local keeps Value unchanged on failure;
    // ReadTime works the same way.
    if (!ScanDate(S, i, v, Settings) || i != S.size()) return false;
    Value = v;
    return true;
}

bool ReadTime(StringView S, TDateTime& Value, const TFormatSettings& Settings) {
    size_t i = 0;
    TDateTime v = 0;
    if (!ScanTime(S, i, v, Settings) || i != S.size()) return false;
    Value = v;
    return true;
}

[[noreturn]] void Fail(StringView S, const char16_t* What) {
    throw EConvertError(u"'" + String(S) + u"' is not a valid " + What);
}

}  // namespace

bool TryStrToDate(StringView S, TDateTime& Value, const TFormatSettings& Settings) {
    return ReadDate(TrimmedView(S), Value, Settings);
}

bool TryStrToTime(StringView S, TDateTime& Value, const TFormatSettings& Settings) {
    return ReadTime(TrimmedView(S), Value, Settings);
}

bool TryStrToDateTime(StringView S, TDateTime& Value, const TFormatSettings& Settings) {
    const StringView t = TrimmedView(S);
    const size_t blank = t.find(u' ');
    if (blank == StringView::npos) return ReadDate(t, Value, Settings) || ReadTime(t, Value, Settings);
    TDateTime d = 0, tm = 0;
    // The rest still starts with the blank, so it is trimmed again, which also allows several
    // blanks between date and time.
    if (!ReadDate(t.substr(0, blank), d, Settings) || !ReadTime(TrimmedView(t.substr(blank)), tm, Settings))
        return false;
    // The sign rule of ComposeDateTime: 1899-12-28 at 18:00 is -2 - 0.75 = -2.75.
    Value = d < 0 ? d - tm : d + tm;
    return true;
}

TDateTime StrToDate(StringView S, const TFormatSettings& Settings) {
    TDateTime v = 0;
    // The message quotes the text as the caller gave it, before trimming.
    if (!TryStrToDate(S, v, Settings)) Fail(S, u"date");
    return v;
}

TDateTime StrToTime(StringView S, const TFormatSettings& Settings) {
    TDateTime v = 0;
    if (!TryStrToTime(S, v, Settings)) Fail(S, u"time");
    return v;
}

TDateTime StrToDateTime(StringView S, const TFormatSettings& Settings) {
    TDateTime v = 0;
    if (!TryStrToDateTime(S, v, Settings)) Fail(S, u"date and time");
    return v;
}

TDateTime StrToDate(StringView S) { return StrToDate(S, FormatSettings); }
TDateTime StrToTime(StringView S) { return StrToTime(S, FormatSettings); }
TDateTime StrToDateTime(StringView S) { return StrToDateTime(S, FormatSettings); }
