// The statement building of the extended query (see DataComponentsSQL.h): the texts are the ones the
// server and the translator of the embedded database expect, to the blank.
#include "database/DataComponentsSQL.h"

#include "foundation/SystemTL.h"
#include "platform/db/SqlLexer.h"
#include "platform/db/SqlQuery.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The value is set: Null (and a never assigned value) mean none.
bool HasValue(const Variant& V) { return !VarIsClear(V); }

// The comparison of an operator set with a parameter; the first matching form wins.
String OperatorText(TOperatorInWhereSet Op, const String& Param) {
    if (Op.Contains(oiwNotEquals)) return u" <> " + Param;
    if (Op.Contains(oiwLIKE)) return u" LIKE " + Param;
    if (Op.Contains(oiwIN)) return u" IN (" + Param + u")";
    if (Op.Contains(oiwNotIN)) return u" NOT IN (" + Param + u")";
    String s;
    // Greater or less than can combine with equals: {oiwGreaterThan, oiwEquals} and the parameter
    // ":ID" give ">=:ID". With both greater and less than in the set, greater than wins.
    if (Op.Contains(oiwGreaterThan)) s = u">";
    else if (Op.Contains(oiwLessThan)) s = u"<";
    if (Op.Contains(oiwEquals)) s += u"=";
    return s + Param;
}

// The integer attached to a value-list entry.
int64_t EntryInteger(const TStringList& List, int Index) {
    // The object slot holds the number itself in place of an address, so it must not be followed
    // as a pointer. Going through intptr_t keeps the sign when the value is widened.
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(List.GetObjects(Index)));
}

// The elements of a comma-separated list of values, trimmed.
std::vector<String> CsvElements(const String& Text) {
    // The result has at least one element: an empty text gives one empty element, and "3,,7" gives
    // "3", "" and "7". Unlike TFieldNames::Parse, a comma at the very end does start a further,
    // empty element.
    std::vector<String> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = Text.find(u',', start);
        items.push_back(Trim(StringView(Text).substr(start, comma == String::npos ? String::npos : comma - start)));
        if (comma == String::npos) break;
        start = comma + 1;
    }
    return items;
}

// Tells where a word ends, so that FirstWhereLine takes "AND x = 1" as a line led by AND but
// treats a column such as "ANDROID" as an ordinary name.
bool IsNameChar(Char C) {
    return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'_';
}

// The first where line as the statement's first condition: a line that begins with the word AND has
// it replaced by WHERE, a line that begins with WHERE stays, any other gets "WHERE " in front.
String FirstWhereLine(const String& Line) {
    const String upper = UpperCase(TrimLeft(Line));
    const auto beginsWithWord = [&upper](StringView Word) {
        return upper.compare(0, Word.size(), Word) == 0 &&
               (upper.size() == Word.size() || !IsNameChar(upper[Word.size()]));
    };
    if (upper.compare(0, 5, u"WHERE") == 0) return Line;
    if (!beginsWithWord(u"AND")) return u"WHERE " + Line;
    // The number of leading blanks, which are kept: "  AND A = :A" has two, so the three letters
    // from position 2 are replaced and the line becomes "  WHERE A = :A".
    const size_t at = Line.size() - TrimLeft(Line).size();
    return Line.substr(0, at) + u"WHERE" + Line.substr(at + 3);
}

}  // namespace

void TStringListFX::Changed() {
    TStringList::Changed();
    // Passes each change of the select or where lines on to the query, so code that edits these
    // lists need not call SQLChanged itself. A list without a query only does the base work.
    if (FQuery) FQuery->SQLChanged();
}

// --- TFieldNames ------------------------------------------------------------------------------------------

TFieldNames::TFieldNames() : TCollection(TFieldName::StaticClass()) {}

TFieldNames::TFieldNames(const String& FieldNames) : TFieldNames() { Parse(FieldNames); }

