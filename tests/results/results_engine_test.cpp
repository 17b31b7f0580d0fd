// Result screens built end to end: the local copy from the meet server,
// event, all-around and team lines, TeamND from Attend, combined results over
// several meets. The meet server is the throwaway MariaDB.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "database/database_version.h"
#include "database/meet_schema.h"
#include "database/sample_meet.h"
#include "fixtures.h"
#include "platform/errors.h"
#include "results/local_copy.h"
#include "database/statement.h"
#include "results/result_lines.h"
#include "support/suite_db.h"
#include "support/testdb.h"

using namespace orvane;
using orvane::test::Gymnast;

namespace {

// Stands in for the window: the engine reads both databases, the name format and the host
// numbering through these overrides. Because they return the fields as they are at call time, a
// test can change a field between two builds to steer the next screen.
class TestContext : public ResultsContext {
public:
    QSqlDatabase meet, local;
    int nameFormat = 0;
    QString hostTieBreak = "1";
    QSqlDatabase MeetDatabase() override { return meet; }
    QSqlDatabase LocalDatabase() override { return local; }
    int NameFormatIndex() override { return nameFormat; }
    // Every call adds one to hostReads, so a test can count how often a screen asks. With
    // hostFromMeet set it answers nullopt, which leaves the numbering to the meet database's Host
    // table; otherwise it hands back hostTieBreak, which is "1" unless a test sets it.
    std::optional<QString> HostTieBreakOverride() override
    {
        ++hostReads;
        if (hostFromMeet)
            return std::nullopt;
        return hostTieBreak;
    }
    int hostReads = 0;
    // The engine reads Host.TieBreak of the meet database itself.
    bool hostFromMeet = false;
};

// An event item for board 1 of meet 1, event group 1.
QString EventItemText(int event, const QString& meets = "[1][-1][-1][-1]",
    const QString& weights = "[1.00][0.00][0.00][0.00]", int places = 0, bool tieBreak = false, int twoScore = 0,
    bool international = false, const QString& levels = {})
{
    // The placeholders are filled in call order: %1 event, %2 levels, %3 places, %4 and %5 the
    // meets and weights together, %6 twoScore, %7 and %8 the flags as 0 or 1. For example,
    // EventItemText(1) gives
    // "[1][][Events][E][1][1][][][][][][0][0][0][1][-1][-1][-1][1.00][0.00][0.00][0.00][0][0][0][0][0]".
    // The item written by hand for the birthday range has the same layout, with two dates in the
    // tenth and eleventh slots.
    return QStringLiteral("[1][][Events][E][%1][1][%2][][][][][%3][0][0]%4%5[0][%6][%7][%8][0]")
        .arg(event)
        .arg(levels)
        .arg(places)
        .arg(meets, weights)
        .arg(twoScore)
        .arg(tieBreak ? 1 : 0)
        .arg(international ? 1 : 0);
}

// This fills %1 with the team column, %2 with places, %3 with designate and %4 with the count of
// events. Its leading "[2]" sends the lines to ResultLines[1], which is where every team check
// reads them.
QString TeamItemText(int teamColumn, int designate, int places = 0, int numEvents = 4)
{
    return QStringLiteral("[2][][Team][1][][][][][0][%1][][0][%2][0][][%3][0][0][1][0][%4][0][0]")
        .arg(teamColumn)
        .arg(places)
        .arg(designate)
        .arg(numEvents);
}

// Looks up the copy's table in sqlite_master. It is true only while a LocalGymnastsCopy still
// holds the table, so the checks after a build or a failure use it to show that the table was
// dropped.
bool LocalCopyExists(const QSqlDatabase& local)
{
    QSqlQuery q(local);
    q.exec("select count(*) from sqlite_master where name = 'OVMRGymnasts'");
    return q.next() && q.value(0).toInt() > 0;
}

// Turns a screen into one "place|name|team|score" string per line, so whole screens compare as
// string lists. Score keeps the engine's padding, as in "  9.500" against " 37.500".
QStringList Describe(const QList<TResData>& lines)
{
    QStringList out;
    for (const TResData& l : lines)
        out << QStringLiteral("%1|%2|%3|%4").arg(l.Place, l.Name, l.Team, l.Score);
    return out;
}

// Each test shares one meet database across the suite, starts from the same base rows, and gets
// its own in-memory local database and a fresh engine built on ctx.
class EngineTest : public test::SuiteDbTest<EngineTest> {
protected:
    void SetUp() override
    {
        ORVANE_REQUIRE_TESTDB();
        // One meet database for the whole suite; each test starts from the
        // same base rows.
        OpenSuiteDb(
            QStringLiteral("results"), [](QSqlDatabase& meetDb) { ASSERT_NO_THROW(test::CreateMeetFixture(meetDb)); });
        // An ASSERT inside the fixture lambda only leaves the lambda, so this check is what stops
        // SetUp when the meet fixture could not be built.
        if (HasFatalFailure())
            return;
        ctx.meet = suiteDb;
        test::ResetMeetFixture(ctx.meet);
        // Qt connection names are process-wide, so the counter gives each test's in-memory
        // database a name no earlier test has used.
        ctx.local = test::OpenMemoryDb(QStringLiteral("engine_local_%1").arg(++counter));
        engine = std::make_unique<ResultsEngine>(ctx);
    }
    void TearDown() override
    {
        // The engine is ended before the local connection it was built on is closed.
        engine.reset();
        CloseConnection(ctx.local);
        // Only this handle is dropped; the shared suite database stays open for the next test.
        ctx.meet = QSqlDatabase();
    }
    // Inserts a Gymnasts row in which the given fields override Gymnast's defaults. As the screens
    // below show, a row with no names set reads "F<num> L<num>", gym 10 reads "Ten", and the row
    // belongs to meet 1 unless MeetID is given.
    void add(int num, const QVariantMap& fields) { test::InsertRow(ctx.meet, "Gymnasts", Gymnast(num, fields)); }

    // Shared by all tests of the fixture, so every connection name in the run differs.
    static inline int counter = 0;
    TestContext ctx;
    std::unique_ptr<ResultsEngine> engine;
};

} // namespace

