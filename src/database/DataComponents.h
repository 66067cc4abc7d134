// The extended query and what it is made of, one header per part. Callers include this one for all
// of them, or only the part they need:
//   DataComponentsQuery.h   TExtQuery, the query every table-bound class rests on (bound to a pooled
//                           session, it opens with a recovery from lost connections and lock
//                           time-outs), and TTableAccess, the base of the per-table property classes;
//   DataComponentsSQL.h     TExtQuerySQL, the query's statement building, with TStringListFX and
//                           TFieldNames;
//   DataComponentsClient.h  TBasicClient and TDataSetFieldClient, the client data sets a query puts
//                           in front of itself;
//   DataComponentsProc.h    TExtSQLQuery, TExtStoredProc and TESPThread: the plain query, the stored
//                           procedure and the thread that runs a procedure while its lock is traced.
// The unit's start-up and shut-down are in DataComponents.cpp.
#pragma once

#include "database/DataComponentsClient.h"
#include "database/DataComponentsProc.h"
#include "database/DataComponentsQuery.h"
#include "database/DataComponentsSQL.h"

namespace DataComponents {
void Initialization();
void Finalization();
}  // namespace DataComponents