void TFieldNames::Parse(const String& FieldNames) {
    // Parsing replaces the former names. In "A; B;" the first name ends at position 1 and the
    // second at 4; the position then becomes 5, the length of the text, and the loop ends with two
    // names. An empty name between two separators is kept, so positions still match those of a
    // parallel list.
    Clear();
    // Each name runs to the next ";" and is trimmed; a ";" at the very end starts no further name.
    size_t pos = 0;
    while (pos < FieldNames.size()) {
        size_t end = FieldNames.find(u';', pos);
        if (end == String::npos) end = FieldNames.size();
        Add(Trim(StringView(FieldNames).substr(pos, end - pos)));
        pos = end + 1;
    }
}

TFieldName* TFieldNames::Add(const String& AFieldName) {
    auto* item = static_cast<TFieldName*>(TCollection::Add());
    item->SetFieldName(AFieldName);
    return item;
}

int TFieldNames::IndexOf(const String& FieldName) const {
    // The comparison ignores case, and with duplicate names the first one answers.
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->GetFieldName(), FieldName)) return i;
    return -1;
}

TFieldName* TFieldNames::Items(int Index) const { return static_cast<TFieldName*>(GetItems(Index)); }

String TFieldNames::GetNames() const {
    String s;
    for (int i = 0; i < Count(); ++i) {
        if (i > 0) s += u';';
        s += Items(i)->GetFieldName();
    }
    return s;
}

// --- TExtQuerySQL -----------------------------------------------------------------------------------------

// The statement being built: its lines and the values to bind once the text is in place.
struct TExtQuerySQL::TBuild {
    struct TBinding {
        String Name;
        TFieldType Type;
        Variant Value;
    };
    std::vector<String> Lines;
    // Values wait here because CreateParamSQL looks its parameter up by name in the finished
    // statement, and a parameter that the text does not yet have would be passed over.
    std::vector<TBinding> Bindings;

    void Add(String Line) { Lines.push_back(std::move(Line)); }
    void Bind(const String& Name, TFieldType Type, const Variant& Value) {
        if (HasValue(Value)) Bindings.push_back({Name, Type, Value});
    }
    // Whether the lines so far name the parameter (the whole name: ":Name2" is not ":Name").
    bool NamesParam(const String& Name) const {
        // Lets a caller's own select lines place a parameter themselves: WhereFromAttributes then
        // adds no comparison of its own for that value.
        for (const String& line : Lines)
            for (const String& p : SqlParamNames(line))
                if (p == Name) return true;
        return false;
    }
};

TExtQuerySQL::TExtQuerySQL(TSQLQuery& AStatement)
    : FStatement(AStatement), FSelectSQL(std::make_unique<TStringListFX>(this)),
      FWhereSQL(std::make_unique<TStringListFX>(this)) {}

TExtQuerySQL::~TExtQuerySQL() = default;

String TExtQuerySQL::StatementClassName() const { return FStatement.ClassName(); }

// The query works on its own copy: each attribute is a new object filled by Assign, so values and
// sort numbers set here later do not change the attributes of the definition passed in. Null drops
// the copy.
void TExtQuerySQL::SetTableDef(const TTableDef* Value) {
    if (!Value) {
        FTableDef.reset();
        return;
    }
    if (!FTableDef) FTableDef = std::make_unique<TTableDef>(true);
    else FTableDef->Clear();
    for (int i = 0; i < Value->Count(); ++i) {
        auto a = std::make_unique<TAttribute>();
        a->Assign(*Value->Items(i));
        FTableDef->TObjectList<TAttribute>::Add(std::move(a));
    }
    FTableDef->SetTableName(Value->GetTableName());
}

void TExtQuerySQL::SetSelectMode(TSelectModeSet Value) {
    if (Value == FSelectMode) return;
    // A prepared statement belongs to the text it was prepared with, so it is released before the
    // mode changes what CreateSQL will write.
    if (FStatement.GetPrepared()) FStatement.Unprepare();
    FSelectMode = Value;
    SQLChanged();
}