// A copy taken for meet 1 holds that meet's rows with dates as ISO text, flags as 0 or 1, unset
// scores as null and accented names intact. It has fewer columns than the server table, and its
// table is gone once the copy's scope ends.
TEST_F(EngineTest, LocalCopyHoldsTheMeetsRowsAndIsDropped)
{
    add(1,
        {{"Birthday", QDate(2009, 12, 1)}, {"E1Final", 9.25}, {"E2Flag", true}, {"Team1", "A"},
            {"First_Name", QString::fromUtf8("Zoë")}});
    // This row belongs to meet 2, so the copy for meet 1 counts only one row.
    add(2, {{"MeetID", 2}});
    {
        LocalGymnastsCopy copy(ctx.meet, ctx.local, 1);
        EXPECT_EQ(copy.rowCount(), 1);
        QSqlQuery q(ctx.local);
        ASSERT_TRUE(q.exec("select Num, Birthday, E1Final, E2Flag, Scratched, Team1, E3Final, \"Order\", First_Name "
                           "from OVMRGymnasts"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        EXPECT_EQ(q.value(1).toString(), "2009-12-01");
        EXPECT_EQ(q.value(2).toDouble(), 9.25);
        EXPECT_EQ(q.value(3).toInt(), 1);
        // Scratched reads 0 although it was never set, while the unset E3Final and Order read
        // null.
        EXPECT_EQ(q.value(4).toInt(), 0);
        EXPECT_EQ(q.value(5).toString(), "A");
        EXPECT_TRUE(q.value(6).isNull());
        EXPECT_TRUE(q.value(7).isNull());
        EXPECT_EQ(q.value(8).toString(), QString::fromUtf8("Zoë"));
        EXPECT_FALSE(q.next());
        QSqlQuery cols(ctx.local);
        // Only the fields the screens read: a third of the table's 196.
        ASSERT_TRUE(cols.exec("select count(*), sum(name = 'E1Final'), sum(name = 'E1S2') "
                              "from pragma_table_info('OVMRGymnasts')"));
        ASSERT_TRUE(cols.next());
        // The table has exactly the columns GymnastsCopyColumns lists. E1Final is among them and
        // E1S2 is not.
        EXPECT_EQ(cols.value(0).toInt(), int(GymnastsCopyColumns().size()));
        EXPECT_LT(cols.value(0).toInt(), 80);
        EXPECT_EQ(cols.value(1).toInt(), 1);
        EXPECT_EQ(cols.value(2).toInt(), 0);
    }
    // Leaving the block destroys the copy, and with it the table.
    EXPECT_FALSE(LocalCopyExists(ctx.local));
}

namespace {

// Every row of the copy, every column as its SQLite storage class and SQL
// literal, in column order.
QStringList DumpCopy(const QSqlDatabase& local)
{
    // Builds one expression per copy column that yields "storage class:value". Reals print with 17
    // significant digits, so values that differ in the last bit never print alike. Other values go
    // through quote(), so a text shows as 'A''B' and a null shows as NULL.
    QStringList columns;
    for (const CopyColumn& c : GymnastsCopyColumns())
        columns << QStringLiteral("typeof(\"%1\") || ':' || case typeof(\"%1\") when 'real' then "
                                  "printf('%!.17g', \"%1\") else quote(\"%1\") end")
                       .arg(c.name);
    QSqlQuery q(local);
    // A failing read is reported here and returns an empty list, which then fails the later size
    // checks instead of crashing.
    if (!q.exec(QStringLiteral("select %1 from OVMRGymnasts order by Num").arg(columns.join(", "))))
        ADD_FAILURE() << "cannot read the copy";
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < int(columns.size()); ++i)
            values << q.value(i).toString();
        rows << values.join('|');
    }
    return rows;
}

// true picks the Qt driver path and false the fastest one.
RowPath Via(bool throughQt)
{
    return throughQt ? RowPath::ThroughQt : RowPath::Fastest;
}

} // namespace

// A screen's copy fills only the columns its statements name (and the key);
// the table keeps every column, so any statement on it still runs.
TEST_F(EngineTest, LocalCopyFillsTheColumnsItsReadersName)
{
    // Several columns are set on the server, but only those named by the reader's statement should
    // be filled.
    add(7, {{"E1Final", 9.25}, {"E2Final", 8.5}, {"AA", 36.0}, {"Team1", "A"}});
    // The reader names e1final in lower case and Team1 only in its where clause; both columns are
    // still filled, and so are the key columns MeetID and Num.
    LocalGymnastsCopy copy(ctx.meet, ctx.local, 1, {"select Num, e1final from OVMRGymnasts where Team1 = ?"});
    QSqlQuery q(ctx.local);
    ASSERT_TRUE(q.exec("select MeetID, Num, E1Final, Team1, E2Final, AA, First_Name from OVMRGymnasts"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), 7);
    EXPECT_EQ(q.value(2).toDouble(), 9.25);
    EXPECT_EQ(q.value(3).toString(), "A");
    // E2Final, AA and First_Name hold values on the server but stay null because no statement
    // names them.
    for (int i : {4, 5, 6})
        EXPECT_TRUE(q.isNull(i)) << i;
}

// Seven rows cover nulls, empty texts, quotes, accents, extreme integers, small reals and odd
// dates. Four copies are taken: both sides on the fastest path, both through Qt, then each side
// alone through Qt. Every dump must match the first one, and the values themselves are checked.
TEST_F(EngineTest, BothCopyPathsFillIdenticalTables)
{
    // Only the key: every other field null.
    test::InsertRow(ctx.meet, "Gymnasts", {{"MeetID", 1}, {"Num", 1}});
    // Empty texts stay empty texts, not nulls.
    add(2, {{"First_Name", ""}, {"Team1", ""}, {"Country", ""}});
    add(3,
        {{"Birthday", QDate(2009, 12, 1)}, {"E1Final", 9.2}, {"E1Adj", -0.1}, {"E7AAFinal", 13.725}, {"AA", 37.4},
            {"E2Flag", true}, {"AAFlag", false}, {"Scratched", true}, {"Order", 7}, {"E1Order", 0},
            {"E1SelectTime", QDateTime(QDate(2024, 3, 1), QTime(10, 11, 12))}, {"Team1", "A'B"},
            {"First_Name", QString::fromUtf8("Zoë")}});
    // Full-length and accented texts, negative and extreme numbers.
    add(7,
        {{"Last_Name", QString(25, QChar(0xE9))}, {"Country", QString::fromUtf8("Ñé")}, {"E1Adj", -0.3},
            {"E3Final", 16.933333}, {"E6BScore", 1e-7}, {"Order", -32768}, {"E1Order", 32767}});
    // A zero date, which the server keeps when its mode allows it.
    QSqlQuery zero(ctx.meet);
    ASSERT_TRUE(zero.exec("SET SESSION sql_mode = ''"));
    add(6, {});
    ASSERT_TRUE(zero.exec("UPDATE Gymnasts SET Birthday = '0000-00-00' WHERE Num = 6"));
    // A date with a zero month, and one before the year 1000.
    add(8, {});
    ASSERT_TRUE(zero.exec("UPDATE Gymnasts SET Birthday = '2009-00-15' WHERE Num = 8"));
    add(9, {{"Birthday", QDate(999, 5, 1)}});
    std::vector<QStringList> dumps;
    // Each copy is dropped at the end of its iteration, so the next one fills a fresh table in the
    // same local database.
    for (bool throughQt : {false, true}) {
        LocalGymnastsCopy copy(ctx.meet, ctx.local, 1, {}, {}, {Via(throughQt), Via(throughQt)});
        EXPECT_EQ(copy.rowCount(), 7);
        dumps.push_back(DumpCopy(ctx.local));
    }
    // Each side's own switch alone fills the same table too.
    for (bool readThroughQt : {false, true}) {
        // The first RowPath follows readThroughQt and the second is its opposite, so each mixed
        // pairing is covered once.
        LocalGymnastsCopy copy(ctx.meet, ctx.local, 1, {}, {}, {Via(readThroughQt), Via(!readThroughQt)});
        dumps.push_back(DumpCopy(ctx.local));
    }
    // Every dump must have seven rows, each equal to the same row of the dump taken on the fastest
    // paths.
    for (std::size_t d = 0; d < dumps.size(); ++d) {
        ASSERT_EQ(dumps[d].size(), 7);
        for (qsizetype r = 0; r < 7; ++r)
            EXPECT_EQ(dumps[0][r].toStdString(), dumps[d][r].toStdString()) << "dump " << d << " row " << r;
    }
    // The sound values themselves, on both paths.
    for (const QStringList& rows : dumps) {
        // Rows are ordered by Num, which at this point is 1, 2, 3, 6, 7, 8 and 9. Index 3 is
        // therefore Num 6 with the zero date, and index 6 is Num 9 born in 999.
        const QStringList nullRow = rows[0].split('|');
        const QStringList emptyRow = rows[1].split('|');
        const QStringList fullRow = rows[2].split('|');
        const QStringList zeroDateRow = rows[3].split('|');
        const QStringList wideRow = rows[4].split('|');
        const QStringList zeroMonthRow = rows[5].split('|');
        const QStringList earlyRow = rows[6].split('|');
        // Finds a column's position in GymnastsCopyColumns, the order in which DumpCopy wrote it.
        // An unknown name returns "no column", which fails whatever it is compared with.
        const auto at = [](const QStringList& row, const char* name) {
            const auto& cols = GymnastsCopyColumns();
            for (std::size_t i = 0; i < cols.size(); ++i) {
                if (cols[i].name == QLatin1String(name))
                    return row.value(qsizetype(i));
            }
            return QString("no column");
        };
        const auto value = [&at](const QStringList& row, const char* name) { return at(row, name).toStdString(); };
        EXPECT_EQ(value(nullRow, "Team1"), "null:NULL");
        EXPECT_EQ(value(nullRow, "E1Final"), "null:NULL");
        EXPECT_EQ(value(nullRow, "Birthday"), "null:NULL");
        EXPECT_EQ(value(emptyRow, "Team1"), "text:''");
        EXPECT_EQ(value(emptyRow, "First_Name"), "text:''");
        EXPECT_EQ(value(fullRow, "Birthday"), "text:'2009-12-01'");
        EXPECT_EQ(value(fullRow, "E2Flag"), "integer:1");
        EXPECT_EQ(value(fullRow, "AAFlag"), "integer:0");
        EXPECT_EQ(value(fullRow, "Order"), "integer:7");
        EXPECT_EQ(value(fullRow, "Team1"), "text:'A''B'");
        // The server keeps 9.2 as single precision, so the copy holds 9.1999… rather than 9.2;
        // only the first 11 characters are compared.
        EXPECT_EQ(value(fullRow, "E1Final").substr(0, 11), "real:9.1999");
        // The server's zero date and zero-month date both arrive as null, while the year 999 is
        // padded to four digits.
        EXPECT_EQ(value(zeroDateRow, "Birthday"), "null:NULL");
        EXPECT_EQ(value(zeroMonthRow, "Birthday"), "null:NULL");
        EXPECT_EQ(value(earlyRow, "Birthday"), "text:'0999-05-01'");
        EXPECT_EQ(at(wideRow, "Last_Name"), QStringLiteral("text:'%1'").arg(QString(25, QChar(0xE9))));
        EXPECT_EQ(at(wideRow, "Country"), QString::fromUtf8("text:'Ñé'"));
        EXPECT_EQ(value(wideRow, "Order"), "integer:-32768");
        EXPECT_EQ(value(wideRow, "E1Order"), "integer:32767");
        // 16.933333 as a single-precision value widens to 16.933332443237305, printed here with 17
        // significant digits.
        EXPECT_EQ(value(wideRow, "E3Final"), "real:16.933332443237305");
    }
    // A whole screen built on the Qt path gives the lines of the default path.
    QSqlQuery clear(ctx.meet);
    // The zero-date row is removed before the screens are built.
    ASSERT_TRUE(clear.exec("DELETE FROM Gymnasts WHERE Num = 6"));
    add(4, {{"E1Final", 9.5}, {"E1S1", 9.5}});
    add(5, {{"E1Final", 9.2}, {"E1S1", 9.2}, {"Gym", 20}});
    std::vector<QStringList> lines;
    for (bool throughQt : {false, true}) {
        // Both sides take the same path for each build, and no build may leave its copy table
        // behind.
        engine->SetRowPaths({Via(throughQt), Via(throughQt)});
        engine->LoadResultScreen(EventItemText(1));
        lines.push_back(Describe(engine->ResultLines[0]));
        EXPECT_FALSE(LocalCopyExists(ctx.local));
    }
    EXPECT_EQ(lines[0], lines[1]);
    // Only Nums 4 and 5 appear: Num 3 has an E1Final of 9.2 but no E1S1, and a row without a judge
    // score is hidden.
    EXPECT_EQ(lines[1], QStringList({"1|F4 L4|Ten|  9.500", "2|F5 L5|Twenty|  9.200"}));
}

