// The result-screen cycle: the order boards and queue lines are shown in,
// paging, the exact bytes of the leader boards, team columns and the NCAA
// matrix, the clear, and what each output type is sent. Screens are ranked by
// the real engine on the throwaway MariaDB; frames are caught on 127.0.0.1.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <map>
#include <memory>
#include <set>

#include "display/display_image.h"
#include "display/board_output.h"
#include "display/output_types.h"
#include "display/vireon.h"
#include "display/white_way.h"
#include "display/xpression_output.h"
#include "fixtures.h"
#include "platform/errors.h"
#include "results/queue_item.h"
#include "results/result_cycle.h"
#include "support/device_link_state.h"
#include "support/sql_script.h"
#include "support/suite_db.h"
#include "support/test_app.h"
#include "support/testdb.h"

// Image bytes print as text in failure messages.
void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace orvane;
using orvane::test::Gymnast;

namespace {

// Plays the results window for the cycle. Queue lines are read from `queue` on every call, so
// lines appended while the cycle runs are seen. Selection lives in a set, RereadHost calls are
// counted, and each SetCycleRunning argument is logged in order.
class FakeHost : public ResultCycleHost {
public:
    explicit FakeHost(DisplayContext& display)
        : display_(display)
    {
    }
    QStringList queue;
    std::set<int> selected;
    int leaderLines = 8;
    int interval = 5;
    OutputType output = OutputType::None;
    // Outputs that stand in for the one of their type.
    std::map<OutputType, std::shared_ptr<BoardOutput>> installed;
    int rereads = 0;
    QList<bool> runningCalls;

