// Loads KVOCompact.dll as the suite does and drives its exports: every export by name and by ordinal,
// the bytes each pops, a voucher, ledger and person run through the exports with the three files and
// the combined file, a voucher footer with a difference to post and no database within reach (it fails
// with its log line and returns), and a failing export's daily-log line. Prints "N passed, N failed".
// Usage: kvo_host_test KVOCompact.dll WORKFOLDER
#include <windows.h>

#include <KVOCompact.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int passed = 0, failed = 0;

void Check(bool ok, const std::string& what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED: %s\n", what.c_str());
    }
}

struct TExport {
    const char* Name;
    int Ordinal;
    int Pops;
};
const TExport Exports[] = {
    {"SetBookKeepingVars", 21, 8},
    {"OpenBookKeepingFile", 20, 4},
    {"WriteBookKeepingHeader", 19, 4},
    {"WriteBookKeepingLine", 18, 4},
    {"WriteBookKeepingFooter", 17, 4},
    {"CloseBookKeepingFile", 16, 4},
    {"GetDecSep", 15, 4},
    {"SetInvoiceVars", 14, 8},
    {"OpenInvoiceFile", 13, 4},
    {"WriteInvoiceHeader", 12, 4},
    {"WriteInvoiceLine", 11, 4},
    {"WriteInvoiceFooter", 10, 4},
    {"CloseInvoiceFile", 9, 4},
    {"OpenCustomerFile", 8, 4},
    {"WriteCustomerHeader", 7, 4},
    {"WriteCustomerLine", 6, 4},
    {"WriteCustomerFooter", 5, 4},
    {"CloseCustomerFile", 4, 4},
};

}  // namespace

// Calls Fn with two stack words and gives the bytes it popped, measured on ESP around the call.
extern "C" int MeasurePops(void* Fn, uint32_t A, uint32_t B);
__asm__(".globl _MeasurePops\n"
        "_MeasurePops:\n"
        "  pushl %ebx\n"
        "  pushl %esi\n"
        "  pushl %edi\n"
        "  movl 16(%esp), %eax\n"
        "  movl 20(%esp), %ecx\n"
        "  movl 24(%esp), %edx\n"
        "  movl %esp, %esi\n"
        "  pushl %edx\n"
        "  pushl %ecx\n"
        "  call *%eax\n"
        "  movl %esp, %eax\n"
        "  subl %esi, %eax\n"
        "  addl $8, %eax\n"
        "  movl %esi, %esp\n"
        "  popl %edi\n"
        "  popl %esi\n"
        "  popl %ebx\n"
        "  ret\n");

namespace {

int BytesPopped(void* fn, uint32_t a, uint32_t b) { return MeasurePops(fn, a, b); }

void PutShortString(std::vector<uint8_t>& rec, size_t off, const std::string& s) {
    rec[off] = static_cast<uint8_t>(s.size());
    std::memcpy(&rec[off + 1], s.data(), s.size());
}
template <class T> void Put(std::vector<uint8_t>& rec, size_t off, T v) { std::memcpy(&rec[off], &v, sizeof v); }

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Contains(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The lines of a file, each without its CR LF.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

// The voucher footer may reach for a database: it runs on a thread of its own, and one that has not
// returned within a minute ends the test instead of hanging it.
struct TFooterCall {
    KVOBool(__stdcall* Fn)(void**);
    void** Record;
    KVOBool Result;
};

DWORD WINAPI RunFooter(void* Param) {
    auto* call = static_cast<TFooterCall*>(Param);
    call->Result = call->Fn(call->Record);
    return 0;
}

KVOBool CallFooter(KVOBool(__stdcall* Fn)(void**), void** Record) {
    TFooterCall call{Fn, Record, 2};
    HANDLE thread = CreateThread(nullptr, 0, RunFooter, &call, 0, nullptr);
    if (!thread) return 2;
    if (WaitForSingleObject(thread, 60000) != WAIT_OBJECT_0) {
        std::printf("FAILED: WriteBookKeepingFooter has not returned after 60 s\n");
        std::fflush(stdout);
        TerminateProcess(GetCurrentProcess(), 1);
    }
    CloseHandle(thread);
    return call.Result;
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "KVOCompact.dll";
    const std::string work = argc > 2 ? argv[2] : ".";
    HMODULE lib = LoadLibraryA(path);
    Check(lib != nullptr, "LoadLibrary");
    if (!lib) {
        std::printf("%d passed, %d failed\n", passed, failed);
        return 1;
    }
    auto proc = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(lib, name)); };

