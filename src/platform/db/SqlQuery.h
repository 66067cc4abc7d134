// The query component in place of the platform's: statement lines, ":name" parameters (found
// outside quotes, brackets and comments; one parameter per name, bound at each of its places),
// values kept by name when the text changes, prepare, open, ExecSQL with the rows affected. An open
// query is a data set (DataSet.h) that reads its first result forward only, each row from the
// backend's cursor when the data set comes to it (RecordCount and a filter read them all); a row the
// cursor has left is dropped. A provider copies it into a client data set for everything else. Columns of the same name
// are told apart by "_1",
// "_2", ... after the second and later ones ("MarkAsDeleted_1").
#pragma once

#include "platform/db/DataSet.h"
#include "platform/rtl/StringList.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class TSQLConnection;
class TSQLQuery;

// How a parameter passes: in, out, both ways, or as a procedure's return status.
enum TParamType : std::uint8_t { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// One statement parameter. A parameter never given a value (Empty) stops the statement; Clear
// gives it the value NULL.
class TParam {
public:
    explicit TParam(String AName) : FName(std::move(AName)) {}

    const String& GetName() const { return FName; }
    TFieldType GetDataType() const { return FDataType; }
    void SetDataType(TFieldType Value) { FDataType = Value; }
    TParamType GetParamType() const { return FParamType; }
    void SetParamType(TParamType Value) { FParamType = Value; }
    const Variant& GetValue() const { return FValue; }
    void SetValue(const Variant& Value);
    bool IsNull() const { return FValue.IsNull() || FValue.IsEmpty(); }
    bool IsAssigned() const { return !FValue.IsEmpty(); }
    void Clear() { FValue = Null(); }

    String GetAsString() const { return VarToStr(FValue); }
    int GetAsInteger() const { return FValue.AsInteger(); }
    double GetAsFloat() const { return FValue.AsDouble(); }
    Currency GetAsCurrency() const { return FValue.AsCurrency(); }
    bool GetAsBoolean() const { return FValue.AsBoolean(); }
    TDateTime GetAsDateTime() const { return FValue.AsDateTime(); }

    void SetAsString(const String& V) { Set(Variant(V), ftString); }
    void SetAsWideString(const String& V) { Set(Variant(V), ftWideString); }
    void SetAsMemo(const String& V) { Set(Variant(V), ftMemo); }
    void SetAsInteger(int V) { Set(Variant(V), ftInteger); }
    void SetAsSmallInt(int V) { Set(Variant::FromInteger(V, varSmallint), ftSmallint); }
    void SetAsWord(int V) { Set(Variant::FromInteger(V, varWord), ftWord); }
    void SetAsByte(int V) { Set(Variant::FromInteger(V, varByte), ftByte); }
    void SetAsLargeInt(int64_t V) { Set(Variant(V), ftLargeint); }
    void SetAsBoolean(bool V) { Set(Variant(V), ftBoolean); }
    void SetAsFloat(double V) { Set(Variant(V), ftFloat); }
    void SetAsCurrency(Currency V) { Set(Variant(V), ftCurrency); }
    void SetAsBCD(Currency V) { Set(Variant(V), ftBCD); }
    void SetAsFMTBCD(Currency V) { Set(Variant(V), ftFMTBcd); }
    void SetAsDate(TDateTime V) { Set(Variant::FromDateTime(V), ftDate); }
    void SetAsTime(TDateTime V) { Set(Variant::FromDateTime(V), ftTime); }
    void SetAsDateTime(TDateTime V) { Set(Variant::FromDateTime(V), ftDateTime); }
    void SetAsSQLTimeStamp(TDateTime V) { Set(Variant::FromDateTime(V), ftTimeStamp); }

private:
    void Set(Variant V, TFieldType T) {
        FValue = std::move(V);
        FDataType = T;
    }
    String FName;
    TFieldType FDataType = ftUnknown;
    TParamType FParamType = ptUnknown;
    Variant FValue;
};

class TParams {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TParam& Items(int Index);
    TParam& operator[](int Index) { return Items(Index); }
    // Letter case does not count. ParamByName raises EDatabaseError naming a missing parameter.
    TParam* FindParam(StringView Name);
    TParam& ParamByName(StringView Name);
    void Clear() { FItems.clear(); }
    // Appends a parameter without a value.
    TParam& CreateParam(TFieldType FldType, const String& ParamName, TParamType ParamType);

private:
    friend class TSQLQuery;
    friend class TSQLStoredProc;
    std::vector<std::unique_ptr<TParam>> FItems;
};

// The query's fields are the data sets' fields.
using TSQLField = TField;

class TSQLQuery : public TDataSet {
    VELMORA_CLASS(TSQLQuery, TDataSet)
public:
    explicit TSQLQuery(TComponent* AOwner);
    ~TSQLQuery() override;