    int QueueCount() override { return int(queue.size()); }
    // QStringList::value returns an empty string for an index outside the list, so a stale index
    // reads as an empty line.
    QString QueueLine(int index) override { return queue.value(index); }
    void SetQueueLineSelected(int index, bool selected_) override
    {
        if (selected_)
            selected.insert(index);
        else
            selected.erase(index);
    }
    int LeaderLines() override { return leaderLines; }
    int IntervalSeconds() override { return interval; }
    // The output of the chosen type, made as the program makes it unless one
    // is installed for that type.
    BoardOutput& Output() override
    {
        if (const auto it = installed.find(output); it != installed.end())
            return *it->second;
        // The output is made on first use and made again only when the chosen type changes, so
        // steps of one type share a single output object. An installed output of that type takes
        // precedence, which lets a test record the calls.
        if (!made || made->Type() != output)
            made = MakeBoardOutput(output, display_);
        // When MakeBoardOutput returns nothing, NoBoardOutput() is returned, so callers always
        // receive a reference.
        return made ? *made : NoBoardOutput();
    }
    void RereadHost() override { ++rereads; }
    void SetCycleRunning(bool running) override { runningCalls << running; }

private:
    DisplayContext& display_;
    std::unique_ptr<BoardOutput> made;
};

// Gives the cycle the connections a fixture sets, name format 0 and a fixed tie-break override of
// "1".
class TestContext : public ResultsContext {
public:
    QSqlDatabase meet, local;
    QSqlDatabase MeetDatabase() override { return meet; }
    QSqlDatabase LocalDatabase() override { return local; }
    int NameFormatIndex() override { return 0; }
    std::optional<QString> HostTieBreakOverride() override { return QStringLiteral("1"); }
};

// The Xpression output with its leader board rows replaced by a record of
// what the cycle hands it.
class RecordingSink : public XpressionOutput {
public:
    using XpressionOutput::XpressionOutput;
    QStringList calls;
    // Records "board N" for each leader board the cycle hands over and reports 0, without writing
    // any rows.
    std::int32_t SendLeaderBoard(int board) override
    {
        calls << QStringLiteral("board %1").arg(board);
        return 0;
    }
};

// An event screen of meet 1, event group 1, for `board`.
QString EventScreen(int board, const QString& title, int event = 1, const QString& label = "Vault", int places = 0)
{
    // Only meet 1 is on, with weight 1.00. The other three are -1 with 0.00. The default event 1
    // is Vault.
    EventItem e;
    e.Board = board;
    e.Title = title;
    e.Label = label;
    e.Event = event;
    e.EventGroup = "1";
    e.PlacesLimit = places;
    e.MeetIDs = {"1", "-1", "-1", "-1"};
    e.Weights = {"1.00", "0.00", "0.00", "0.00"};
    return ComposeEventItem(e);
}

// A team screen (teams by gym) of meet 1, event group 1.
QString TeamScreen(int board, const QString& title, bool ncaaGrid = false)
{
    TeamItem t;
    t.Board = board;
    t.Title = title;
    t.EventGroup = 1;
    t.MeetID = 1;
    t.NumEvents = 4;
    // One flag sets both NCAA and NCAAGrid. A grid team screen on board 4 is what fills the NCAA
    // matrix in the tests below.
    t.NCAA = ncaaGrid;
    t.NCAAGrid = ncaaGrid;
    return ComposeTeamItem(t);
}

QByteArray Padded(const QByteArray& text, int width)
{
    // The text is cut to `width` and then padded with spaces. For example, Padded("Ten", 20) is
    // "Ten" followed by 17 spaces.
    QByteArray out = text.left(width);
    out.append(QByteArray(width - out.size(), ' '));
    return out;
}

QByteArray BoardBytes(const DisplayImageBytes& image, int b)
{
    return ImageBytes(image, layout::LeaderBoardBlock(b), layout::LeaderBoardSize);
}
QByteArray TeamColumnBytes(const DisplayImageBytes& image, int b)
{
    return ImageBytes(image, layout::LeaderTeamColumn(b), layout::LeaderTeamColumnSize);
}
QByteArray MatrixBytes(const DisplayImageBytes& image)
{
    return ImageBytes(image, layout::NcaaMatrixBase, layout::NcaaMatrixSize);
}
QByteArray Field(const DisplayImageBytes& image, int base, ImageField f)
{
    return ImageBytes(image, layout::At(base, f));
}
QByteArray Title1(const DisplayImageBytes& image, int b)
{
    return Field(image, layout::LeaderBoardBlock(b), layout::board::Title1);
}
QByteArray LineField(const DisplayImageBytes& image, int b, int k, ImageField f)
{
    return Field(image, layout::LeaderBoardBlock(b) + layout::board::Line(k), f);
}
QByteArray TeamCell(const DisplayImageBytes& image, int b, int k)
{
    return ImageBytes(image, layout::LeaderTeamCell(b, k), layout::LeaderTeamCellSize);
}

// The whole image filled with a marker, so untouched bytes show.
void MarkImage(DisplayImageBytes& image, char c = '#')
{
    image.fill(c);
}

// ---- Without a database ------------------------------------------------------

TEST(ResultCycleText, SecondTitleAndBoardOfAnItem)
{
    // "AA" in any letter case becomes ALL-AROUND, while "AAA" and an empty label stay as they are.
    const std::pair<const char*, const char*> titles[]
        = {{"AA", "ALL-AROUND"}, {"aa", "ALL-AROUND"}, {"Aa", "ALL-AROUND"}, {"Vault", "VAULT"},
            {"floor ex", "FLOOR EX"}, {"", ""}, {"AAA", "AAA"}, {"bäm-é1z", "BäM-é1Z"}}; // only a to z change case
    for (const auto& [label, expected] : titles)
        EXPECT_EQ(EventScreenTitle2(label), QString(expected)) << label;

    // The board is the number in the first bracket. A non-number, an empty first field or an empty
    // item give board 1, and "[0]" gives 0.
    const std::pair<const char*, int> boards[]
        = {{"[2][t]", 2}, {"[4][t]", 4}, {"[x][t]", 1}, {"[][t]", 1}, {"", 1}, {"[0]", 0}};
    for (const auto& [item, board] : boards)
        EXPECT_EQ(QueueItemBoard(item), board) << item;
}

TEST(ResultCycleText, LeaderLineBytesAndBlanks)
{
    test::TestDisplayContext dc;
    MarkImage(dc.image);
    // A copy of the marked image, kept to show afterwards which bytes the call changed.
    const QByteArray before(dc.image.data(), DisplayImageSize);
    // The name has 45 characters, 5 more than the 40-byte name field, so the last five are
    // dropped.
    const QString longName = QString(45, QLatin1Char('N'));
    // The team name has 22 characters, so it is cut to the 20-byte team cell as "Gymnastics
    // Academy Z".
    const TResData line {"12", longName, QString::fromUtf8("Gymnastics Academy Zoë"), {}, "  9.500"};

    PutLeaderBoardLine(dc.image, 2, 3, &line, false);
    EXPECT_EQ(LineField(dc.image, 2, 3, layout::board::Place), "12");
    EXPECT_EQ(LineField(dc.image, 2, 3, layout::board::Name), QByteArray(40, 'N'));
    EXPECT_EQ(LineField(dc.image, 2, 3, layout::board::Score), "  9.500");
    // Windows-1252 bytes, cut to the cell.
    EXPECT_EQ(TeamCell(dc.image, 2, 3), QByteArray("Gymnastics Academy Z"));
    // Nothing else moved: only the line and its team cell differ.
    QByteArray after(dc.image.data(), DisplayImageSize);
    const int lineStart = layout::LeaderBoardBlock(2) + layout::board::Line(3);
    // The line and its team cell are put back from `before`. If anything else changed, the
    // comparison below fails.
    after.replace(lineStart, layout::LeaderLineSize, before.mid(lineStart, layout::LeaderLineSize));
    after.replace(layout::LeaderTeamCell(2, 3), layout::LeaderTeamCellSize,
        before.mid(layout::LeaderTeamCell(2, 3), layout::LeaderTeamCellSize));
    EXPECT_EQ(after, before);

    // A team screen puts the team in the name field too.
    PutLeaderBoardLine(dc.image, 1, 8, &line, true);
    // Here the team is written into the 40-byte name field, and its 22 bytes leave 18 bytes of
    // padding.
    EXPECT_EQ(LineField(dc.image, 1, 8, layout::board::Name), Padded("Gymnastics Academy Zo\xEB", 40));
    EXPECT_EQ(TeamCell(dc.image, 1, 8), "Gymnastics Academy Z");
    EXPECT_EQ(ImageBytes(dc.image, layout::At(layout::LeaderBoardBlock(1), layout::board::NinthLine)), QByteArray(49, '#'));

    PutLeaderBoardLine(dc.image, 2, 3, nullptr, false);
    // A null line blanks all 49 bytes of the line and its 20-byte team cell.
    EXPECT_EQ(ImageBytes(dc.image, lineStart, layout::LeaderLineSize), QByteArray(49, ' '));
    EXPECT_EQ(TeamCell(dc.image, 2, 3), QByteArray(20, ' '));
}

TEST(ResultCycleText, MatrixRowBlanksZeroScores)
{
    test::TestDisplayContext dc;
    MarkImage(dc.image);
    const TResData line {"1", "", "Tenth Gym Club", {"48.250", "0.000", "47.1", "", "0.000", "49.000"}, "144.350"};
    PutNcaaMatrixRow(dc.image, 2, &line);
    const int row = layout::NcaaMatrixBase + layout::matrix::Row(2);
    // A row is 2 + 20 + 7 + 6 * 6 = 65 bytes: place, team, total, then six 6-byte score cells.
    // "0.000" and "" become blank cells, while "47.1" is kept as given.
    EXPECT_EQ(ImageBytes(dc.image, row, 65), QByteArray("1 Tenth Gym Club      144.35048.250      47.1              49.000"));
    PutNcaaMatrixRow(dc.image, 2, nullptr);
    EXPECT_EQ(ImageBytes(dc.image, row, 65), QByteArray(65, ' '));
    // Each header is a 6-byte name and a 2-byte short name. Six headers fill the 48 bytes before
    // row 1, so Header(6) starts at byte 40, and bytes 0 to 39 must stay marked.
    PutNcaaMatrixHeader(dc.image, 6, "FLOOR", "FX");
    EXPECT_EQ(ImageBytes(dc.image, layout::NcaaMatrixBase + layout::matrix::Header(6), 8), "FLOOR FX");
    // Row 1 and the other headers were not touched.
    EXPECT_EQ(ImageBytes(dc.image, layout::NcaaMatrixBase + layout::matrix::Row(1), 65), QByteArray(65, '#'));
    EXPECT_EQ(ImageBytes(dc.image, layout::NcaaMatrixBase, 40), QByteArray(40, '#'));
}

// The cycle on a context without databases: enough for Start, Stop and Clear.
class CycleNoDb : public ::testing::Test {
protected:
    // The members are built in declaration order, which the initializers rely on: the engine needs
    // `ctx`, and the cycle needs the engine, host and display.
    test::TestDisplayContext dc;
    TestContext ctx;
    ResultsEngine engine {ctx};
    FakeHost host {dc};
    ResultCycle cycle {engine, ctx, host, dc};
};

TEST_F(CycleNoDb, StartWithAnEmptyQueueChangesNothing)
{
    // With nothing queued, Start does not touch the timer, the host's running state or its reread
    // count.
    cycle.btnStartClick();
    EXPECT_FALSE(cycle.Timer1()->isActive());
    EXPECT_FALSE(cycle.Running());
    EXPECT_TRUE(host.runningCalls.isEmpty());
    EXPECT_EQ(host.rereads, 0);
}

TEST_F(CycleNoDb, StartSetsTheIntervalAndTheFirstItemOfEachBoardStopUndoes)
{
    EXPECT_EQ(cycle.Timer1()->objectName(), "Timer1");
    // The items are on boards 2, 1, 2, 4 and 1. The first item for boards 1 to 4 is then index 1,
    // index 0, none (-1) and index 3.
    host.queue = {"[2][a]", "[1][b]", "[2][c]", "[4][d]", "[1][e]"};
    // Seconds become milliseconds. 0 gives the 5000 default, and 150 is capped at 99000.
    const std::pair<int, int> intervals[] = {{5, 5000}, {99, 99000}, {17, 17000}, {0, 5000}, {150, 99000}};
    for (const auto& [seconds, ms] : intervals) {
        host.selected = {0, 2, 4};
        host.interval = seconds;
        cycle.btnStartClick();
        EXPECT_EQ(cycle.Timer1()->interval(), ms) << seconds;
        EXPECT_TRUE(cycle.Timer1()->isActive());
        EXPECT_TRUE(cycle.Running());
        EXPECT_TRUE(host.selected.empty());
        const int first[] = {1, 0, -1, 3};
        for (int b = 1; b <= 4; ++b) {
            EXPECT_EQ(cycle.NextItem(b), first[b - 1]) << b;
            EXPECT_EQ(cycle.CurrentItem(b), first[b - 1]) << b;
            EXPECT_TRUE(cycle.NeedLoad(b));
            EXPECT_EQ(cycle.LinePos(b), 0);
        }
        cycle.btnStopClick();
        EXPECT_FALSE(cycle.Timer1()->isActive());
        EXPECT_FALSE(cycle.Running());
    }
    // Each of the five starts rereads the host once.
    EXPECT_EQ(host.rereads, 5);
    EXPECT_EQ(host.runningCalls, QList<bool>({true, false, true, false, true, false, true, false, true, false}));
}

TEST_F(CycleNoDb, ClearBlanksTitlesAndLeaderLinesOnly)
{
    MarkImage(dc.image);
    host.leaderLines = 6;
    host.output = OutputType::Xpression;
    auto sink = std::make_shared<RecordingSink>(dc);
    host.installed[OutputType::Xpression] = sink;
    cycle.btnClearClick();
    for (int b = 1; b <= 3; ++b) {
        const QByteArray board = BoardBytes(dc.image, b);
        // Each 471-byte block is 30 title bytes plus nine 49-byte lines. With 6 leader lines, the
        // first 30 + 6 * 49 bytes are blanked and the rest keeps its marker.
        EXPECT_EQ(board.left(30 + 6 * 49), QByteArray(30 + 6 * 49, ' ')) << b;
        EXPECT_EQ(board.mid(30 + 6 * 49), QByteArray(471 - 30 - 6 * 49, '#')) << b;
        // The 160-byte team column is eight 20-byte cells, and only the first six are blanked.
        EXPECT_EQ(TeamColumnBytes(dc.image, b), QByteArray(120, ' ') + QByteArray(40, '#')) << b;
    }
    EXPECT_EQ(MatrixBytes(dc.image), QByteArray(layout::NcaaMatrixSize, '#'));
    EXPECT_EQ(ImageBytes(dc.image, 0, layout::LeaderBoardBase), QByteArray(layout::LeaderBoardBase, '#'));
    // The Xpression rows are not rewritten by Clear.
    EXPECT_TRUE(sink->calls.isEmpty());
}

TEST_F(CycleNoDb, ClearSendsTheThreeBoardsToTheDeviceLink)
{
    host.leaderLines = 8;
    struct Case {
        OutputType type;
        int frames;
    };
    // Vireon sends each board's block and team column, 2 * 3 = 6 frames. White Way sends one
    // record per board. The other types send nothing over the link.
    const Case cases[] = {{OutputType::Vireon, 6}, {OutputType::WhiteWay, 3}, {OutputType::Barco, 0},
        {OutputType::File, 0}, {OutputType::Xml, 0}, {OutputType::Xpression, 0}, {OutputType::None, 0}};
    test::UdpFrameCapture capture(dc.link);
    for (const Case& c : cases) {
        MarkImage(dc.image);
        host.output = c.type;
        cycle.btnClearClick();
        QList<QByteArray> expected;
        for (int b = 1; b <= 3; ++b) {
            if (c.type == OutputType::Vireon)
                expected << VireonPacket(dc, layout::LeaderBoardBlock(b), layout::LeaderBoardSize)
                         << VireonPacket(dc, layout::LeaderTeamColumn(b), layout::LeaderTeamColumnSize);
            else if (c.type == OutputType::WhiteWay)
                expected << WhiteWayLeaderBoardRecord(dc, b);
        }
        ASSERT_EQ(expected.size(), c.frames);
        // When no frame is expected, the short wait only confirms that the link stayed quiet.
        EXPECT_EQ(capture.receive(c.frames, c.frames ? 10000 : 100), expected) << int(c.type);
    }
}

TEST_F(CycleNoDb, ClearReportsEachFailedSend)
{
    QStringList messages;
    dc.link.SetOutputErrorReporter(
        [&](const QString& caption, const QString& message) { messages << caption + "|" + message; });
    // Each of the three boards fails to send, so there is one message per board.
    host.output = OutputType::Vireon; // no port defined
    cycle.btnClearClick();
    const QString expected = QStringLiteral("Device Communication Error|Error sending event score\r\r")
        + DeviceErrorText(DevicePortNotDefined);
    EXPECT_EQ(messages, QStringList({expected, expected, expected}));
    // All three boards were still blanked.
    EXPECT_EQ(Title1(dc.image, 3), QByteArray(20, ' '));
}

// ---- With the meet database ------------------------------------------------

class CycleTest : public test::SuiteDbTest<CycleTest> {
protected:
    void SetUp() override
    {
        ORVANE_REQUIRE_TESTDB();
        // The callback builds the fixture and names the events in mixed case with lower-case short
        // names. The title and header tests check the upper-casing against these names.
        OpenSuiteDb(QStringLiteral("cycle"), [](QSqlDatabase& meetDb) {
            ASSERT_NO_THROW(test::CreateMeetFixture(meetDb));
            QSqlQuery q(meetDb);
            ASSERT_TRUE(q.exec("UPDATE Events SET Event1 = 'Vault', Event2 = 'Bars', Event3 = 'beam', "
                               "Event4 = 'Floor', Event5 = 'Extra', Ev1Short = 'vt', Ev2Short = 'UB', "
                               "Ev3Short = 'bb', Ev4Short = 'fx', Ev5Short = 'ex' WHERE EventID = 1"));
        });
        // An ASSERT inside the lambda only leaves the lambda, so this check is what stops SetUp.
        if (HasFatalFailure())
            return;
        ctx.meet = suiteDb;
        // The database may be shared across tests, so the rows a test adds are removed before each
        // test.
        test::ResetMeetFixture(ctx.meet);
        // The counter gives each test's local connection a new name.
        ctx.local = test::OpenMemoryDb(QStringLiteral("cycle_local_%1").arg(++counter));
        engine = std::make_unique<ResultsEngine>(ctx);
        cycle = std::make_unique<ResultCycle>(*engine, ctx, host, dc);
        MarkImage(dc.image);
    }
    void TearDown() override
    {
        // The cycle holds a reference to the engine, so it is destroyed first.
        cycle.reset();
        engine.reset();
        CloseConnection(ctx.local);
        ctx.meet = QSqlDatabase();
    }
    void add(int num, const QVariantMap& fields) { test::InsertRow(ctx.meet, "Gymnasts", Gymnast(num, fields)); }
    // `count` gymnasts with vault scores 9.9, 9.8, ... from number `first`.
    void addVault(int first, int count)
    {
        for (int i = 0; i < count; ++i)
            add(first + i, {{"E1Final", 9.9 - 0.1 * i}, {"E1S1", 9.0}});
    }