    // Names, ordinals and the stdcall pops. The calls run on a record of their own whose files go to
    // WORKFOLDER\scratch.
    std::vector<uint8_t> scratch(KVO_INVOICE_RECORD_SIZE, 0);
    PutShortString(scratch, KVO_EXPORT_FOLDER, work + "\\scratch");
    void* scratchPtr = scratch.data();
    for (const TExport& e : Exports) {
        void* byName = proc(e.Name);
        void* byOrdinal = reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCEA(e.Ordinal)));
        Check(byName != nullptr, std::string(e.Name) + " by name");
        Check(byName == byOrdinal, std::string(e.Name) + " by ordinal " + std::to_string(e.Ordinal));
        if (!byName) continue;
        if (std::strcmp(e.Name, "WriteBookKeepingLine") == 0 || std::strcmp(e.Name, "CloseCustomerFile") == 0)
            continue;  // measured below on a real run
        const uint32_t arg =
            e.Pops == 8 ? reinterpret_cast<uint32_t>(&scratchPtr) : reinterpret_cast<uint32_t>(scratch.data());
        const int popped = BytesPopped(byName, arg, 0);
        Check(popped == e.Pops,
              std::string(e.Name) + " pops " + std::to_string(popped) + ", expected " + std::to_string(e.Pops));
    }
    auto decsep = reinterpret_cast<uint16_t(__stdcall*)(uint16_t)>(proc("GetDecSep"));
    Check(decsep(',') == '.' && decsep('.') == ',' && decsep('9') == ',', "GetDecSep");

    // The runs below write into WORKFOLDER\out; the daily log goes to the current folder's Logs.
    using RecFn = KVOBool(__stdcall*)(void*);
    using SetFn = KVOBool(__stdcall*)(void**, int32_t);
    using FooterFn = KVOBool(__stdcall*)(void**);
    auto fn = [&](const char* name) { return reinterpret_cast<RecFn>(proc(name)); };
    auto setVars = [&](const char* name, void** p) { return reinterpret_cast<SetFn>(proc(name))(p, 0); };
    auto footer = [&](void** p) { return CallFooter(reinterpret_cast<FooterFn>(proc("WriteBookKeepingFooter")), p); };
    SYSTEMTIME st;
    GetLocalTime(&st);
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", st.wYear, st.wMonth, st.wDay);
    const double exportDate = 42004.0;  // 2014-12-31
    const std::string folder = work + "\\out";
    const std::string voucherName = folder + "\\20141231 Redovisning fr\xe5n Velmora till KVO.Txt";
    const std::string ledgerName = folder + "\\20141231 Fakturor fr\xe5n Velmora till KVO.Txt";
    const std::string personName = folder + "\\20141231 Kunder fr\xe5n Velmora till KVO.Txt";
    const std::string combinedName =
        folder + "\\20141231 Sammanst\xe4lld \xd6verf\xf6ring fr\xe5n Velmora till KVO.Txt";
    // No UserId.Sys is within reach: not beside this program or the module, nor in their parent.
    SetEnvironmentVariableA("VELMORA_HOME", nullptr);

    // A voucher run whose rounded lines balance, so the footer needs no database.
    std::vector<uint8_t> voucher(KVO_BOOKKEEPING_RECORD_SIZE, 0);
    Put<uint16_t>(voucher, KVO_DECIMAL_SEPARATOR, '.');
    PutShortString(voucher, KVO_EXPORT_FOLDER, folder);
    Put<double>(voucher, KVO_EXPORT_DATE, exportDate);
    Put<double>(voucher, KVO_BK_VOUCHER_DATE, exportDate);
    PutShortString(voucher, KVO_BK_ACCOUNT_TEXT, "Logis");
    PutShortString(voucher, KVO_BK_EXPORT_ACCOUNT_NUMBER, "3010");
    Put<double>(voucher, KVO_RATES + 8, 0.25);
    Put<int32_t>(voucher, KVO_BK_RATE_INDEX, 1);
    void* pv = voucher.data();
    Check(BytesPopped(proc("SetBookKeepingVars"), reinterpret_cast<uint32_t>(&pv), 0) == 8,
          "SetBookKeepingVars pops 8");
    Check(setVars("SetBookKeepingVars", &pv) == 1, "SetBookKeepingVars");
    Check(fn("OpenBookKeepingFile")(pv) == 1, "OpenBookKeepingFile");
    Check(fn("WriteBookKeepingHeader")(pv) == 1, "WriteBookKeepingHeader");
    Put<int64_t>(voucher, KVO_BK_AMOUNT, 12345);
    Check(BytesPopped(proc("WriteBookKeepingLine"), reinterpret_cast<uint32_t>(pv), 0) == 4,
          "WriteBookKeepingLine pops 4");
    Put<int64_t>(voucher, KVO_BK_AMOUNT, -12300);
    Check(fn("WriteBookKeepingLine")(pv) == 1, "WriteBookKeepingLine");
    Check(footer(&pv) == 1, "WriteBookKeepingFooter with a zero total");
    Check(fn("CloseBookKeepingFile")(pv) == 1, "CloseBookKeepingFile");
    const std::string voucherFile = ReadFile(voucherName);
    const std::vector<std::string> voucherLines = Lines(voucherFile);
    Check(voucherLines.size() == 3 && voucherLines[0] == "@VOUCHER", "voucher file: the header and two lines");
    const std::string voucherTail = "; 1; 20141231; " + std::string(date) + "; #000; #000; Logis; ";
    Check(voucherLines.size() > 1 &&
              EndsWith(voucherLines[1], voucherTail + "1.23; 0.00; 3010; ; ; 0.25; VelmoraAut; "),
          "voucher line 1.23: " + (voucherLines.size() > 1 ? voucherLines[1] : std::string()));
    Check(voucherLines.size() > 2 &&
              EndsWith(voucherLines[2], voucherTail + "-1.23; 0.00; 3010; ; ; 0.25; VelmoraAut; "),
          "voucher line -1.23: " + (voucherLines.size() > 2 ? voucherLines[2] : std::string()));

    // Ledger and person files; closing the person file writes the combined file.
    std::vector<uint8_t> invoice(KVO_INVOICE_RECORD_SIZE, 0);
    Put<uint16_t>(invoice, KVO_DECIMAL_SEPARATOR, ',');
    PutShortString(invoice, KVO_EXPORT_FOLDER, folder);
    Put<double>(invoice, KVO_EXPORT_DATE, exportDate);
    Put<double>(invoice, KVO_INV_INVOICE_DATE, 41654.0);  // 2014-01-15
    Put<int32_t>(invoice, KVO_INV_DAY_OFFSET, 30);
    Put<int64_t>(invoice, KVO_INV_AMOUNT, 12350);
    PutShortString(invoice, KVO_INV_CUSTOMER_NUMBER, "K100");
    PutShortString(invoice, KVO_INV_FIRST_NAME, "Anna");
    PutShortString(invoice, KVO_INV_LAST_NAME, "Berg");
    void* pi = invoice.data();
    Check(setVars("SetInvoiceVars", &pi) == 1, "SetInvoiceVars");
    Check(fn("OpenInvoiceFile")(pi) == 1 && fn("WriteInvoiceHeader")(pi) == 1 && fn("WriteInvoiceLine")(pi) == 1,
          "ledger lines");
    Check(fn("WriteInvoiceFooter")(nullptr) == 1 && fn("CloseInvoiceFile")(pi) == 1, "ledger close");
    Check(fn("OpenCustomerFile")(pi) == 1 && fn("WriteCustomerHeader")(pi) == 1 && fn("WriteCustomerLine")(pi) == 1,
          "person lines");
    Check(fn("WriteCustomerFooter")(nullptr) == 1, "WriteCustomerFooter");
    Check(BytesPopped(proc("CloseCustomerFile"), reinterpret_cast<uint32_t>(pi), 0) == 4, "CloseCustomerFile pops 4");
    const std::string ledgerFile = ReadFile(ledgerName);
    const std::string personFile = ReadFile(personName);
    Check(ledgerFile == "@LEDGER\r\n1; K100; 0; ; ; 20140115; 20140214; 2; ; 1,24; ; ; ; ; ; 0; ; ; \r\n",
          "ledger file: " + ledgerFile);
    Check(
        personFile ==
            "@PERSON\r\nK100; ; 1; ; Berg, Anna; ; ; ;  ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; ; \r\n",
        "person file: " + personFile);
    Check(!voucherFile.empty() && ReadFile(combinedName) == personFile + ledgerFile + voucherFile,
          "combined file: persons, ledger, vouchers");

    // A voucher run with a difference to post and no database to post it to: the footer fails with its
    // log line and returns, first without a UserId.Sys, then with one whose server cannot be reached.
    const std::string footerLine = "\tError \t: Cannot write KVO Compact Footer. - ";
    Check(setVars("SetBookKeepingVars", &pv) == 1 && fn("OpenBookKeepingFile")(pv) == 1 &&
              fn("WriteBookKeepingHeader")(pv) == 1,
          "second voucher run");
    Put<int64_t>(voucher, KVO_BK_AMOUNT, 12345);
    Check(fn("WriteBookKeepingLine")(pv) == 1, "unbalanced voucher line");
    Check(footer(&pv) == 0, "WriteBookKeepingFooter without a UserId.Sys fails");
    const std::string userSys = work + "\\home";
    CreateDirectoryA(userSys.c_str(), nullptr);
    {
        std::ofstream ini(userSys + "\\UserId.Sys", std::ios::binary);
        ini << "[Database]\r\nServerName=127.0.0.1,1\r\nDatabaseName=Hotel\r\n";
    }
    SetEnvironmentVariableA("VELMORA_HOME", userSys.c_str());
    Check(footer(&pv) == 0, "WriteBookKeepingFooter with an unreachable server fails");
    Check(fn("CloseBookKeepingFile")(pv) == 1, "CloseBookKeepingFile after the failed footers");
    Check(Lines(ReadFile(voucherName)).size() == 2, "no difference line after the failed footers");

    // A failing export: the file is closed already.
    Check(fn("CloseBookKeepingFile")(pv) == 0, "CloseBookKeepingFile on a closed file fails");
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string base = exe;
    base = base.substr(base.find_last_of("\\/") + 1);
    base = base.substr(0, base.find('.'));
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    const std::string log = ReadFile(std::string(cwd) + "\\Logs\\" + date + "." + base + ".Txt");
    Check(Contains(log, "\tError \t: Cannot close KVO Bookkeeping Export File. - File not open\r\n"), "daily-log line");
    Check(Contains(log, footerLine +
                            "TDbUserSys.Create.GetDbUserFilePath: UserID.sys file not found in folder, parent folder "
                            "or 'VELMORA_HOME' Env var!\r\n"),
          "daily-log line of the footer without a UserId.Sys");
    const size_t unreachable = log.rfind(footerLine);
    Check(unreachable != std::string::npos && !Contains(log.substr(unreachable), "UserID.sys file not found"),
          "daily-log line of the footer with an unreachable server");
    if (failed) std::printf("daily log:\n%s", log.c_str());

    FreeLibrary(lib);
    // The last line, read by run-host-test.sh: Wine's exit status of a 32-bit process is not reliable.
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
