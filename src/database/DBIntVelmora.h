// The interface that every session state answers: connection, transaction and server questions.
// Nothing in the library asks a session for it; it is part of the library's interface for hosts and
// tools that hold a session without knowing its class.
#pragma once

#include "platform/rtl/DateTime.h"
#include "platform/rtl/String.h"

class TStringList;

// {E9697043-0118-467F-82B1-E1890A64D12D}
inline constexpr const char16_t* IID_IDbConnection = u"{E9697043-0118-467F-82B1-E1890A64D12D}";

class IDbConnection {
public:
    virtual void SetConnected(bool Value) = 0;
    virtual bool GetConnected() = 0;
    virtual void SetConnectString(const String& Value) = 0;
    virtual String GetConnectString() = 0;
    virtual void SetParams(const TStringList& Value) = 0;
    virtual TStringList& GetParams() = 0;
    virtual TDateTime GetServerDateTime() = 0;
    virtual String GetTitle() const = 0;
    virtual void Cancel() = 0;
    virtual void Commit() = 0;
    virtual void Reconnect() = 0;
    virtual void RollBack() = 0;
    virtual void BeginTrans() = 0;
    virtual int Execute(const String& SQL) = 0;
    virtual String GetDatabaseName() = 0;
    virtual String GetServerName() = 0;
    virtual bool InTransaction() = 0;
    virtual int TransactionCount() = 0;

protected:
    ~IDbConnection() = default;
};
