// What travels between a provider and a client data set: a packet of rows with the description of
// its columns, and a delta (the changed rows with their original and new values).
#pragma once

#include "platform/db/DbBackend.h"
#include "platform/db/Fields.h"

#include <vector>

struct TPacketColumn {
    TFieldDef Def;
    TProviderFlags ProviderFlags{pfInUpdate, pfInWhere};
};

struct TDataPacket {
    std::vector<TPacketColumn> Columns;
    std::vector<TDbRow> Rows;
};

enum TUpdateKind : std::uint8_t { ukModify, ukInsert, ukDelete };

struct TDeltaRow {
    TUpdateKind Kind = ukModify;
    TDbRow OldValues;  // as read (Null for an inserted row)
    TDbRow NewValues;  // as changed (the old ones for a deleted row)
    int64_t RecordId = -1;
};

struct TDeltaPacket {
    std::vector<TPacketColumn> Columns;
    std::vector<TDeltaRow> Rows;  // in the order the changes were made
};

// A row the provider could not write. ErrorCode is the server's native code.
class EReconcileError : public EDatabaseError {
    VELMORA_CLASS(EReconcileError, EDatabaseError)
public:
    EReconcileError(String Msg, int AErrorCode, String ASqlState, String AContext, bool AConnectionLost)
        : EDatabaseError(std::move(Msg)), ErrorCode(AErrorCode), SqlState(std::move(ASqlState)),
          Context(std::move(AContext)), ConnectionLost(AConnectionLost) {}
    int ErrorCode;
    String SqlState;
    String Context;  // the statement that failed
    bool ConnectionLost;
};

// The answer of an apply: per delta row whether it was written, the errors met, and whether the
// whole apply was rolled back (then nothing of it stays on the server).
struct TApplyError {
    size_t Row;  // index into the delta's rows
    EReconcileError Error;
};

struct TApplyResult {
    std::vector<bool> Applied;
    std::vector<TApplyError> Errors;
    bool RolledBack = false;
    int ErrorCount() const { return static_cast<int>(Errors.size()); }
};
