/* A host that exits with the module still loaded: linked to it, or (with KVO_MODULE_PATH) loaded at run
 * time and never unloaded. The module's unload then runs during the process's exit, after its exit
 * handlers; it must find everything it uses still alive. The host writes a ledger file, leaves a
 * person file open, as a host that stops half-way does, and has one export fail (its log line reads
 * the clock the unload waits on). The only argument is the folder to work in.
 */
#include <KVOCompact.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#if defined(KVO_MODULE_PATH)
#include <dlfcn.h>
#endif

static unsigned char Record[KVO_INVOICE_RECORD_SIZE];

static void PutShortString(size_t Offset, const char* Text) {
    const size_t n = strlen(Text);
    Record[Offset] = (unsigned char)n;
    memcpy(Record + Offset + 1, Text, n);
}

typedef KVOBool (*TRecFn)(void*);
typedef KVOBool (*TSetFn)(void**, int32_t);

int main(int argc, char** argv) {
    if (argc != 2 || chdir(argv[1]) != 0) {
        fprintf(stderr, "usage: %s <folder to work in>\n", argv[0]);
        return 2;
    }
#if defined(KVO_MODULE_PATH)
    void* module = dlopen(KVO_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
#define FN(type, name) ((type)dlsym(module, #name))
#else
#define FN(type, name) (&name)
#endif
    void* rec = Record;
    const double exportDate = 41639.0; /* 2013-12-31 */
    memcpy(Record + KVO_EXPORT_DATE, &exportDate, sizeof exportDate);
    memcpy(Record + KVO_INV_INVOICE_DATE, &exportDate, sizeof exportDate);
    PutShortString(KVO_EXPORT_FOLDER, "out");
    PutShortString(KVO_INV_CUSTOMER_NUMBER, "1001");
    const int done = FN(TSetFn, SetInvoiceVars)(&rec, 0) && FN(TRecFn, OpenInvoiceFile)(rec) &&
                     FN(TRecFn, WriteInvoiceHeader)(rec) && FN(TRecFn, WriteInvoiceLine)(rec) &&
                     FN(TRecFn, CloseInvoiceFile)(rec) && FN(TRecFn, OpenCustomerFile)(rec) &&
                     FN(TRecFn, WriteCustomerLine)(rec);
    if (!done) {
        fprintf(stderr, "an export failed\n");
        return 1;
    }
    /* A close of a voucher file never opened fails; its daily-log line reads the clock. */
    static unsigned char voucher[KVO_BOOKKEEPING_RECORD_SIZE];
    if (FN(TRecFn, CloseBookKeepingFile)(voucher)) {
        fprintf(stderr, "closing a file never opened went through\n");
        return 1;
    }
    return 0; /* the person file stays open, and the module loaded */
}
