// The provider: reads any data set into a packet for a client data set, and writes a client's
// changes back. The writing is done by a resolver; the default one (TSQLResolver) sends one
// statement per changed row through the connection of the provider's query, with ":name"
// parameters, inside a transaction of its own, or inside a savepoint when the connection is already
// in a transaction, so that an apply is written whole or not at all. A layer above can put its own
// resolver in place (SetResolver).
#pragma once

#include "platform/db/DataPacket.h"
#include "platform/db/DataSet.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>

class TDataSetProvider;
class TSQLConnection;
class TParam;
class TSQLQuery;

enum TProviderOption : std::uint8_t {
    poFetchBlobsOnDemand,
    poFetchDetailsOnDemand,
    poIncFieldProps,
    poCascadeDeletes,
    poCascadeUpdates,
    poReadOnly,
    poAllowMultiRecordUpdates,
    poDisableInserts,
    poDisableEdits,
    poDisableDeletes,
    poNoReset,
    poAutoRefresh,
    poPropogateChanges,
    poAllowCommandText,
    poRetainServerOrder,
    poUseQuoteChar,
};
using TProviderOptions = TEnumSet<TProviderOption, poUseQuoteChar>;

// Which columns identify the row an UPDATE or DELETE writes: the key (pfInKey), every pfInWhere
// column, or the key and the changed pfInWhere columns.
enum TUpdateMode : std::uint8_t { upWhereAll, upWhereChanged, upWhereKeyOnly };

using TGetTableNameEvent = std::function<void(TObject* Sender, TDataSet* DataSet, String& TableName)>;

// Writes the rows of one apply. BeginApply and EndApply bracket the rows; ApplyRow raises for a row
// it could not write.
class TUpdateResolver {
public:
    virtual ~TUpdateResolver() = default;
    virtual void BeginApply(TDataSetProvider& Provider) = 0;
    virtual void ApplyRow(TDataSetProvider& Provider, const TDeltaPacket& Delta, const TDeltaRow& Row) = 0;
    // Keep: the rows stay written; otherwise everything since BeginApply is undone. Raises when
    // the keeping fails.
    virtual void EndApply(TDataSetProvider& Provider, bool Keep) = 0;
};

// A parameter of a resolver statement: its column's type goes with the value, so a blob is sent
// as bytes.
struct TResolverParam {
    String Name;
    TFieldType DataType = ftUnknown;
    Variant Value;
};

// One statement with its parameter values, in the order the parameters are written.
struct TResolverStatement {
    String SQL;
    std::vector<TResolverParam> Params;
};

class TSQLResolver : public TUpdateResolver {
public:
    // The name of the savepoint an apply inside the caller's transaction rolls back to.
    static constexpr const char16_t* SavepointName = u"ClientApplyUpdates";
    static constexpr const char16_t* RecordChangedText = u"Record not found or changed by another user";

    TSQLResolver();
    ~TSQLResolver() override;
    // Each statement of one shape (one text) is prepared once for the apply and run for every row
    // of that shape with its values bound; the statements go at its end.
    void BeginApply(TDataSetProvider& Provider) override;
    void ApplyRow(TDataSetProvider& Provider, const TDeltaPacket& Delta, const TDeltaRow& Row) override;
    void EndApply(TDataSetProvider& Provider, bool Keep) override;

    // The statement for a row; an empty text when the row changes nothing. New values are
    // parameters named after the columns, original values in the condition "OLD_" + name; an
    // original NULL is tested with IS NULL. Auto-increment columns and those without pfInUpdate are
    // never written; blobs and memos never compared.
    static TResolverStatement Statement(const String& TableName, TUpdateMode Mode, const TDeltaPacket& Delta,
                                        const TDeltaRow& Row);

private:
    // A shape of row: its statement's text, the query running it and where each parameter's value
    // comes from.
    struct TShape {
        struct TSource {
            TParam* Param;
            size_t Column;
            bool Old;  // the original value, not the new one
        };
        String SQL;
        TSQLQuery* Query = nullptr;
        std::vector<TSource> Sources;
    };

    // What each column is in the row's statement (Codes); false when the row changes nothing.
    // Raises when an UPDATE or DELETE has no column to find its row by.
    static bool RowShape(TUpdateMode Mode, const TDeltaPacket& Delta, const TDeltaRow& Row,
                         std::vector<std::uint8_t>& Codes);
    static String ShapeText(const String& TableName, TUpdateKind Kind, const TDeltaPacket& Delta,
                            const std::vector<std::uint8_t>& Codes);
    // Visit(column, original) for each parameter in the order the text has them.
    template <typename TVisit>
    static void ForEachParam(const TDeltaPacket& Delta, const std::vector<std::uint8_t>& Codes, TVisit Visit);
    TShape& ShapeOf(const String& TableName, const TDeltaPacket& Delta, TUpdateKind Kind);  // of FCodes
    String FailedText(const TShape* Shape, const String& TableName, const TDeltaPacket& Delta, TUpdateKind Kind) const;
    TSQLQuery& StatementQuery(const String& SQL);
    void ClearShapes();

    TSQLConnection* FConnection = nullptr;
    bool FOwnTransaction = false;
    std::map<String, std::unique_ptr<TSQLQuery>> FQueries;  // by text, for the apply under way
    std::map<std::u16string, TShape> FShapes;               // by table, kind and codes
    std::pair<const std::u16string, TShape>* FLastShape = nullptr;
    std::vector<std::uint8_t> FCodes;  // of the row under way
    std::u16string FKey;
};

class TDataSetProvider : public TComponent {
    VELMORA_CLASS(TDataSetProvider, TComponent)
public:
    explicit TDataSetProvider(TComponent* AOwner);
    ~TDataSetProvider() override;

    TDataSet* GetDataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    TProviderOptions GetOptions() const { return FOptions; }
    void SetOptions(TProviderOptions Value) { FOptions = Value; }
    TUpdateMode GetUpdateMode() const { return FUpdateMode; }
    void SetUpdateMode(TUpdateMode Value) { FUpdateMode = Value; }
    // Names the table the changes go to.
    TGetTableNameEvent OnGetTableName;
    // The resolver in use; the SQL resolver unless another was set.
    TUpdateResolver& GetResolver();
    void SetResolver(std::unique_ptr<TUpdateResolver> Value) { FResolver = std::move(Value); }

    // All rows of the data set from its first: opened for this when closed, and closed again.
    // The data fields become the columns, with their provider flags.
    virtual TDataPacket GetData();
    // The column definitions only.
    virtual std::vector<TPacketColumn> GetColumns();
    // Writes the delta's rows in order; more than MaxErrors errors (MaxErrors -1: no limit) stop
    // the apply and undo it whole.
    virtual TApplyResult ApplyUpdates(const TDeltaPacket& Delta, int MaxErrors);

    // The table name from OnGetTableName; raises when none is given.
    String TableName();
    // The connection of the data set (a query's); raises without one.
    virtual TSQLConnection& Connection();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TDataSet* FDataSet = nullptr;  // not owned; followed by free notification
    TProviderOptions FOptions;
    TUpdateMode FUpdateMode = upWhereAll;
    std::unique_ptr<TUpdateResolver> FResolver;
};
