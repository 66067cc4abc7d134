// The statements the extended query writes, pinned byte for byte on a small table definition, and
// the same statements run on the embedded database; the binding of values by field type.
#include "common/TargetSkips.h"
#include "database/DataComponents.h"

#include "foundation/SystemTL.h"
#include "platform/db/SqlConnection.h"
#include "platform/db/SqlQuery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <unistd.h>

// Named, so that its declarations do not meet those of the other files of the program.
namespace extquery_sql {

namespace {

// Key goes in three places, inverted in the middle one, so key and plain columns differ in all
// three flags. The numbers and texts after them stay 0 and empty, which is why the relation below
// calls Add itself.
int AddColumn(TTableDef& Def, const String& Name, TFieldType Type, int Size, bool Key = false) {
    return Def.Add(Name, Type, Size, Key, !Key, Key, 0, 0, u"", u"", u"", u"");
}

// Table Guest: a key, texts, numbers of each binding kind and a relation.
struct GuestDef : TTableDef {
    // The order of the columns is part of the expected texts: INSERT writes them in reverse list
    // order and UPDATE does so after its first one. Moving a line here changes those statements.
    GuestDef() {
        SetTableName(u"Guest");
        AddColumn(*this, u"GuestNumber", ftAutoInc, 4, true);
        AddColumn(*this, u"Name", ftString, 50);
        AddColumn(*this, u"Email", ftString, 80);
        AddColumn(*this, u"Amount", ftFloat, 8);
        AddColumn(*this, u"Price", ftCurrency, 4);
        AddColumn(*this, u"Big", ftLargeint, 8);
        AddColumn(*this, u"Active", ftBoolean, 1);
        AddColumn(*this, u"Kind", ftByte, 1);
        AddColumn(*this, u"Photo", ftBlob, 16);
        // Unlike the columns above, this entry has type ftUnknown and size 0 and names fields and
        // another table. A value set on it must add no condition, which one of the cases pins.
        Add(u"Stays", ftUnknown, 0, false, false, false, 0, 0, u"GuestNumber", u"GuestNumber", u"Stay", u"");
    }
};

// A query component with the statement building, as a table-bound query class has it.
class TGuestFX : public TSQLQuery, public TExtQuerySQL {
    // The class name appears in the comment that heads the generated statements, so renaming the
    // class means rewriting the expected texts.
    VELMORA_CLASS(TGuestFX, TSQLQuery)
public:
    // TSQLQuery stands first among the bases and is therefore constructed before TExtQuerySQL
    // receives the reference to it. The local definition ends with the constructor, so what
    // GetTableDef() returns later must not depend on it.
    TGuestFX() : TSQLQuery(nullptr), TExtQuerySQL(static_cast<TSQLQuery&>(*this)) {
        const GuestDef def;
        SetTableDef(&def);
    }
    using TExtQuerySQL::GetSelectSQL;
    using TExtQuerySQL::GetWhereSQL;
    using TExtQuerySQL::SQLChanged;

