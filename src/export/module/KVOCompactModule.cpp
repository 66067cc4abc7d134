// The module's exported functions: thin C entry points over the KVO export. On 32-bit Windows they are
// __stdcall and the .def file gives their undecorated names and ordinals.
#define KVO_API extern "C" __attribute__((visibility("default")))
#if defined(_WIN32)
#undef KVO_API
// extern "C" turns off C++ name mangling, so each function keeps its plain name as the export. The
// dllexport form takes the place of the visibility attribute above, and the definitions below
// serve both platforms unchanged.
#define KVO_API extern "C" __declspec(dllexport)
#endif
#include <KVOCompact.h>

#include "export/KVOCompact.h"

namespace K = KVOCompact;

// The unnamed int32_t is ignored but must stay in the signature: under __stdcall the callee
// removes its arguments, so dropping it would unbalance the caller's stack.
KVO_API KVOBool KVO_CALL SetBookKeepingVars(void** Rec, int32_t) { return K::SetBookKeepingVars(Rec); }
KVO_API KVOBool KVO_CALL OpenBookKeepingFile(void* Rec) { return K::OpenBookKeepingFile(Rec); }
KVO_API KVOBool KVO_CALL WriteBookKeepingHeader(void* Rec) { return K::WriteBookKeepingHeader(Rec); }
KVO_API KVOBool KVO_CALL WriteBookKeepingLine(void* Rec) { return K::WriteBookKeepingLine(Rec); }
// Takes the address of the caller's record pointer, as SetBookKeepingVars does, while the open,
// header, line and close calls take the pointer itself.
KVO_API KVOBool KVO_CALL WriteBookKeepingFooter(void** Rec) { return K::WriteBookKeepingFooter(Rec); }
KVO_API KVOBool KVO_CALL CloseBookKeepingFile(void* Rec) { return K::CloseBookKeepingFile(Rec); }
KVO_API uint16_t KVO_CALL GetDecSep(uint16_t C) { return K::GetDecSep(C); }
KVO_API KVOBool KVO_CALL SetInvoiceVars(void** Rec, int32_t) { return K::SetInvoiceVars(Rec); }
KVO_API KVOBool KVO_CALL OpenInvoiceFile(void* Rec) { return K::OpenInvoiceFile(Rec); }
KVO_API KVOBool KVO_CALL WriteInvoiceHeader(void* Rec) { return K::WriteInvoiceHeader(Rec); }
KVO_API KVOBool KVO_CALL WriteInvoiceLine(void* Rec) { return K::WriteInvoiceLine(Rec); }
// Answers 1 without looking at the record, so a null pointer does no harm here.
// WriteCustomerFooter does the same.
KVO_API KVOBool KVO_CALL WriteInvoiceFooter(const void*) { return 1; }
KVO_API KVOBool KVO_CALL CloseInvoiceFile(void* Rec) { return K::CloseInvoiceFile(Rec); }
KVO_API KVOBool KVO_CALL OpenCustomerFile(void* Rec) { return K::OpenCustomerFile(Rec); }
KVO_API KVOBool KVO_CALL WriteCustomerHeader(void* Rec) { return K::WriteCustomerHeader(Rec); }
KVO_API KVOBool KVO_CALL WriteCustomerLine(void* Rec) { return K::WriteCustomerLine(Rec); }
KVO_API KVOBool KVO_CALL WriteCustomerFooter(const void*) { return 1; }
KVO_API KVOBool KVO_CALL CloseCustomerFile(void* Rec) { return K::CloseCustomerFile(Rec); }