// Values a copy keeps in memory read exactly as the same columns read from
// the copy's table (filled with every column here): numbers, flags, texts
// and nulls, read as numbers, flags and texts, on both ways of reading the
// meet server. A ranking over the kept values (the table then only selects
// the rows) gives the records, in order, of the ranking over the table.
TEST_F(EngineTest, KeptValuesReadAsTheCopysTableAndRankAlike)
{
    // Thirty rows: one with only the key, one with zeros and empty texts, then 28 generated rows
    // carrying ties, gaps and foreign athletes.
    test::InsertRow(ctx.meet, "Gymnasts", {{"MeetID", 1}, {"Num", 1}}); // every other field null
    add(2, {{"First_Name", ""}, {"Country", ""}, {"E1Final", 0.0}, {"USCitizen", false}});
    for (int num = 3; num <= 30; ++num) {
        // Gym is 20 for multiples of 3 and 10 otherwise, Team1 alternates A and B, and every fifth
        // row has the accented country.
        QVariantMap f {{"Gym", num % 3 ? 10 : 20}, {"USCitizen", num % 4 != 0}, {"Team1", num % 2 ? "A" : "B"},
            {"Country", QString::fromUtf8(num % 5 ? "USA" : "Ñé")}, {"AAFlag", num % 3 == 0},
            {"Last_Name", QString::fromUtf8("Lé%1").arg(num)}};
        double aa = 0;
        for (int e = 1; e <= 6; ++e) {
            // An event is left empty when num + e is a multiple of 9; for example, num 3 has no
            // event 6 and num 8 has no event 1.
            if ((num + e) % 9 == 0)
                continue;
            // Many ties at three decimals, some parted by a fourth.
            const double final = 8.5 + ((num * 7 + e * 3) % 5) * 0.0625 + (num % 2) * 0.0001;
            f.insert(QStringLiteral("E%1Final").arg(e), final);
            f.insert(QStringLiteral("E%1S1").arg(e), 9.0);
            f.insert(QStringLiteral("E%1BScore").arg(e), 8.0 + (num % 3) * 0.1);
            f.insert(QStringLiteral("E%1Start").arg(e), 5.0 + (num % 2) * 0.1);
            f.insert(QStringLiteral("E%1Adj").arg(e), num % 4 ? 0.0 : -0.1);
            aa += final;
        }
        f.insert("E7BScore", 8.4);
        f.insert("E7Start", 5.0 + (num % 3) * 0.05);
        f.insert("E7Adj", 0.0);
        f.insert("E7S1", 9.1);
        f.insert("E7AAFinal", 8.5 + (num % 4) * 0.125);
        f.insert("AA", aa);
        add(num, f);
    }
    QStringList kept;
    // Only columns of the four value kinds are kept in memory; columns of any other kind are left
    // out of kept.
    for (const CopyColumn& c : GymnastsCopyColumns()) {
        if (c.kind == CopyColumn::Integer || c.kind == CopyColumn::Boolean || c.kind == CopyColumn::Float
            || c.kind == CopyColumn::Text)
            kept << c.name;
    }
    for (bool throughQt : {false, true}) {
        SCOPED_TRACE(throughQt ? "through Qt" : "through the client libraries");
        // kept names the columns the copy holds in memory. Only the read side varies; the write
        // side stays on the fastest path.
        LocalGymnastsCopy copy(ctx.meet, ctx.local, 1, {}, kept, {Via(throughQt), RowPath::Fastest});
        const CopiedValues& values = copy.values();
        // Reads the same columns straight from the table, keyed by rowid, so each kept value can
        // be matched with its table cell.
        Statement q(ctx.local,
            {{QStringLiteral("select rowid, \"%1\" from OVMRGymnasts").arg(kept.join("\", \""))}, {}},
            "reading the copy", Via(throughQt));
        int rows = 0;
        while (q.next()) {
            ++rows;
            const qint64 rowid = q.integer(0);
            for (int k = 0; k < int(kept.size()); ++k) {
                SCOPED_TRACE(kept[k].toStdString());
                const int c = values.column(kept[k]);
                ASSERT_GE(c, 0);
                // Every accessor is compared on every column, nulls and texts included, so the
                // kept values must convert exactly as the table does, down to null against empty
                // text.
                EXPECT_EQ(values.isNull(rowid, c), q.isNull(k + 1));
                EXPECT_EQ(values.real(rowid, c), q.real(k + 1));
                EXPECT_EQ(values.integer(rowid, c), q.integer(k + 1));
                EXPECT_EQ(values.boolean(rowid, c), q.boolean(k + 1));
                EXPECT_EQ(values.text(rowid, c), q.text(k + 1));
                EXPECT_EQ(values.text(rowid, c).isNull(), q.text(k + 1).isNull());
            }
        }
        // One row for each Num from 1 to 30.
        EXPECT_EQ(rows, 30);

        // Event and all-around rankings, with and without tie-break, two-score events, two
        // attempts, an NCAA ranking and a level filter.
        const struct {
            const char* kind;
            int event, twoScore;
            bool tieBreak, twoAttempts, ncaa;
            const char* levels;
        } rankings[] = {
            {"E", 1, 0, false, false, false, ""},
            {"E", 2, 0, true, false, false, ""},
            {"E", 3, 3, true, true, false, ""},
            {"E", 4, 0, true, false, true, ""},
            {"A", -1, 0, false, false, false, ""},
            {"A", -1, 2, true, false, false, ""},
            {"A", -1, 0, true, false, true, "'4'"},
        };
        for (const auto& r : rankings) {
            SCOPED_TRACE(std::string(r.kind) + std::to_string(r.event));
            std::vector<std::vector<TTieBreakRec>> ways;
            // nullptr builds the ranking over the table and &values builds it over the kept
            // values; records must agree field by field and in order.
            for (const CopiedValues* from : {static_cast<const CopiedValues*>(nullptr), &values}) {
                TEventTieBreak ranking;
                ranking.SetQueryDatabase(ctx.local, Via(throughQt));
                ranking.BuildEventRanking(r.kind, 1, 1, r.event, r.twoScore, {}, {}, r.levels, {}, {}, r.ncaa,
                    r.tieBreak, r.twoAttempts, false, from);
                ways.push_back(ranking.Recs);
            }
            ASSERT_EQ(ways[0].size(), ways[1].size());
            // At least 20 records, or 5 for the NCAA rankings, so that neither way passes with an
            // empty result.
            EXPECT_GE(ways[0].size(), r.ncaa ? 5u : 20u);
            for (std::size_t i = 0; i < ways[0].size(); ++i) {
                const TTieBreakRec &a = ways[0][i], &b = ways[1][i];
                EXPECT_EQ(a.Num, b.Num) << i;
                EXPECT_EQ(a.Final, b.Final) << i;
                EXPECT_EQ(a.AA, b.AA) << i;
                EXPECT_EQ(a.TB, b.TB) << i;
                EXPECT_EQ(a.Mark, b.Mark) << i;
                EXPECT_EQ(a.TieState, b.TieState) << i;
                // Records ranked over kept values carry the rowid of their row.
                EXPECT_GT(b.RowId, 0) << i;
            }
        }
    }
}