void TExtQuerySQL::SetTableHintSet(TSQLTableHintSet Value) {
    if (Value == FTableHintSet) return;
    FTableHintSet = Value;
    SQLChanged();
}

String TExtQuerySQL::GetTableHintSQL() const {
    String hints;
    const auto add = [&hints](const char16_t* H) {
        if (!hints.empty()) hints += u',';
        hints += H;
    };
    // The hints depend on one another. READCOMMITTED and NOLOCK exclude each other on the server,
    // so under sthReadCommitted a wish for no lock becomes READPAST, which skips locked rows. Read
    // committed with row lock gives " WITH (READCOMMITTED,UPDLOCK,ROWLOCK) ".
    if (FTableHintSet.Contains(sthReadCommitted)) {
        if (FTableHintSet.Contains(sthNoLock) || FTableHintSet.Contains(sthReadPast)) add(u"READPAST");
        add(u"READCOMMITTED");
        if (FTableHintSet.Contains(sthRowLock)) add(u"UPDLOCK,ROWLOCK");
    } else if (FTableHintSet.Contains(sthRowLock)) {
        add(u"UPDLOCK,ROWLOCK");
    } else {
        // Without read committed or row lock the answer is NOLOCK, also for an empty set, so such
        // reads can see uncommitted rows. sthReadPast alone has no effect.
        add(u"NOLOCK");
    }
    return u" WITH (" + hints + u") ";
}

void TExtQuerySQL::SelectCount() {
    if (!FTableDef || FTableDef->GetTableName().empty()) return;
    // Only the select lines are replaced. The attribute conditions and where lines stay, so the
    // next CreateSQL counts the rows that the same conditions would select.
    FSelectSQL->SetText(u"/*" + StatementClassName() + u".SelectCount*/ SELECT COUNT(*) FROM " +
                        FTableDef->GetTableName() + GetTableHintSQL());
}

void TExtQuerySQL::ClearSortOrder() {
    if (!FTableDef) return;
    for (int i = 0; i < FTableDef->Count(); ++i) FTableDef->Items(i)->SortNumber = 0;
}

void TExtQuerySQL::ClearSQL(bool AClearSortOrder) {
    FStatement.GetSQL().Clear();
    FSelectSQL->Clear();
    FWhereSQL->Clear();
    FOrderBySQL.clear();
    // Hands the sort order back to CreateOrderBy, which can derive it again from the sort numbers.
    // Those live in the definition and survive this call unless AClearSortOrder is set.
    FCustomOrderBy = false;
    FHavingSQL.clear();
    SQLChanged();
    if (AClearSortOrder) ClearSortOrder();
}

void TExtQuerySQL::SetOrderBySQL(const String& Text) {
    FOrderBySQL = Text;
    // The text must carry the words ORDER BY itself, as CreateSQL adds it unchanged. A text that
    // is not empty keeps CreateOrderBy from replacing it; an empty one returns to the order of the
    // sort numbers.
    FCustomOrderBy = !Text.empty();
    SQLChanged();
}

void TExtQuerySQL::SetHavingSQL(const String& Text) {
    FHavingSQL = Text;
    FCustomHaving = !Text.empty();
    SQLChanged();
}

void TExtQuerySQL::CreateParams(const String& AFieldNames, const String& AParamNames) {
    // Fields and parameters pair up by position. "A;?" with "P;Q" gives "AND A = :P" and "AND -1
    // <> :Q": the "?" names no column, so that condition tests just the parameter, and the value
    // -1 makes it false for every row. The leading AND of the first line becomes WHERE in
    // CreateSQL when no attribute condition precedes it.
    const TFieldNames fields(AFieldNames);
    const TFieldNames params(AParamNames);
    for (int i = 0; i < fields.Count(); ++i) {
        const String& field = fields.Items(i)->GetFieldName();
        const String& param = params.Items(i)->GetFieldName();
        FWhereSQL->Add(field == u"?" ? u"AND -1 <> :" + param : u"AND " + field + u" = :" + param);
    }
}

