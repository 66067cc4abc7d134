// The buffered writer and reader over the per-platform file calls.
#include "platform/os/FileSystem.h"

#include "platform/rtl/Exceptions.h"

#include <cstring>

namespace {
// Gathers small writes into blocks and serves reads and lines out of blocks, raising refusals as
// EInOutError. The writer collects FSize bytes in FData; Write and Flush send them on through
// WriteThrough, which keeps a refusal in FError until Close or a new Open clears it. The reader
// holds its unread bytes in FBuffer from FPos on and Fill adds to them; Read and ReadLine share
// both, so their calls may be mixed. Reading or writing before Open raises code 103.
[[noreturn]] void RaiseInOut(int code) { throw EInOutError(InOutErrorText(code)); }
}  // namespace

String InOutErrorText(int Code) {
    switch (Code) {
    case 2: return u"File not found";
    case 3: return u"Invalid filename";
    case 4: return u"Too many open files";
    case 5: return u"File access denied";
    case 100: return u"Read beyond end of file";
    case 101: return u"Disk full";
    case 103: return u"File not open";
    default: return u"I/O error " + IntToStr(Code);
    }
}

TFileWriter::~TFileWriter() {
    // Bytes still in FData are dropped here, so Flush or Close must come first to keep them.
    if (FHandle) {
        int err = 0;
        FileSystemImpl::Close(FHandle, err);
        FHandle = nullptr;
    }
}

void TFileWriter::Open(const String& FileName, TMode Mode, size_t BufferSize) {
    // Writes out the earlier file's buffer first; if that raises, the new file is not touched.
    if (FHandle) Close();
    int err = 0;
    FHandle = FileSystemImpl::Open(FileName, true, Mode != TMode::Append, Mode == TMode::CreateNew, err);
    if (!FHandle) RaiseInOut(err);
    FName = FileName;
    FError = 0;
    // A size of 0 becomes 1: each non-empty Write then goes straight out.
    FCapacity = BufferSize == 0 ? 1 : BufferSize;
    FSize = 0;
    if (FRoom < FCapacity) {
        FData.reset(new char[FCapacity]);
        FRoom = FCapacity;
    }
}

void TFileWriter::WriteThrough(const char* Data, size_t Size) {
    int err = 0;
    if (FileSystemImpl::Write(FHandle, Data, Size, err)) return;
    // A refusal without a code counts as a full disk, since 0 in FError means no failure.
    FError = err ? err : 101;
    RaiseInOut(FError);
}

void TFileWriter::Write(std::string_view Bytes) {
    if (!FHandle) RaiseInOut(103);
    if (FError) RaiseInOut(FError);
    // A block as large as the buffer, with nothing buffered ahead of it, goes out from where it stands.
    if (FSize == 0 && Bytes.size() >= FCapacity) {
        WriteThrough(Bytes.data(), Bytes.size());
        return;
    }
    // With a capacity of 4096 and 4000 buffered, 96 bytes still fit and wait; 200 flush the 4000
    // and are then buffered; 5000 flush and go out directly, so the order is kept.
    if (FSize + Bytes.size() > FCapacity) {
        Flush();
        if (Bytes.size() >= FCapacity) {
            WriteThrough(Bytes.data(), Bytes.size());
            return;
        }
    }
    std::memcpy(FData.get() + FSize, Bytes.data(), Bytes.size());
    FSize += Bytes.size();
}

char* TFileWriter::ReserveAfterFlush(size_t Size) {
    if (!FHandle) RaiseInOut(103);
    if (FError) RaiseInOut(FError);
    if (FSize + Size > FCapacity) Flush();
    if (Size > FRoom) {
        // More than a block at once: the buffer grows to take it (nothing is buffered now).
        FData.reset(new char[Size]);
        FRoom = Size;
    }
    return FData.get() + FSize;
}

void TFileWriter::Flush() {
    if (!FHandle) RaiseInOut(103);
    if (FError) RaiseInOut(FError);
    if (FSize == 0) return;
    // The buffer is emptied also when the write is refused: a later flush does not write it twice.
    const size_t size = FSize;
    FSize = 0;
    WriteThrough(FData.get(), size);
}

