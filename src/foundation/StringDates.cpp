// Completing the short dates and times that reception staff type (2412 for the 24th of December, 930
// for half past nine) into full ones, and reading texts as date-time values. Every reading works on a
// copy of the process's format settings, so nothing here changes the patterns that the rest of the
// program (the daily log's time stamps among them) formats with.
#include "foundation/StringCL.h"

#include "platform/rtl/Exceptions.h"

namespace {

// Used as the count for Copy, it means up to the end of the text.
constexpr int MaxInt = 2147483647;

// Reads at most Count characters from the 1-based Index. Fewer will do, which lets a one-character
// day such as 5 pass through the same call as 24.
bool TwoDigits(const String& S, int Index, int Count, int& Value) {
    const String part = Copy(S, Index, Count);
    return !part.empty() && TryStrToInt(part, Value);
}

bool TryDate(const String& Day, const String& Month, const String& Year, TDateTime& Value) {
    int d, m, y;
    // The parts are converted first, and TryEncodeDate then refuses impossible combinations such
    // as month 13. CompleteDate relies on that refusal to go on to its next reading.
    return TryStrToInt(Day, d) && TryStrToInt(Month, m) && TryStrToInt(Year, y) && TryEncodeDate(y, m, d, Value);
}

// The date that ADate names when read by its length; false when none.
bool CompleteDate(TDateTime ASystemDate, const String& ADate, TDateTime& Value) {
    const TFormatSettings& fs = FormatSettings;
    // A text that the process's own date format can read is taken as it is; the readings by length
    // come after that.
    if (TryStrToDate(ADate, Value, fs)) return true;
    int year, month, day;
    // The system date supplies whatever the typed text leaves out: month and year for a day alone,
    // the year for four digits.
    DecodeDate(ASystemDate, year, month, day);
    const String sep(1, fs.DateSeparator);
    switch (Length(ADate)) {
    case 1:
    case 2: return TwoDigits(ADate, 1, 2, day) && TryEncodeDate(year, month, day, Value);
    // With a hyphen as separator and the year 2024, 2412 becomes "24-12-2024". This text is read
    // in the day and month order of the process's format, unlike the six-digit case, which takes
    // the day first.
    case 4: return TryStrToDate(Copy(ADate, 1, 2) + sep + Copy(ADate, 3, 2) + sep + IntToStr(year), Value, fs);
    case 6: {
        int yy;
        return TwoDigits(ADate, 1, 2, day) && TwoDigits(ADate, 3, 2, month) && TwoDigits(ADate, 5, 2, yy) &&
               TryEncodeDate(2000 + yy, month, day, Value);
    }
    case 8: {
        // The order decides texts that fit both readings: 20101112 is taken as the 12th of
        // November 2010. 24122024 fails here, since 20 is no month, and is read by the next line.
        if (TryDate(Copy(ADate, 7, 2), Copy(ADate, 5, 2), Copy(ADate, 1, 4), Value)) return true;  // yyyymmdd
        if (TryDate(Copy(ADate, 1, 2), Copy(ADate, 3, 2), Copy(ADate, 5, 4), Value)) return true;  // ddmmyyyy
        // Eight characters with separators, such as 24-12-05, fail both digit readings and are
        // tried day first.
        TFormatSettings dmy = fs;
        dmy.ShortDateFormat = u"dd" + sep + u"mm" + sep + u"yy";
        return TryStrToDate(ADate, Value, dmy);
    }
    case 10:
        // Positions 3 and 6, or 5 and 8 in the second reading, are skipped without looking at
        // them, so the kind of separator does not matter.
        return TryDate(Copy(ADate, 1, 2), Copy(ADate, 4, 2), Copy(ADate, 7, MaxInt), Value) ||
               TryDate(Copy(ADate, 9, MaxInt), Copy(ADate, 6, 2), Copy(ADate, 1, 4), Value);
    default: return false;
    }
}

// The time that ATime (separators already replaced) names by its length; false when none.
bool CompleteTime(const String& ATime, TDateTime& Value) {
    const TFormatSettings& fs = FormatSettings;
    const String sep(1, fs.TimeSeparator);
    TFormatSettings hm = fs;
    hm.ShortTimeFormat = u"hh" + sep + u"nn";
    TFormatSettings hms = fs;
    hms.ShortTimeFormat = u"hh" + sep + u"nn" + sep + u"ss";
    switch (Length(ATime)) {
    case 1:
    case 2: {
        int hour;
        return TryStrToInt(ATime, hour) && TryEncodeTime(hour, 0, 0, 0, Value);
    }
    case 3: {
        // 930 becomes 9:30 and goes through ToTime and QualifyTime back into CompleteTime. The
        // text then has four characters, so the recursion goes one level deep.
        const TDateTime t = TString::ToTime(Copy(ATime, 1, 1) + sep + Copy(ATime, 2, MaxInt));
        // Zero is midnight, a valid time, which is why ToTime reports failure as -1.
        if (t == -1) return false;
        Value = t;
        return true;
    }
    case 4:
        // The first attempt reads 9:30. If it fails, a separator goes in after the second digit,
        // turning 0930 into 09:30.
        return TryStrToTime(ATime, Value, fs) ||
               TryStrToTime(Copy(ATime, 1, 2) + sep + Copy(ATime, 3, MaxInt), Value, fs);
    case 5: return TryStrToTime(ATime, Value, hm);
    case 6: return TryStrToTime(Copy(ATime, 1, 2) + sep + Copy(ATime, 3, 2) + sep + Copy(ATime, 5, MaxInt), Value, hms);
    case 8: return TryStrToTime(ATime, Value, hms);
    default: return false;
    }
}

}  // namespace

