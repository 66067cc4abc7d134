// TStoredProcCL: does the database hold a stored procedure, does a procedure take a parameter; both
// asked of the server's catalogue (sysobjects, syscolumns), so a caller can leave out a call that an
// older database cannot serve.
#pragma once

#include "foundation/BaseCL.h"

#include <initializer_list>

class TXState;

class TStoredProcCL : public TBaseCL {
    VELMORA_CLASS(TStoredProcCL, TBaseCL)
public:
    // On AState, or on the default session when none. An empty name gives False without a query.
    // Database errors reach the caller as the query raises them.
    static bool StoredProcExists(TXState* AState, const String& AStoredProcName);
    // AParameterName without its leading "@". An empty procedure or parameter name gives False
    // without a query.
    static bool CheckIfParameterExists(TXState* AState, const String& AStoredProcName, const String& AParameterName);
};

namespace StoredProcCL {
// Runs ALines as one statement on a plain query of AState (the default session when none), made and
// freed here; whether the first column of its first row is above 0.
bool CountAboveZero(TXState* AState, std::initializer_list<String> ALines);
}  // namespace StoredProcCL