    // The result of GetItem is dereferenced unchecked, so Name must be one of the names added in
    // GuestDef. Cases that change an attribute through this reference and set no value call
    // SQLChanged() themselves.
    TAttribute& A(const String& Name) { return *GetTableDef()->GetItem(Name); }
    // SetValues alone does not mark the statement as changed, so a query already built would keep
    // its old text. The mark makes the next CreateSQL() build again.
    void Set(const String& Name, const Variant& V) {
        GetTableDef()->SetValues(Name, V);
        SQLChanged();
    }
    // The closed-query writing protocol: Insert / Edit / Delete set the mode (Edit and Delete build
    // the WHERE part from the key values), then the build of ExecSQL.
    void Insert() { SetExecMode(esqlInsert); }
    // Values set before this call become the WHERE part; values set after it become the SET list.
    // Clearing in between keeps the two apart: GuestNumber 2, Edit(), then Name gives SET
    // Name=:Name with WHERE on GuestNumber. The parameter built for the key keeps its value
    // although the attribute's value is cleared.
    void Edit() {
        SetExecMode(esqlUpdate);
        SQLChanged();
        CreateSQL();
        GetTableDef()->ClearValues(false);
    }
    // Works as Edit() does up to the build, but the values need no clearing, since a DELETE has no
    // column list they could slip into. SQLChanged() must come before CreateSQL(), or the lines of
    // an earlier build would stay.
    void Delete() {
        SetExecMode(esqlDelete);
        SQLChanged();
        CreateSQL();
    }
    // Each line ends with \r\n, the last one included, so the expected texts end that way too.
    String Text() const { return GetSQL().GetText(); }
};

// Stores a number in the object slot of a string list. The pointer is only a carrier: it must
// never be dereferenced or freed.
TObject* IntObject(intptr_t V) { return reinterpret_cast<TObject*>(V); }

// The blank before the line end belongs to the hint text, which has one on both sides. Cases with
// another hint, a count or their own SELECT spell out their whole statement instead.
const String Head = u"/*TGuestFX.CreateSQL*/ SELECT * FROM dbo.Guest WITH (NOLOCK) \r\n";

// One table serves two tests: one compares Sql with the text built, the other runs the statement
// and compares Rows. A new case therefore needs both, or -1 where the text cannot run on the
// fixture table.
struct Case {
    const char* Name;
    // Receives a fresh query. Reading cases leave the build to the test's CreateSQL(); writing
    // cases finish with ExecSQLBuild() themselves.
    std::function<void(TGuestFX&)> Setup;
    String Sql;  // the statement lines as text
    int Rows;    // rows it selects (or touches) on the fixture data; -1: not run
};

// Fixture rows: 1 Anna anna@x 1.5 · 2 Bo (no e-mail) 2.25 · 3 Carl carl@x 3.
const std::vector<Case>& Cases() {
    // Built on the first call, when Head is already initialised. The lambdas capture nothing and
    // work only on the query passed in, so the same case can be set up again by the second test.
    static const std::vector<Case> cases = {
        {"no values: the generated select alone", [](TGuestFX&) {}, Head, 3},
        {"a value: WHERE with the equals operator", [](TGuestFX& q) { q.Set(u"GuestNumber", 2); },
         Head + u"WHERE dbo.Guest.GuestNumber=:GuestNumber\r\n", 1},
        {"a second value: AND",
         [](TGuestFX& q) {
             // The first condition opens with WHERE, the second with AND, and each parameter takes
             // the name of its column.
             q.Set(u"GuestNumber", 2);
             q.Set(u"Name", u"Bo");
         },
         Head + u"WHERE dbo.Guest.GuestNumber=:GuestNumber\r\nAND dbo.Guest.Name=:Name\r\n", 1},
        {"a prefix names the column",
         [](TGuestFX& q) {
             // The prefix replaces dbo.Guest in front of the column. No table in the FROM part is
             // called c, so the case is compared as text only.
             q.A(u"GuestNumber").FieldNamePrefix = u"c";
             q.Set(u"GuestNumber", 2);
         },
         Head + u"WHERE c.GuestNumber=:GuestNumber\r\n", -1},
        {"a copied attribute is written bare",
         [](TGuestFX& q) {
             q.A(u"Name").Original = false;
             q.Set(u"Name", u"Bo");
         },
         Head + u"WHERE Name=:Name\r\n", 1},
        {"not equals",
         [](TGuestFX& q) {
             // Matches Anna and Carl. This operator is written with blanks around it, while the
             // equals sign has none.
             q.A(u"Name").FieldOperator = {oiwNotEquals};
             q.Set(u"Name", u"Bo");
         },
         Head + u"WHERE dbo.Guest.Name <> :Name\r\n", 2},
        {"like",
         [](TGuestFX& q) {
             // The wildcards travel in the value, not in the statement. Anna and Carl contain an
             // a, Bo does not, hence 2 rows.
             q.A(u"Name").FieldOperator = {oiwLIKE};
             q.Set(u"Name", u"%a%");
         },
         Head + u"WHERE dbo.Guest.Name LIKE :Name\r\n", 2},
        {"greater than",
         [](TGuestFX& q) {
             q.A(u"GuestNumber").FieldOperator = {oiwGreaterThan};
             q.Set(u"GuestNumber", 2);
         },
         Head + u"WHERE dbo.Guest.GuestNumber>:GuestNumber\r\n", 1},
        {"greater or equal",
         [](TGuestFX& q) {
             // Two members of the set combine into one operator, >=. With the value 2 it selects
             // Bo and Carl, while greater than alone selects only Carl.
             q.A(u"GuestNumber").FieldOperator = {oiwGreaterThan, oiwEquals};
             q.Set(u"GuestNumber", 2);
         },
         Head + u"WHERE dbo.Guest.GuestNumber>=:GuestNumber\r\n", 2},
        {"less than",
         [](TGuestFX& q) {
             q.A(u"GuestNumber").FieldOperator = {oiwLessThan};
             q.Set(u"GuestNumber", 2);
         },
         Head + u"WHERE dbo.Guest.GuestNumber<:GuestNumber\r\n", 1},
        {"less or equal",
         [](TGuestFX& q) {
             q.A(u"GuestNumber").FieldOperator = {oiwLessThan, oiwEquals};
             q.Set(u"GuestNumber", 2);
         },
         Head + u"WHERE dbo.Guest.GuestNumber<=:GuestNumber\r\n", 2},
        {"the empty operator set: the parameter alone",
         [](TGuestFX& q) {
             q.A(u"Name").FieldOperator = {};
             q.Set(u"Name", u"Bo");
         },
         Head + u"WHERE dbo.Guest.Name:Name\r\n", -1},
        {"not in, with its leading blank",
         [](TGuestFX& q) {
             // A single value still gets the brackets of a list. It leaves out guest 2, so 2 of
             // the 3 rows remain.
             q.A(u"GuestNumber").FieldOperator = {oiwNotIN};
             q.Set(u"GuestNumber", 2);
         },
         Head + u"WHERE dbo.Guest.GuestNumber NOT IN (:GuestNumber)\r\n", 2},
        {"a comma-separated list: one parameter per element",
         [](TGuestFX& q) {
             // The text is split at the comma and each element gets a numbered parameter:
             // GuestNumber0 is 1 and GuestNumber1 is 3, which selects Anna and Carl. The blank
             // after the comma does no harm.
             q.A(u"GuestNumber").FieldOperator = {oiwIN};
             q.Set(u"GuestNumber", u"1, 3");
         },
         Head + u"WHERE dbo.Guest.GuestNumber in (:GuestNumber0,:GuestNumber1)\r\n", 2},
        {"a list element is a value, never statement text",
         [](TGuestFX& q) {
             // The split gives the elements Bo and x') OR (1=1, each bound to its own parameter.
             // Only Bo matches, so 1 row comes back; the same text written into the statement
             // would make the condition true for all 3.
             q.A(u"Name").FieldOperator = {oiwIN};
             q.Set(u"Name", u"Bo,x') OR (1=1");
         },
         Head + u"WHERE dbo.Guest.Name in (:Name0,:Name1)\r\n", 1},
        {"a value list: its entries' integers",
         [](TGuestFX& q) {
             // The entries' integers are written straight into the statement, so this list has no
             // parameters, unlike the comma-separated text. No operator is set here: the list
             // itself leads to the in form. The values bypass Set(), so the change has to be
             // marked by hand.
             TStringList l;
             l.AddObject(u"GuestNumber", IntObject(1));
             l.AddObject(u"GuestNumber", IntObject(3));
             q.GetTableDef()->Add(u"GuestNumber", l);
             q.SQLChanged();
         },
         Head + u"WHERE dbo.Guest.GuestNumber in (1,3)\r\n", 2},
        {"NULL rule OR with a value",
         [](TGuestFX& q) {
             // IsNull replaces a missing e-mail by the value sought, which then equals itself.
             // Anna matches by her address and Bo by his NULL, hence 2 rows.
             q.A(u"Email").FieldNull = niwOR;
             q.Set(u"Email", u"anna@x");
         },
         Head + u"WHERE IsNull(dbo.Guest.Email, :Email) = :Email\r\n", 2},
        {"NULL rule NOR with a value",
         [](TGuestFX& q) {
             // The same replacement makes Bo's NULL equal to the value, so the inequality leaves
             // him out as well as Anna. Only Carl remains.
             q.A(u"Email").FieldNull = niwNOR;
             q.Set(u"Email", u"anna@x");
         },
         Head + u"WHERE IsNull(dbo.Guest.Email, :Email) <> :Email\r\n", 1},
        {"NULL rule NAND with a value",
         [](TGuestFX& q) {
             // A plain comparison is enough to leave out NULL, because NULL = value is not true in
             // SQL. Only Anna matches.
             q.A(u"Email").FieldNull = niwNAND;
             q.Set(u"Email", u"anna@x");
         },
         Head + u"WHERE dbo.Guest.Email=:Email\r\n", 1},
        {"NULL rule AND with a value writes nothing but counts",
         [](TGuestFX& q) {
             q.A(u"Name").FieldNull = niwAND;
             q.Set(u"Name", u"Bo");
             q.Set(u"Email", u"anna@x");
         },
         Head + u"AND dbo.Guest.Email=:Email\r\n", -1},
        {"NULL rule OR without a value, first",
         [](TGuestFX& q) {
             // With no value to compare, the rule itself becomes the condition and finds Bo. No
             // Set() is called, so SQLChanged() is.
             q.A(u"Email").FieldNull = niwOR;
             q.SQLChanged();
         },
         Head + u"WHERE dbo.Guest.Email IS NULL\r\n", 1},
        {"NULL rule OR without a value, second: widens the condition",
         [](TGuestFX& q) {
             // Guest 1 is Anna and the row without an e-mail is Bo, so OR gives 2 rows. Joined by
             // AND, the two conditions would give none.
             q.Set(u"GuestNumber", 1);
             q.A(u"Email").FieldNull = niwOR;
         },
         Head + u"WHERE dbo.Guest.GuestNumber=:GuestNumber\r\n OR dbo.Guest.Email IS NULL\r\n", 2},
        {"NULL rule NAND without a value, first",
         [](TGuestFX& q) {
             // The two blanks after WHERE are part of the text compared, as the comparison is
             // exact. Anna and Carl have an e-mail, hence 2 rows.
             q.A(u"Email").FieldNull = niwNAND;
             q.SQLChanged();
         },
         Head + u"WHERE  NOT dbo.Guest.Email IS NULL\r\n", 2},
        {"NULL rule NAND without a value, second",
         [](TGuestFX& q) {
             // Guest 2 is Bo, who has no e-mail. The two conditions exclude each other, so 0 rows
             // is the proof that both are applied.
             q.Set(u"GuestNumber", 2);
             q.A(u"Email").FieldNull = niwNAND;
         },
         Head + u"WHERE dbo.Guest.GuestNumber=:GuestNumber\r\n AND NOT dbo.Guest.Email IS NULL\r\n", 0},
        {"NULL rule AND without a value, first",
         [](TGuestFX& q) {
             q.A(u"Email").FieldNull = niwAND;
             q.SQLChanged();
         },
         Head + u"WHERE  dbo.Guest.Email IS NULL\r\n", 1},
        {"NULL rule AND without a value, second",
         [](TGuestFX& q) {
             // Bo meets both conditions, the counterpart of the NAND case, which finds no row for
             // the same guest.
             q.Set(u"GuestNumber", 2);
             q.A(u"Email").FieldNull = niwAND;
         },
         Head + u"WHERE dbo.Guest.GuestNumber=:GuestNumber\r\n AND dbo.Guest.Email IS NULL\r\n", 1},
        {"NULL rule NOR without a value writes nothing",
         [](TGuestFX& q) {
             // Without a value this rule adds no condition, so all 3 rows come back.
             q.A(u"Email").FieldNull = niwNOR;
             q.SQLChanged();
         },
         Head, 3},
        {"a relation's value is no condition", [](TGuestFX& q) { q.Set(u"Stays", 1); }, Head, 3},
        {"where line AND becomes WHERE",
         [](TGuestFX& q) {
             // Only the line that opens the condition has its AND turned into WHERE; the second
             // one keeps its AND.
             q.GetWhereSQL().Add(u"AND Name = 'Bo'");
             q.GetWhereSQL().Add(u"AND GuestNumber > 0");
         },
         Head + u"WHERE Name = 'Bo'\r\nAND GuestNumber > 0\r\n", 1},
        {"where line and in lower case", [](TGuestFX& q) { q.GetWhereSQL().Add(u"  and Name = 'Bo'"); },
         Head + u"  WHERE Name = 'Bo'\r\n", 1},
        {"where line WHERE stays", [](TGuestFX& q) { q.GetWhereSQL().Add(u" where Name = 'Bo'"); },
         Head + u" where Name = 'Bo'\r\n", 1},
        {"where line without AND gets WHERE in front", [](TGuestFX& q) { q.GetWhereSQL().Add(u"Name = 'Bo'"); },
         Head + u"WHERE Name = 'Bo'\r\n", 1},
        {"where line that holds AND further on gets WHERE in front",
         [](TGuestFX& q) { q.GetWhereSQL().Add(u"Name = 'Brandon' OR Name = 'Bo'"); },
         Head + u"WHERE Name = 'Brandon' OR Name = 'Bo'\r\n", 1},
        {"where line whose first word begins with and is no AND",
         [](TGuestFX& q) { q.GetWhereSQL().Add(u"Anderson = 1 AND Brand = 2"); },
         Head + u"WHERE Anderson = 1 AND Brand = 2\r\n", -1},
        {"where lines after an attribute condition stay",
         [](TGuestFX& q) {
             // The attribute's condition has already written WHERE, so the AND of the added line
             // must stay as it is.
             q.Set(u"GuestNumber", 2);
             q.GetWhereSQL().Add(u"AND Name = 'Bo'");
         },
         Head + u"WHERE dbo.Guest.GuestNumber=:GuestNumber\r\nAND Name = 'Bo'\r\n", 1},
        {"parameter conditions", [](TGuestFX& q) { q.CreateParams(u"Name;?", u"N;X"); },
         Head + u"WHERE Name = :N\r\nAND -1 <> :X\r\n", -1},
        {"ORDER BY from sort numbers, negative descending",
         [](TGuestFX& q) {
             // The size of the number gives the rank and its sign the direction: -1 puts Email
             // first and descending, 2 puts Name after it, although Name comes first in the table
             // definition.
             q.A(u"Name").SortNumber = 2;
             q.A(u"Email").SortNumber = -1;
             q.SQLChanged();
         },
         Head + u"ORDER BY dbo.Guest.Email DESC,dbo.Guest.Name\r\n", 3},
        {"ORDER BY set by hand is kept",
         [](TGuestFX& q) {
             // The sort number would give ORDER BY dbo.Guest.Name; the order set by hand takes
             // precedence over it.
             q.A(u"Name").SortNumber = 1;
             q.SetOrderBySQL(u"ORDER BY GuestNumber DESC");
         },
         Head + u"ORDER BY GuestNumber DESC\r\n", 3},
        {"HAVING after ORDER BY",
         [](TGuestFX& q) {
             q.A(u"Name").SortNumber = 1;
             q.SetHavingSQL(u"HAVING 1=1");
         },
         Head + u"ORDER BY dbo.Guest.Name\r\nHAVING 1=1\r\n", -1},
        {"OPTION FAST",
         [](TGuestFX& q) {
             q.SetOptionFast(10);
             q.Set(u"GuestNumber", 2);
         },
         Head + u"WHERE dbo.Guest.GuestNumber=:GuestNumber\r\nOPTION (FAST 10)\r\n", 1},
        {"smNone selects nothing: no where lines, ORDER BY or OPTION",
         [](TGuestFX& q) {
             // A value, a where line, a sort number and an option are all set to show that each is
             // left out. 1=2 is never true, so the query can still be opened but returns no rows.
             q.SetSelectMode({smNone, smParam});
             q.Set(u"GuestNumber", 2);
             q.GetWhereSQL().Add(u"AND Name = 'Bo'");
             q.A(u"Name").SortNumber = 1;
             q.SetOptionFast(10);
         },
         Head + u"WHERE 1=2\r\n", 0},
        {"without smParam values are no conditions",
         [](TGuestFX& q) {
             // The value is stored in the attribute, but without smParam it does not reach the
             // statement, and all 3 rows are selected.
             q.SetSelectMode({smAuto});
             q.Set(u"Name", u"Bo");
         },
         Head, 3},
        {"row-lock hint", [](TGuestFX& q) { q.SetTableHintSet({sthRowLock}); },
         u"/*TGuestFX.CreateSQL*/ SELECT * FROM dbo.Guest WITH (UPDLOCK,ROWLOCK) \r\n", 3},
        {"count statement: no dbo.",
         [](TGuestFX& q) {
             // dbo. is missing only after FROM; the condition still carries it. Rows is compared
             // with the count the statement returns, here 1 for Bo, not with the number of
             // records.
             q.SelectCount();
             q.Set(u"Name", u"Bo");
         },
         u"/*TGuestFX.SelectCount*/ SELECT COUNT(*) FROM Guest WITH (NOLOCK) \r\nWHERE dbo.Guest.Name=:Name\r\n", 1},
        {"a hand-written select that names the parameter gets the value, no condition",
         [](TGuestFX& q) {
             // The statement already uses :Name, so the value is bound to that parameter and no
             // second condition is added.
             q.GetSelectSQL().Add(u"SELECT * FROM dbo.Guest WHERE Name = :Name");
             q.Set(u"Name", u"Bo");
         },
         u"SELECT * FROM dbo.Guest WHERE Name = :Name\r\n", 1},
        {"a longer parameter name does not hide the condition",
         [](TGuestFX& q) {
             // Name is only the beginning of :Name2, so the parameter does not count as named and
             // the condition is still written. Only the text is compared here.
             q.GetSelectSQL().Add(u"SELECT * FROM dbo.Guest WHERE :Name2 = 1");
             q.Set(u"Name", u"Bo");
         },
         u"SELECT * FROM dbo.Guest WHERE :Name2 = 1\r\nWHERE dbo.Guest.Name=:Name\r\n", -1},
        {"insert: columns in reverse list order",
         [](TGuestFX& q) {
             // The mode is set before the values and no key is given, because the database numbers
             // the row itself. The columns were added as Name, Email, Amount and come out
             // reversed, with the parameters in the same order.
             q.Insert();
             q.Set(u"Name", u"Dora");
             q.Set(u"Email", u"dora@x");
             q.Set(u"Amount", 4.125);
             q.ExecSQLBuild();
         },
         u"/*TGuestFX.ExecSQLBuild.SQLInsertBuild*/ INSERT INTO dbo.Guest WITH (ROWLOCK) (Amount,Email,Name) VALUES "
         u"(:Amount,:Email,:Name)\r\n",
         1},
        {"update: the head, then the further columns in reverse order, then the key condition",
         [](TGuestFX& q) {
             // The key must be set before Edit() and the new values after it. Name leads the SET
             // list; Amount and Email follow in the reverse of their order in the table
             // definition.
             q.Set(u"GuestNumber", 2);
             q.Edit();
             q.Set(u"Name", u"Bob");
             q.Set(u"Email", u"bob@x");
             q.Set(u"Amount", 7.5);
             q.ExecSQLBuild();
         },
         u"/*TGuestFX.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.Guest SET Name=:Name\r\n,Amount=:Amount\r\n"
         u",Email=:Email\r\nWHERE dbo.Guest.GuestNumber=:GuestNumber\r\n",
         1},
        {"update with OPTION FAST and sort numbers: the option once, no ORDER BY",
         [](TGuestFX& q) {
             // The statement is built twice, in Edit() and in ExecSQLBuild(), and the option must
             // not be added each time. The sort number is set to show that an UPDATE ignores it.
             q.SetOptionFast(5);
             q.A(u"Name").SortNumber = 1;
             q.Set(u"GuestNumber", 2);
             q.Edit();
             q.Set(u"Name", u"Bob");
             q.ExecSQLBuild();
         },
         u"/*TGuestFX.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.Guest SET Name=:Name\r\n"
         u"WHERE dbo.Guest.GuestNumber=:GuestNumber\r\nOPTION (FAST 5)\r\n",
         1},
        {"delete: the head in front of the key condition",
         [](TGuestFX& q) {
             q.Set(u"GuestNumber", 3);
             q.Delete();
             q.ExecSQLBuild();
         },
         u"/*TGuestFX.ExecSQLBuild*/ DELETE FROM dbo.Guest WITH (ROWLOCK)\r\nWHERE dbo.Guest.GuestNumber=:GuestNumber\r\n",
         1},
        {"delete after an earlier build starts from fresh lines",
         [](TGuestFX& q) {
             q.CreateSQL();  // the statement of an earlier open
             q.Set(u"GuestNumber", 3);
             q.Delete();
             q.ExecSQLBuild();
         },
         u"/*TGuestFX.ExecSQLBuild*/ DELETE FROM dbo.Guest WITH (ROWLOCK)\r\nWHERE dbo.Guest.GuestNumber=:GuestNumber\r\n",
         1},
        {"update after a count keeps no SELECT",
         [](TGuestFX& q) {
             // The count leaves its own SELECT in the lines. Edit() has to replace it by the key
             // condition, or the UPDATE would be followed by that SELECT.
             q.SelectCount();
             q.CreateSQL();
             q.Set(u"GuestNumber", 3);
             q.Edit();
             q.Set(u"Name", u"Cecil");
             q.ExecSQLBuild();
         },
         u"/*TGuestFX.ExecSQLBuild.SQLUpdateBuild*/ UPDATE dbo.Guest SET Name=:Name\r\n"
         u"WHERE dbo.Guest.GuestNumber=:GuestNumber\r\n",
         1},
        {"delete keeps a caller's own lines",
         [](TGuestFX& q) {
             // No value is set, so Delete() has no condition to build and the line added by hand
             // stays. The head is put in front of it, and only Bo's row is deleted.
             q.GetSQL().Add(u"WHERE Email IS NULL");
             q.Delete();
             q.ExecSQLBuild();
         },
         u"/*TGuestFX.ExecSQLBuild*/ DELETE FROM dbo.Guest WITH (ROWLOCK)\r\nWHERE Email IS NULL\r\n", 1},
    };
    return cases;
}

// Checks the text of every case on a query of its own, so no setting of one case reaches the next.
TEST(ExtQuerySQL, GoldenStatements) {
    for (const auto& c : Cases()) {
        TGuestFX q;
        c.Setup(q);
        // Builds the statement of the reading cases. For the writing cases ExecSQLBuild() has
        // already done so, and this call must leave their text untouched.
        q.CreateSQL();
        EXPECT_EQ(U8(q.Text()), U8(c.Sql)) << c.Name;
        // After the build the change mark is cleared and the mode is back at esqlNone, also for
        // cases that went through Insert(), Edit() or Delete().
        EXPECT_FALSE(q.GetSQLChanged()) << c.Name;
        EXPECT_EQ(q.GetExecMode(), esqlNone) << c.Name;
    }
}

// Without sthRowLock or sthReadCommitted the result is NOLOCK. Those two add their own words, and
// sthNoLock or sthReadPast turns into READPAST only next to sthReadCommitted. The words keep a
// fixed order: READPAST, READCOMMITTED, UPDLOCK, ROWLOCK.
TEST(ExtQuerySQL, TableHints) {
    const struct {
        TSQLTableHintSet Set;
        const char16_t* Text;
    } cases[] = {
        {{}, u" WITH (NOLOCK) "},
        {{sthNoLock}, u" WITH (NOLOCK) "},
        {{sthReadPast}, u" WITH (NOLOCK) "},
        {{sthNone}, u" WITH (NOLOCK) "},
        {{sthRowLock}, u" WITH (UPDLOCK,ROWLOCK) "},
        {{sthRowLock, sthNoLock}, u" WITH (UPDLOCK,ROWLOCK) "},
        {{sthRowLock, sthReadPast}, u" WITH (UPDLOCK,ROWLOCK) "},
        {{sthReadCommitted}, u" WITH (READCOMMITTED) "},
        {{sthReadCommitted, sthNoLock}, u" WITH (READPAST,READCOMMITTED) "},
        {{sthReadCommitted, sthReadPast}, u" WITH (READPAST,READCOMMITTED) "},
        {{sthReadCommitted, sthRowLock}, u" WITH (READCOMMITTED,UPDLOCK,ROWLOCK) "},
        {{sthReadCommitted, sthRowLock, sthNoLock}, u" WITH (READPAST,READCOMMITTED,UPDLOCK,ROWLOCK) "},
        {{sthReadCommitted, sthRowLock, sthReadPast}, u" WITH (READPAST,READCOMMITTED,UPDLOCK,ROWLOCK) "},
    };
    for (const auto& c : cases) {
        TGuestFX q;
        q.SetTableHintSet(c.Set);
        // The entries have no names, so a failure prints the bits of the set to tell which one it
        // was.
        EXPECT_EQ(U8(q.GetTableHintSQL()), U8(c.Text)) << int(c.Set.Bits());
    }
}

TEST(ExtQuerySQL, StatementIsRebuiltOnlyWhenMarkedChanged) {
    TGuestFX q;
    // The first build clears the mark a new query starts with; the steps below depend on that.
    q.CreateSQL();
    q.GetTableDef()->SetValues(u"GuestNumber", 2);  // not marked: the statement stays
    q.CreateSQL();
    EXPECT_EQ(q.Text(), Head);
    q.SetTableHintSet({sthNoLock});  // the same set: no mark
    EXPECT_FALSE(q.GetSQLChanged());
    q.GetWhereSQL().Add(u"AND 1=1");  // every line change marks
    EXPECT_TRUE(q.GetSQLChanged());
    // Clears the mark left by the added line, so that the mark found after SetSelectMode can only
    // come from that call.
    q.CreateSQL();
    q.SetSelectMode({smParam, smAuto});
    EXPECT_TRUE(q.GetSQLChanged());
}

TEST(ExtQuerySQL, ClearSQLEmptiesTheLinesAndTheOrderBy) {
    TGuestFX q;
    // The column has a sort number and the query an order set by hand. Once the latter is cleared,
    // the sort number has to show in the text again.
    q.A(u"Name").SortNumber = 1;
    q.SetOrderBySQL(u"ORDER BY Email");
    q.GetWhereSQL().Add(u"AND 1=1");
    q.GetSelectSQL().Add(u"SELECT 1");
    q.CreateSQL();
    q.ClearSQL(false);
    EXPECT_EQ(q.GetSQL().Count(), 0);
    EXPECT_EQ(q.GetWhereSQL().Count(), 0);
    EXPECT_EQ(q.GetSelectSQL().Count(), 0);
    EXPECT_EQ(q.A(u"Name").SortNumber, 1);
    q.CreateSQL();  // the hand-set order is gone: the sort numbers decide again
    EXPECT_EQ(q.Text(), Head + u"ORDER BY dbo.Guest.Name\r\n");
    // The argument decides about the attributes: false has left the sort number at 1, true sets it
    // back to 0.
    q.ClearSQL(true);
    EXPECT_EQ(q.A(u"Name").SortNumber, 0);
}

// Two columns are paired with a single parameter name. The missing second name raises the error of
// a list index out of range instead of leaving a condition without a parameter.
TEST(ExtQuerySQL, CreateParamsWithTooFewParameterNamesFails) {
    TGuestFX q;
    EXPECT_THROW(q.CreateParams(u"A;B", u"P"), EListError);
}

TEST(ExtQuerySQL, ValuesAreBoundByFieldType) {
    TGuestFX q;
    // Naming every parameter in the SELECT makes CreateSQL() bind the values without writing
    // conditions for them.
    q.GetSelectSQL().SetText(u"SELECT :GuestNumber, :Name, :Amount, :Price, :Big, :Active, :Kind, :Email");
    q.Set(u"GuestNumber", 7);
    q.Set(u"Name", 12);            // a string column takes a number as text
    q.Set(u"Amount", 1.23456789);  // a float keeps its digits
    q.Set(u"Price", Currency::FromDouble(2.5));
    // 5000000000 is more than 4294967296, so a value cut to 32 bits would be noticed.
    q.Set(u"Big", int64_t(5000000000));  // beyond 32 bits
    q.Set(u"Active", true);
    q.Set(u"Kind", 3);
    q.Set(u"Email", u"12");  // a text is bound as text
    q.CreateSQL();
    TParams& p = q.GetParams();
    // The type follows the column definition: ftAutoInc is bound as ftInteger, and the number 12
    // given for Name becomes the text 12 because the column is a string.
    EXPECT_EQ(p.ParamByName(u"GuestNumber").GetDataType(), ftInteger);
    EXPECT_EQ(p.ParamByName(u"GuestNumber").GetAsInteger(), 7);
    EXPECT_EQ(p.ParamByName(u"Name").GetDataType(), ftString);
    EXPECT_EQ(p.ParamByName(u"Name").GetAsString(), u"12");
    EXPECT_EQ(p.ParamByName(u"Amount").GetDataType(), ftFloat);
    EXPECT_DOUBLE_EQ(p.ParamByName(u"Amount").GetAsFloat(), 1.23456789);
    EXPECT_EQ(p.ParamByName(u"Price").GetDataType(), ftCurrency);
    EXPECT_EQ(p.ParamByName(u"Price").GetAsCurrency(), Currency::FromDouble(2.5));
    EXPECT_EQ(p.ParamByName(u"Big").GetDataType(), ftLargeint);
    EXPECT_EQ(p.ParamByName(u"Big").GetValue().AsInt64(), int64_t(5000000000));
    EXPECT_EQ(p.ParamByName(u"Active").GetDataType(), ftBoolean);
    EXPECT_EQ(p.ParamByName(u"Kind").GetDataType(), ftByte);
    EXPECT_EQ(p.ParamByName(u"Email").GetDataType(), ftString);
}

TEST(ExtQuerySQL, CurrencyFollowsABcdParameter) {
    TGuestFX q;
    q.GetSelectSQL().SetText(u"SELECT :Price");
    // The parameter has to exist before its type can be set, and the build creates it from the
    // SELECT.
    q.CreateSQL();
    // Gives the parameter the type ftBCD. The currency value bound next must keep that type and
    // only replace the amount, whereas a parameter without it becomes ftCurrency, as in the test
    // above.
    q.ParamByName(u"Price").SetAsBCD(Currency::FromDouble(1));
    q.CreateParamSQL(u"Price", ftCurrency, Currency::FromDouble(3.25));
    EXPECT_EQ(q.ParamByName(u"Price").GetDataType(), ftBCD);
    EXPECT_EQ(q.ParamByName(u"Price").GetAsCurrency(), Currency::FromDouble(3.25));
}

TEST(ExtQuerySQL, AnUnsupportedFieldTypeNamesParameterValueAndType) {
    TGuestFX q;
    q.GetSelectSQL().SetText(u"SELECT :Photo");
    q.CreateSQL();
    // Caught by hand rather than with EXPECT_THROW because the whole message is compared. FAIL()
    // ends the test if nothing is thrown.
    try {
        q.CreateParamSQL(u"Photo", ftBlob, 5);
        FAIL() << "no exception";
    } catch (const EVelmoraException& e) {
        EXPECT_EQ(U8(e.Message()),
                  "TGuestFX.CreateParamSQL: : Variant Field \"Photo\" Value of type \"Integer\" does not "
                  "match the original Field DataType \"ftBlob\"");
    }
    q.CreateParamSQL(u"Photo", ftBlob, u"bytes");  // a blob's text keeps the blob type, so it goes as bytes
    EXPECT_EQ(q.ParamByName(u"Photo").GetAsString(), u"bytes");
    EXPECT_EQ(q.ParamByName(u"Photo").GetDataType(), ftBlob);
}

TEST(FieldNamesTest, ParsesTrimsAndJoins) {
    // Gives the entries A, B, an empty one and c: blanks around a name are trimmed, but an empty
    // name between two semicolons keeps its place. The search for C finds c at index 3, so it
    // ignores case.
    TFieldNames n(u" A ;B;;c");
    ASSERT_EQ(n.Count(), 4);
    EXPECT_EQ(n.Items(0)->GetFieldName(), u"A");
    EXPECT_EQ(n.Items(2)->GetFieldName(), u"");
    EXPECT_EQ(n.IndexOf(u"C"), 3);
    EXPECT_EQ(n.IndexOf(u"x"), -1);
    EXPECT_EQ(n.GetNames(), u"A;B;;c");
    // Replaces the earlier names. A semicolon at the end adds no empty entry, unlike one in the
    // middle.
    n.SetNames(u"X;");
    EXPECT_EQ(n.Count(), 1);
    n.Add(u"Y");
    EXPECT_EQ(n.GetNames(), u"X;Y");
    EXPECT_THROW(n.Items(2), EListError);
}

// The same statements on the embedded database.
class ExtQuerySQLOnDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_EMBEDDED_DATABASE();
        // The process id and the counter together give each test its own file, also when several
        // test processes run at once.
        static int n = 0;
        File = std::filesystem::temp_directory_path() /
               ("velmora-extsql-" + std::to_string(::getpid()) + "-" + std::to_string(++n) + ".db");
        Connection.SetDriverName(u"SQLite");
        Connection.GetParams().Add(u"Database=" + Utf8ToString(File.string()));
        Connection.GetParams().Add(u"Create=1");
        Connection.Open();
        Connection.ExecuteDirect(
            u"CREATE TABLE dbo.Guest (GuestNumber integer PRIMARY KEY, Name varchar(50) NULL, "
            u"Email varchar(80) NULL, Amount float NULL, Price money NULL, Big bigint NULL, Active bit NULL, "
            u"Kind tinyint NULL, Photo image NULL)");
        // SQLite numbers an integer PRIMARY KEY itself, so the three rows get the keys 1, 2 and 3
        // that the cases rely on.
        Connection.ExecuteDirect(
            u"INSERT INTO dbo.Guest (Name, Email, Amount) VALUES ('Anna', 'anna@x', 1.5), ('Bo', NULL, 2.25), "
            u"('Carl', 'carl@x', 3)");
    }
    void TearDown() override {
        // The connection is closed before its files are removed. -wal and -shm are SQLite's files
        // for write-ahead logging; remove() just returns false where one does not exist.
        Connection.Close();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(File.string() + suffix);
    }
    // Counts with a plain TSQLQuery, so the check does not depend on the statement building under
    // test. An empty Where counts the whole table.
    int Rows(const String& Where) {
        TSQLQuery q(nullptr);
        q.SetSQLConnection(&Connection);
        q.GetSQL().SetText(u"SELECT COUNT(*) FROM Guest " + Where);
        q.Open();
        return q.Fields(0).GetAsInteger();
    }
    std::filesystem::path File;
    TSQLConnection Connection{nullptr};
};