String TString::QualifyDate(TDateTime ASystemDate, const String& ADate, const String& ResultFormat) {
    TDateTime value = 0;
    // Zero is treated as no date, so the day whose value is zero gives an empty text too.
    if (!CompleteDate(ASystemDate, Trim(ADate), value) || value == 0) return String();
    return FormatDateTime(ResultFormat.empty() ? FormatSettings.ShortDateFormat : ResultFormat, value);
}

String TString::QualifyTime(const String& ATime) {
    const Char sep = FormatSettings.TimeSeparator;
    String text = ATime;
    // Comma, point and colon are all accepted as typed separators; CompleteTime needs them as the
    // process's own separator for its parsing.
    for (Char& c : text)
        if (c == u',' || c == u'.' || c == u':') c = sep;
    TDateTime value = 0;
    if (!CompleteTime(Trim(text), value)) return String();
    // Seconds are read but not written: 093015 gives 09:30.
    return FormatDateTime(u"hh" + String(1, sep) + u"nn", value);
}

String TString::QualifyDateTime(const String& ADateTime) {
    String datePart, timePart;
    // Both parts are cut so that they include the first blank, and Trim removes it. Without a
    // blank the whole text is the date.
    const int blank = Pos(u" ", ADateTime);
    if (blank > 0) {
        datePart = Trim(Copy(ADateTime, 1, blank));
        timePart = Trim(Copy(ADateTime, blank, MaxInt));
    } else {
        datePart = Trim(ADateTime);
    }
    // A part that cannot be completed is empty, and the outer Trim takes away the blank left
    // beside it.
    return Trim(QualifyDate(Now(), datePart, String()) + u" " + QualifyTime(timePart));
}

// Two-digit years are split at 50: 50 becomes 2050 and 51 becomes 1951. Zero, three-digit years
// and unreadable texts give an empty text.
String TString::QualifyYear(const String& AYear) {
    int n;
    if (!TryStrToInt(AYear, n)) n = -1;
    if (n >= 1000 && n <= 9999) return IntToStr(n);
    if (n >= 51 && n <= 99) return IntToStr(1900 + n);
    if (n >= 1 && n <= 50) return IntToStr(2000 + n);
    return String();
}

// Returns 0 for a text it cannot read, so callers cannot tell that from the zero date.
TDateTime TString::ToDateTime(const String& ADate) {
    if (ADate.empty()) return 0;
    TDateTime value = 0;
    try {
        const String completed = QualifyDateTime(ADate);
        if (completed.empty()) return 0;
        // QualifyDateTime wrote the date in the process's short format, so the same settings must
        // read it back. If that raises an exception, the handler tries the text as it was typed.
        return StrToDateTime(completed, FormatSettings);
    } catch (const Exception&) {
        return TryStrToDateTime(ADate, value, FormatSettings) ? value : 0;
    }
}

// Unlike ToDateTime, failure is -1, because 0 means midnight. The text passes through QualifyTime,
// so the result is in whole minutes.
TDateTime TString::ToTime(const String& ADate) {
    if (ADate.empty()) return -1;
    TDateTime value = 0;
    return TryStrToTime(QualifyTime(ADate), value, FormatSettings) ? value : -1;
}
