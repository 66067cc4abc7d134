// Byte streams.
#include "platform/rtl/Streams.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cstring>

// Raises an error when a stream moves fewer bytes than asked, and keeps a memory stream's bytes
// and position. ReadBuffer and WriteBuffer rest on the virtual Read and Write, so part of the data
// may already have moved when they raise. In TMemoryStream a Seek may leave the position past the
// end.
void TStream::ReadBuffer(void* Buffer, int64_t Count) {
    if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError(u"Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
    if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError(u"Stream write error");
}

int64_t TMemoryStream::Read(void* Buffer, int64_t Count) {
    const int64_t available = GetSize() - FPosition;
    // Past the end available is negative, and the clamp makes that a read of nothing.
    const int64_t n = std::max<int64_t>(0, std::min(Count, available));
    if (n > 0) std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
    if (Count <= 0) return 0;
    const int64_t end = FPosition + Count;
    // Also fills a gap with zeros: size 4, position 6 and two bytes written give size 8, with
    // bytes 4 and 5 zero.
    if (end > GetSize()) FData.resize(static_cast<size_t>(end));
    std::memcpy(FData.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = end;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    int64_t base = 0;
    if (Origin == TSeekOrigin::soCurrent) base = FPosition;
    else if (Origin == TSeekOrigin::soEnd) base = GetSize();
    FPosition = std::max<int64_t>(0, base + Offset);
    return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
    FData.resize(static_cast<size_t>(std::max<int64_t>(0, NewSize)));
    // Shrinking pulls the position back to the new end; growing leaves it alone.
    FPosition = std::min(FPosition, GetSize());
}

void TMemoryStream::Clear() {
    FData.clear();
    FPosition = 0;
}
