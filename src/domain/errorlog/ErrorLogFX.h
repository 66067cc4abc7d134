// The error log (table ErrorLog): the stored crash reports, listed by state, and the reports not yet
// mailed, oldest first, with their count.
#pragma once

#include "domain/errorlog/ErrorLogTL.h"
#include "domain/tables/BaseErrorLogFX.h"

class TErrorLogFX : public TBaseErrorLogFX {
    VELMORA_CLASS(TErrorLogFX, TBaseErrorLogFX)
public:
    explicit TErrorLogFX(TComponent* AOwner, TXState* AState = nullptr)
        : TBaseErrorLogFX(AOwner, AState, StaticClass()) {}

    // Number, date, note and state of the reports in the states of the set (not opened).
    void SelectErrorLogs(TErrorLogStateSet AErrorLogState);
    // Whole rows of the reports not yet mailed, oldest first; at most AMaxCount of them when it is
    // above 0 (not opened).
    void SelectNotMailedErrorLogs(int AMaxCount);
    // Closes the query and opens the count of the reports not yet mailed.
    int GetNotMailedErrorLogCount();

private:
    void SetupNotMailedErrorLogSQL(bool ASelectRows, int AMaxCount);
};
