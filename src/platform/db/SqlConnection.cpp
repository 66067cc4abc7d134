// The connection component (see SqlConnection.h).
#include "platform/db/SqlConnection.h"

#include "platform/db/SqlQuery.h"

#include <algorithm>

// Holds one backend session and the list of queries bound to it. SetConnected creates the backend
// for the driver name and opens it with the parsed parameters; transactions and ExecuteDirect then
// go through Backend, which raises while the session is closed. Queries enter and leave the list
// themselves, and closing works through it before the session goes.
TSQLConnection::TSQLConnection(TComponent* AOwner) : TComponent(AOwner) {}

TSQLConnection::~TSQLConnection() {
    // A destructor raises nothing: a data set that fails to close (an event of its own) does not keep
    // the connection open. The session that owns a connection closes its data sets first and logs
    // such a failure.
    try {
        CloseDataSets();
    } catch (...) {
    }
    if (FBackend) FBackend->Close();
    // Each query forgets its pointer to this connection here, so one destroyed later does not
    // unregister from a freed object.
    for (TSQLQuery* q : std::vector<TSQLQuery*>(FDataSets)) q->ConnectionFreed();
    FDataSets.clear();
}

void TSQLConnection::SetDriverName(const String& Value) {
    if (GetConnected()) throw EDatabaseError(u"Cannot change the driver of an open connection.");
    FDriverName = Value;
}

TDbParams TSQLConnection::ParamList() const {
    TDbParams out;
    for (int i = 0; i < FParams.Count(); ++i) {
        const String line = FParams[i];
        // Splits at the first equals sign, so "Database=a=b" gives the name "Database" and the
        // value "a=b"; a line without one is skipped.
        const auto eq = line.find(u'=');
        if (eq == String::npos) continue;
        out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return out;
}

void TSQLConnection::SetConnected(bool Value) {
    if (!Value) return Close();
    if (GetConnected()) return;
    if (FDriverName.empty()) throw EDatabaseError(u"The connection has no driver.");
    // A backend from an earlier opening is used again unless the driver name has changed since.
    if (!FBackend || !SameText(FBackend->BackendName(), FDriverName)) FBackend = CreateDbBackend(FDriverName);
    FBackend->Open(ParamList());
}

void TSQLConnection::CloseDataSets() {
    // Walks a copy, because closing a query can run events that bind or unbind queries and so
    // change the list.
    for (TSQLQuery* q : std::vector<TSQLQuery*>(FDataSets)) q->Close();
}

void TSQLConnection::Close() {
    CloseDataSets();
    // Statements kept for reuse must go while their session is still open.
    for (TSQLQuery* q : FDataSets) q->ConnectionClosing();
    if (FBackend) FBackend->Close();
}

TDbBackend& TSQLConnection::Backend() {
    if (!GetConnected()) throw EDbError(u"The connection " + FConnectionName + u" is closed.", 0, u"08003", true);
    return *FBackend;
}

void TSQLConnection::StartTransaction() { Backend().StartTransaction(); }
void TSQLConnection::Commit() { Backend().Commit(); }
void TSQLConnection::Rollback() { Backend().Rollback(); }
bool TSQLConnection::InTransaction() const { return GetConnected() && FBackend->InTransaction(); }

int64_t TSQLConnection::ExecuteDirect(StringView SQL) { return Backend().Execute(SQL).RowsAffected; }

void TSQLConnection::RegisterDataSet(TSQLQuery* Query) {
    if (std::find(FDataSets.begin(), FDataSets.end(), Query) == FDataSets.end()) FDataSets.push_back(Query);
}

void TSQLConnection::UnregisterDataSet(TSQLQuery* Query) {
    FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), Query), FDataSets.end());
}
