// The Xpression output against a scratch database on the throwaway MariaDB,
// with the two tables made by the operators' script.
#include "composition_fixture.h"
#include "display/field_format.h"
#include "display/generator_settings.h"
#include "display/xpression_output.h"
#include "platform/errors.h"
#include "support/sql_script.h"
#include "support/temp_env.h"
#include "support/stalling_proxy.h"
#include "support/testdb.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace orvane;
using namespace orvane::test;
using namespace orvane::layout;

namespace {

// The statements of the operators' script, comments dropped.
QStringList tableStatements()
{
    return SqlScriptStatements(QStringLiteral(XPRESSION_TABLES_SQL));
}

// A value as the tests compare it: NULL, or its text.
QString shown(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

// The named columns of a record as "value|value|...".
QString joined(const QSqlRecord& r, const QStringList& columns)
{
    QStringList values;
    for (const QString& c : columns)
        values.append(shown(r.value(c)));
    return values.join('|');
}

const QStringList ScoreColumns {"program", "compNum", "name", "artistry", "execution", "difficulty", "deduction",
    "total", "event", "level", "dbonus", "ebonus"};
const QStringList LeaderColumns {"position", "program", "rank", "place", "name", "score", "title1", "title2"};

class XpressionOutputTest : public CompositionTest {
protected:
    void SetUp() override
    {
        // Skipped on a host without the scratch database server, before the base fixture sets
        // anything up.
        ORVANE_REQUIRE_TESTDB();
        CompositionTest::SetUp();
        // The temporary directory has to exist before its path is handed to the link as the folder
        // for the debug file.
        ASSERT_TRUE(dir.isValid());
        dc.link.SetDebugFileFolder(dir.path());
        // The switch is read through a lambda, not copied, so a test can set debugOn after SetUp
        // and the next send sees it.
        dc.link.SetDebugIOEnabledSource([this] { return debugOn; });
        scratch = std::make_unique<ScratchDatabase>(QStringLiteral("xp"));
        db = scratch->connect();
        // The operators' script is expected to hold exactly two statements, one per table; running
        // them makes both tables fresh and empty in the scratch database for every test.
        const QStringList statements = tableStatements();
        ASSERT_EQ(statements.size(), 2);
        for (const QString& s : statements)
            run(s);
        // The server is given as "host:port", the form ApplyXpressionAccount splits (see
        // XpressionAccountTest).
        account = {QStringLiteral("%1:%2").arg(testDb().host).arg(testDb().port), scratch->name(), testDb().user,
            testDb().password};
        // The lambda captures the fixture, so a test can change `account` and the connection picks
        // it up at its next connect, not while it stays open.
        dc.xpression.accountSource = [this] { return account; };
        // The group names decide the program letter: side 1 gives "W" and side 2 gives "M" in the
        // expected rows.
        dc.generator.EventDisp1.Group = "Women";
        dc.generator.EventDisp2.Group = "Men";
    }
    void TearDown() override
    {
        // Settings that tests change are put back, and the lambda that captures this fixture is
        // cleared, before the fixture goes.
        xp.Disconnect();
        dc.xpression.SetReadTimeoutSeconds(0);
        dc.xpression.accountSource = {};
        // The test's own handle is released before the scratch database object is destroyed.
        db = QSqlDatabase();
        scratch.reset();
        CompositionTest::TearDown();
    }

public:
    void run(const QString& sql)
    {
        QSqlQuery q(db);
        // On failure the assertion returns only from run(); the test goes on, marked failed, with
        // the statement and the server's error text.
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QList<QSqlRecord> rows(const QString& sql)
    {
        QList<QSqlRecord> out;
        QSqlQuery q(db);
        // EXPECT rather than ASSERT because the helper returns a value; a failed query yields an
        // empty list.
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        while (q.next())
            out.append(q.record());
        return out;
    }
    // The scoreboard rows as "position:values".
    QStringList scoreboard()
    {
        QStringList out;
        // Rows come ordered by position, so the comparison does not depend on the order of writes.
        for (const QSqlRecord& r : rows(QStringLiteral("SELECT * FROM scoreboard ORDER BY position")))
            out.append(r.value("position").toString() + ':' + joined(r, ScoreColumns));
        return out;
    }
    // `where` is pasted into the SQL as text; the default "1" is always true and selects every
    // row.
    QStringList leaderboard(const QString& where = QStringLiteral("1"))
    {
        QStringList out;
        // Ordered by id, which grows with each insert (see the re-send check), so rows come back
        // in the order they were written.
        for (const QSqlRecord& r : rows(QStringLiteral("SELECT * FROM leaderboard WHERE %1 ORDER BY id").arg(where)))
            out.append(joined(r, LeaderColumns));
        return out;
    }
    QStringList leaderIds()
    {
        QStringList out;
        for (const QSqlRecord& r : rows(QStringLiteral("SELECT id FROM leaderboard ORDER BY id")))
            out.append(r.value(0).toString());
        return out;
    }
    // The path comes from the link, whose folder SetUp pointed at the temporary directory.
    QByteArray debugFile() const { return readFileBytes(dc.link.DebugFilePath()); }

    // Fills event slot s.
    void slotFields(int s, const char* title, const char* number, const char* name, const char* final,
        const char* d, const char* e, const char* nd, const char* dBonus = "", const char* eBonus = "")
    {
        // EventSlot gives the slot's base offset, and At(base, field) the cell the senders read,
        // as PutImageField writes it into the display image.
        const int base = EventSlot(s);
        PutImageField(dc.image, At(base, slot::Title), title);
        PutImageField(dc.image, At(base, slot::Number), number);
        PutImageField(dc.image, At(base, slot::Name), name);
        PutImageField(dc.image, At(base, slot::Final), final);
        PutImageField(dc.image, At(base, slot::D), d);
        PutImageField(dc.image, At(base, slot::E), e);
        PutImageField(dc.image, At(base, slot::ND), nd);
        // The bonus cells are addressed on their own with an explicit size, not through At on the
        // slot base.
        PutImageField(dc.image, {DBonusCell(s), DBonusCellSize}, dBonus);
        PutImageField(dc.image, {EBonusCell(s), EBonusCellSize}, eBonus);
    }
    // Fills leader board b: titles and `lines` lines "n", "Name n", score.
    void boardFields(int b, const char* title1, const char* title2, int lines)
    {
        const int base = LeaderBoardBlock(b);
        PutImageField(dc.image, At(base, board::Title1), title1);
        PutImageField(dc.image, At(base, board::Title2), title2);
        for (int k = 1; k <= lines; ++k) {
            const int line = base + board::Line(k);
            PutImageField(dc.image, At(line, board::Place), QByteArray::number(k));
            PutImageField(dc.image, At(line, board::Name), "Name " + QByteArray::number(b) + QByteArray::number(k));
            PutImageField(dc.image, At(line, board::Score), RightAligned(QByteArray::number(40 - k) + ".125", 7));
        }
    }

    QTemporaryDir dir;
    XpressionConnection xp;
    bool debugOn = false;
    std::unique_ptr<ScratchDatabase> scratch;
    QSqlDatabase db;
    XpressionAccount account;
};

// ---- The account on the connection --------------------------------------------------

TEST(XpressionAccountTest, EmptySettingsLeaveTheDriverDefaults)
{
    // Each case pairs an account with what the driver handle must show afterwards; -1 and empty
    // strings are the handle's values when nothing was set.
    struct Case {
        XpressionAccount account;
        QString host;
        int port;
        QString database, user, password;
    };
    const Case cases[] = {
        {{}, {}, -1, {}, {}, {}},
        {{"gfx-pc", "", "", ""}, "gfx-pc", -1, {}, {}, {}},
        {{"10.0.0.5:3307", "xp", "orvane", "pw"}, "10.0.0.5", 3307, "xp", "orvane", "pw"},
        {{"[::1]:3308", "", "u", ""}, "::1", 3308, {}, "u", {}},
        {{"", "xp", "", "secret"}, {}, -1, "xp", {}, "secret"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.server.toStdString());
        {
            // The inner block ends the handle before removeDatabase, so the named connection is no
            // longer in use when it is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("xp-account"));
            ApplyXpressionAccount(db, c.account);
            EXPECT_EQ(db.hostName(), c.host);
            EXPECT_EQ(db.port(), c.port);
            EXPECT_EQ(db.databaseName(), c.database);
            EXPECT_EQ(db.userName(), c.user);
            EXPECT_EQ(db.password(), c.password);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("xp-account"));
    }
}

TEST(XpressionAccountTest, ComesFromTheMySQLSettings)
{
    GeneratorSettings settings;
    settings.MySQLServer = "gfx:3310";
    settings.MySQLDatabase = "xpression";
    settings.MySQLUser = "writer";
    settings.MySQLPass = "pw";
    // Each MySQL setting maps one to one onto an account field, the server text unsplit.
    const XpressionAccount a = XpressionAccountFromSettings(settings);
    EXPECT_EQ(a.server, "gfx:3310");
    EXPECT_EQ(a.database, "xpression");
    EXPECT_EQ(a.user, "writer");
    EXPECT_EQ(a.password, "pw");
}

// ---- Event slots ------------------------------------------------------------------------

TEST_F(XpressionOutputTest, EventSlotRows)
{
    struct Case {
        const char* what;
        int slot, side;
        bool dBonus, jnBonus;
        const char* number;
        const char* dBonusCell;
        const char* eBonusCell;
        const char*
            row; // position:program|compNum|name|artistry|execution|difficulty|deduction|total|event|level|dbonus|ebonus
    };
    // The number is trimmed and parsed: "  12" gives 12, blank gives NULL, "12a " gives 0 and " -7
    // " gives -7. Bonus columns are written only under the meet's flags: the D flag writes dbonus,
    // the JN flag writes both, and an empty cell is stored as an empty string. Artistry stays NULL
    // and level empty throughout.
    const Case cases[] = {
        {"number with leading spaces", 1, 1, false, false, "  12", "0.100", "0.2",
            "1:W|12|Emma Lopez|NULL|8.950|5.40|0.3|9.350|Vault||NULL|NULL"},
        {"blank number", 2, 1, false, false, "    ", "", "",
            "2:W|NULL|Emma Lopez|NULL|8.950|5.40|0.3|9.350|Vault||NULL|NULL"},
        {"number not a number", 3, 1, false, false, "12a ", "", "",
            "3:W|0|Emma Lopez|NULL|8.950|5.40|0.3|9.350|Vault||NULL|NULL"},
        {"signed number", 3, 1, false, false, " -7 ", "", "",
            "3:W|-7|Emma Lopez|NULL|8.950|5.40|0.3|9.350|Vault||NULL|NULL"},
        {"difficulty bonus", 4, 2, true, false, "101 ", "0.100", "0.2",
            "4:M|101|Emma Lopez|NULL|8.950|5.40|0.3|9.350|Vault||0.100|NULL"},
        {"JN bonus", 5, 2, false, true, "101 ", "0.100", "0.2",
            "5:M|101|Emma Lopez|NULL|8.950|5.40|0.3|9.350|Vault||0.100|0.2"},
        {"both bonuses", 6, 1, true, true, "9999", "", "0.1",
            "6:W|9999|Emma Lopez|NULL|8.950|5.40|0.3|9.350|Vault|||0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so each case sees only its own row; the row's position is the slot number.
        run("DELETE FROM scoreboard");
        // The flags are {D bonus, JN bonus}, as the cases' fields dBonus and jnBonus show.
        dc.generator.meetFlags = {c.dBonus, c.jnBonus};
        slotFields(
            c.slot, "Vault ", c.number, "Emma Lopez", " 9.350", "5.40", "8.950", "0.3", c.dBonusCell, c.eBonusCell);
        // 0 is what a send returns when the row was written.
        EXPECT_EQ(XpressionSendEventScore(dc, xp, c.slot, c.side), 0);
        EXPECT_EQ(scoreboard(), QStringList {c.row});
    }
    // No case may leave a message for the operator.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(XpressionOutputTest, ProgramLetterIsTheGroupsFirstCharacter)
{
    const struct {
        QByteArray group;
        const char* program;
    } cases[] = {{"Women", "W"}, {"X", "X"}, {"", ""}, {"\xC9lite", "\xC3\x89"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group.toStdString());
        dc.generator.EventDisp1.Group = c.group;
        // left(1) is taken on the byte array, so the letter is compared with the group's first
        // byte.
        EXPECT_EQ(XpressionProgramLetter(dc, 1), c.group.left(1));
        // Every case sends slot 1 again, and the query expects one row at position 1, so a
        // repeated send updates rather than adds.
        XpressionSendEventScore(dc, xp, 1, 1);
        const auto r = rows("SELECT program FROM scoreboard WHERE position = 1");
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0].value(0).toString(), QString::fromUtf8(c.program));
    }
}

TEST_F(XpressionOutputTest, SecondSendOfASlotUpdatesItsRowAndBonusesStayWithoutThem)
{
    // Both flags on, so both bonus columns get written on the first send.
    dc.generator.meetFlags = {true, true};
    slotFields(3, "Beam  ", " 204", "Ana Silva", " 9.100", "5.00", "8.500", "", "0.200", "0.1");
    XpressionSendEventScore(dc, xp, 3, 1);
    EXPECT_EQ(scoreboard(), QStringList {"3:W|204|Ana Silva|NULL|8.500|5.00||9.100|Beam||0.200|0.1"});

    // The meet no longer uses bonuses: their columns keep what was written.
    dc.generator.meetFlags = {false, false};
    slotFields(3, "Beam  ", " 310", "Mia Chen", " 8.800", "4.80", "8.000", "0.1");
    XpressionSendEventScore(dc, xp, 3, 1);
    EXPECT_EQ(scoreboard(), QStringList {"3:W|310|Mia Chen|NULL|8.000|4.80|0.1|8.800|Beam||0.200|0.1"});

    // A blank slot updates the row to empty strings; the row stays.
    BlankImageRange(dc.image, EventSlot(3), EventSlotSize);
    XpressionSendEventScore(dc, xp, 3, 1);
    EXPECT_EQ(scoreboard(), QStringList {"3:W|NULL||NULL|||||||0.200|0.1"});
}

TEST_F(XpressionOutputTest, NowUpWritesNoTable)
{
    // A row already at position 1 shows that the now-up send leaves the scoreboard as it was.
    run("INSERT INTO scoreboard (position, name) VALUES (1, 'kept')");
    PutImageField(dc.image, At(NowUpSlot(1), nowup::Name), "Next Up");
    EXPECT_FALSE(xp.Connected());
    // The now-up send connects and returns 0, but writes no row to either table.
    EXPECT_EQ(XpressionSendNowUp(dc, xp, 1, 1), 0);
    EXPECT_TRUE(xp.Connected()); // the connection step ran
    EXPECT_EQ(scoreboard(), QStringList {"1:NULL|NULL|kept|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"});
    EXPECT_TRUE(leaderboard().isEmpty());
}

TEST_F(XpressionOutputTest, EachOutputHasAConnectionOfItsOwn)
{
    // Two outputs and the fixture's xp are three separate connections: opening the outputs leaves
    // xp unconnected.
    XpressionOutput first(dc);
    auto second = std::make_unique<XpressionOutput>(dc);
    EXPECT_TRUE(first.Open());
    EXPECT_TRUE(second->Open());
    // Open returns false on an output that is already open.
    EXPECT_FALSE(second->Open()); // already open
    first.Close();
    EXPECT_FALSE(first.Connected());
    EXPECT_TRUE(second->Connected());
    EXPECT_FALSE(xp.Connected());
    // An output that goes takes its connection with it; the other one
    // connects again by itself.
    second.reset();
    // `first` was closed, yet its send reconnects by itself and returns 0.
    EXPECT_EQ(first.SendEventScore(1, 1), 0);
    EXPECT_TRUE(first.Connected());
}

TEST_F(XpressionOutputTest, TheSlotSinkServesTheXpressionOutput)
{
    slotFields(2, "Floor ", "  55", "Zoe Park", " 9.000", "5.10", "8.700", "");
    // The sink for the Xpression type writes the event row for slot 2 on side 2, hence "M"; its
    // now-up send returns 0 and adds no row.
    const std::shared_ptr<BoardOutput> sink = MakeBoardOutput(OutputType::Xpression, dc);
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(sink->SendEventScore(2, 2), 0);
    EXPECT_EQ(sink->SendNowUp(2, 2), 0);
    EXPECT_EQ(scoreboard(), QStringList {"2:M|55|Zoe Park|NULL|8.700|5.10||9.000|Floor||NULL|NULL"});
}

// ---- Leader boards ------------------------------------------------------------------------

TEST_F(XpressionOutputTest, LeaderBoardRowsReplaceProgramAOnly)
{
    // Three rows that are not new: program B at position 1, program A at position 4 and a stale
    // program A row at position 2 with rank 9. Only program A at positions 1 to 3 is replaced.
    run("INSERT INTO leaderboard (position, program, `rank`, name) VALUES (1, 'B', 1, 'other program'), "
        "(4, 'A', 1, 'other position'), (2, 'A', 9, 'stale')");
    boardFields(1, "All Around", "Level 4", 8);
    boardFields(2, "  Vault  ", "", 3);
    // Board 3 stays blank.

    EXPECT_EQ(XpressionSendLeaderBoard(dc, xp), 0);
    const QStringList rowsA = leaderboard("program = 'A' AND position BETWEEN 1 AND 3");
    ASSERT_EQ(rowsA.size(), 24);
    EXPECT_EQ(rowsA[0], "1|A|1|1|Name 11|39.125|All Around|Level 4");
    EXPECT_EQ(rowsA[7], "1|A|8|8|Name 18|32.125|All Around|Level 4");
    // The title "  Vault  " is stored trimmed, and the empty second title as an empty string.
    EXPECT_EQ(rowsA[8], "2|A|1|1|Name 21|39.125|Vault|");
    EXPECT_EQ(rowsA[10], "2|A|3|3|Name 23|37.125|Vault|");
    EXPECT_EQ(rowsA[11], "2|A|4||||Vault|"); // blank lines are rows too
    // Board 3 is blank: rows 16 to 23 carry only position, program and rank 1 to 8.
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(rowsA[15 + k], QStringLiteral("3|A|%1|||||").arg(k));
    // The two rows outside program A positions 1 to 3 survive untouched; the stale row at position
    // 2 is gone.
    EXPECT_EQ(leaderboard("NOT (program = 'A' AND position BETWEEN 1 AND 3)"),
        (QStringList {"1|B|1|NULL|other program|NULL|NULL|NULL", "4|A|1|NULL|other position|NULL|NULL|NULL"}));

    // Sent again: the same 24 rows under new ids.
    const QStringList before = leaderIds();
    XpressionSendLeaderBoard(dc, xp);
    EXPECT_EQ(leaderboard("program = 'A' AND position BETWEEN 1 AND 3"), rowsA);
    const QStringList after = leaderIds();
    // 24 rows of program A plus the two kept rows.
    ASSERT_EQ(after.size(), 26);
    // The last new id lies more than 23 past the old last one, so the resend deletes and inserts
    // again rather than updating in place.
    EXPECT_GT(after.last().toInt(), before.last().toInt() + 23);
    EXPECT_TRUE(messages.isEmpty());
}

// ---- Failures ----------------------------------------------------------------------------

namespace {
// The log's warnings by category while it lives.
struct LoggedWarnings {
    // The handler is a static function, so the lines go to a function-local static list that
    // outlives each LoggedWarnings; the test clears it before each use.
    LoggedWarnings() { previous = qInstallMessageHandler(&LoggedWarnings::handle); }
    ~LoggedWarnings() { qInstallMessageHandler(previous); }
    static QStringList& lines()
    {
        static QStringList list;
        return list;
    }
    // Only warnings are kept, each prefixed with its category, such as "orvane.output: ...".
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg)
            lines() << QLatin1String(context.category) + QLatin1String(": ") + text;
    }
    QtMessageHandler previous;
};
} // namespace

TEST_F(XpressionOutputTest, AFailedWriteIsRolledBackWithoutAWord)
{
    struct Case {
        const char* what;
        const char* constraint; // makes the write fail
        std::function<void()> send;
        std::function<QStringList(XpressionOutputTest&)> table;
    };
    // Table snapshots compared before and after a failed send; the leaders snapshot includes ids,
    // so a rolled-back resend must also keep the old ids.
    const auto scores = [](XpressionOutputTest& t) { return t.scoreboard(); };
    const auto leaders = [](XpressionOutputTest& t) { return t.leaderboard() + t.leaderIds(); };
    const Case cases[] = {
        {"scoreboard update", "ALTER TABLE scoreboard ADD CONSTRAINT fail CHECK (name <> 'FAIL')",
            [this] {
                slotFields(1, "Vault ", "  12", "FAIL", " 9.350", "5.40", "8.950", "");
                XpressionSendEventScore(dc, xp, 1, 1);
            },
            scores},
        {"scoreboard insert", "ALTER TABLE scoreboard ADD CONSTRAINT fail CHECK (name <> 'FAIL')",
            [this] {
                slotFields(5, "Vault ", "  12", "FAIL", " 9.350", "5.40", "8.950", "");
                XpressionSendEventScore(dc, xp, 5, 1);
            },
            scores},
        {"value too long for its column", "ALTER TABLE scoreboard MODIFY name VARCHAR(5)",
            [this] {
                slotFields(1, "Vault ", "  12", "Much Too Long", " 9.350", "5.40", "8.950", "");
                XpressionSendEventScore(dc, xp, 1, 1);
            },
            scores},
        {"last leader board insert", "ALTER TABLE leaderboard ADD CONSTRAINT fail CHECK (name <> 'FAIL')",
            [this] {
                boardFields(1, "New", "", 8);
                PutImageField(dc.image, At(LeaderBoardBlock(3) + board::Line(8), board::Name), "FAIL");
                XpressionSendLeaderBoard(dc, xp);
            },
            leaders},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run("DELETE FROM scoreboard");
        run("DELETE FROM leaderboard");
        // What is there before: slot 1 and three boards of an earlier write.
        ResetDisplayImage(dc.image);
        slotFields(1, "Bars  ", "   7", "Old", " 9.000", "5.00", "8.000", "");
        XpressionSendEventScore(dc, xp, 1, 1);
        boardFields(1, "Old", "Board", 8);
        boardFields(2, "Old", "Board", 8);
        XpressionSendLeaderBoard(dc, xp);
        const QStringList before = c.table(*this);
        ASSERT_FALSE(before.isEmpty());

        // The constraint goes on only after the earlier write, so that write succeeds and the next
        // one fails.
        run(c.constraint);
        LoggedWarnings::lines().clear();
        {
            const LoggedWarnings logged;
            // A rolled-back write must not throw.
            ASSERT_NO_THROW(c.send());
        }
        EXPECT_EQ(c.table(*this), before);
        EXPECT_TRUE(messages.isEmpty());
        // Not a word to the operator, one line in the log.
        ASSERT_EQ(LoggedWarnings::lines().size(), 1) << LoggedWarnings::lines().join('\n').toStdString();
        EXPECT_TRUE(LoggedWarnings::lines()[0].startsWith(QLatin1String("orvane.output: Xpression write rolled back:")))
            << LoggedWarnings::lines()[0].toStdString();

        // The connection goes on serving.
        EXPECT_TRUE(xp.Connected());
        // Undoes whichever change the case made; IF EXISTS lets the same cleanup run after every
        // case.
        run("ALTER TABLE scoreboard DROP CONSTRAINT IF EXISTS fail");
        run("ALTER TABLE scoreboard MODIFY name VARCHAR(45)");
        run("ALTER TABLE leaderboard DROP CONSTRAINT IF EXISTS fail");
        slotFields(1, "Bars  ", "   8", "Next", " 9.000", "5.00", "8.000", "");
        XpressionSendEventScore(dc, xp, 1, 1);
        // The same connection writes slot 1 again after the failure; first() is position 1.
        EXPECT_EQ(scoreboard().first(), "1:W|8|Next|NULL|8.000|5.00||9.000|Bars||NULL|NULL");
    }
}

TEST_F(XpressionOutputTest, ConnectFailuresRaiseAndTheNextCallTriesAgain)
{
    // Debug lines on, so the file shows what each sender wrote before its connect failed.
    debugOn = true;
    const QString rightPassword = account.password;
    // The account is read at connect time, so a wrong password makes every connect fail until it
    // is set back.
    account.password = QStringLiteral("Wr0ng-Xpr-Pass");
    slotFields(1, "Vault ", "  12", "Emma Lopez", " 9.350", "5.40", "8.950", "");

    struct Case {
        const char* what;
        std::function<void()> send;
    };
    const Case cases[] = {
        {"event score", [&] { XpressionSendEventScore(dc, xp, 1, 1); }},
        {"now-up", [&] { XpressionSendNowUp(dc, xp, 1, 1); }},
        {"leader boards", [&] { XpressionSendLeaderBoard(dc, xp); }},
        {"connection step", [&] { xp.Connect(dc.xpression); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.send();
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            // 1045 is the server's access-denied error; it must not be mapped to ConnectionLost,
            // and neither the message nor the debug file may carry the password.
            EXPECT_NE(e.code(), DatabaseError::ConnectionLost); // not the meet server's restart
            EXPECT_EQ(e.nativeCode(), "1045");
            EXPECT_FALSE(e.message().contains(account.password));
        }
        EXPECT_FALSE(xp.Connected());
    }
    // Each sender wrote its debug line before it tried to connect.
    const QByteArray file = debugFile();
    EXPECT_TRUE(file.startsWith("1,W,Vault ,  12,")) << file.left(40).toStdString();
    // The event and now-up sends write one line each, the leader boards 24 lines plus an empty one
    // (see NowUpAndLeaderBoardDebugText), and the bare connection step writes none.
    EXPECT_EQ(file.count("\r\n"), 1 + 1 + 24 + 1);
    EXPECT_FALSE(file.contains(account.password.toUtf8()));

    // The account is read again at the next connect.
    account.password = rightPassword;
    // The password set back is read at this connect, which succeeds.
    XpressionSendEventScore(dc, xp, 1, 1);
    EXPECT_TRUE(xp.Connected());
    EXPECT_EQ(scoreboard().size(), 1);

    // Settings changed while connected do not touch the open connection.
    account.password = QStringLiteral("Wr0ng-Xpr-Pass");
    // The open connection keeps the credentials it was opened with, so a wrong password now has no
    // effect.
    EXPECT_NO_THROW(XpressionSendEventScore(dc, xp, 1, 1));
}

TEST_F(XpressionOutputTest, AMissingTableRaisesAndKeepsTheConnection)
{
    const struct {
        const char* table;
        std::function<void()> send;
    } cases[] = {
        {"scoreboard", [&] { XpressionSendEventScore(dc, xp, 1, 1); }},
        {"leaderboard", [&] { XpressionSendLeaderBoard(dc, xp); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // With the table renamed, the write fails with 1146, the server's missing-table error,
        // code 0, and the connection stays open.
        run(QStringLiteral("RENAME TABLE %1 TO %1_gone").arg(c.table));
        try {
            c.send();
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.code(), 0);
            EXPECT_EQ(e.nativeCode(), "1146");
        }
        EXPECT_TRUE(xp.Connected());
        run(QStringLiteral("RENAME TABLE %1_gone TO %1").arg(c.table));
        // After the table is back, the same connection writes without reconnecting.
        EXPECT_NO_THROW(c.send());
    }
}

// The server ends an idle connection (wait_timeout, every morning of a
// two-day meet) or restarts: the next write opens it again and goes through
// without a word.
TEST_F(XpressionOutputTest, AConnectionLostBeforeAWriteIsOpenedAgainAndTheWriteGoesThrough)
{
    slotFields(1, "Vault ", "  12", "Emma Lopez", " 9.350", "5.40", "8.950", "");
    const struct {
        const char* what;
        std::function<void()> send;
        const char* count;
        int rows;
    } cases[] = {
        {"event score", [&] { XpressionSendEventScore(dc, xp, 1, 1); }, "SELECT COUNT(*) FROM scoreboard", 1},
        {"leader boards", [&] { XpressionSendLeaderBoard(dc, xp); }, "SELECT COUNT(*) FROM leaderboard", 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Connect, then read the session's server id so the fixture's own connection can kill it.
        xp.Connect(dc.xpression);
        QString id;
        {
            QSqlQuery q(xp.Database());
            ASSERT_TRUE(q.exec("SELECT CONNECTION_ID()") && q.next());
            id = q.value(0).toString();
        }
        // KILL runs from the test's separate connection, so xp still believes it is connected.
        run("KILL CONNECTION " + id);
        EXPECT_NO_THROW(c.send());
        EXPECT_TRUE(xp.Connected());
        const QList<QSqlRecord> counted = rows(QString::fromLatin1(c.count));
        ASSERT_EQ(counted.size(), 1);
        // One scoreboard row for slot 1, or 24 leader rows: the write after the reconnect went
        // through in full.
        EXPECT_EQ(counted.first().value(0).toInt(), c.rows);
    }
}

// A server that is really down: every write reports it once, and the next
// write tries again.
TEST_F(XpressionOutputTest, AServerThatIsDownIsReportedOncePerWrite)
{
    // StallingProxy relays a local port to the test database; port 0 means it is not listening.
    auto relay = std::make_unique<StallingProxy>(testDb().port);
    ASSERT_NE(relay->port(), 0);
    account.server = QStringLiteral("127.0.0.1:%1").arg(relay->port());
    xp.Connect(dc.xpression);
    ASSERT_TRUE(xp.Connected());
    // Destroying the relay drops the open connection and closes the listening port.
    relay.reset(); // the connection drops and nothing listens there any more
    slotFields(1, "Vault ", "  12", "Emma Lopez", " 9.350", "5.40", "8.950", "");
    // Three writes in a row: each must raise once and leave the connection closed, so each one
    // tries to connect again.
    const std::function<void()> sends[] = {
        [&] { XpressionSendEventScore(dc, xp, 1, 1); },
        [&] { XpressionSendLeaderBoard(dc, xp); },
        [&] { XpressionSendEventScore(dc, xp, 1, 1); },
    };
    for (const auto& send : sends) {
        try {
            send();
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.code(), 0); // the meet server's restart code is not used
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot connect to the Xpression MySQL server")))
                << e.what();
        }
        EXPECT_FALSE(xp.Connected());
    }
    // None of the failed writes left a row.
    EXPECT_TRUE(scoreboard().isEmpty());
}

// A graphics server that stops answering in the middle of a session (stopped,
// or its cable pulled): the write reports it instead of holding the program.
TEST_F(XpressionOutputTest, AServerThatStopsAnsweringIsReportedNotWaitedFor)
{
    StallingProxy relay(testDb().port);
    ASSERT_NE(relay.port(), 0);
    account.server = QStringLiteral("127.0.0.1:%1").arg(relay.port());
    // A 1-second read time-out bounds the write once the relay stops forwarding.
    dc.xpression.SetReadTimeoutSeconds(1);
    xp.Connect(dc.xpression);
    ASSERT_TRUE(xp.Connected());
    // After Stall the relay holds the connection open but forwards nothing.
    relay.Stall();
    slotFields(1, "Vault ", "  12", "Emma Lopez", " 9.350", "5.40", "8.950", "");
    try {
        XpressionSendEventScore(dc, xp, 1, 1);
        ADD_FAILURE() << "the stalled server took the write";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code(), 0) << e.what(); // the meet server's restart code is not used
    }
    // A fired watchdog would mean the write returned only because the relay closed the connection
    // itself.
    EXPECT_FALSE(relay.WatchdogFired()) << "the write returned only when the connection was closed under it";
}

// A graphics server that hangs (stopped, not closed) in the middle of a
// meet: the first write of a tick waits for the read time-out once and
// reports it; the writes after it, in the same tick and until the senders
// try again, report it at once without touching the server; the next try
// is one connect, bounded by its own time-out.
TEST_F(XpressionOutputTest, AHungServerHoldsTheSendersOnceUntilTheyTryAgain)
{
    StallingProxy relay(testDb().port);
    ASSERT_NE(relay.port(), 0);
    account.server = QStringLiteral("127.0.0.1:%1").arg(relay.port());
    dc.xpression.SetReadTimeoutSeconds(1);
    // The clock reads `now`, which the test steps by hand; with retryAfterMs at 10000 the senders
    // wait 10 s of that clock before trying again.
    std::int64_t now = 0;
    dc.xpression.clock = [&now] { return now; };
    dc.xpression.retryAfterMs = 10000;
    xp.Connect(dc.xpression);
    ASSERT_TRUE(xp.Connected());
    // Accepted counts the connections the relay has taken.
    ASSERT_EQ(relay.Accepted(), 1);
    relay.Stall();
    slotFields(1, "Vault ", "  12", "Emma Lopez", " 9.350", "5.40", "8.950", "");
    int raised = 0;
    // A tick sends every event slot and then the leader boards, counting each XpressionError
    // raised.
    const auto tick = [&] {
        for (int slot = 1; slot <= EventSlotCount; ++slot) {
            try {
                XpressionSendEventScore(dc, xp, slot, 1);
            } catch (const XpressionError& e) {
                EXPECT_EQ(e.code(), 0) << e.what(); // the meet server's restart code is not used
                ++raised;
            }
        }
        try {
            XpressionSendLeaderBoard(dc, xp);
        } catch (const XpressionError&) {
            ++raised;
        }
    };
    // In the first tick the first send waits out the read time-out, and every later send raises at
    // once: EventSlotCount + 1 raises and no new connection.
    tick();
    EXPECT_EQ(raised, EventSlotCount + 1);
    EXPECT_EQ(relay.Accepted(), 1) << "the hung server was connected to again in the same tick";
    EXPECT_FALSE(xp.Connected());
    // 5000 ms is less than the 10000 ms pause, so the second tick raises everywhere without
    // connecting.
    now += 5000;
    tick();
    EXPECT_EQ(raised, 2 * (EventSlotCount + 1));
    EXPECT_EQ(relay.Accepted(), 1) << "tried again before the senders' pause ended";
    // The total reaches 10000 ms, so the third tick makes exactly one connect, which is the
    // relay's second accept.
    now += 5000;
    tick();
    EXPECT_EQ(raised, 3 * (EventSlotCount + 1));
    EXPECT_EQ(relay.Accepted(), 2) << "one connect when the senders try again";
    EXPECT_FALSE(relay.WatchdogFired()) << "a write returned only when the connection was closed under it";
    // Put back so the shared clock and pause do not reach later tests.
    dc.xpression.clock = {};
    dc.xpression.retryAfterMs = 0;
}

// ---- The debug lines ------------------------------------------------------------------------

TEST_F(XpressionOutputTest, EventDebugLineFieldsFollowTheBonuses)
{
    debugOn = true;
    slotFields(1, "Vault", "  12", "Emma Lopez", " 9.350", "5.40", "8.950", "0.3", "0.100", "0.2");
    // The fields are the image cells as stored, padded to their widths: the title written as
    // "Vault" reads back as "Vault ", and the name is padded to 40.
    const QByteArray common = "1,W,Vault ,  12," + QByteArray("Emma Lopez").leftJustified(40) + ", 9.350,5.40 ,8.950 ";
    // No bonus gives 9 fields ending in ND; the D flag adds the D bonus for 10; the JN flag adds
    // both bonuses for 11, and with both flags set the line is the same as with JN alone.
    const struct {
        bool dBonus, jnBonus;
        int fields;
        QByteArray line;
    } cases[] = {
        {false, false, 9, common + ",0.3 "},
        {true, false, 10, common + ",0.100 ,0.3 "},
        {false, true, 11, common + ",0.100 ,0.2,0.3 "},
        {true, true, 11, common + ",0.100 ,0.2,0.3 "},
    };
    QByteArray expected;
    for (const auto& c : cases) {
        dc.generator.meetFlags = {c.dBonus, c.jnBonus};
        EXPECT_EQ(XpressionEventDebugLine(dc, 1, 1), c.line);
        EXPECT_EQ(c.line.count(',') + 1, c.fields);
        // Each send appends its line with CRLF, which `expected` mirrors.
        XpressionSendEventScore(dc, xp, 1, 1);
        expected += c.line + "\r\n";
    }
    EXPECT_EQ(debugFile(), expected);
}

TEST_F(XpressionOutputTest, NowUpAndLeaderBoardDebugText)
{
    debugOn = true;
    const int n = NowUpSlot(2);
    PutImageField(dc.image, At(n, nowup::Title), "Beam");
    PutImageField(dc.image, At(n, nowup::Number), " 301");
    PutImageField(dc.image, At(n, nowup::Name), "Next Up");
    PutImageField(dc.image, At(n, nowup::Team), "Aces");
    XpressionSendNowUp(dc, xp, 2, 2);
    // The now-up line carries side, letter ("M" for side 2), title, number, the name padded to 40
    // and the team padded to 20.
    const QByteArray nowUpLine
        = "2,M,Beam  , 301," + QByteArray("Next Up").leftJustified(40) + ',' + QByteArray("Aces").leftJustified(20);
    EXPECT_EQ(XpressionNowUpDebugLine(dc, 2, 2), nowUpLine);

    boardFields(1, " All Around ", "Lvl 4", 2);
    XpressionSendLeaderBoard(dc, xp);
    QByteArray boards = "1,A,All Around,Lvl 4,1,Name 11,39.125\r\n,2,Name 12,38.125\r\n";
    for (int k = 3; k <= 8; ++k)
        boards += ",,,\r\n";
    for (int b = 2; b <= 3; ++b) {
        boards += QByteArray::number(b) + ",A,,,,,\r\n";
        for (int k = 2; k <= 8; ++k)
            boards += ",,,\r\n";
    }
    EXPECT_EQ(XpressionLeaderBoardDebugText(dc), boards);
    // The whole text is one line of the file: an empty line follows it.
    EXPECT_EQ(debugFile(), nowUpLine + "\r\n" + boards + "\r\n");
}

TEST_F(XpressionOutputTest, WithoutTheDebugBoxNoLinesAndTheTablesGoOn)
{
    debugOn = false;
    slotFields(1, "Vault ", "  12", "Emma Lopez", " 9.350", "5.40", "8.950", "");
    XpressionSendEventScore(dc, xp, 1, 1);
    XpressionSendNowUp(dc, xp, 1, 1);
    XpressionSendLeaderBoard(dc, xp);
    // With the debug switch off the file is never created, yet the tables are written as usual.
    EXPECT_FALSE(QFile::exists(dc.link.DebugFilePath()));
    EXPECT_EQ(scoreboard().size(), 1);
    // 24 leader rows even though all three boards are blank.
    EXPECT_EQ(leaderboard().size(), 24);
}

TEST_F(XpressionOutputTest, ThePasswordNeverReachesTheDebugFile)
{
    // An account of its own whose password shows up nowhere else.
    const QString user = scratch->name();
    // Built from the scratch database name, so the password appears in no other test output.
    const QString password = QStringLiteral("Xpr-%1-secret").arg(scratch->name());
    run(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'").arg(user, password));
    // The user gets data rights only on the scratch database.
    run(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON `%1`.* TO '%1'@'127.0.0.1'").arg(user));
    account.user = user;
    account.password = password;
    debugOn = true;
    slotFields(1, "Vault ", "  12", "Emma Lopez", " 9.350", "5.40", "8.950", "");
    boardFields(1, "All Around", "", 8);
    XpressionSendEventScore(dc, xp, 1, 1);
    XpressionSendNowUp(dc, xp, 1, 1);
    XpressionSendLeaderBoard(dc, xp);
    // Disconnect before the user is dropped.
    xp.Disconnect();
    run(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(user));
    EXPECT_EQ(scoreboard().size(), 1);
    const QByteArray file = debugFile();
    // The same 27 lines as in the failed-connect test: event, now-up, 24 board lines and the empty
    // line.
    EXPECT_EQ(file.count("\r\n"), 1 + 1 + 24 + 1);
    EXPECT_FALSE(file.contains(password.toLatin1()));
    // Not even the part "secret" appears, only the data lines.
    EXPECT_FALSE(file.contains("secret"));
}

} // namespace