String TExtQuerySQL::ColumnName(const TAttribute& A) const {
    // Needs a definition when Original is set; CreateOrderBy and WhereFromAttributes both make
    // sure of one before they call.
    if (A.Original) return u"dbo." + FTableDef->GetTableName() + u"." + A.FieldName;
    return A.FieldName;
}

void TExtQuerySQL::CreateOrderBy() {
    if (FCustomOrderBy || !FTableDef) return;
    std::vector<const TAttribute*> sorted;
    for (int i = 0; i < FTableDef->Count(); ++i)
        if (FTableDef->Items(i)->SortNumber != 0) sorted.push_back(FTableDef->Items(i));
    if (sorted.empty()) return;
    // The size of the sort number gives the rank and its sign the direction: A with 2 and B with
    // -1 become "ORDER BY B DESC,A". Equal ranks keep the order of the definition. Widening to 64
    // bits first keeps the absolute value of the lowest int from overflowing.
    std::stable_sort(sorted.begin(), sorted.end(), [](const TAttribute* A, const TAttribute* B) {
        return std::abs(static_cast<int64_t>(A->SortNumber)) < std::abs(static_cast<int64_t>(B->SortNumber));
    });
    String text = u"ORDER BY ";
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0) text += u',';
        text += ColumnName(*sorted[i]);
        if (sorted[i]->SortNumber < 0) text += u" DESC";
    }
    FOrderBySQL = text;
}

// Adds the conditions of the attributes and queues their values. The result counts the attributes
// handled; 0 tells CreateSQL that the statement has no WHERE yet.
int TExtQuerySQL::WhereFromAttributes(TBuild& B) {
    // An INSERT has no conditions: the attribute values are the new column values, so they are
    // queued for their parameters and no line is added.
    if (FExecMode == esqlValues) {
        if (FTableDef)
            for (int i = 0; i < FTableDef->Count(); ++i) {
                const TAttribute& a = *FTableDef->Items(i);
                B.Bind(a.FieldName, a.DataType, a.FieldValue);
            }
        return 0;
    }
    if (FSelectMode.Contains(smNone)) {
        // A condition no row meets: the statement still describes its columns but returns no rows.
        // Answering 1 marks the WHERE as written.
        B.Add(u"WHERE 1=2");
        return 1;
    }
    if (!FSelectMode.Contains(smParam) || !FTableDef) return 0;

    int handled = 0;
    for (int i = 0; i < FTableDef->Count(); ++i) {
        const TAttribute& a = *FTableDef->Items(i);
        const bool hasList = a.FieldValues && a.FieldValues->Count() > 0;
        const bool hasValue = HasValue(a.FieldValue);
        // An attribute takes part through a value list, whatever its type, or, when its type is
        // known, through a value or a NULL rule. The rest leave no trace in the statement.
        if (!hasList && !(a.DataType != ftUnknown && (hasValue || a.FieldNull != niwNone))) continue;

        const bool first = handled == 0;
        const String prefix = first ? u"WHERE " : u"AND ";
        ++handled;
        // An explicit prefix goes before the table-qualified name. The parameter is named after
        // the bare column in either case, so CreateParamSQL can find it.
        const String column = !a.FieldNamePrefix.empty() ? a.FieldNamePrefix + u"." + a.FieldName : ColumnName(a);
        const String& name = a.FieldName;

        // A value list takes precedence over the single value and its operator. Its integers are
        // written into the text, so there is nothing to bind: entries 4 and 9 give "in (4,9)".
        if (hasList) {
            String list;
            for (int e = 0; e < a.FieldValues->Count(); ++e) {
                if (e > 0) list += u',';
                list += IntToStr(EntryInteger(*a.FieldValues, e));
            }
            B.Add(prefix + column + u" in (" + list + u")");
            continue;
        }
        if (hasValue && a.FieldOperator.Contains(oiwIN)) {
            // One parameter per element: the elements are values, never statement text.
            const std::vector<String> elements = CsvElements(VarToStr(a.FieldValue));
            String list;
            for (size_t e = 0; e < elements.size(); ++e) {
                const String param = name + IntToStr(static_cast<int64_t>(e));
                if (e > 0) list += u',';
                list += u":" + param;
                B.Bind(param, a.DataType, Variant(elements[e]));
            }
            B.Add(prefix + column + u" in (" + list + u")");
            continue;
        }
        bool nullRuleMet = false;
        if (hasValue && !B.NamesParam(name)) {
            const String param = u":" + name;
            switch (a.FieldNull) {
            case niwNone: B.Add(prefix + column + OperatorText(a.FieldOperator, param)); break;
            // Replacing NULL by the value itself makes NULL rows match: with 5, a NULL column
            // compares as 5 = 5, so rows holding 5 or NULL are selected. The niwNOR form below
            // turns this round and leaves both out.
            case niwOR: B.Add(prefix + u"IsNull(" + column + u", " + param + u") = " + param); break;
            case niwNOR: B.Add(prefix + u"IsNull(" + column + u", " + param + u") <> " + param); break;
            case niwNAND: B.Add(prefix + column + u"=" + param); break;
            case niwAND: break;
            }
        } else if (a.FieldNull != niwNone) {
            nullRuleMet = true;
            switch (a.FieldNull) {
            case niwOR: B.Add(first ? u"WHERE " + column + u" IS NULL" : u" OR " + column + u" IS NULL"); break;
            case niwNAND:
                B.Add(first ? u"WHERE  NOT " + column + u" IS NULL" : u" AND NOT " + column + u" IS NULL");
                break;
            case niwAND: B.Add(first ? u"WHERE  " + column + u" IS NULL" : u" AND " + column + u" IS NULL"); break;
            case niwNOR:
            case niwNone: break;
            }
        }
        // Also reached when the caller's lines already name the parameter and no NULL rule is set:
        // no condition was added, but the value must still be bound. When an IS NULL form was
        // written there is no parameter of this attribute to fill, so nothing is queued.
        if (!nullRuleMet) B.Bind(name, a.DataType, a.FieldValue);
    }
    return handled;
}