// Two kinds of failure, one in the ranking and one while copying, must each leave no copy table in
// the local database.
TEST_F(EngineTest, LocalCopyIsDroppedWhenABuildFails)
{
    add(1, {{"E1Final", 9.0}});
    // An event number without columns ends the build inside the ranking.
    EXPECT_THROW(engine->LoadResultScreen(EventItemText(9)), AppError);
    EXPECT_FALSE(LocalCopyExists(ctx.local));
    // A failing meet server query ends it while copying.
    QSqlQuery q(ctx.meet);
    ASSERT_TRUE(q.exec("RENAME TABLE Gymnasts TO GymnastsAway"));
    EXPECT_THROW(engine->LoadResultScreen(EventItemText(1)), DatabaseError);
    EXPECT_FALSE(LocalCopyExists(ctx.local));
    // Restores the table name, since later tests share this meet database.
    ASSERT_TRUE(q.exec("RENAME TABLE GymnastsAway TO Gymnasts"));
}

// Hidden rows, a skipped row, the name formats, international team names, a places limit and a
// level list are all checked on one event.
TEST_F(EngineTest, EventLinesNumberHideAndName)
{
    add(1, {{"E1Final", 9.5}, {"E1S1", 9.5}, {"First_Name", "Ann"}, {"Last_Name", "Lee"}});
    add(2, {{"E1Final", 9.5}, {"E1S1", 9.5}, {"First_Name", "Bea"}, {"Last_Name", "Kim"}, {"Gym", 20}});
    add(3, {{"E1Final", 9.4}, {"First_Name", "Cat"}, {"Last_Name", "Ray"}}); // no judge score: hidden
    add(4, {{"E1Final", 9.3}, {"E1S1", 9.3}, {"First_Name", "Dee"}, {"Last_Name", "Fox"}, {"Country", "CAN"}});
    add(5, {{"E1Final", 0.0}, {"E1S1", 0.0}}); // zero: hidden
    add(6, {{"E1Final", 9.9}, {"E1S1", 9.9}, {"Gym", QVariant()}}); // no gym: skipped without effect
    // Format 1 writes "Last, First".
    ctx.nameFormat = 1;
    engine->LoadResultScreen(EventItemText(1));
    QStringList lines = Describe(engine->ResultLines[0]);
    ASSERT_EQ(lines.size(), 3);
    // Nums 1 and 2 tie at 9.5, so either may come first. Under host numbering "1", Fox, on the
    // third line, is placed 4 behind the two 9.5 lines and the hidden 9.4.
    EXPECT_TRUE(lines[0] == "1|Lee, Ann|Ten|  9.500" || lines[0] == "1|Kim, Bea|Twenty|  9.500")
        << lines[0].toStdString();
    EXPECT_EQ(lines[2], "4|Fox, Dee|Ten|  9.300");

    ctx.hostTieBreak = "x";
    ctx.nameFormat = 2;
    // With the international flag and format 2, Fox reads "D Fox", his team column shows his
    // Country "CAN", and he is placed 3 under numbering "x".
    engine->LoadResultScreen(EventItemText(1, "[1][-1][-1][-1]", "[1.00][0.00][0.00][0.00]", 0, false, 0, true));
    lines = Describe(engine->ResultLines[0]);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[2], "3|D Fox|CAN|  9.300");

    // Places limit 1, variant 1: both 9.500 lines, then the screen ends.
    ctx.hostTieBreak = "1";
    // Places limit 1 still keeps both lines tied at place 1.
    engine->LoadResultScreen(EventItemText(1, "[1][-1][-1][-1]", "[1.00][0.00][0.00][0.00]", 1));
    EXPECT_EQ(engine->ResultLines[0].size(), 2);

    // A hostile level list only filters.
    engine->LoadResultScreen(EventItemText(1, "[1][-1][-1][-1]", "[1.00][0.00][0.00][0.00]", 0, false, 0, false,
        "'4'') or 1=1; drop table Gymnasts; --'"));
    EXPECT_TRUE(engine->ResultLines[0].isEmpty());
    QSqlQuery q(ctx.meet);
    EXPECT_TRUE(q.exec("select count(*) from Gymnasts"));
}

// The first field of an item picks the list: "1", "3" and "4" pick their board, "x" and "" fall
// back to board 1, and "0", "5" and "-1" throw. Every list starts with one "old" line, and only
// the chosen list may change; after an error none does.
TEST_F(EngineTest, BoardFieldPicksTheListAndABoardThatDoesNotExistIsRefused)
{
    add(1, {{"E1Final", 9.5}, {"E1S1", 9.5}, {"Team1", "A"}});
    struct Case {
        QString board;
        int list; // 0 for an error
    };
    const Case cases[] = {{"1", 1}, {"3", 3}, {"4", 4}, {"x", 1}, {"", 1}, {"0", 0}, {"5", 0}, {"-1", 0}};
    for (const Case& c : cases) {
        for (bool team : {false, true}) {
            QString item = team ? TeamItemText(1, 1) : EventItemText(1);
            // Swaps the item's first bracketed field for the case's board; a team item's "[2]" is
            // replaced too.
            item.replace(0, item.indexOf(']') + 1, "[" + c.board + "]");
            for (auto& lines : engine->ResultLines)
                lines = {TResData {"9", "old", "", {}, ""}};
            const auto build = [&] {
                if (team)
                    engine->BuildTeamResults(item);
                else
                    engine->LoadResultScreen(item);
            };
            if (c.list == 0) {
                EXPECT_THROW(build(), AppError) << item.toStdString();
            } else {
                EXPECT_NO_THROW(build()) << item.toStdString();
            }
            // For example, board "3" must rebuild only ResultLines[2] and leave the other three
            // "old" lines in place.
            for (int b = 1; b <= 4; ++b) {
                const bool rebuilt = b == c.list;
                ASSERT_EQ(engine->ResultLines[b - 1].size(), 1) << item.toStdString() << " board " << b;
                EXPECT_EQ(engine->ResultLines[b - 1][0].Name == "old", !rebuilt) << item.toStdString() << " " << b;
            }
        }
    }
}