TEST_F(ExtQuerySQLOnDatabase, GoldenStatementsRun) {
    for (const auto& c : Cases()) {
        if (c.Rows < 0) continue;
        // Each case runs in a transaction that is rolled back at the end, so the next one finds
        // the three fixture rows again. Otherwise the deletes and inserts would change the later
        // counts.
        Connection.StartTransaction();
        TGuestFX q;
        q.SetSQLConnection(&Connection);
        c.Setup(q);
        q.CreateSQL();
        int rows = 0;
        try {
            // The kind of statement is read from its text: the writing ones carry ExecSQLBuild in
            // their comment. Pos counts from 1 and returns 0 when nothing is found.
            if (Pos(u"SELECT", q.Text()) > 0 && Pos(u"ExecSQLBuild", q.Text()) == 0) {
                q.Open();
                // A count returns a single record, so its value is taken; counting the records
                // would always give 1.
                if (Pos(u"COUNT(*)", q.Text()) > 0) {
                    rows = q.Fields(0).GetAsInteger();
                } else {
                    for (; !q.Eof(); q.Next()) ++rows;
                }
            } else {
                rows = static_cast<int>(q.ExecSQL());
            }
        } catch (const Exception& e) {
            // A failing statement is reported with the name of its case and the loop goes on, so
            // one run shows all failures and the rollback still takes place.
            ADD_FAILURE() << c.Name << ": " << U8(e.Message());
        }
        EXPECT_EQ(rows, c.Rows) << c.Name;
        Connection.Rollback();
    }
}