    static inline int counter = 0;
    test::TestDisplayContext dc;
    TestContext ctx;
    FakeHost host {dc};
    std::unique_ptr<ResultsEngine> engine;
    std::unique_ptr<ResultCycle> cycle;
};

TEST_F(CycleTest, BoardsTakeTheirOwnItemsInQueueOrderRoundAndRound)
{
    addVault(1, 2);
    host.queue = {EventScreen(1, "A"), EventScreen(2, "B"), EventScreen(1, "C")};
    cycle->btnStartClick();
    struct Step {
        QByteArray board1, board2;
        std::set<int> selected;
        int next1;
    };
    // Board 1 alternates between items 0 and 2, and board 2 shows item 1 every step. `selected`
    // holds the lines on show, and next1 points at the other board-1 item.
    const Step steps[] = {{"A", "B", {0, 1}, 2}, {"C", "B", {1, 2}, 0}, {"A", "B", {0, 1}, 2}, {"C", "B", {1, 2}, 0}};
    for (const Step& s : steps) {
        cycle->Timer1Timer();
        EXPECT_EQ(Title1(dc.image, 1), Padded(s.board1, 20));
        EXPECT_EQ(Title1(dc.image, 2), Padded(s.board2, 20));
        EXPECT_EQ(host.selected, s.selected);
        EXPECT_EQ(cycle->NextItem(1), s.next1);
        EXPECT_EQ(cycle->NextItem(2), 1);
        EXPECT_TRUE(cycle->Timer1()->isActive());
    }
    // Board 3 and the matrix had no items: never written.
    EXPECT_EQ(BoardBytes(dc.image, 3), QByteArray(471, '#'));
    EXPECT_EQ(TeamColumnBytes(dc.image, 3), QByteArray(160, '#'));
    EXPECT_EQ(MatrixBytes(dc.image), QByteArray(568, '#'));
    EXPECT_EQ(cycle->NextItem(3), -1);
    EXPECT_EQ(cycle->NextItem(4), -1);

    // A line appended while running joins its board's rotation.
    host.queue << EventScreen(2, "D");
    // Board 2's next item was already picked as index 1, so B shows once more before D.
    const QByteArray board2[] = {"B", "D", "B"};
    for (const QByteArray& t : board2) {
        cycle->Timer1Timer();
        EXPECT_EQ(Title1(dc.image, 2), Padded(t, 20));
    }

    // Stop leaves the boards and the selection; Start begins again from the
    // first line of every board.
    cycle->btnStopClick();
    EXPECT_FALSE(cycle->Timer1()->isActive());
    EXPECT_EQ(host.selected, std::set<int>({0, 1}));
    EXPECT_EQ(Title1(dc.image, 1), Padded("A", 20));
    EXPECT_EQ(Title1(dc.image, 2), Padded("B", 20));
    cycle->btnStartClick();
    // After the restart, board 1 begins again at A.
    cycle->Timer1Timer();
    EXPECT_EQ(Title1(dc.image, 1), Padded("A", 20));
    EXPECT_EQ(host.selected, std::set<int>({0, 1}));
}

TEST_F(CycleTest, ExactBoardBytesForAKnownResult)
{
    add(1, {{"E1Final", 9.5}, {"E1S1", 9.5}, {"First_Name", "Ann"}, {"Last_Name", "Lee"}});
    add(2, {{"E1Final", 9.25}, {"E1S1", 9.2}, {"First_Name", "Bea"}, {"Last_Name", "Kim"}, {"Gym", 20}});
    add(3, {{"E1Final", 10.0}, {"E1S1", 10.0}, {"First_Name", "Cy"}, {"Last_Name", "Day"}});
    host.queue = {EventScreen(2, "Level 4 Results")};
    cycle->btnStartClick();
    cycle->Timer1Timer();

    // The gymnasts are ranked by E1Final: 10.0, 9.5, 9.25. Each line is a 2-byte place, a 40-byte
    // "First Last" name and a 7-byte score, right-aligned.
    QByteArray board = Padded("Level 4 Results", 20) + Padded("VAULT", 10);
    board += Padded("1", 2) + Padded("Cy Day", 40) + " 10.000";
    board += Padded("2", 2) + Padded("Ann Lee", 40) + "  9.500";
    board += Padded("3", 2) + Padded("Bea Kim", 40) + "  9.250";
    board += QByteArray(5 * 49, ' ');
    board += QByteArray(49, '#'); // the ninth line position
    EXPECT_EQ(BoardBytes(dc.image, 2), board);
    // The team cells hold the gyms' short names for the three lines, and the five unused cells are
    // blanked.
    EXPECT_EQ(TeamColumnBytes(dc.image, 2), Padded("Ten", 20) + Padded("Ten", 20) + Padded("Twenty", 20) + QByteArray(100, ' '));
    EXPECT_EQ(BoardBytes(dc.image, 1), QByteArray(471, '#'));
    EXPECT_EQ(TeamColumnBytes(dc.image, 1), QByteArray(160, '#'));
}

TEST_F(CycleTest, TitlesOfEachKindOfScreen)
{
    add(1, {{"E1Final", 9.5}, {"E1S1", 9.5}, {"AA", 37.5}, {"First_Name", "Ann"}, {"Last_Name", "Lee"}});
    add(2, {{"E1Final", 9.0}, {"E1S1", 9.0}, {"AA", 36.0}, {"Gym", 20}});
    struct Case {
        QString item;
        QByteArray title1, title2;
        QByteArray firstName; // name field of line 1
    };
    // An empty event title becomes "Event Results for:", and event -1 labelled "AA" gives
    // ALL-AROUND. In "bÄlken x" only the ASCII letters change case. A team screen gets "Team
    // Results" and a blank second title when untitled, and "TEAM RANK" when it has a title. Its
    // lines show gyms, Ten first with 9.5 against 9.0.
    const Case cases[] = {
        {EventScreen(1, ""), "Event Results for:", "VAULT", "Ann Lee"},
        {EventScreen(1, "Finals"), "Finals", "VAULT", "Ann Lee"},
        {EventScreen(1, "", -1, "AA"), "Event Results for:", "ALL-AROUND", "Ann Lee"},
        {EventScreen(1, "", 1, QString::fromUtf8("bÄlken x")), "Event Results for:", "BÄLKEN X", "Ann Lee"},
        {TeamScreen(1, ""), "Team Results", "", "Ten"},
        {TeamScreen(1, "Teams L4"), "Teams L4", "TEAM RANK", "Ten"},
    };
    for (const Case& c : cases) {
        MarkImage(dc.image);
        host.queue = {c.item};
        cycle->btnStartClick();
        cycle->Timer1Timer();
        // The second title is compared as Latin-1 bytes, so the Ä stays one byte.
        const QByteArray t2 = QString::fromUtf8(c.title2).toLatin1();
        EXPECT_EQ(BoardBytes(dc.image, 1).left(30), Padded(c.title1, 20) + Padded(t2, 10)) << c.item.toStdString();
        EXPECT_EQ(LineField(dc.image, 1, 1, layout::board::Name), Padded(c.firstName, 40)) << c.item.toStdString();
        EXPECT_EQ(TeamCell(dc.image, 1, 1), Padded("Ten", 20));
        EXPECT_EQ(TeamCell(dc.image, 1, 2), Padded("Twenty", 20));
        EXPECT_EQ(LineField(dc.image, 1, 3, layout::board::Place), "  ");
        cycle->btnStopClick();
    }
}

TEST_F(CycleTest, PagesOfLinesThenTheNextScreenIsRankedAfresh)
{
    addVault(1, 11);
    host.queue = {EventScreen(1, "P")};
    cycle->btnStartClick();

    cycle->Timer1Timer(); // lines 1 to 8
    for (int k = 1; k <= 8; ++k)
        EXPECT_EQ(LineField(dc.image, 1, k, layout::board::Name), Padded(QStringLiteral("F%1 L%1").arg(k).toLatin1(), 40));
    // After a full page of 8 lines the screen still has lines left, so no reload is needed yet.
    EXPECT_EQ(cycle->LinePos(1), 8);
    EXPECT_FALSE(cycle->NeedLoad(1));

    // New scores arrive; the page in hand does not change.
    add(20, {{"E1Final", 9.95}, {"E1S1", 9.0}});
    cycle->Timer1Timer(); // lines 9 to 11, five blank slots
    for (int k = 1; k <= 3; ++k) {
        EXPECT_EQ(LineField(dc.image, 1, k, layout::board::Place), Padded(QByteArray::number(8 + k), 2));
        EXPECT_EQ(TeamCell(dc.image, 1, k), Padded("Ten", 20));
    }
    for (int k = 4; k <= 8; ++k) {
        EXPECT_EQ(ImageBytes(dc.image, layout::LeaderBoardBlock(1) + layout::board::Line(k), 49), QByteArray(49, ' ')) << k;
        EXPECT_EQ(TeamCell(dc.image, 1, k), QByteArray(20, ' '));
    }
    // The last page has been shown, so the next step ranks the screen again.
    EXPECT_TRUE(cycle->NeedLoad(1));

    cycle->Timer1Timer(); // the one screen again, ranked with the new score
    EXPECT_EQ(LineField(dc.image, 1, 1, layout::board::Name), Padded("F20 L20", 40));
    EXPECT_EQ(LineField(dc.image, 1, 1, layout::board::Score), "  9.950");

    // "Leader Lines" lowered to 5: later pages write five slots, 6 to 8 stay.
    host.leaderLines = 5;
    cycle->Timer1Timer();
    EXPECT_EQ(LineField(dc.image, 1, 1, layout::board::Name), Padded("F8 L8", 40)); // line 9 of 12
    EXPECT_EQ(LineField(dc.image, 1, 4, layout::board::Name), Padded("F11 L11", 40));
    EXPECT_EQ(LineField(dc.image, 1, 5, layout::board::Name), Padded(QByteArray(), 40));
    EXPECT_EQ(LineField(dc.image, 1, 6, layout::board::Name), Padded("F5 L5", 40)); // the page before
    EXPECT_EQ(LineField(dc.image, 1, 8, layout::board::Name), Padded("F7 L7", 40));
}

TEST_F(CycleTest, AScreenWithoutLinesShowsItsTitlesForOneStep)
{
    addVault(1, 2);
    host.queue = {EventScreen(1, "Empty", 2, "Bars"), EventScreen(1, "Full")};
    cycle->btnStartClick();
    cycle->Timer1Timer();
    // Nobody has a Bars score, so this step shows the titles over blank lines and a blank team
    // column.
    EXPECT_EQ(BoardBytes(dc.image, 1).left(30), Padded("Empty", 20) + Padded("BARS", 10));
    EXPECT_EQ(BoardBytes(dc.image, 1).mid(30, 8 * 49), QByteArray(8 * 49, ' '));
    EXPECT_EQ(TeamColumnBytes(dc.image, 1), QByteArray(160, ' '));
    EXPECT_TRUE(cycle->NeedLoad(1));
    cycle->Timer1Timer();
    EXPECT_EQ(Title1(dc.image, 1), Padded("Full", 20));
    EXPECT_EQ(LineField(dc.image, 1, 2, layout::board::Name), Padded("F2 L2", 40));
}

TEST_F(CycleTest, NcaaMatrixHeadersRowsAndBlankZeroScores)
{
    // Gym 10: two gymnasts on three events; gym 20: one gymnast on vault.
    const QVariantMap flags {{"E1Flag", true}, {"E2Flag", true}, {"E3Flag", true}, {"E4Flag", true}};
    QVariantMap a = flags, b = flags, c = flags;
    a.insert({{"E1Final", 9.5}, {"E2Final", 9.25}, {"E3Final", 9.0}});
    b.insert({{"E1Final", 9.0}, {"E2Final", 9.0}, {"E3Final", 8.5}});
    c.insert({{"E1Final", 9.75}, {"Gym", 20}});
    add(1, a);
    add(2, b);
    add(3, c);
    host.queue = {TeamScreen(4, "", true)};
    host.output = OutputType::WhiteWay;
    test::UdpFrameCapture capture(dc.link);
    cycle->btnStartClick();
    cycle->Timer1Timer();

    // Headers are the upper-cased name padded to 6 plus the short name. The short names start
    // lower case and are upper-cased at offsets 6, 22 and 30 ("UB" already is). With four events,
    // the fifth event and the sixth header are blank.
    QByteArray matrix = "VAULT vtBARS  UBBEAM  bbFLOOR fx" + QByteArray(16, ' ');
    matrix.replace(6, 2, "VT").replace(22, 2, "BB").replace(30, 2, "FX"); // upper-cased
    // For gym 10, vault 9.5 + 9.0 = 18.5, bars 9.25 + 9.0 = 18.25 and beam 9.0 + 8.5 = 17.5, a
    // total of 54.25. Floor and the two unused columns are blank. Gym 20 has only vault 9.75, so
    // its other cells are blank.
    matrix += Padded("1", 2) + Padded("Ten", 20) + " 54.250" + "18.500" + "18.250" + "17.500" + QByteArray(18, ' ');
    matrix += Padded("2", 2) + Padded("Twenty", 20) + "  9.750" + "9.750 " + QByteArray(30, ' ');
    matrix += QByteArray(6 * 65, ' ');
    EXPECT_EQ(MatrixBytes(dc.image), matrix);
    // The leader boards are untouched; the matrix is sent.
    EXPECT_EQ(BoardBytes(dc.image, 1), QByteArray(471, '#'));
    // Only the matrix record arrives, because no leader board was loaded.
    EXPECT_EQ(capture.receive(1), QList<QByteArray>({WhiteWayNcaaMatrixRecord(dc)}));
}

TEST_F(CycleTest, EachOutputTypeGetsItsSenders)
{
    addVault(1, 2);
    for (int i = 1; i <= 2; ++i)
        test::InsertRow(
            ctx.meet, "Gymnasts", Gymnast(10 + i, {{"Gym", 10 * i}, {"E1Flag", true}, {"E1Final", 9.0 + 0.1 * i}}));
    host.queue = {EventScreen(3, "L"), TeamScreen(4, "M", true), EventScreen(1, "K")};
    auto xpression = std::make_shared<RecordingSink>(dc);
    host.installed[OutputType::Xpression] = xpression;
    test::UdpFrameCapture capture(dc.link);
    const OutputType types[] = {OutputType::Vireon, OutputType::WhiteWay, OutputType::Xpression, OutputType::Barco,
        OutputType::File, OutputType::Xml, OutputType::None};
    for (OutputType type : types) {
        xpression->calls.clear();
        host.output = type;
        // Start and Stop around one step means each type begins from the first item of every
        // board, and one step loads boards 1, 3 and 4.
        cycle->btnStartClick();
        cycle->Timer1Timer();
        cycle->btnStopClick();
        QList<QByteArray> expected;
        QStringList sinkCalls;
        // Vireon sends boards in order 1 then 3, each as block and team column, then the 568-byte
        // matrix in two packets of 308 and 260. White Way sends one record per board and one for
        // the matrix, and the Xpression sink is given boards 1 and 3.
        if (type == OutputType::Vireon)
            expected = {VireonPacket(dc, layout::LeaderBoardBlock(1), 471), VireonPacket(dc, layout::LeaderTeamColumn(1), 160),
                VireonPacket(dc, layout::LeaderBoardBlock(3), 471), VireonPacket(dc, layout::LeaderTeamColumn(3), 160),
                VireonPacket(dc, layout::NcaaMatrixBase, 308), VireonPacket(dc, layout::NcaaMatrixBase + 308, 260)};
        else if (type == OutputType::WhiteWay)
            expected = {WhiteWayLeaderBoardRecord(dc, 1), WhiteWayLeaderBoardRecord(dc, 3), WhiteWayNcaaMatrixRecord(dc)};
        else if (type == OutputType::Xpression)
            sinkCalls = {"board 1", "board 3"}; // no matrix
        EXPECT_EQ(capture.receive(int(expected.size()), expected.isEmpty() ? 100 : 2000), expected) << int(type);
        EXPECT_EQ(xpression->calls, sinkCalls) << int(type);
    }
}

// The Xpression tables of tools/xpression, one statement each.
QStringList XpressionTableStatements()
{
    return test::SqlScriptStatements(QStringLiteral(XPRESSION_TABLES_SQL));
}

TEST_F(CycleTest, XpressionRowsFollowEveryStepButNotClear)
{
    const QStringList statements = XpressionTableStatements();
    ASSERT_EQ(statements.size(), 2);
    QSqlQuery q(ctx.meet);
    for (const QString& statement : statements)
        ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
    // The table may hold rows from earlier runs on the same database, so it is emptied first.
    ASSERT_TRUE(q.exec("DELETE FROM leaderboard"));
    // The Xpression output logs in to the test server and the scratch database, so it writes into
    // the same leaderboard table the test reads.
    dc.xpression.accountSource = [] {
        return XpressionAccount {QStringLiteral("%1:%2").arg(test::testDb().host).arg(test::testDb().port),
            scratch->name(), test::testDb().user, test::testDb().password};
    };
    struct Reset {
        DisplayContext& dc;
        // The board connection is closed when the test leaves, even when an ASSERT returns early.
        ~Reset() { dc.Board().Close(); }
    } reset {dc};
    const auto rows = [&] {
        QStringList out;
        QSqlQuery r(ctx.meet);
        EXPECT_TRUE(r.exec("SELECT position, `rank`, place, name, score, title1, title2 FROM leaderboard "
                           "WHERE program = 'A' ORDER BY position, `rank`"));
        while (r.next())
            out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(),
                           r.value(4).toString(), r.value(5).toString(), r.value(6).toString());
        return out;
    };

