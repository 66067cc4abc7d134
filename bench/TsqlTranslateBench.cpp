// How the T-SQL translator's work grows with a statement: one statement of many rewritten calls
// against a short one of the same calls translated as often as makes up the same length, and the
// same nested shapes deep against shallow, interleaved in the same run (BenchSupport.h). Work that
// grows with the length of the statement gives about 1x; work that grows with its square, or with
// its length times its nesting, gives about the factor between the two lengths.
#include "BenchSupport.h"
#include "platform/db/sqlite/TsqlTranslator.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

// The tables the statements read and write, with the date-time columns whose comparisons and
// assignments the translator converts.
const std::vector<TTsqlColumn>& TableColumns(const String& Table) {
    static const std::vector<TTsqlColumn> none;
    static const std::map<String, std::vector<TTsqlColumn>> tables = {
        {u"T",
         {{u"A", u"int"}, {u"B", u"varchar(40)"}, {u"D", u"datetime"}, {u"E", u"smalldatetime"}, {u"F", u"date"}}}};
    const auto it = tables.find(Table);
    return it == tables.end() ? none : it->second;
}

const TTsqlTableColumns Columns = [](const String& Table) -> const std::vector<TTsqlColumn>& {
    return TableColumns(Table);
};

// One select item of each rewritten kind, in turn.
String SelectItem(int I) {
    static const char16_t* const items[] = {
        u"CONVERT(int, B)",
        u"CAST(A AS varchar(10))",
        u"CONVERT(varchar(10), D, 104)",
        u"ISNULL(B, N'x')",
        u"COALESCE(A, 0)",
        u"LEN(B)",
        u"CHARINDEX('a', B)",
        u"GETDATE()",
        u"SPACE(2)",
        u"@@spid",
        u"DATEADD(dd, 1, D)",
        u"DATEDIFF(mi, D, E)",
        u"DATEPART(weekday, D)",
        u"B + 'x' + B",
        u"OBJECT_ID('T')",
        u"dbo.T.A",
        u"(SELECT TOP 1 A FROM dbo.T WITH (NOLOCK))",
        u"(SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS)",
    };
    constexpr int count = sizeof(items) / sizeof(items[0]);
    String item = items[I % count];
    if (I % 5 == 0) return String(u"N") + IntToStr(I) + u" = " + item;  // alias assignment
    return item;
}

// One comparison of a date-time column with a text, a number or a parameter, in turn.
String DateComparison(int I) {
    static const char16_t* const comparisons[] = {
        u"D = '20260203'",
        u"E < '2026-02-03 10:00'",
        u"D BETWEEN '20260101' AND '20261231'",
        u"F IN ('20260101', '20260102')",
        u"D >= :From",
        u"NOT E > 45000",
        u"ISNULL(D, '19000101') <> '20260203'",
    };
    return comparisons[I % (sizeof(comparisons) / sizeof(comparisons[0]))];
}

// A statement of Rewrites rewritten calls: half select items, half date comparisons.
String ManyRewrites(int Rewrites) {
    String select = u"SELECT ";
    for (int i = 0; i < Rewrites / 2; ++i) select += (i ? u", " : u"") + SelectItem(i);
    String where;
    for (int i = 0; i < Rewrites - Rewrites / 2; ++i) where += (i ? u" AND " : u"") + DateComparison(i);
    return select + u" FROM dbo.T WITH (NOLOCK) WHERE " + where;
}

// One SELECT of the nested shapes, each Depth levels deep, and a WHERE with an ISNULL date
// comparison as deep.
String NestedShapes(int Depth) {
    String isnull = u"B", convert = u"A", plus = u"B", dateadd = u"D", charindex = u"B", len = u"B", date = u"D";
    for (int i = 0; i < Depth; ++i) {
        isnull = u"ISNULL(" + isnull + u", 'x')";
        convert = u"CONVERT(int, " + convert + u")";
        plus = u"(" + plus + u" + 'x')";
        dateadd = u"DATEADD(day, 1, " + dateadd + u")";
        charindex = u"CHARINDEX('a', " + charindex + u")";
        len = u"LEN(" + len + u")";
        date = u"ISNULL(" + date + u", '20260101')";
    }
    return u"SELECT " + isnull + u", " + convert + u", " + plus + u", " + dateadd + u", " + charindex + u", " + len +
           u" FROM T WHERE " + date + u" = '20260203'";
}

// A side that translates Sql Times times per unit; a translation without a step fails the side.
bench::TSide Translating(String Sql, int Times) {
    return bench::CpuTimed([Sql = std::move(Sql), Times] {
        for (int i = 0; i < Times; ++i) {
            const TTsqlPlan plan = TranslateTsql(Sql, Columns);
            if (plan.Steps.empty()) return false;
            benchmark::DoNotOptimize(plan.Steps[0].Sql.data());
        }
        return true;
    });
}

void BM_Rewrites8kVs1kTimes8(benchmark::State& state) {
    bench::Compare(state, Translating(ManyRewrites(8000), 1), Translating(ManyRewrites(1000), 8));
    state.counters["rewrites"] = 8000;
}
BENCHMARK(BM_Rewrites8kVs1kTimes8)->Apply(bench::AsComparison);

// The translator refuses nesting past 100 levels of parentheses, so the deep side stays inside it.
void BM_Nesting96Vs12Times8(benchmark::State& state) {
    bench::Compare(state, Translating(NestedShapes(96), 1), Translating(NestedShapes(12), 8));
    state.counters["depth"] = 96;
}
BENCHMARK(BM_Nesting96Vs12Times8)->Apply(bench::AsComparison);

}  // namespace

int main(int argc, char** argv) { return bench::RunAll(&argc, argv); }
