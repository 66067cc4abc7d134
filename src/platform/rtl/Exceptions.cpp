// Exception messages for code outside the library.
#include "platform/rtl/Exceptions.h"

const char* Exception::what() const noexcept {
    try {
        if (FUtf8.empty()) FUtf8 = StringToUtf8(FMessage);
        return FUtf8.c_str();
    } catch (...) {
        return "Exception";
    }
}