// Tells a text that an earlier build left from one changed since: a caller who edits the statement
// makes it differ from the noted text.
bool TExtQuerySQL::StatementIsBuilt() const { return FStatement.GetSQL().GetText() == FBuiltText; }

void TExtQuerySQL::NoteBuilt() { FBuiltText = FStatement.GetSQL().GetText(); }

void TExtQuerySQL::CreateSQL() {
    if (!FSQLChanged) return;
    // Drops the flag on every way out, an exception included, and only after the statement has
    // been rewritten. Until it is raised again, further calls return at the check above and leave
    // text and parameters alone.
    struct TClearMark {
        bool& Flag;
        ~TClearMark() { Flag = false; }
    } clearMark{FSQLChanged};

    TBuild b;
    const bool dml = FExecMode == esqlUpdate || FExecMode == esqlDelete;
    const TStringList& statement = FStatement.GetSQL();
    // Select lines come first, then the default SELECT over the table, then the statement's
    // present text. For UPDATE and DELETE the select lines are ignored: this build yields the
    // WHERE part, and BuildUpdate or BuildDelete puts the head in front of it later.
    if (FSelectSQL->Count() > 0 && !dml) {
        for (int i = 0; i < FSelectSQL->Count(); ++i) b.Add(FSelectSQL->Get(i));
    } else if (FTableDef && FExecMode == esqlNone) {
        b.Add(u"/*" + StatementClassName() + u".CreateSQL*/ SELECT * FROM dbo." + FTableDef->GetTableName() +
              GetTableHintSQL());
    } else if (!(dml && StatementIsBuilt())) {
        // A caller's own statement, or the lines of a DML statement being built. An UPDATE or DELETE
        // starts from fresh lines in place of a statement that an earlier build left: its head must
        // never go in front of an old SELECT.
        for (int i = 0; i < statement.Count(); ++i) b.Add(statement.Get(i));
    }

    // Must follow the head lines, since NamesParam searches them for parameters that are already
    // placed.
    const int handled = WhereFromAttributes(b);
    if (FExecMode != esqlValues && !FSelectMode.Contains(smNone)) {
        for (int i = 0; i < FWhereSQL->Count(); ++i)
            b.Add(i == 0 && handled == 0 ? FirstWhereLine(FWhereSQL->Get(i)) : FWhereSQL->Get(i));
        if (FExecMode != esqlUpdate) {
            CreateOrderBy();
            if (!FOrderBySQL.empty()) b.Add(FOrderBySQL);
            if (!FHavingSQL.empty()) b.Add(FHavingSQL);
        }
        // The server accepts the OPTION clause only at the end of a statement, so it is added
        // after all other lines.
        if (FOptionFast > 0) b.Add(u"OPTION (FAST " + IntToStr(FOptionFast) + u")");
    }

    // This is the same list that the build may have read its lines from, so it can be cleared only
    // now that they are copied. The update bracket holds back the change notices until the whole
    // text is in place.
    TStringList& target = FStatement.GetSQL();
    target.BeginUpdate();
    target.Clear();
    for (const String& line : b.Lines) target.Add(line);
    target.EndUpdate();
    NoteBuilt();
    for (const auto& binding : b.Bindings) CreateParamSQL(binding.Name, binding.Type, binding.Value);
}