    addVault(1, 2);
    host.output = OutputType::Xpression;
    host.queue = {EventScreen(2, "Vault L4"), TeamScreen(4, "", true)};
    cycle->btnStartClick();
    cycle->Timer1Timer();
    QStringList written = rows();
    // There are 8 rows for each of boards 1 to 3, ordered by position, so board 2 is rows 8 to 15.
    // The matrix screen adds no rows.
    ASSERT_EQ(written.size(), 24);
    EXPECT_EQ(written[8], "2|1|1|F1 L1|9.900|Vault L4|VAULT");
    EXPECT_EQ(written[9], "2|2|2|F2 L2|9.800|Vault L4|VAULT");
    // Rank 3 has no gymnast but keeps both titles.
    EXPECT_EQ(written[10], "2|3||||Vault L4|VAULT");
    // Boards 1 and 3 were not written by the cycle: the marker shows.
    EXPECT_TRUE(written[0].endsWith(QString(20, '#') + "|" + QString(10, '#'))) << written[0].toStdString();

    cycle->btnClearClick();
    // Clear blanks the image but leaves the rows as the last step wrote them.
    EXPECT_EQ(rows(), written);
    EXPECT_EQ(Title1(dc.image, 2), QByteArray(20, ' '));
}

TEST_F(CycleTest, AFailedSendIsShownAndTheStepGoesOn)
{
    addVault(1, 1);
    host.queue = {EventScreen(1, "A"), EventScreen(2, "B")};
    host.output = OutputType::WhiteWay; // no port defined
    QStringList messages;
    dc.link.SetOutputErrorReporter([&](const QString& caption, const QString& message) {
        messages << caption + "|" + message;
        // The timer stays off while the operator reads the message.
        EXPECT_FALSE(cycle->Timer1()->isActive());
    });
    cycle->btnStartClick();
    cycle->Timer1Timer();
    const QString expected = QStringLiteral("Device Communication Error|Error sending event score\r\r")
        + DeviceErrorText(DevicePortNotDefined);
    // Both loaded boards fail to send, and each gets its own message. The step still writes board
    // 2, and the timer runs again afterwards.
    EXPECT_EQ(messages, QStringList({expected, expected}));
    EXPECT_EQ(Title1(dc.image, 2), Padded("B", 20));
    EXPECT_TRUE(cycle->Timer1()->isActive());
}

