// The connection component in place of the platform's: one backend session chosen by DriverName
// ("SQLite", "ODBC"), opened with the Name=Value Params, with one transaction at a time. The data
// sets bound to it are closed when it closes and learn when it is freed, so none keeps a dangling
// connection.
#pragma once

#include "platform/db/DbBackend.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/StringList.h"

#include <memory>
#include <vector>

class TSQLQuery;

class TSQLConnection : public TComponent {
    VELMORA_CLASS(TSQLConnection, TComponent)
public:
    explicit TSQLConnection(TComponent* AOwner);
    ~TSQLConnection() override;

    const String& GetDriverName() const { return FDriverName; }
    void SetDriverName(const String& Value);
    // The parameters the session opens with ("Database", "HostName", ...).
    TStringList& GetParams() { return FParams; }
    const TStringList& GetParams() const { return FParams; }
    bool GetKeepConnection() const { return FKeepConnection; }
    void SetKeepConnection(bool Value) { FKeepConnection = Value; }
    bool GetLoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool Value) { FLoginPrompt = Value; }
    const String& GetConnectionName() const { return FConnectionName; }
    void SetConnectionName(const String& Value) { FConnectionName = Value; }

    bool GetConnected() const { return FBackend && FBackend->Connected(); }
    void SetConnected(bool Value);
    void Open() { SetConnected(true); }
    // Closes the bound data sets, then the session (an open transaction is rolled back).
    void Close();
    void CloseDataSets();

    // One transaction at a time (as the backend's).
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs a text without a data set; returns the rows affected.
    int64_t ExecuteDirect(StringView SQL);

    // The open session; raises when the connection is closed.
    TDbBackend& Backend();
    bool HasBackend() const { return FBackend != nullptr; }

    int DataSetCount() const { return static_cast<int>(FDataSets.size()); }

private:
    friend class TSQLQuery;
    void RegisterDataSet(TSQLQuery* Query);
    void UnregisterDataSet(TSQLQuery* Query);
    TDbParams ParamList() const;

    String FDriverName;
    TStringList FParams;
    bool FKeepConnection = true;
    bool FLoginPrompt = false;
    String FConnectionName;
    std::unique_ptr<TDbBackend> FBackend;
    std::vector<TSQLQuery*> FDataSets;  // not owned
};
