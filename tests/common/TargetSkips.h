// Tests of what one of the two builds does not have skip there, with the reason.
#pragma once

#include "platform/db/DbBackend.h"

#include <gtest/gtest.h>

// The Windows build reaches its databases through ODBC only.
#define SKIP_WITHOUT_EMBEDDED_DATABASE()                                                                               \
    if (!DbBackendExists(u"SQLite"))                                                                                   \
    GTEST_SKIP() << "this build has no embedded database (the Windows build reaches databases "                        \
                    "through ODBC only)"

// A test of what only Linux has (file modes, per-process limits, ...), skipped on Windows.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(Why) GTEST_SKIP() << "not on Windows: " << (Why)
#else
#define SKIP_ON_WINDOWS(Why) static_cast<void>(0)
#endif