TEST_F(CycleTest, AnExceptionEndsTheStepAndStopsTheCycle)
{
    addVault(1, 1);
    QString broken = TeamScreen(2, "X");
    broken.replace("[Team][1]", "[Team][one]"); // event group not a number
    host.queue = {EventScreen(1, "A"), broken, EventScreen(3, "C")};
    cycle->btnStartClick();
    // Only the calls made after Start count, so the stop on failure shows alone.
    host.runningCalls.clear();
    EXPECT_THROW(cycle->Timer1Timer(), AppError);
    EXPECT_FALSE(cycle->Timer1()->isActive());
    // Board 1 was loaded before the broken board-2 item threw.
    EXPECT_EQ(Title1(dc.image, 1), Padded("A", 20));
    EXPECT_EQ(BoardBytes(dc.image, 3), QByteArray(471, '#')); // the step ended before board 3
    // Stopped as by "Stop": the buttons show the stopped state again.
    EXPECT_FALSE(cycle->Running());
    EXPECT_EQ(host.runningCalls, QList<bool>({false}));

    // A database error in a loader does the same.
    host.queue = {EventScreen(1, "A", 9)};
    cycle->btnStartClick();
    host.runningCalls.clear();
    EXPECT_ANY_THROW(cycle->Timer1Timer());
    EXPECT_FALSE(cycle->Timer1()->isActive());
    EXPECT_FALSE(cycle->Running());
    EXPECT_EQ(host.runningCalls, QList<bool>({false}));
}

