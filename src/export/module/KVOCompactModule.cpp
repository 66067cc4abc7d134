// The module's exported functions.
#include <cstdint>

#if defined(_WIN32)
#define KVO_EXPORT extern "C" __declspec(dllexport)
#define KVO_CALL __stdcall
#else
#define KVO_EXPORT extern "C" __attribute__((visibility("default")))
#define KVO_CALL
#endif

KVO_EXPORT uint32_t KVO_CALL GetDecSep(uint32_t c) { return (c & 0xFFFF) == u',' ? u'.' : u','; }