void TFileWriter::Close() {
    if (!FHandle) RaiseInOut(103);
    THandle* h = FHandle;
    // Forgotten before anything can raise, so neither the destructor nor a second Close closes the
    // handle again.
    FHandle = nullptr;
    int writeErr = FError, closeErr = 0;
    FError = 0;
    const bool written = !writeErr && (FSize == 0 || FileSystemImpl::Write(h, FData.get(), FSize, writeErr));
    FSize = 0;
    const bool closed = FileSystemImpl::Close(h, closeErr);
    // The refused write is reported ahead of a failed close; by now the handle is gone either way.
    if (!written) RaiseInOut(writeErr ? writeErr : 101);
    if (!closed) RaiseInOut(closeErr);
}

TFileReader::~TFileReader() {
    if (FHandle) {
        int err = 0;
        FileSystemImpl::Close(FHandle, err);
    }
}

void TFileReader::Open(const String& FileName) {
    Close();
    int err = 0;
    FHandle = FileSystemImpl::Open(FileName, false, false, false, err);
    if (!FHandle) RaiseInOut(err);
    FBuffer.clear();
    FPos = 0;
    FEof = false;
}

bool TFileReader::Fill() {
    if (FEof) return false;
    // Drops what was consumed and moves the unread tail to the front, so a line or a CR LF split
    // between two blocks comes together.
    FBuffer.erase(0, FPos);
    FPos = 0;
    const size_t old = FBuffer.size();
    FBuffer.resize(old + 65536);
    int err = 0;
    const long long n = FileSystemImpl::Read(FHandle, FBuffer.data() + old, 65536, err);
    if (n < 0) {
        FBuffer.resize(old);
        RaiseInOut(err);
    }
    FBuffer.resize(old + static_cast<size_t>(n));
    if (n == 0) FEof = true;
    return n > 0;
}

size_t TFileReader::Read(char* Data, size_t Size) {
    if (!FHandle) RaiseInOut(103);
    if (FPos >= FBuffer.size() && Size >= 65536) {
        // Nothing buffered and a large block asked for: straight into the caller's memory.
        if (FEof) return 0;
        int err = 0;
        const long long n = FileSystemImpl::Read(FHandle, Data, Size, err);
        if (n < 0) RaiseInOut(err);
        if (n == 0) FEof = true;
        return static_cast<size_t>(n);
    }
    if (FPos >= FBuffer.size() && !Fill()) return 0;
    // May be less than asked: with 10 bytes left and 100 wanted, 10 are given.
    const size_t n = std::min(Size, FBuffer.size() - FPos);
    std::memcpy(Data, FBuffer.data() + FPos, n);
    FPos += n;
    return n;
}

bool TFileReader::ReadLine(std::string& Line) {
    if (!FHandle) RaiseInOut(103);
    Line.clear();
    for (;;) {
        const size_t lf = FBuffer.find('\n', FPos);
        if (lf != std::string::npos) {
            size_t end = lf;
            // The test against FPos keeps an empty line from looking at the byte before its start.
            if (end > FPos && FBuffer[end - 1] == '\r') --end;
            Line.assign(FBuffer, FPos, end - FPos);
            FPos = lf + 1;
            return true;
        }
        if (!Fill()) {
            // The last line may lack its LF: "ab\ncd" gives "ab", "cd", then false.
            if (FPos >= FBuffer.size()) return false;
            Line.assign(FBuffer, FPos, std::string::npos);
            if (!Line.empty() && Line.back() == '\r') Line.pop_back();
            FPos = FBuffer.size();
            return true;
        }
    }
}

void TFileReader::Close() {
    if (FHandle) {
        int err = 0;
        FileSystemImpl::Close(FHandle, err);
        FHandle = nullptr;
    }
}

std::string ReadFileBytes(const String& FileName) {
    TFileReader r;
    r.Open(FileName);
    std::string out;
    // As large as Read's limit for direct reads, so the bytes skip FBuffer.
    char buf[65536];
    size_t n;
    while ((n = r.Read(buf, sizeof buf)) > 0) out.append(buf, n);
    return out;
}