TEST_F(CycleTest, OutOfRangeInputsStayInsideTheirAreas)
{
    addVault(1, 11);
    struct Case {
        const char* what;
        QString item;
        int leaderLines;
    };
    TeamItem missingGroup;
    missingGroup.Board = 4;
    missingGroup.EventGroup = 99;
    missingGroup.MeetID = 1;
    missingGroup.NCAA = missingGroup.NCAAGrid = true;
    const Case cases[] = {
        {"event screen on board 4", EventScreen(4, "X"), 8},
        {"event group that is gone", ComposeTeamItem(missingGroup), 8},
        {"more leader lines than a board has", EventScreen(1, "Y"), 12},
    };
    for (const Case& c : cases) {
        MarkImage(dc.image);
        host.queue = {c.item};
        host.leaderLines = c.leaderLines;
        cycle->btnStartClick();
        // Even bad inputs may not throw from the step.
        ASSERT_NO_THROW(cycle->Timer1Timer()) << c.what;
        QByteArray image(dc.image.data(), DisplayImageSize);
        // Only the areas the cycle owns may change.
        image.replace(layout::LeaderBoardBlock(1), 422, QByteArray(422, '#'));
        image.replace(layout::LeaderTeamColumn(1), layout::LeaderTeamColumnSize, QByteArray(160, '#'));
        image.replace(layout::NcaaMatrixBase, layout::NcaaMatrixSize, QByteArray(568, '#'));
        EXPECT_EQ(image, QByteArray(DisplayImageSize, '#')) << c.what;
        cycle->btnStopClick();
    }
    // The gone group: every header blank, no rows.
    EXPECT_EQ(MatrixBytes(dc.image).left(48), QByteArray(48, '#')); // last case was a leader board
    MarkImage(dc.image);
    host.queue = {ComposeTeamItem(missingGroup)};
    host.leaderLines = 8;
    cycle->btnStartClick();
    cycle->Timer1Timer();
    EXPECT_EQ(MatrixBytes(dc.image), QByteArray(568, ' '));
    // An event screen on board 4 is passed over each step.
    host.queue = {EventScreen(4, "X")};
    // Stop and then Start, so the new queue is read from its first line.
    cycle->btnStopClick();
    cycle->btnStartClick();
    MarkImage(dc.image);
    cycle->Timer1Timer();
    // The board-4 event screen is never loaded, so it still needs loading and the image keeps
    // every marker.
    EXPECT_TRUE(cycle->NeedLoad(4));
    EXPECT_EQ(QByteArray(dc.image.data(), DisplayImageSize), QByteArray(DisplayImageSize, '#'));
}