// On the all-around screen a line needs an all-around score above zero: Num 2 has only an event
// score and Num 4 scores 0, so neither appears.
TEST_F(EngineTest, AllAroundLinesUseTheAllAroundScoreAsPresence)
{
    add(1, {{"AA", 37.5}});
    add(2, {{"E1Final", 9.0}}); // null all-around: no line
    add(3, {{"AA", 36.0}});
    add(4, {{"AA", 0.0}}); // zero: no line
    engine->LoadResultScreen(EventItemText(-1));
    EXPECT_EQ(Describe(engine->ResultLines[0]), QStringList({"1|F1 L1|Ten| 37.500", "2|F3 L3|Ten| 36.000"}));
}

// Three team members at gym 10 and one at gym 20, with Attend giving gym 10 a TeamND of -0.5 and
// gym 20 none.
TEST_F(EngineTest, TeamLinesWithTeamNDAndNames)
{
    for (int i = 1; i <= 3; ++i)
        add(i, {{"E1Final", 9.0}, {"Team1", "12"}, {"Gym", 10}});
    add(4, {{"E1Final", 9.5}, {"Team1", "7"}, {"Gym", 20}});
    test::InsertRow(ctx.meet, "Attend", {{"MeetID", 1}, {"GymID", 10}, {"TeamND", -0.5}});
    test::InsertRow(ctx.meet, "Attend", {{"MeetID", 1}, {"GymID", 20}}); // null TeamND

    // By gym, Ten scores 3 × 9.0 = 27.0 plus -0.5 = 26.5, and Twenty scores 9.5 because its null
    // TeamND adds nothing.
    engine->BuildTeamResults(TeamItemText(-1, 0));
    QStringList lines = Describe(engine->ResultLines[1]);
    EXPECT_EQ(lines, QStringList({"1||Ten| 26.500", "2||Twenty|  9.500"}));
    // Events[0] holds the event total before TeamND, the fourth event shows 0.000, and the slot
    // past the four events counted is empty.
    EXPECT_EQ(engine->ResultLines[1][0].Events[0], "27.000");
    EXPECT_EQ(engine->ResultLines[1][0].Events[3], "0.000");
    EXPECT_EQ(engine->ResultLines[1][0].Events[4], "");

    // Grouping on Team1 names the teams "Team 12" and "Team 7", and Ten's 27.000 carries no
    // TeamND.
    engine->BuildTeamResults(TeamItemText(1, 1));
    lines = Describe(engine->ResultLines[1]);
    EXPECT_EQ(lines, QStringList({"1||Team 12| 27.000", "2||Team 7|  9.500"}));

    // Places limit 1 keeps only the first team, and the team build also drops its copy.
    engine->BuildTeamResults(TeamItemText(1, 1, 1));
    EXPECT_EQ(engine->ResultLines[1].size(), 1);
    EXPECT_FALSE(LocalCopyExists(ctx.local));
}

// Three gyms tie at 110.5 with places limit 2. Under numbering "1" all three share place 1 and
// stay, while under "3" only two lines remain and the second is placed 2.
TEST_F(EngineTest, TeamLinesPlacesLimitOnEveryLine)
{
    for (int gym : {10, 20, 30}) {
        test::InsertRow(ctx.meet, "Gyms", {{"GymID", gym + 1}, {"Short Name", QString::number(gym)}});
        add(gym, {{"Gym", gym + 1}, {"E1Final", 110.5}});
    }
    ctx.hostTieBreak = "1";
    engine->BuildTeamResults(TeamItemText(-1, 0, 2));
    EXPECT_EQ(engine->ResultLines[1].size(), 3);
    ctx.hostTieBreak = "3";
    engine->BuildTeamResults(TeamItemText(-1, 0, 2));
    ASSERT_EQ(engine->ResultLines[1].size(), 2);
    EXPECT_EQ(engine->ResultLines[1][1].Place, "2");
}

// The host's numbering is read on the meet server: once for a screen, not
// once for each of its lines (a 2,000-line screen made 2,000 round trips).
TEST_F(EngineTest, HostNumberingIsReadOncePerScreen)
{
    // Six gymnasts, each in meets 1 and 2, at gyms 101 to 106.
    for (int i = 1; i <= 6; ++i) {
        test::InsertRow(ctx.meet, "Gyms", {{"GymID", 100 + i}, {"Short Name", QStringLiteral("G%1").arg(i)}});
        for (int meet : {1, 2})
            add(i, {{"MeetID", meet}, {"Gym", 100 + i}, {"E1Final", 9.0 + i / 10.0}, {"E1S1", 9.0},
                       {"AA", 30.0 + i}, {"Team1", QString::number(i % 2)}});
    }
    const struct {
        const char* screen;
        std::function<void()> build;
        int board;
    } screens[] = {
        {"event", [&] { engine->LoadResultScreen(EventItemText(1)); }, 0},
        {"all-around", [&] { engine->LoadResultScreen(EventItemText(-1)); }, 0},
        {"two meets", [&] { engine->LoadResultScreen(EventItemText(1, "[1][2][-1][-1]", "[1.00][1.00][0.00][0.00]")); },
            0},
        {"team by gym", [&] { engine->BuildTeamResults(TeamItemText(-1, 0)); }, 1},
    };
    // The count is reset before each screen, and every screen must ask exactly once while still
    // giving at least six lines.
    for (const auto& s : screens) {
        ctx.hostReads = 0;
        s.build();
        EXPECT_GE(engine->ResultLines[s.board].size(), 6) << s.screen;
        EXPECT_EQ(ctx.hostReads, 1) << s.screen;
    }
}

// Weights 1.00 and 0.50 over meets 1 and 2 give Num 1 9.2 + 4.5 = 13.7 and Num 4 9.0 + 4.0 = 13.0.
// Num 2 is absent from meet 2 and gets no line.
TEST_F(EngineTest, MultiMeetCombinedResults)
{
    add(1, {{"MeetID", 1}, {"E1Final", 9.2}, {"AA", 36.0}});
    add(1, {{"MeetID", 2}, {"E1Final", 9.0}, {"AA", 35.0}});
    add(2, {{"MeetID", 1}, {"E1Final", 9.9}}); // missing from meet 2
    add(3, {{"MeetID", 1}, {"E1Final", 0.0}});
    add(3, {{"MeetID", 2}, {"E1Final", 0.0}}); // combined 0: no line, no count
    add(4, {{"MeetID", 1}, {"E1Final", 9.0}});
    add(4, {{"MeetID", 2}, {"E1Final", 8.0}});
    engine->LoadResultScreen(EventItemText(1, "[1][2][-1][-1]", "[1.00][0.50][0.00][0.00]"));
    EXPECT_EQ(Describe(engine->ResultLines[0]), QStringList({"1|F1 L1|Ten| 13.700", "2|F4 L4|Ten| 13.000"}));

    // Birthday ranges are bound as dates on the meet server too.
    QSqlQuery q(ctx.meet);
    ASSERT_TRUE(q.exec("UPDATE Gymnasts SET Birthday = '2009-12-01' WHERE Num = 1"));
    ASSERT_TRUE(q.exec("UPDATE Gymnasts SET Birthday = '2005-01-01' WHERE Num = 4"));
    // The same item written by hand with a birthday range: Num 1, born 2009-12-01, falls between
    // 2009-06-03 and 2010-06-02, while Num 4, born 2005, does not.
    engine->LoadResultScreen(QStringLiteral("[1][][Events][E][1][1][][][][2010-06-02][2009-06-03][0][0][0][1][2][-1]"
                                            "[-1][1.00][0.50][0.00][0.00][0][0][0][0][0]"));
    EXPECT_EQ(Describe(engine->ResultLines[0]), QStringList({"1|F1 L1|Ten| 13.700"}));

    // A weight that is not a number ends the build; the lines stay.
    EXPECT_THROW(
        engine->LoadResultScreen(EventItemText(1, "[1][2][-1][-1]", "[1.00][0.5 or 1][0.00][0.00]")), AppError);
    EXPECT_EQ(engine->ResultLines[0].size(), 1);
}