void TExtQuerySQL::CreateParamSQL(const String& AParamName, TFieldType AFieldType, const Variant& Value) {
    if (!HasValue(Value)) return;
    TParam* p = FStatement.GetParams().FindParam(AParamName);
    // A value without a parameter of its name is passed over, which lets BindValues offer every
    // attribute although the statement uses just some of them.
    if (!p) return;
    // This test must come before the one for strings; otherwise blob content held as a string
    // would be sent as text.
    if (IsBinaryFieldType(AFieldType) && (VarIsStr(Value) || Value.IsByteArray())) {
        // A blob keeps its column's type, so the query sends it as bytes.
        p->SetDataType(AFieldType);
        p->SetValue(Value);
        return;
    }
    if (VarIsStr(Value)) {
        // Text is sent as text whatever the column's type, so "12" for an integer column is left
        // to the server to convert. The elements of an IN list take this way.
        p->SetAsString(Value.AsString());
        return;
    }
    switch (AFieldType) {
    case ftString:
    case ftMemo:
    case ftWideString: p->SetAsString(Value.AsString()); break;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: p->SetAsInteger(Value.AsInteger()); break;
    case ftLargeint: p->SetAsLargeInt(Value.AsInt64()); break;
    case ftByte: p->SetAsByte(Value.AsInteger()); break;
    case ftBoolean: p->SetAsBoolean(Value.AsBoolean()); break;
    case ftFloat: p->SetAsFloat(Value.AsDouble()); break;
    case ftCurrency:
        // A parameter already typed as one of the decimal kinds keeps that type; others are set as
        // currency.
        if (p->GetDataType() == ftBCD) p->SetAsBCD(Value.AsCurrency());
        else if (p->GetDataType() == ftFMTBcd) p->SetAsFMTBCD(Value.AsCurrency());
        else p->SetAsCurrency(Value.AsCurrency());
        break;
    case ftBCD: p->SetAsBCD(Value.AsCurrency()); break;
    case ftDate: p->SetAsDate(Value.AsDateTime()); break;
    case ftTime: p->SetAsTime(Value.AsDateTime()); break;
    case ftDateTime: p->SetAsDateTime(Value.AsDateTime()); break;
    case ftTimeStamp: p->SetAsSQLTimeStamp(Value.AsDateTime()); break;
    case ftFMTBcd: p->SetAsFMTBCD(Value.AsCurrency()); break;
    default:
        throw EVelmoraException(
            StatementClassName(), u"CreateParamSQL",
            u": Variant Field \"%s\" Value of type \"%s\" does not match the original Field DataType \"%s\"",
            {AParamName, VarTypeAsText(VarType(Value)), FieldTypeName(AFieldType)});
    }
}

