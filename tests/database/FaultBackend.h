// A session backend that fails chosen statements: the next Times statements that hold When fail
// with Message (Lost: as a lost connection), on top of the recording, dropping wrapper of the
// session tests. Registered by the tests that need it under the name "ExtTestSQLite".
#pragma once

#include "database/SessionFixture.h"

namespace sessions {

struct TFault {
    String When;
    String Message;
    bool Lost = false;
    int Times = 0;
};

inline TFault& Fault() {
    static TFault* fault = new TFault();
    return *fault;
}

class TFaultBackend : public TWrapBackend {
public:
    String BackendName() const override { return u"ExtTestSQLite"; }
    TDbResult Execute(StringView Sql, const std::vector<Variant>& Params = {}) override {
        TFault& f = Fault();
        if (f.Times > 0 && Sql.find(f.When) != StringView::npos) {
            --f.Times;
            Probe().Statements.emplace_back(Sql);
            throw EDbError(f.Message, 0, u"HY000", f.Lost);
        }
        return TWrapBackend::Execute(Sql, Params);
    }
};

}  // namespace sessions