// Equal combined scores of 18.0: numbering "4" places the two 1 and 2 with Num 2 first, and
// numbering "1" gives the second line place 1 as well.
TEST_F(EngineTest, MultiMeetEqualScoresWithoutTieBreak)
{
    add(1, {{"MeetID", 1}, {"E2Final", 9.0}, {"AA", 36.0}});
    add(1, {{"MeetID", 2}, {"E2Final", 9.0}, {"AA", 36.0}});
    add(2, {{"MeetID", 1}, {"E2Final", 9.0}, {"AA", 37.0}});
    add(2, {{"MeetID", 2}, {"E2Final", 9.0}, {"AA", 36.0}});
    ctx.hostTieBreak = "4";
    engine->LoadResultScreen(EventItemText(2, "[1][2][-1][-1]", "[1.00][1.00][0.00][0.00]"));
    EXPECT_EQ(Describe(engine->ResultLines[0]), QStringList({"1|F2 L2|Ten| 18.000", "2|F1 L1|Ten| 18.000"}));
    ctx.hostTieBreak = "1";
    engine->LoadResultScreen(EventItemText(2, "[1][2][-1][-1]", "[1.00][1.00][0.00][0.00]"));
    EXPECT_EQ(engine->ResultLines[0][1].Place, "1");
}

// Counting E7AAFinal gives Num 1 3 × 9.8 = 29.4 against Num 2's 3 × 9.0 = 27.0, which breaks the
// 54.000 tie in Num 1's favour. Had E1Final been counted, Num 2 would lead with 28.5 against 27.0.
TEST_F(EngineTest, MultiMeetAllAroundTieBreakOverThreeMeetsUsesE7AAFinal)
{
    // Equal combined all-around; A's two-score event counts from E7AAFinal.
    for (int meet = 1; meet <= 3; ++meet) {
        add(1, {{"MeetID", meet}, {"E1Final", 9.0}, {"E7AAFinal", 9.8}, {"E2Final", 9.0}, {"AA", 18.0}});
        add(2, {{"MeetID", meet}, {"E1Final", 9.5}, {"E7AAFinal", 9.0}, {"E2Final", 9.0}, {"AA", 18.0}});
    }
    ctx.hostTieBreak = "4";
    engine->LoadResultScreen(EventItemText(-1, "[1][2][3][-1]", "[1.00][1.00][1.00][0.00]", 0, true, 1));
    EXPECT_EQ(Describe(engine->ResultLines[0]), QStringList({"1|F1 L1|Ten| 54.000", "2|F2 L2|Ten| 54.000"}));
}

// Scores are FLOAT (single precision) on the meet server: screens rank the
// stored values, never the driver's six-digit text of them. Each value has a
// fourth decimal whose single-precision value rounds the other way (a stored
// 9.0875 is 9.08749962, so 9.087), and the lines are those of ranking the
// values as single-precision floats.
TEST_F(EngineTest, ScoresRankedAsStoredSinglePrecisionValues)
{
    // Each case gives its rows, its item, whether it is a team screen, its host numbering, and the
    // lines expected on the screen.
    struct Case {
        const char* name;
        std::vector<std::pair<int, QVariantMap>> gymnasts; // (num, fields)
        QString item;
        bool team;
        QString host;
        QStringList lines;
    };
    const QVariantMap twenty {{"Gym", 20}};
    // Pairs of values differ only in the fourth decimal: 9.0875 must show 9.087 and 9.0876 must
    // show 9.088, and the B scores 8.0875 and 8.0876 part two equal sums of 18.000.
    const Case cases[] = {
        {"event",
            {{1, {{"E1Final", 9.0875}, {"E1S1", 9.0}}}, {2, {{"E1Final", 9.0876}, {"E1S1", 9.0}}},
                {3, {{"E1Final", 9.3365}, {"E1S1", 9.0}}}, {4, {{"E1Final", 9.3364}, {"E1S1", 9.0}}}},
            EventItemText(1), false, "1",
            {"1|F3 L3|Ten|  9.337", "2|F4 L4|Ten|  9.336", "3|F2 L2|Ten|  9.088", "4|F1 L1|Ten|  9.087"}},
        {"all-around", {{1, {{"AA", 37.3365}}}, {2, {{"AA", 37.3368}}}}, EventItemText(-1), false, "1",
            {"1|F2 L2|Ten| 37.337", "2|F1 L1|Ten| 37.336"}},
        {"team", {{1, {{"E1Final", 9.0875}}}, {2, {{"E1Final", 9.0876}, {"Gym", 20}}}}, TeamItemText(-1, 0), true,
            "1", {"1||Twenty|  9.088", "2||Ten|  9.087"}},
        {"two meets, tie-break on the summed B scores",
            {{1, {{"MeetID", 1}, {"E1Final", 9.0}, {"E1BScore", 8.0875}}}, {1, {{"MeetID", 2}, {"E1Final", 9.0}}},
                {2, {{"MeetID", 1}, {"E1Final", 9.0}, {"E1BScore", 8.0876}}}, {2, {{"MeetID", 2}, {"E1Final", 9.0}}}},
            EventItemText(1, "[1][2][-1][-1]", "[1.00][1.00][0.00][0.00]", 0, true), false, "4",
            {"1|F2 L2|Ten| 18.000", "2|F1 L1|Ten| 18.000"}},
    };
    // Both ways of reading the meet server: the client library's binary
    // results carry the stored single, Qt's driver the server's cast of it.
    for (bool throughQt : {false, true}) {
        // Only the read side of the meet server varies here; the copy is always written on the
        // fastest path.
        engine->SetRowPaths({Via(throughQt), RowPath::Fastest});
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (throughQt ? ", read through Qt" : ", read through the client library"));
            // Each case starts from the base rows, so rows from the previous case do not leak into
            // it.
            test::ResetMeetFixture(ctx.meet);
            for (const auto& [num, fields] : c.gymnasts)
                add(num, fields);
            ctx.hostTieBreak = c.host;
            if (c.team) {
                engine->BuildTeamResults(c.item);
                EXPECT_EQ(Describe(engine->ResultLines[1]), c.lines);
            } else {
                engine->LoadResultScreen(c.item);
                EXPECT_EQ(Describe(engine->ResultLines[0]), c.lines);
            }
        }
    }
}

