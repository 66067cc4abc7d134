// The embedded hotel database's schema from the catalog (see EmbeddedSchema.h).
#include "catalog/EmbeddedSchema.h"

#include "foundation/SystemTL.h"
#include "platform/os/FileSystem.h"

namespace EmbeddedSchema {

namespace {

const char16_t* const kUnit = u"EmbeddedSchema";

// The brackets let a reserved word or a name with spaces serve as an identifier.
String Bracketed(const String& AName) { return u"[" + AName + u"]"; }

bool IsText(TFieldType AType) { return AType == ftString || AType == ftMemo; }

// The identity column that becomes the row number; nullptr when the table has none.
const TAttribute* IdentityColumn(const TTableDef& ADef) {
    // The first match wins; a later ftAutoInc column gets the plain INTEGER type from ColumnType.
    for (int i = 0; i < ADef.Count(); ++i) {
        const TAttribute* a = ADef.Items(i);
        if (IsColumn(*a) && a->DataType == ftAutoInc) return a;
    }
    return nullptr;
}

// A key column is added as not visible, any other as visible.
void AddColumn(TTableDef& ADef, const char16_t* AName, TFieldType AType, int ASize, bool ARequired, bool AKey) {
    ADef.Add(AName, AType, ASize, ARequired, !AKey, AKey, 0, 0, String(), String(), String(), String());
}

// Rolls an open transaction back when a step fails; the first error is the one reported.
class TTransactionGuard {
public:
    // If StartTransaction throws, the object was never built, so its destructor does not run and
    // nothing is rolled back.
    explicit TTransactionGuard(TDbBackend& ASession) : FSession(ASession) { FSession.StartTransaction(); }
    ~TTransactionGuard() {
        // The session is asked as well because SQLite can end a transaction by itself after some
        // errors, and a rollback would then fail.
        if (FOpen && FSession.InTransaction()) {
            try {
                FSession.Rollback();
            } catch (...) {
            }
        }
    }
    TTransactionGuard(const TTransactionGuard&) = delete;
    TTransactionGuard& operator=(const TTransactionGuard&) = delete;
    void Commit() {
        FSession.Commit();
        // Cleared after Commit has returned: if Commit throws, FOpen is still true and the
        // destructor rolls back.
        FOpen = false;
    }

private:
    TDbBackend& FSession;
    bool FOpen = true;
};

}  // namespace

// SchemaStatements appends these tables to those of the catalog, so the catalog must not define
// the same names, or the second CREATE TABLE fails.
std::unique_ptr<TDatabaseDef> CreateOutsideTableDefs() {
    auto defs = std::make_unique<TDatabaseDef>(true);
    auto country = std::make_unique<TTableDef>(true);
    country->SetTableName(u"Country");
    AddColumn(*country, u"PK_Country", ftAutoInc, 4, false, true);
    AddColumn(*country, u"FK_OldCountry", ftInteger, 4, false, false);
    AddColumn(*country, u"CountryName", ftString, 50, false, false);
    AddColumn(*country, u"FK_LogDeleted", ftInteger, 4, false, false);
    defs->Add(std::move(country));
    auto currencies = std::make_unique<TTableDef>(true);
    currencies->SetTableName(u"CountryCurrencyXTab");
    // Two key columns and no identity give the table the combined key PRIMARY KEY ([FK_Country],
    // [FK_Currency]).
    AddColumn(*currencies, u"FK_Country", ftInteger, 4, true, true);
    AddColumn(*currencies, u"FK_Currency", ftInteger, 4, true, true);
    defs->Add(std::move(currencies));
    return defs;
}

bool IsColumn(const TAttribute& AAttribute) {
    // An attribute that names another table is a look-up or relation and is not stored in this
    // one.
    return AAttribute.FTableName.empty() && AAttribute.DataType != ftUnknown;
}

String ColumnType(const TTableDef& ADef, const TAttribute& AColumn) {
    switch (AColumn.DataType) {
    // A size of 50 gives varchar(50); a size of 0 or less gives varchar without a length.
    case ftString: return AColumn.FieldSize > 0 ? u"varchar(" + IntToStr(AColumn.FieldSize) + u")" : String(u"varchar");
    case ftMemo: return u"text";
    case ftBlob: return u"image";
    case ftInteger: return u"int";
    case ftSmallint: return u"smallint";
    case ftByte: return u"tinyint";
    case ftBoolean: return u"bit";
    case ftFMTBcd: return u"decimal(19,4)";
    case ftFloat: return u"float";
    case ftTimeStamp:
    case ftDateTime: return u"datetime";
    case ftCurrency: return u"money";
    case ftLargeint: return u"bigint";
    case ftAutoInc: return u"INTEGER";
    default:
        throw EVelmoraException(kUnit, u"ColumnType",
                                u"the column " + ADef.GetTableName() + u"." + AColumn.FieldName + u" has field type " +
                                    IntToStr(static_cast<int>(AColumn.DataType)) +
                                    u", which the embedded database has no type for");
    }
}

// Builds the statement in attribute order, gathering the key columns on the way for a table
// constraint at the end. For Country it starts with [PK_Country] INTEGER PRIMARY KEY
// AUTOINCREMENT, then [FK_OldCountry] int and [CountryName] varchar(50) COLLATE TSQL.
String CreateTableStatement(const TTableDef& ADef) {
    const TAttribute* identity = IdentityColumn(ADef);
    String sql = u"CREATE TABLE " + Bracketed(ADef.GetTableName()) + u" (";
    std::vector<const TAttribute*> key;
    bool first = true;
    for (int i = 0; i < ADef.Count(); ++i) {
        const TAttribute* a = ADef.Items(i);
        if (!IsColumn(*a)) continue;
        if (a->KeyField) key.push_back(a);
        sql += first ? u"\n  " : u",\n  ";
        first = false;
        sql += Bracketed(a->FieldName) + u" ";
        // SQLite accepts AUTOINCREMENT on a column declared exactly INTEGER PRIMARY KEY, which
        // makes it the row number. The rest of the loop body is skipped, as this column needs no
        // collation or NOT NULL.
        if (a == identity) {
            sql += u"INTEGER PRIMARY KEY AUTOINCREMENT";
            continue;
        }
        sql += ColumnType(ADef, *a);
        if (IsText(a->DataType)) sql += u" COLLATE TSQL";
        // Key columns get NOT NULL even when not marked Required, because SQLite otherwise allows
        // nulls in the primary key of an ordinary table.
        if (a->Required || a->KeyField) sql += u" NOT NULL";
    }
    if (first)
        throw EVelmoraException(kUnit, u"CreateTableStatement",
                                u"the table " + ADef.GetTableName() + u" has no column");
    // A sole key column that is the identity was declared as the primary key in its own line, so
    // no constraint follows. Without an identity this is false, since key holds no null pointers.
    const bool keyIsIdentity = key.size() == 1 && key[0] == identity;
    if (!key.empty() && !keyIsIdentity) {
        // A table can have one primary key. When the identity has taken it, the catalog's key
        // columns are held unique instead; for an identity A and keys B and C the line reads
        // UNIQUE ([B], [C]).
        sql += identity ? u",\n  UNIQUE (" : u",\n  PRIMARY KEY (";
        for (size_t i = 0; i < key.size(); ++i) sql += (i ? u", " : u"") + Bracketed(key[i]->FieldName);
        sql += u")";
    }
    sql += u"\n)";
    return sql;
}

std::vector<String> SchemaStatements(const TDatabaseDef& ACatalog) {
    std::vector<String> statements;
    for (int i = 0; i < ACatalog.Count(); ++i) statements.push_back(CreateTableStatement(*ACatalog.Items(i)));
    const auto outside = CreateOutsideTableDefs();
    for (int i = 0; i < outside->Count(); ++i) statements.push_back(CreateTableStatement(*outside->Items(i)));
    return statements;
}

void CreateSchema(TDbBackend& ASession, const TDatabaseDef& ACatalog) {
    // The statements are built before the transaction starts, so a column type without a match
    // throws before the database is touched.
    const std::vector<String> statements = SchemaStatements(ACatalog);
    TTransactionGuard transaction(ASession);
    for (const String& s : statements) ASession.Execute(s);
    transaction.Commit();
}

// Cuts the text into batches at the GO lines, then runs them in order in one transaction, so a
// failing batch undoes those before it.
void LoadSeed(TDbBackend& ASession, const String& AText, const String& ASourceName) {
    struct TBatch {
        int FirstLine;
        String Text;
    };
    std::vector<TBatch> batches;
    TBatch current{1, String()};
    int line = 0;
    size_t at = 0;
    // The comparison includes the end, so a last line without a line break is still read, and an
    // empty text makes one pass. After the last line at is size + 1, which ends the loop.
    while (at <= AText.size()) {
        size_t end = AText.find(u'\n', at);
        if (end == String::npos) end = AText.size();
        String text = AText.substr(at, end - at);
        ++line;
        if (!text.empty() && text.back() == u'\r') text.pop_back();
        // GO counts when it is alone on its line, in either letter case and with blanks around it.
        // The split knows no SQL, so such a line inside a quoted text also ends the batch.
        if (SameText(Trim(text), u"GO")) {
            batches.push_back(std::move(current));
            current = TBatch{line + 1, String()};
        } else {
            if (Trim(current.Text).empty() && Trim(text).empty()) current.FirstLine = line + 1;
            current.Text += text + u"\n";
        }
        at = end + 1;
    }
    batches.push_back(std::move(current));

    TTransactionGuard transaction(ASession);
    for (const TBatch& b : batches) {
        // A GO at the end of the text, or two in a row, leaves a batch with nothing to run.
        if (Trim(b.Text).empty()) continue;
        try {
            ASession.Execute(b.Text);
        } catch (const Exception& e) {
            // Leaving through this exception destroys the guard, which rolls back the earlier
            // batches.
            throw EVelmoraException(kUnit, u"LoadSeed",
                                    ASourceName + u", the batch from line " + IntToStr(b.FirstLine) + u": " +
                                        e.Message());
        }
    }
    transaction.Commit();
}

// The caller owns the open session. ACreate is passed on as the text 1 or 0, as the backend takes
// its settings as name and value pairs.
std::unique_ptr<TDbBackend> OpenDatabase(const String& AFileName, bool ACreate) {
    if (!DbBackendExists(u"SQLite"))
        throw EVelmoraException(kUnit, u"OpenDatabase", u"this build has no embedded database");
    std::unique_ptr<TDbBackend> session = CreateDbBackend(u"SQLite");
    session->Open({{u"Database", AFileName}, {u"Create", ACreate ? u"1" : u"0"}});
    return session;
}

// With AReplace the old file is deleted before the new one is built, so a failure later on leaves
// neither.
void CreateDatabaseFile(const String& AFileName, const TDatabaseDef& ACatalog, bool AReplace) {
    if (AFileName.empty()) throw EVelmoraException(kUnit, u"CreateDatabaseFile", u"no database file named");
    if (FileExists(AFileName)) {
        if (!AReplace)
            throw EVelmoraException(kUnit, u"CreateDatabaseFile",
                                    u"the file " + AFileName + u" exists already; it is left as it is");
        if (!DeleteFile(AFileName))
            throw EVelmoraException(kUnit, u"CreateDatabaseFile", u"the file " + AFileName + u" cannot be deleted");
    }
    // SQLite keeps these side files next to the database under its name. One left from an earlier
    // database could be taken for the new file's own journal, so they go before the file is
    // created.
    for (const char16_t* journal : {u"-wal", u"-shm", u"-journal"})
        if (FileExists(AFileName + journal)) DeleteFile(AFileName + journal);
    std::unique_ptr<TDbBackend> session = OpenDatabase(AFileName, true);
    try {
        CreateSchema(*session, ACatalog);
    } catch (...) {
        // The session is closed first because Windows does not normally delete a file that is
        // still open. The half-made file is then removed, so a retry without AReplace does not
        // stop at it, and the first error is passed on.
        session->Close();
        DeleteFile(AFileName);
        throw;
    }
    session->Close();
}

}  // namespace EmbeddedSchema