    // The statement. Any change closes and unprepares the query and rebuilds the parameter list,
    // keeping the values of the names that stay.
    TStringList& GetSQL() { return *FSQL; }
    const TStringList& GetSQL() const { return *FSQL; }
    TParams& GetParams() { return FParams; }
    TParam& ParamByName(StringView Name) { return FParams.ParamByName(Name); }

    TSQLConnection* GetSQLConnection() const { return FConnection; }
    virtual void SetSQLConnection(TSQLConnection* Value);

    bool GetPrepared() const { return FPrepared; }
    void SetPrepared(bool Value);
    void Prepare() { SetPrepared(true); }
    void Unprepare() { SetPrepared(false); }
    // Whether field information is asked for (kept for callers; the backends always describe).
    bool GetNoMetadata() const { return FNoMetadata; }
    void SetNoMetadata(bool Value) { FNoMetadata = Value; }

    // Runs the statement; returns the rows affected. ExecDirect is accepted for callers (the
    // statement always goes to the backend as one text).
    virtual int64_t ExecSQL(bool ExecDirect = false);
    // For writes of one shape row after row: ExecSQL prepares its text on the session once and runs
    // that statement again, the parameters bound afresh, while the text stays the same (a new text
    // is prepared in its place). Off by default, so that a text run once goes as it is. The statement
    // goes when this is turned off, the connection changes or closes.
    bool GetReuseStatement() const { return FReuseStatement; }
    void SetReuseStatement(bool Value);
    int64_t GetRowsAffected() const { return FRowsAffected; }

    // The statement text as sent.
    String GetCommandText() const { return FSQL->GetText(); }

    // Column names made unique: a name already taken gets "_1", "_2", ... (the first free one).
    static void UniqueColumnNames(std::vector<TDbColumn>& Columns);

protected:
    // Runs the command with the parameters' values; here the statement text.
    virtual TDbResult RunCommand();
    // Runs the command for its first result (nullptr when it returns none); here the statement text
    // through the backend's cursor.
    virtual std::unique_ptr<TDbCursor> OpenCommand();
    // Whether there is a command to run; here statement lines.
    virtual bool HasCommand() const { return FSQL->Count() > 0; }
    // The session of the connection, opened when it is closed.
    TDbBackend& Backend();
    // The data set's own open and close (the rows of the statement's first result).
    void InternalOpen() override;
    void InternalClose() override;
    // Runs the statement to learn its columns.
    void InternalInitFieldDefs() override;
    int RowCount() const override { return FFirstRow + static_cast<int>(FRows.size()); }
    void RowsNeeded(int Count) const override;
    const TDbRow& Row(int Index) const override;
    void RowLeft(int Index) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TSQLConnection;
    void SQLChanged(TObject* Sender);
    // The values at the markers, in order, in FValues (its texts' room kept from run to run).
    const std::vector<Variant>& Values() const;
    void ConnectionFreed();
    // The connection closes: a kept statement belongs to its session.
    void ConnectionClosing() { FStatement.reset(); }
    std::unique_ptr<TDbCursor> Run();
    void FillFieldDefs(std::vector<TDbColumn> Columns);

    std::unique_ptr<TStringList> FSQL;
    TParams FParams;
    std::vector<String> FParamPlaces;  // the parameter name at each marker, in order
    mutable std::vector<Variant> FValues;
    TSQLConnection* FConnection = nullptr;
    bool FPrepared = false;
    bool FNoMetadata = false;
    bool FReuseStatement = false;
    std::unique_ptr<TDbStatement> FStatement;  // kept for FStatementText
    String FStatementText;
    // The open result: the rows read and not left yet, from row FFirstRow on; the cursor until its
    // last row is read. Reading a row is no change of the data set, so these change in const calls.
    mutable std::unique_ptr<TDbCursor> FCursor;
    mutable std::deque<TDbRow> FRows;
    mutable int FFirstRow = 0;
    mutable TDbRow FSpare;  // a row left, whose room the next row read takes
    const TDbRow FNoRow;    // what a row the cursor has left reads as: no values
    int64_t FRowsAffected = 0;
};