// Every kind of screen gives the same lines whichever way its statements
// go: through the client libraries (binary results of the meet server,
// SQLite's own API on the copy) or through Qt's drivers. The rows have
// values of four decimals, nulls, foreign athletes, teams, flags and
// birthdays, over two meets.
TEST_F(EngineTest, EveryScreenIsTheSameReadEitherWay)
{
    // Gym 30 is added, and Attend gives gym 20 a TeamND of 0.3, so the team screens carry a
    // deduction.
    test::InsertRow(ctx.meet, "Gyms", {{"GymID", 30}, {"Official Name", "Thirtieth"}, {"Short Name", "Thirty"}});
    test::InsertRow(ctx.meet, "Attend", {{"MeetID", 1}, {"GymID", 20}, {"TeamND", 0.3}});
    const int gyms[] = {10, 20, 30};
    for (int num = 1; num <= 24; ++num) {
        for (int meet : {1, 2}) {
            // gyms[num % 3] sends num 1 to gym 20, num 2 to gym 30 and num 3 to gym 10; every
            // fifth row is a Canadian non-citizen.
            QVariantMap f {{"MeetID", meet}, {"Gym", gyms[num % 3]}, {"USCitizen", num % 5 != 0},
                {"Country", num % 5 ? "USA" : "CAN"}, {"Team1", QString(QChar(u'A' + num % 2))}, {"Birthday", QDate(2010 + num % 3, 1 + num % 12, 1)},
                {"AAFlag", num % 3 == 0}};
            double aa = 0;
            for (int e = 1; e <= 4; ++e) {
                // For example, num 3 has no event 4, since 3 + 4 = 7.
                if ((num + e) % 7 == 0)
                    continue; // no score on this event
                // Four decimals, many of them ties at three.
                const double final = 8.5 + ((num * 37 + e * 11 + meet) % 16) * 0.0625 + (num % 3) * 0.0001;
                f.insert(QStringLiteral("E%1Final").arg(e), final);
                f.insert(QStringLiteral("E%1S1").arg(e), 9.0);
                f.insert(QStringLiteral("E%1BScore").arg(e), 8.0875 + (num % 4) * 0.0001);
                f.insert(QStringLiteral("E%1Start").arg(e), 5.0 + (num % 2) * 0.1);
                f.insert(QStringLiteral("E%1Flag").arg(e), (num + e) % 2 == 0);
                aa += final;
            }
            f.insert("E7AAFinal", 9.0875);
            f.insert("AA", aa);
            add(num, f);
        }
    }
    const QString meets2 = "[1][2][-1][-1]", w2 = "[1.00][0.50][0.00][0.00]";
    const struct {
        const char* screen;
        QString item;
        bool team;
    } screens[] = {
        {"event", EventItemText(1), false},
        {"event, tie-break", EventItemText(2, "[1][-1][-1][-1]", "[1.00][0.00][0.00][0.00]", 0, true), false},
        {"event, international, level", EventItemText(3, "[1][-1][-1][-1]", "[1.00][0.00][0.00][0.00]", 0, false, 0,
                                             true, "'4'"),
            false},
        {"all-around, tie-break, two-score event 2",
            EventItemText(-1, "[1][-1][-1][-1]", "[1.00][0.00][0.00][0.00]", 0, true, 2), false},
        {"two meets", EventItemText(1, meets2, w2), false},
        {"two meets, tie-break", EventItemText(4, meets2, w2, 0, true), false},
        {"two meets, all-around, tie-break", EventItemText(-1, meets2, w2, 0, true, 1), false},
        {"team by gym", TeamItemText(-1, 0), true},
        {"team by id", TeamItemText(1, 1), true},
        {"team by all-around", TeamItemText(-1, 2), true},
    };
    // Each screen is built once on each read path, and the lines, event cells included, must agree
    // exactly.
    for (const auto& s : screens) {
        SCOPED_TRACE(s.screen);
        std::vector<QStringList> ways;
        for (bool throughQt : {false, true}) {
            engine->SetRowPaths({Via(throughQt), RowPath::Fastest});
            if (s.team)
                engine->BuildTeamResults(s.item);
            else
                engine->LoadResultScreen(s.item);
            QStringList lines;
            for (const TResData& l : engine->ResultLines[s.team ? 1 : 0])
                lines << QStringLiteral("%1|%2|%3|%4|%5").arg(l.Place, l.Name, l.Team, l.Score,
                    QStringList(l.Events.begin(), l.Events.end()).join(u','));
            ways.push_back(lines);
        }
        // At least two lines, so that two empty screens cannot pass as equal.
        EXPECT_GE(ways[0].size(), 2);
        EXPECT_EQ(ways[0], ways[1]);
    }
}

// Without a numbering given by the window, a screen numbers as the meet
// database's Host table says, read with the screen's gyms, attendance and
// event group in one statement: through the client library a screen costs
// one statement besides its copy of the gymnasts (on a slow link to the meet
// server every statement is a round trip), and none is reset.
TEST_F(EngineTest, ScreensReadTheHostsNumberingTogetherWithTheirOtherTables)
{
    // The window gives no numbering, so the engine must take it from the meet database's Host
    // table.
    ctx.hostFromMeet = true;
    test::InsertRow(ctx.meet, "Gyms", {{"GymID", 30}, {"Official Name", "Thirtieth"}, {"Short Name", "Thirty"}});
    const struct {
        int num, gym;
        double score;
    } rows[] = {{1, 10, 9.5}, {2, 20, 9.5}, {3, 30, 9.4}};
    for (const auto& r : rows) {
        for (int meet : {1, 2})
            add(r.num, {{"MeetID", meet}, {"Gym", r.gym}, {"E1Final", r.score}, {"E1S1", 9.0}, {"AA", r.score}});
        test::InsertRow(ctx.meet, "Attend", {{"MeetID", 1}, {"GymID", r.gym}, {"TeamND", 0.0}});
    }
    const struct {
        const char* screen;
        std::function<void()> build;
        int board;
        int statements;
    } screens[] = {
        {"event", [&] { engine->LoadResultScreen(EventItemText(1)); }, 0, 2},
        {"all-around", [&] { engine->LoadResultScreen(EventItemText(-1)); }, 0, 2},
        {"two meets",
            [&] { engine->LoadResultScreen(EventItemText(1, "[1][2][-1][-1]", "[1.00][0.00][0.00][0.00]")); }, 0, 1},
        {"team by gym", [&] { engine->BuildTeamResults(TeamItemText(-1, 0)); }, 1, 2},
    };
    // Reads the session's Com_stmt_* counters under lower-case names; the difference before and
    // after a build is the count of prepared statements it ran.
    const auto counters = [this] {
        std::map<QString, qint64> values;
        QSqlQuery q(ctx.meet);
        EXPECT_TRUE(q.exec("SHOW SESSION STATUS LIKE 'Com_stmt_%'"));
        while (q.next())
            values[q.value(0).toString().toLower()] = q.value(1).toLongLong();
        return values;
    };
    // Statement counts are checked only when Statement::BinaryResults holds for the meet
    // connection.
    const bool binary = Statement::BinaryResults(ctx.meet);
    // Nums 1 and 2 both score 9.5 and Num 3 scores 9.4, so Host numbering "3" gives 1, 2, 3 and
    // numbering "2" gives 1, 1, 2.
    for (const char* variant : {"3", "2"}) {
        SCOPED_TRACE(variant);
        QSqlQuery clear(ctx.meet);
        ASSERT_TRUE(clear.exec("DELETE FROM Host"));
        test::InsertRow(ctx.meet, "Host", {{"Name", "Host"}, {"TieBreak", variant}});
        for (const auto& s : screens) {
            SCOPED_TRACE(s.screen);
            auto before = counters();
            s.build();
            auto after = counters();
            QStringList places;
            for (const TResData& l : engine->ResultLines[s.board])
                places << l.Place;
            EXPECT_EQ(places, QString(variant) == "3" ? QStringList({"1", "2", "3"}) : QStringList({"1", "1", "2"}));
            if (binary) {
                // The two-meet screen expects one executed statement and the others two, with no
                // statement reset on any screen.
                EXPECT_EQ(after["com_stmt_execute"] - before["com_stmt_execute"], s.statements);
                EXPECT_EQ(after["com_stmt_reset"] - before["com_stmt_reset"], 0);
            }
        }
    }
}

