// Record accessors and the open-file table.
#include "export/KVORecords.h"

#include "platform/rtl/Exceptions.h"
#include "platform/text/AnsiCodePage.h"

#include <vector>

namespace KVOCompact {

// The layout the host programs were built against.
static_assert(KVO_FIELD_TERMINATOR == KVO_DECIMAL_SEPARATOR + 2);
static_assert(KVO_DEPARTMENT_MODE == KVO_FIELD_TERMINATOR + KVO_SHORTSTRING_SIZE);
static_assert(KVO_ADD_SECOND_AMOUNT == KVO_EXPORT_FOLDER + KVO_SHORTSTRING_SIZE);
// Six doubles of 8 bytes, so the rates take 48 bytes and the valid indexes are 0 to 5. GetRates
// and SetRates do not check the index; 6 would already reach past this area.
static_assert(KVO_RATES + 6 * 8 <= KVO_EXPORT_DATE);
static_assert(KVO_BK_ACCOUNT_NUMBER == KVO_BK_PROJECT_CODE + 4);
static_assert(KVO_BK_EXPORT_ACCOUNT_NUMBER == KVO_BK_ACCOUNT_NUMBER + KVO_SHORTSTRING_SIZE);
static_assert(KVO_BK_ACCOUNT_TEXT == KVO_BK_EXPORT_ACCOUNT_NUMBER + KVO_SHORTSTRING_SIZE);
static_assert(KVO_BK_DEPARTMENT == KVO_BK_ACCOUNT_TEXT + KVO_SHORTSTRING_SIZE);
static_assert(KVO_BK_EXPORT_DEPARTMENT == KVO_BK_DEPARTMENT + KVO_SHORTSTRING_SIZE);
static_assert(KVO_BK_RATE_INDEX == KVO_BK_EXPORT_DEPARTMENT + KVO_SHORTSTRING_SIZE);
static_assert(KVO_BK_CODE == KVO_BK_RATE_INDEX + 4);
static_assert(KVO_BK_AMOUNT == KVO_BK_CODE + KVO_SHORTSTRING_SIZE);
static_assert(KVO_BK_SECOND_AMOUNT == KVO_BK_AMOUNT + 8);
static_assert(KVO_BK_VOUCHER_DATE >= KVO_BK_SECOND_AMOUNT + 8);
static_assert(KVO_BK_BOOKKEEPING_FILE + KVO_FILESTATE_SIZE == KVO_BOOKKEEPING_RECORD_SIZE);
static_assert(KVO_INV_LEDGER_NUMBER3 == KVO_INV_LEDGER_NUMBER16 + 4);
static_assert(KVO_INV_AMOUNT == KVO_INV_LEDGER_NUMBER3 + 4);
static_assert(KVO_INV_LAST_NAME == KVO_INV_FIRST_NAME + KVO_SHORTSTRING_SIZE);
static_assert(KVO_INV_PERSON_TEXT33 == KVO_INV_PERSON_TEXT6 + 9 * KVO_SHORTSTRING_SIZE);
static_assert(KVO_INV_INVOICE_FILE + KVO_FILESTATE_SIZE <= KVO_INV_CUSTOMER_FILE);
static_assert(KVO_INV_CUSTOMER_FILE + KVO_FILESTATE_SIZE == KVO_INVOICE_RECORD_SIZE);

// The accessors add offsets to this pointer without a test of their own, so nil has to be stopped
// here.
TKVORecord::TKVORecord(void* Address) : FBytes(static_cast<uint8_t*>(Address)) {
    if (!FBytes) throw EAccessViolation(u"Access violation: the record address is nil");
}

String TKVORecord::ReadShortString(size_t Offset) const {
    const uint8_t len = FBytes[Offset];
    return AnsiToString(std::string_view(reinterpret_cast<const char*>(FBytes + Offset + 1), len));
}

void TKVORecord::WriteShortString(size_t Offset, const String& Value) {
    // Cut twice, because a character may take more than one byte in the code page: 255 characters
    // can still give more than 255 bytes, and the length byte holds no more.
    std::string bytes = StringToAnsi(Value.size() > 255 ? StringView(Value).substr(0, 255) : StringView(Value));
    if (bytes.size() > 255) bytes.resize(255);
    FBytes[Offset] = static_cast<uint8_t>(bytes.size());
    std::memcpy(FBytes + Offset + 1, bytes.data(), bytes.size());
}

namespace {

// The key kept at the start of a FileState area.
struct TFileKey {
    uint32_t Magic;
    uint32_t Slot;
    uint32_t Generation;
};
constexpr uint32_t FileKeyMagic = 0x464F564Bu;  // "KVOF"
static_assert(sizeof(TFileKey) <= KVO_FILESTATE_SIZE);

struct TSlot {
    uint32_t Generation = 0;
    std::unique_ptr<TFileWriter> File;
};

// Created on first use and freed by Clear at unload; a pointer, so that no global has a constructor.
std::vector<TSlot>* Slots = nullptr;

TFileKey ReadKey(const uint8_t* state) {
    TFileKey k;
    // Copied out, since the host's area need not be aligned for a uint32_t.
    std::memcpy(&k, state, sizeof k);
    return k;
}

// Returns the slot only when the magic, the slot number and the generation all agree and the slot
// holds a file; otherwise null, which Get and Detach turn into an error. The slot number comes
// from host memory, so it is checked before it is used as an index.
TSlot* Find(const uint8_t* state) {
    if (!state || !Slots) return nullptr;
    const TFileKey k = ReadKey(state);
    if (k.Magic != FileKeyMagic || k.Slot >= Slots->size()) return nullptr;
    TSlot& s = (*Slots)[k.Slot];
    if (s.Generation != k.Generation || !s.File) return nullptr;
    return &s;
}

[[noreturn]] void NotOpen() { throw EInOutError(InOutErrorText(103)); }

}  // namespace

namespace OpenFiles {

void Attach(uint8_t* FileState, std::unique_ptr<TFileWriter> Writer) {
    if (TSlot* old = Find(FileState)) {
        // Opened again without a close: the earlier file is finished, not left open.
        try {
            old->File->Close();
        } catch (...) {
        }
        // Done even when Close has thrown, so that the slot is free for the search below.
        old->File.reset();
    }
    if (!Slots) Slots = new std::vector<TSlot>();
    size_t i = 0;
    while (i < Slots->size() && (*Slots)[i].File) ++i;
    // Growing may move the slots, so the reference is taken only afterwards. The writers
    // themselves stay where they are.
    if (i == Slots->size()) Slots->emplace_back();
    TSlot& s = (*Slots)[i];
    // Makes keys from an earlier use of the slot stale: after slot 0 is closed at generation 1 and
    // taken again at 2, a leftover copy of the first key no longer matches.
    ++s.Generation;
    s.File = std::move(Writer);
    const TFileKey k{FileKeyMagic, static_cast<uint32_t>(i), s.Generation};
    std::memcpy(FileState, &k, sizeof k);
}

// The reference holds until the area is detached or attached again, or the table is cleared.
TFileWriter& Get(const uint8_t* FileState) {
    TSlot* s = Find(FileState);
    if (!s) NotOpen();
    return *s->File;
}

std::unique_ptr<TFileWriter> Detach(uint8_t* FileState) {
    TSlot* s = Find(FileState);
    if (!s) NotOpen();
    std::memset(FileState, 0, sizeof(TFileKey));
    // The move leaves the slot empty and free for reuse, while its generation stays. Closing the
    // file is now up to the caller.
    return std::move(s->File);
}

size_t Count() {
    size_t n = 0;
    if (Slots)
        for (const TSlot& s : *Slots) n += s.File ? 1 : 0;
    return n;
}

void Clear() {
    delete Slots;
    Slots = nullptr;
}

}  // namespace OpenFiles

void WriteText(const uint8_t* FileState, const String& Text) { OpenFiles::Get(FileState).Write(StringToAnsi(Text)); }

}  // namespace KVOCompact
