// The guarded execution that every schema-changing operation of TMSSQLRDBFX follows: the work runs;
// a failure is logged and put to the question callback, whose answer aborts, retries, ignores once,
// ignores from now on, or lets the failure pass on. Shared by the schema changes and the scripts.
#pragma once

#include "database/RDBFX.h"

#include <functional>

namespace RDBFX {

// The dialog results the guarded operations act on.
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrAll = 8;

struct TGuardedRun {
    String Question;
    // Writes the error entry with the failure's message.
    std::function<void(const String& EMsg)> LogError;
    // Appended to the failure's message for the callback's description.
    String DescriptionSuffix;
    // The result of a failure that was ignored (answer 5 or 8) or not asked about.
    bool IgnoredResult = false;
    // The result of a failure not asked about, when it differs (the scripts keep a True result).
    std::function<bool()> UnaskedResult;
};

// Runs AWork, whose answer is the result; on a failure acts as the answer says. ARetry runs the
// whole operation again.
bool Guarded(TDialogEvent& ADialogEvent, TXState* AState, const TGuardedRun& ARun, const std::function<bool()>& AWork,
             const std::function<bool()>& ARetry);

// The session's Execute followed by the transaction check with ALabel and the statement as detail.
void ExecuteChecked(TXState* AState, const String& ASQL, const String& ALabel);

}  // namespace RDBFX
