// The input of a fuzzing harness taken apart: a few leading bytes pick what to do, the rest is text.
// Plain C++ (no fuzzer header), so that the harnesses also build with g++ for the corpus replay.
#pragma once

#include "platform/rtl/String.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class TFuzzInput {
public:
    TFuzzInput(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}

    // The next byte, 0 once the input is used up.
    uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    // A character from the next two bytes (any UTF-16 code unit, a separator or a quote say).
    Char Character() {
        const uint8_t Low = Byte();
        return static_cast<Char>(Low | Byte() << 8);
    }
    // A text up to the next NUL byte (or the end), read as UTF-8; each piece of input is one text.
    String Text() {
        const size_t Start = FPos;
        while (FPos < FSize && FData[FPos] != 0) ++FPos;
        const std::string_view Bytes(reinterpret_cast<const char*>(FData + Start), FPos - Start);
        if (FPos < FSize) ++FPos;
        return Utf8ToString(Bytes);
    }
    // What is left, as UTF-8 or as raw UTF-16 code units (NULs and lone surrogates included).
    String Rest() {
        const std::string_view Bytes = RestBytes();
        return Utf8ToString(Bytes);
    }
    String RestUtf16() {
        String Out;
        while (FPos + 1 < FSize) Out += Character();
        FPos = FSize;
        return Out;
    }
    std::string_view RestBytes() {
        const std::string_view Bytes(reinterpret_cast<const char*>(FData + FPos), FSize - FPos);
        FPos = FSize;
        return Bytes;
    }
    bool Empty() const { return FPos >= FSize; }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};