TEST_F(ExtQuerySQLOnDatabase, WrittenRowsCarryTheirValues) {
    {
        TGuestFX q;
        q.SetSQLConnection(&Connection);
        q.Insert();
        q.Set(u"Name", u"Dora");
        q.Set(u"Amount", 0.1234567);
        q.Set(u"Big", int64_t(1) << 40);
        // Starts and ends with characters above 127. Each must arrive as a single byte, giving 89
        // 50 4E 47 FF, and not as the two bytes UTF-8 would need.
        q.Set(u"Photo", u"\u0089PNG\u00FF");
        q.ExecSQLBuild();
        EXPECT_EQ(q.ExecSQL(), 1);
    }
    EXPECT_EQ(Rows(u"WHERE Name = 'Dora' AND Amount = 0.1234567 AND Big = 1099511627776"), 1);
    EXPECT_EQ(Rows(u"WHERE typeof(Photo) = 'blob' AND hex(Photo) = '89504E47FF'"), 1);  // written as bytes
    {
        TGuestFX q;
        q.SetSQLConnection(&Connection);
        // The row is chosen by name, not by key: a value set before Edit() becomes a condition
        // whatever its column. Only Email is then written.
        q.Set(u"Name", u"Dora");
        q.Edit();
        q.Set(u"Email", u"dora@x");
        q.ExecSQLBuild();
        EXPECT_EQ(q.ExecSQL(), 1);
    }
    EXPECT_EQ(Rows(u"WHERE Name = 'Dora' AND Email = 'dora@x'"), 1);
    {
        TGuestFX q;
        q.SetSQLConnection(&Connection);
        q.CreateSQL();
        q.Open();  // an earlier open leaves its SELECT in the lines
        q.Close();
        q.Set(u"Name", u"Dora");
        q.Delete();
        q.ExecSQLBuild();
        EXPECT_EQ(q.ExecSQL(), 1);
    }
    // The inserted row is gone and the three fixture rows are left, so the DELETE was limited by
    // its condition.
    EXPECT_EQ(Rows(u""), 3);
}

}  // namespace

}  // namespace extquery_sql