void TExtQuerySQL::ExecSQLBuild() {
    const TExecSQLMode mode = FExecMode;
    if (mode == esqlNone) return;
    if (FTableDef) {
        switch (mode) {
        case esqlInsert: BuildInsert(); break;
        case esqlUpdate: BuildUpdate(); break;
        case esqlDelete: BuildDelete(); break;
        default: break;
        }
    }
    // Ends the pending mode, also without a definition, so that the next build is an ordinary
    // SELECT again. BuildInsert and BuildUpdate may have left it at esqlValues.
    FExecMode = esqlNone;
}

void TExtQuerySQL::BuildInsert() {
    // The columns stand in reverse list order: each further column goes in front of both lists.
    String columns, params;
    for (int i = 0; i < FTableDef->Count(); ++i) {
        const TAttribute& a = *FTableDef->Items(i);
        // A column without a value is left out of both lists, so the server applies the column's
        // default. With A and B set in that order the result is "(B,A) VALUES (:B,:A)"; both lists
        // grow in the same step, so names and parameters stay aligned.
        if (!HasValue(a.FieldValue)) continue;
        columns = columns.empty() ? a.FieldName : a.FieldName + u"," + columns;
        params = params.empty() ? u":" + a.FieldName : u":" + a.FieldName + u"," + params;
    }
    if (columns.empty()) return;
    FSelectSQL->SetText(u"/*" + StatementClassName() + u".ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo." +
                        FTableDef->GetTableName() + u" WITH (ROWLOCK) (" + columns + u") VALUES (" + params + u")");
    // This mode must be set before CreateSQL runs: it makes the build take the INSERT from the
    // select lines, bind the values and add no WHERE, order or option.
    FExecMode = esqlValues;
    SQLChanged();
    CreateSQL();
}

void TExtQuerySQL::BuildUpdate() {
    TStringList& statement = FStatement.GetSQL();
    bool head = false;
    statement.BeginUpdate();
    for (int i = 0; i < FTableDef->Count(); ++i) {
        const TAttribute& a = *FTableDef->Items(i);
        if (!HasValue(a.FieldValue)) continue;
        if (!head) {
            statement.Insert(0, u"/*" + StatementClassName() + u".ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo." +
                                    FTableDef->GetTableName() + u" SET " + a.FieldName + u"=:" + a.FieldName);
            head = true;
        } else {
            statement.Insert(1, u"," + a.FieldName + u"=:" + a.FieldName);
        }
    }
    statement.EndUpdate();
    FOrderBySQL.clear();
    FCustomOrderBy = true;
    FHavingSQL.clear();
    FCustomHaving = true;
    // The WHERE part and its values are in place since Edit; only the new values remain to be bound.
    FExecMode = esqlValues;
    BindValues();
    // Put down by hand because CreateSQL did not run. Were it still raised, the next CreateSQL, by
    // then back in mode esqlNone, would write a SELECT over this UPDATE.
    FSQLChanged = false;
}

void TExtQuerySQL::BuildDelete() {
    FStatement.GetSQL().Insert(0, u"/*" + StatementClassName() + u".ExecSQLBuild*/ DELETE FROM dbo." +
                                      FTableDef->GetTableName() + u" WITH (ROWLOCK)");
    // Notes the text with its new head, so that a later UPDATE or DELETE build recognises it as
    // left over and starts from fresh lines.
    NoteBuilt();
}

void TExtQuerySQL::BindValues() {
    NoteBuilt();
    for (int i = 0; i < FTableDef->Count(); ++i) {
        const TAttribute& a = *FTableDef->Items(i);
        CreateParamSQL(a.FieldName, a.DataType, a.FieldValue);
    }
}
