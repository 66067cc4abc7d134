// The daily log opens, appends and closes its file for every line, so a crash loses nothing and several
// programs can share the folder. It must never fail its caller: the export writes its errors here.
#include "foundation/FileLog.h"

#include "platform/os/Clock.h"
#include "platform/os/FileSystem.h"
#include "platform/os/MessagePump.h"
#include "platform/os/Paths.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/ui/MessageBox.h"

namespace {

// The farthest day back that DeleteOldLogFiles looks at; older files stay.
constexpr int MaxLogDays = 720;
// WriteLog passes this number, so its clean-up covers the files from 361 to 720 days back.
constexpr int ExportKeepDays = 360;

bool HasSeparator(const String& s) { return s.find_first_of(u"\\/") != String::npos; }

// Writing and deleting both build their file names with this stamp; if the two differed, old files
// would not be found.
String DayStamp(TDateTime day) { return FormatDateTime(u"yyyymmdd", day); }

// Turns every exception into false, so that WriteLogFile can clear old files and try once more.
bool TryAppend(const String& fileName, const std::string& bytes) {
    try {
        TFileWriter w;
        w.Open(fileName, TFileWriter::TMode::Append);
        w.Write(bytes);
        w.Close();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

String LogLineText(const String& Msg) {
    String text = Msg;
    const size_t colon = text.find(u':');
    // Just the first colon gets a TAB: "Error : x" becomes "Error ", TAB, ": x". The TAB passes
    // the loop below unchanged.
    if (colon != String::npos) text.insert(colon, 1, u'\t');
    String out;
    out.reserve(text.size() + 8);
    for (Char c : text) {
        // Codes below 32 fit into two digits, so a carriage return (13) becomes "[13]" and a line
        // feed "[10]". A message of several lines thus stays one line in the log.
        if (c < 32 && c != u'\t') {
            out.push_back(u'[');
            out.push_back(static_cast<Char>(u'0' + c / 10));
            out.push_back(static_cast<Char>(u'0' + c % 10));
            out.push_back(u']');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// The current folder is read at each call, so a program that changes it moves its log along.
void WriteLog(const String& Msg) {
    WriteLogFile(GetCurrentDir() + PathDelim + u"Logs", ExtractExeBaseName(HostProgramPath()), Msg, ExportKeepDays);
}

// The log comes first, so the text is kept even if the box cannot be shown; an error from the box
// is swallowed.
void WriteLogAndShow(const String& Msg) {
    WriteLog(Msg);
    try {
        ShowMessage(Msg);
    } catch (...) {
    }
}

void WriteLogFile(const String& AFolder, const String& AProgName, const String& Msg, int KeepDays) {
    try {
        String folder = AFolder;
        // An empty folder becomes "Logs" at the root of the current drive. A name without any
        // separator is not used; "Logs" below the current folder takes its place.
        if (folder.empty()) folder = PathDelim + String(u"Logs");
        else if (!HasSeparator(folder)) folder = GetCurrentDir() + PathDelim + u"Logs";
        const String text = LogLineText(Msg);

        if (!DirectoryExists(folder)) {
            // Both ways of failing, a false result and an exception, end in this text. If it is
            // filled, the user gets a modal box and the line is not written.
            String failure;
            try {
                if (!ForceDirectories(folder)) failure = u"Unable to create directory " + folder;
            } catch (const Exception& e) {
                failure = e.Message();
            }
            if (!failure.empty()) {
                ShowMessageBox(u" Cannot Create Logfile! " + failure, String(), mbfOK);
                return;
            }
        }

        // One reading of the clock serves for the file name and the line, so an entry made around
        // midnight lands in the file of its own day.
        const TDateTime now = Clock().Now();
        int h, n, s, ms;
        DecodeTime(now, h, n, s, ms);
        const String fileName = folder + PathDelim + DayStamp(now) + u"." + AProgName + u".Txt";
        const String line =
            u"- " + FormatDateTime(FormatSettings.LongTimeFormat, now) + u"," + IntToStr(ms) + u"\t" + text + u"\r\n";
        const std::string bytes = StringToAnsi(line);
        // Old files are cleared just when this first attempt fails, to make room for a second one.
        // As long as appending works, KeepDays has no effect.
        if (TryAppend(fileName, bytes)) return;
        DeleteOldLogFiles(folder, AProgName, KeepDays);
        // A file that cannot be opened even now loses this line; the caller goes on.
        TryAppend(fileName, bytes);
    } catch (...) {
    }
}

void DeleteOldLogFiles(const String& AFolder, const String& AProgName, int KeepDays) {
    // A value outside 1 to 719 turns the clean-up off.
    if (KeepDays <= 0 || KeepDays >= MaxLogDays) return;
    static const char16_t* const kinds[] = {u"", u".RS232", u".Service", u".TCP", u".Debug", u".WakeUp"};
    const TDateTime today = Date();
    // Builds each possible name instead of listing the folder: with KeepDays 360 that is 360 days
    // with 12 names each, 4320 checks in all.
    for (int i = KeepDays + 1; i <= MaxLogDays; ++i) {
        const String base = AFolder + PathDelim + DayStamp(today - i) + u"." + AProgName;
        for (const char16_t* kind : kinds) {
            // Each kind is looked for with and without the ending, such as "YYYYMMDD.Prog.TCP" and
            // "YYYYMMDD.Prog.TCP.Txt".
            for (const String& name : {base + kind, base + kind + u".Txt"})
                if (FileExists(name)) DeleteFile(name);
        }
    }
}

String ExtractExeBaseName(const String& Path) {
    const size_t sep = Path.find_last_of(u"\\/");
    String name = sep == String::npos ? Path : Path.substr(sep + 1);
    const size_t dot = name.find(u'.');
    if (dot != String::npos) name.resize(dot);
    return name;
}

TDateTime AddDate(int Days, TDateTime ADate) {
    try {
        return ADate + Days;
    } catch (const Exception& e) {
        WriteLog(u"Error in AddDate : " + e.Message());
        return -1.0;
    }
}

void Delay(int Ms) {
    TClock& clock = Clock();
    const int64_t start = clock.TimeOfDayMs();
    // The division rounds down: 95 gives 9 rounds, and a value below 10 returns at once without
    // handling messages. Time spent in message handlers counts too, through the clock check in the
    // loop.
    const int rounds = Ms / 10;
    for (int i = 0; i < rounds; ++i) {
        ProcessMessages();
        // Past midnight the difference is negative and the wait runs all its rounds.
        if (static_cast<int64_t>(clock.TimeOfDayMs()) - start >= Ms) return;
        clock.Sleep(10);
    }
}

int NullToZero(int Value) { return Value; }

Variant NullToZero(const Variant& Value) { return Value.IsNull() ? Variant(0) : Value; }

String NullToEmptyStr(const Variant& Value) { return Value.IsNull() ? String() : VarToStr(Value); }

// The test comes before the cast, which would turn a negative N into a huge count. An N beyond the
// length gives the whole text.
String LeftStr(const String& S, int N) { return N <= 0 ? String() : S.substr(0, static_cast<size_t>(N)); }

String RightStr(const String& S, int N) {
    if (N <= 0) return String();
    // The comparison keeps the subtraction from wrapping below zero: "abc" with 5 gives "abc".
    return static_cast<size_t>(N) >= S.size() ? S : S.substr(S.size() - static_cast<size_t>(N));
}

String CopyRange(const String& S, int First, int Last) {
    // Raising First leaves Last where it is: from -1 to 3 in "abcdef" gives "abc".
    if (First < 1) First = 1;
    if (First > Last) return String();
    return Copy(S, First, Last - First + 1);
}

String ReplaceAll(const String& S, const String& Searched, const String& Replacement) {
    // An empty text is found at every position without moving on, so the loop below would not end.
    if (Searched.empty()) return S;
    String out;
    size_t from = 0;
    for (;;) {
        const size_t at = S.find(Searched, from);
        if (at == String::npos) break;
        out.append(S, from, at - from);
        out += Replacement;
        // Continues behind the match, so matches do not overlap: "aaa" with "aa" replaced by "b"
        // gives "ba".
        from = at + Searched.size();
    }
    out.append(S, from, String::npos);
    return out;
}

String ReplaceDoubleQuotes(const String& S) { return ReplaceAll(S, u"\"", u"'"); }

void LogFreeingFailure(const char16_t* AWhere) noexcept {
    try {
        String message;
        try {
            // Raises the current exception again to sort it by type. Outside a handler there is
            // none, and this statement would end the program.
            throw;
        } catch (const Exception& E) {
            message = E.Message();
        } catch (const std::exception& E) {
            message = Utf8ToString(E.what());
        } catch (...) {
            message = u"Unknown exception";
        }
        WriteLog(u"Error : " + String(AWhere) + u" failed - " + message);
    } catch (...) {
    }
}