TEST_F(CycleTest, TheTimerRunsTheSteps)
{
    addVault(1, 1);
    host.queue = {EventScreen(1, "T")};
    cycle->btnStartClick();
    // The interval is shortened so the real timer fires within the wait. Events are processed
    // until the title shows, for at most 30 s.
    cycle->Timer1()->setInterval(5);
    QElapsedTimer clock;
    clock.start();
    while (Title1(dc.image, 1) != Padded("T", 20) && clock.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(Title1(dc.image, 1), Padded("T", 20));
    EXPECT_TRUE(cycle->Timer1()->isActive());
    cycle->btnStopClick();
}

// A step that fails on the cycle's own timer: the cycle stops, and the error
// reaches the application's handler from the timer without crossing Qt's
// delivery.
TEST_F(CycleTest, AStepThatFailsOnTheTimerReachesTheHandler)
{
    addVault(1, 1);
    QString broken = TeamScreen(2, "X");
    broken.replace("[Team][1]", "[Team][one]");
    struct Case {
        const char* name;
        QStringList queue;
    };
    const Case cases[] = {
        {"an item field that is not a number", {EventScreen(1, "A"), broken}},
        {"a screen the database cannot load", {EventScreen(1, "A", 9)}},
    };
    // The count from the test application must not change, so the errors reach the handler without
    // passing through Qt's delivery.
    const int before = test::testApp().ExceptionsThroughDelivery();
    for (const Case& c : cases) {
        QList<std::pair<QObject*, QString>> handled;
        test::ScopedSlotExceptionHandler handler(
            [&](QObject* sender, std::exception_ptr e) { handled.append({sender, ExceptionMessage(e)}); });
        QString expected;
        // A direct step first gives the message to expect, and the same queue is then run again by
        // the timer.
        try {
            host.queue = c.queue;
            cycle->btnStartClick();
            cycle->Timer1Timer();
        } catch (...) {
            expected = ExceptionMessage(std::current_exception());
        }
        ASSERT_FALSE(expected.isEmpty()) << c.name;
        host.queue = c.queue;
        cycle->btnStartClick();
        cycle->Timer1()->setInterval(5);
        QElapsedTimer clock;
        clock.start();
        while (handled.isEmpty() && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(handled.size(), 1) << c.name;
        // The handler is told the failure came from the cycle's own timer.
        EXPECT_EQ(handled[0].first, cycle->Timer1()) << c.name;
        EXPECT_EQ(handled[0].second, expected) << c.name;
        EXPECT_FALSE(cycle->Running()) << c.name;
        EXPECT_FALSE(cycle->Timer1()->isActive()) << c.name;
    }
    EXPECT_EQ(test::testApp().ExceptionsThroughDelivery(), before);
}

} // namespace