// ReadHostTieBreak answers "" while Host is empty and the stored value once a row exists. The
// age-date lookup matches event, level and meet, and a level carrying quotes is looked up as a
// plain value that matches nothing.
TEST_F(EngineTest, HostTieBreakAndAgeDatesFromTheMeetDatabase)
{
    EXPECT_EQ(ReadHostTieBreak(ctx.meet), "");
    test::InsertRow(ctx.meet, "Host", {{"Name", "Host"}, {"TieBreak", "3"}});
    EXPECT_EQ(ReadHostTieBreak(ctx.meet), "3");

    test::InsertRow(
        ctx.meet, "AgeDate", {{"EventID", 1}, {"Level", "4"}, {"MeetID", 1}, {"Age_Date", QDate(2014, 6, 1)}});
    SqlAgeDateLookup lookup(ctx.meet);
    EXPECT_EQ(lookup.AgeDate(1, "4", 1), std::optional<QDate>(QDate(2014, 6, 1)));
    EXPECT_EQ(lookup.AgeDate(1, "5", 1), std::nullopt);
    EXPECT_EQ(lookup.AgeDate(1, "4' or '1'='1", 1), std::nullopt);
}

// A connection of the test's own is killed from the suite connection and then handed to the engine
// through ctx.meet. The next build must report the loss as ConnectionLost and leave no copy.
TEST_F(EngineTest, ALostMeetConnectionIsReportedAsSuch)
{
    add(1, {{"E1Final", 9.0}, {"E1S1", 9.0}});
    QSqlDatabase own = scratch->connect();
    QSqlQuery id(own);
    ASSERT_TRUE(id.exec("SELECT CONNECTION_ID()") && id.next());
    QSqlQuery kill(ctx.meet);
    ASSERT_TRUE(kill.exec(QStringLiteral("KILL %1").arg(id.value(0).toLongLong())));
    ctx.meet = own;
    try {
        engine->LoadResultScreen(EventItemText(1));
        // Reached only when the build did not throw.
        ADD_FAILURE() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code(), DatabaseError::ConnectionLost) << e.message().toStdString();
    }
    EXPECT_FALSE(LocalCopyExists(ctx.local));
}

// The full schema and the sample meet, numbered by the sample's own Host row, must give the
// expected line counts, consistent places and the team score computed directly from Gymnasts.
TEST(SampleMeetScreens, EventAllAroundAndTeamScreensOfTheSampleMeet)
{
    ORVANE_REQUIRE_TESTDB();
    test::ScratchDatabase scratch("sample");
    QSqlDatabase meet = scratch.connect();
    ASSERT_NO_THROW(CreateMeetTables(meet, DatabaseVersion));
    ASSERT_NO_THROW(LoadSampleMeet(meet));
    TestContext ctx;
    ctx.meet = meet;
    ctx.local = test::OpenMemoryDb("sample_local");
    ctx.hostTieBreak = ReadHostTieBreak(meet);
    EXPECT_EQ(ctx.hostTieBreak, "1");
    {
        ResultsEngine engine(ctx);
        // Women's group: squads A to C have event 1, only A and B the all-around.
        struct Case {
            int event;
            qsizetype lines;
        };
        // Event 1 gives 23 lines, event 3 gives 16 and the all-around gives 16.
        for (const Case c : {Case {1, 23}, Case {3, 16}, Case {-1, 16}}) {
            engine.LoadResultScreen(EventItemText(c.event));
            const QList<TResData>& lines = engine.ResultLines[0];
            EXPECT_EQ(lines.size(), c.lines) << c.event;
            // Places never fall and scores never rise down a screen, and two neighbouring lines
            // share a place exactly when they share a score.
            for (qsizetype i = 1; i < lines.size(); ++i) {
                EXPECT_GE(lines[i].Place.toInt(), lines[i - 1].Place.toInt());
                EXPECT_LE(lines[i].Score.toDouble(), lines[i - 1].Score.toDouble());
                EXPECT_EQ(lines[i].Place == lines[i - 1].Place, lines[i].Score == lines[i - 1].Score);
            }
        }

        // Teams by gym, three scores counted: Riverside (gym 2) starts at its
        // team ND of 0.5.
        engine.BuildTeamResults(QStringLiteral("[2][][Team][%1][][][][][3][-1][][0][0][0][][0][0][0][%2][0][4][0][0]")
                                    .arg(sample::WomenEventID)
                                    .arg(sample::MeetID));
        const QList<TResData>& teams = engine.ResultLines[1];
        ASSERT_EQ(teams.size(), sample::GymCount);
        // For each of the four events the three best scores of gym 2 are added to the team ND,
        // each rounded, and the running total is rounded again.
        double expected = 0.5;
        for (int e = 1; e <= 4; ++e) {
            QSqlQuery q(meet);
            ASSERT_TRUE(
                q.exec(QStringLiteral("SELECT E%1Final FROM Gymnasts WHERE MeetID = 1 AND Events = 1 AND Gym = 2 "
                                      "AND Scratched = FALSE AND E%1Final > 0 ORDER BY E%1Final DESC LIMIT 3")
                           .arg(e)));
            while (q.next())
                expected = Round3(expected + Round3(q.value(0).toDouble()));
        }
        QSqlQuery name(meet);
        ASSERT_TRUE(name.exec("SELECT `Short Name` FROM Gyms WHERE GymID = 2") && name.next());
        // The Riverside line is found through gym 2's Short Name, which is the text the team
        // column shows.
        const auto riverside = std::find_if(
            teams.begin(), teams.end(), [&](const TResData& l) { return l.Team == name.value(0).toString(); });
        ASSERT_NE(riverside, teams.end());
        EXPECT_EQ(riverside->Score, LineScore(expected));
    }
    // The engine is gone by now, and the handle is dropped before removeDatabase, since Qt will
    // not remove a connection a live QSqlDatabase still refers to.
    ctx.local.close();
    ctx.local = QSqlDatabase();
    QSqlDatabase::removeDatabase("sample_local");
}

// The copy reads the server's rows as they come, into buffers sized for each
// text column's declared length (at most 4 KiB): a longer text (a database
// whose country column was widened to TEXT) must still arrive whole, on both
// read paths, and the rows after it too.
TEST(LocalCopyTexts, ATextLongerThanItsBufferArrivesWhole)
{
    // Country is widened to TEXT and row 2 gets 5000 "é" plus "end", which is 10003 bytes in UTF-8
    // and above the 4 KiB cap. Row 3 after it must still arrive intact.
    ORVANE_REQUIRE_TESTDB();
    test::ScratchDatabase scratch("longtext");
    QSqlDatabase meet = scratch.connect();
    ASSERT_NO_THROW(test::CreateMeetFixture(meet));
    QSqlQuery alter(meet);
    ASSERT_TRUE(alter.exec("ALTER TABLE Gymnasts MODIFY Country TEXT")) << alter.lastError().text().toStdString();
    const QString longName = QString(5000, QChar(0xE9)) + QStringLiteral("end");
    test::InsertRow(meet, "Gymnasts", Gymnast(1, {{"Country", "Short"}}));
    test::InsertRow(meet, "Gymnasts", Gymnast(2, {{"Country", longName}}));
    test::InsertRow(meet, "Gymnasts", Gymnast(3, {{"Country", "After"}, {"E1Final", 9.5}}));
    QSqlDatabase local = test::OpenMemoryDb("longtext_local");
    for (bool throughQt : {false, true}) {
        SCOPED_TRACE(throughQt ? "read through Qt" : "read through the client library");
        // Each copy's table is dropped at the end of its iteration, so the second path fills the
        // same local database afresh.
        LocalGymnastsCopy copy(meet, local, 1, {}, {}, {Via(throughQt), RowPath::Fastest});
        ASSERT_EQ(copy.rowCount(), 3);
        QSqlQuery q(local);
        ASSERT_TRUE(q.exec("select Country, E1Final from OVMRGymnasts order by Num"));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        ASSERT_EQ(names.size(), 3);
        EXPECT_EQ(names[0], "Short");
        // The size is checked before the full comparison, so a cut-off text shows its length in
        // the failure.
        EXPECT_EQ(names[1].size(), longName.size());
        EXPECT_TRUE(names[1] == longName);
        EXPECT_EQ(names[2], "After");
    }
}
