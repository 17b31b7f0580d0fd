#include "display/score_poller.h"
#include "platform/errors.h"
#include "database/meet_client.h"
#include "queue_db_fixture.h"

#include <gmock/gmock.h>

namespace orvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using PollerTest = QueueDbTest;

TEST_F(PollerTest, OlderRowFirstNewerOneTickAfterTheDisplayPeriod)
{
    addScoreApp();
    addGymnast(11);
    addGymnast(12);
    // The newer row is queued first: the order is the stamp's, not the id's.
    const int newer = queue(Group1, 2, "1", 30, 12, 9.125);
    const int older = queue(Group1, 2, "1", 10, 11, 9.5);

    const std::int64_t t0 = clock;
    EXPECT_THAT(only(tick(), "send"), ElementsAre("send 2/1 11"));
    EXPECT_EQ(status.row(2, 1), (RowStatus {"11", "9.500", "1"}));
    EXPECT_EQ(queueDone(), (std::set<std::pair<int, int>> {{4, older}}));
    const TDisplay_Data& shown = writer.sent.back();
    EXPECT_EQ(shown.FName, "First11");
    EXPECT_EQ(shown.LName, "Last11");
    EXPECT_EQ(shown.ShortName, "C11");
    EXPECT_EQ(shown.Session, "1");
    EXPECT_EQ(shown.EventID, Group1);
    EXPECT_NEAR(shown.Start, 5.8, 1e-6);
    EXPECT_DOUBLE_EQ(shown.DBonus, -99);
    EXPECT_DOUBLE_EQ(shown.Judge1, 0); // null reads as 0

    // Sent once, never blanked while on show; the next row goes up in the
    // first tick after the 60 seconds passed.
    std::int64_t newerAt = 0;
    for (int i = 0; i < 20 && newerAt == 0; ++i) {
        const std::int64_t at = clock;
        const QStringList calls = tick();
        EXPECT_THAT(only(calls, "blank 2/"), IsEmpty());
        if (!only(calls, "send").isEmpty()) {
            EXPECT_THAT(only(calls, "send"), ElementsAre("send 2/1 12"));
            newerAt = at;
        }
    }
    EXPECT_EQ(newerAt - t0, 64000);
    EXPECT_EQ(status.row(2, 1), (RowStatus {"12", "9.125", "0"}));
    EXPECT_EQ(queueDone(), (std::set<std::pair<int, int>> {{4, older}, {4, newer}}));
}

TEST_F(PollerTest, IdleSlotBlankedFromIntervalMaxOnEveryTick)
{
    addScoreApp();
    addGymnast(11);
    queue(Group1, 1, "1", 0, 11);
    const std::int64_t t0 = clock;
    tick();
    std::vector<std::int64_t> blanks;
    for (int i = 0; i < 48; ++i) {
        const std::int64_t at = clock;
        if (at - t0 == 180000) { // the status shows the score until the blank
            EXPECT_EQ(status.row(1, 1).EditNum, "11");
        }
        if (only(tick(), "blank 1/1").size() == 1)
            blanks.push_back(at - t0);
    }
    EXPECT_EQ(blanks, (std::vector<std::int64_t> {180000, 184000, 188000, 192000}));
    EXPECT_EQ(status.row(1, 1), RowStatus {});
}

TEST_F(PollerTest, RowWithoutGymnastOrGymIsNeverTaken)
{
    addScoreApp();
    addGymnast(21, /*withGym=*/false);
    queue(Group1, 1, "1", 0, 21); // gymnast without a gym
    queue(Group1, 2, "1", 0, 22); // no gymnast at all
    for (int i = 0; i < 20; ++i)
        EXPECT_THAT(only(tick(), "send"), IsEmpty());
    EXPECT_THAT(queueDone(), IsEmpty());
    EXPECT_EQ(status.row(1, 1), RowStatus {});
}

// The rows no tick can take are named by the rows the tick reads: per
// event, in queue order, as the last tick that read the event found them.
TEST_F(PollerTest, RowsWithoutGymnastOrGymAreNamedPerEvent)
{
    addScoreApp();
    addGymnast(21, /*withGym=*/false);
    addGymnast(23);
    queue(Group1, 1, "1", 1, 21); // gymnast without a gym
    queue(Group1, 1, "1", 2, 22); // no gymnast at all
    queue(Group1, 2, "1", 3, 22);
    queue(Group1, 3, "1", 4, 23); // taken
    queue(Group2, 1, "1", 5, 24); // side 2's
    EXPECT_THAT(only(tick(), "send"), ElementsAre("send 3/1 23"));
    EXPECT_THAT(poller->UnjoinedNumbers(1, 1), ElementsAre(21, 22));
    EXPECT_THAT(poller->UnjoinedNumbers(2, 1), ElementsAre(22));
    EXPECT_THAT(poller->UnjoinedNumbers(3, 1), IsEmpty());
    EXPECT_THAT(poller->UnjoinedNumbers(1, 2), IsEmpty()); // side 2 has not ticked
    tick(2);
    EXPECT_THAT(poller->UnjoinedNumbers(1, 2), ElementsAre(24));

    // Entered late, the gymnast's score goes up and is no longer named; the
    // event on show is not read, and keeps what was found for it.
    addGymnast(22);
    queue(Group1, 3, "1", 6, 22);
    EXPECT_THAT(only(tick(), "send"), ElementsAre("send 1/1 22", "send 2/1 22"));
    EXPECT_THAT(poller->UnjoinedNumbers(1, 1), ElementsAre(21));
    EXPECT_THAT(poller->UnjoinedNumbers(2, 1), IsEmpty());
    EXPECT_THAT(poller->UnjoinedNumbers(3, 1), IsEmpty());

    // Scoring starts again: found afresh.
    poller->Restart();
    EXPECT_THAT(poller->UnjoinedNumbers(1, 1), IsEmpty());
    EXPECT_THAT(poller->UnjoinedNumbers(1, 2), IsEmpty());
}

// A held event (box cleared or row paused) keeps its rows; released, they
// come up in order, one per display period.
struct HoldCase {
    const char* name;
    void (*hold)(GeneratorState&, ScoringChoices&, bool held);
};
void PrintTo(const HoldCase& c, std::ostream* os)
{
    *os << c.name;
}
class HeldEventTest : public PollerTest, public ::testing::WithParamInterface<HoldCase> { };

TEST_P(HeldEventTest, KeepsItsRowsUntilReleased)
{
    addScoreApp();
    addGymnast(31);
    addGymnast(32);
    const int first = queue(Group1, 3, "1", 1, 31);
    const int second = queue(Group1, 3, "1", 2, 32);
    GetParam().hold(dc.generator, choices, true);
    for (int i = 0; i < 5; ++i)
        EXPECT_THAT(only(tick(), "send"), IsEmpty());
    EXPECT_THAT(queueDone(), IsEmpty());
    EXPECT_EQ(status.row(3, 1), RowStatus {});

    GetParam().hold(dc.generator, choices, false);
    EXPECT_THAT(only(tick(), "send"), ElementsAre("send 3/1 31"));
    EXPECT_EQ(queueDone(), (std::set<std::pair<int, int>> {{4, first}}));
    int ticks = 1;
    while (only(tick(), "send").isEmpty() && ticks < 30)
        ++ticks;
    EXPECT_EQ(ticks, 16); // 64 s later
    EXPECT_EQ(queueDone(), (std::set<std::pair<int, int>> {{4, first}, {4, second}}));
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldEventTest,
    ::testing::Values(
        HoldCase {"EventBoxCleared", [](GeneratorState& g, ScoringChoices&, bool held) { g.setChkEvent(3, 1, !held); }},
        HoldCase {"RowPaused", [](GeneratorState&, ScoringChoices& c, bool held) { c.side(1).paused[2] = held; }}),
    [](const auto& info) { return std::string(info.param.name); });

// One row per event, each in its own session: which events take theirs.
TEST_F(PollerTest, PrimarySessionBoxDecidesWhetherSessionsFilter)
{
    struct Case {
        const char* name;
        std::array<QString, 4> boxes;
        std::vector<int> takenEvents;
    };
    const Case cases[] = {
        {"all empty", {"", "", "", ""}, {1, 2, 3, 4}},
        {"only additional boxes", {"", "2", "3", ""}, {1, 2, 3, 4}},
        {"primary alone", {"2", "", "", ""}, {2}},
        {"primary and two additional", {"1", "", "3", "O'K"}, {1, 3, 4}},
        {"quote matched exactly", {"O'K", "", "", ""}, {4}},
        {"quote cannot widen the condition", {"1' or '1'='1", "x') or ('1'='1", "", ""}, {}},
    };
    addScoreApp();
    const char* sessions[] = {"1", "2", "3", "O'K"};
    for (int e = 1; e <= 4; ++e) {
        addGymnast(40 + e);
        queue(Group1, e, QString::fromLatin1(sessions[e - 1]), e, 40 + e);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM QueueDone"));
        poller->ResetDisplayTimes();
        choices.side(1).sessions = c.boxes;
        std::vector<int> taken;
        for (const QString& call : only(tick(), "send"))
            taken.push_back(call.mid(5, 1).toInt());
        EXPECT_EQ(taken, c.takenEvents);
        EXPECT_EQ(int(queueDone().size()), int(c.takenEvents.size()));
    }
}

TEST_F(PollerTest, QueueQueryBindsEveryValue)
{
    const std::array<std::optional<std::int64_t>, 6> above = {std::nullopt, 7};
    KnownRows known {};
    known[0] = 4;
    const QueueQuery q
        = BuildSideQueueQuery(3, 9, {"A'B", "", "C", ""}, above, {IdRange {10, 20}, IdRange {}}, known);
    EXPECT_FALSE(q.sql.contains("A'B"));
    EXPECT_EQ(q.sql.count('?'), q.values.size());
    const QVariantList perEvent = {-1, qint64(0), 2, qint64(7), -1, qint64(0), -1, qint64(0), -1, qint64(0), -1,
        qint64(0)};
    QVariantList knownValues;
    for (std::int64_t id : known)
        knownValues << qint64(id);
    EXPECT_EQ(q.values,
        QVariantList({qint64(7)}) + knownValues + QVariantList({3, 9, "A'B", "C"}) + perEvent + knownValues
            + QVariantList({qint64(10), qint64(20), qint64(10), qint64(10), qint64(20), 3, 9, "A'B", "C"}) + knownValues
            + QVariantList({qint64(10), qint64(20)})
            + QVariantList({qint64(0), qint64(0), qint64(0), qint64(0), qint64(0), 3, 9, "A'B", "C"}) + knownValues
            + QVariantList({qint64(0), qint64(0)}));
    EXPECT_FALSE(BuildSideQueueQuery(3, 9, {"", "B", "C", "D"}, above).sql.contains("s.Session ="));
    EXPECT_FALSE(BuildQueueMarkQuery(3, 9, {"", "B", "C", "D"}, 0, 5).sql.contains("Session"));
}

TEST_F(PollerTest, FailedQueueDoneWriteShowsNothingAndTheNextTickTakesTheScoreOnce)
{
    addScoreApp();
    addGymnast(51);
    const int id = queue(Group1, 1, "1", 0, 51);
    exec(QStringLiteral("CREATE TRIGGER refuse_done BEFORE INSERT ON QueueDone FOR EACH ROW"
                        " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'"));
    try {
        poller->Tick(1);
        FAIL() << "the refused insert must raise";
    } catch (const QueueWriteError& e) {
        EXPECT_EQ(e.code(), 0);
    }
    EXPECT_THAT(writer.take(), IsEmpty()); // the error ended the tick
    EXPECT_EQ(status.row(1, 1), RowStatus {});
    clock += 4000;
    exec(QStringLiteral("DROP TRIGGER refuse_done"));

    // Nothing of the failed tick is sent; the score is taken afresh, once.
    QStringList sent = only(tick(), "send");
    EXPECT_THAT(sent, ElementsAre("send 1/1 51"));
    EXPECT_EQ(queueDone(), (std::set<std::pair<int, int>> {{4, id}}));
    for (int i = 0; i < 60; ++i)
        sent += only(tick(), "send");
    EXPECT_THAT(sent, ElementsAre("send 1/1 51"));
}

// Something happens to the tick's QueueDone write after the queue was read:
// every score of the tick reaches the boards once over the next four minutes,
// and a score another copy of the program consumed never does.
TEST_F(PollerTest, EveryScoreOfATickIsShownOnceWhateverHappensToItsWrite)
{
    struct Case {
        const char* name;
        // Run between the read and the write, on the tick's second row.
        std::function<void(QSqlDatabase& other, int row)> during;
        QString release; // statement of `other` after the tick
        bool rowShown; // the second row is shown
        bool tickFails;
    };
    const Case cases[] = {
        {"backup's read lock",
            [](QSqlDatabase& other, int) { QSqlQuery(other).exec(QStringLiteral("FLUSH TABLES WITH READ LOCK")); },
            QStringLiteral("UNLOCK TABLES"), true, true},
        {"queue row held by a station",
            [](QSqlDatabase& other, int row) {
                QSqlQuery(other).exec(QStringLiteral("START TRANSACTION"));
                QSqlQuery(other).exec(
                    QStringLiteral("SELECT DataID FROM ScoreQueue WHERE DataID = %1 FOR UPDATE").arg(row));
            },
            QStringLiteral("ROLLBACK"), true, true},
        {"queue row deleted",
            [](QSqlDatabase& other, int row) {
                QSqlQuery(other).exec(QStringLiteral("DELETE FROM ScoreQueue WHERE DataID = %1").arg(row));
            },
            {}, false, false},
        {"this program's ScoreApps row deleted",
            [](QSqlDatabase& other, int) { QSqlQuery(other).exec(QStringLiteral("DELETE FROM ScoreApps")); },
            QStringLiteral("INSERT INTO ScoreApps (AppID, AppName) VALUES (4, 'Orvane')"), true, true},
        {"row consumed by another copy",
            [](QSqlDatabase& other, int row) {
                QSqlQuery(other).exec(QStringLiteral("INSERT INTO QueueDone (AppID, DataID) VALUES (4, %1)").arg(row));
            },
            {}, false, false},
    };
    // The program's session: a lock wait ends as an ordinary error. (A
    // backup's lock held by another test on the same server may end a tick
    // too: such a tick is tried again, as the program does.)
    QSqlDatabase session = scratch->connect();
    LimitLockWaits(session, MeetServerSettings::DefaultReadTimeoutSeconds);
    poller->SetDatabase(session);
    auto tickOrRetry = [&] {
        try {
            poller->Tick(1);
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.code(), 0) << e.what();
        }
        clock += 4000;
        return only(writer.take(), "send");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyQueueTables();
        poller->ResetDisplayTimes();
        addScoreApp();
        for (int num : {61, 62, 63})
            addGymnast(num);
        const int first = queue(Group1, 1, "1", 1, 61);
        const int second = queue(Group1, 2, "1", 2, 62);
        const int third = queue(Group1, 3, "1", 3, 63);
        QSqlDatabase other = scratch->connect();
        poller->betweenReadAndWrite = [&] { c.during(other, second); };
        bool failed = false;
        try {
            poller->Tick(1);
        } catch (const QueueWriteError& e) {
            failed = true;
            EXPECT_EQ(e.code(), 0) << e.what();
        }
        poller->betweenReadAndWrite = nullptr;
        if (c.tickFails) {
            EXPECT_TRUE(failed);
        }
        if (!c.release.isEmpty()) {
            EXPECT_TRUE(QSqlQuery(other).exec(c.release));
        }
        clock += 4000;
        QStringList sent = only(writer.take(), "send");
        for (int i = 0; i < 60; ++i) // four minutes
            sent += tickOrRetry();
        sent.sort();
        if (c.rowShown) {
            EXPECT_THAT(sent, ElementsAre("send 1/1 61", "send 2/1 62", "send 3/1 63"));
            EXPECT_EQ(queueDone(), (std::set<std::pair<int, int>> {{4, first}, {4, second}, {4, third}}));
        } else {
            EXPECT_THAT(sent, ElementsAre("send 1/1 61", "send 3/1 63"));
        }
        EXPECT_TRUE(queueDone().count({4, first}));
        EXPECT_TRUE(queueDone().count({4, third}));
    }
}

TEST_F(PollerTest, LostConnectionRaisesConnectionLost)
{
    addScoreApp();
    QSqlQuery id = exec(QStringLiteral("SELECT CONNECTION_ID()"));
    ASSERT_TRUE(id.next());
    {
        QSqlDatabase admin = scratch->connect();
        QSqlQuery kill(admin);
        ASSERT_TRUE(kill.exec(QStringLiteral("KILL CONNECTION %1").arg(id.value(0).toLongLong())));
    }
    try {
        poller->Tick(1);
        FAIL() << "a lost connection must raise";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code(), DatabaseError::ConnectionLost);
    }
    // The next tick runs again (and fails again) rather than being skipped.
    EXPECT_THROW(poller->Tick(1), DatabaseError);
}

TEST_F(PollerTest, SidesKeepTheirOwnRecordsAndGroups)
{
    addScoreApp();
    addGymnast(61);
    addGymnast(62);
    dc.generator.chkDual = true; // side 2 scores in dual-session mode
    queue(Group1, 1, "1", 0, 61);
    queue(Group2, 1, "1", 0, 62);
    EXPECT_THAT(only(tick(2), "send"), ElementsAre("send 1/2 62"));
    EXPECT_EQ(status.row(1, 2).EditNum, "62");
    EXPECT_EQ(status.row(1, 1), RowStatus {});
    EXPECT_THAT(only(tick(1), "send"), ElementsAre("send 1/1 61"));
}

// In dual-session mode side 2's checked events follow side 1's on the six
// display slots. An event past the sixth has no slot: its scores stay in the
// queue, neither taken nor recorded, and come up in queue order once a slot
// frees.
TEST_F(PollerTest, ScoresOfAnEventWithoutBoardSlotWaitUntilASlotFrees)
{
    struct Case {
        const char* name;
        int side1Events; // all of side 1's events are checked
        int event; // side 2's event without a slot
        std::function<void()> release;
    };
    const Case cases[] = {
        {"side 1's six events fill the boards, then one of its boxes is cleared", 6, 1,
            [this] { dc.generator.setChkEvent(6, 1, false); }},
        {"side 2's third event comes seventh, then side 2's first box is cleared", 4, 3,
            [this] { dc.generator.setChkEvent(1, 2, false); }},
    };
    choices.Interval = 0; // the next score may go up on the next tick
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyQueueTables();
        poller->ResetDisplayTimes();
        GeneratorState& g = dc.generator;
        g.EventDisp1 = group(Group1, c.side1Events);
        g.chkDual = true;
        for (int e = 1; e <= 6; ++e)
            for (int side = 1; side <= 2; ++side)
                g.setChkEvent(e, side, true);
        addScoreApp();
        for (int num : {51, 52, 53})
            addGymnast(num);
        poller->Restart();
        const int first = queue(Group2, c.event, "1", 1, 51);
        const int second = queue(Group2, c.event, "1", 2, 52);
        const QString sends = QStringLiteral("send %1/2").arg(c.event);
        for (int i = 0; i < 8; ++i) {
            queue(Group1, 1, "1", 3, 53); // side 1 takes scores, the queue grows past the waiting rows
            tick(1);
            EXPECT_THAT(only(tick(2), sends), IsEmpty());
        }
        EXPECT_FALSE(queueDone().count({4, first}));
        EXPECT_FALSE(queueDone().count({4, second}));
        EXPECT_EQ(status.row(c.event, 2), RowStatus {});

        c.release();
        QStringList sent;
        int ticks = 0;
        while (sent.size() < 2 && ticks < 10) {
            sent += only(tick(2), sends);
            ++ticks;
        }
        EXPECT_EQ(sent, (QStringList {sends + QStringLiteral(" 51"), sends + QStringLiteral(" 52")}));
        EXPECT_LE(ticks, 3);
        EXPECT_TRUE(queueDone().count({4, first}));
        EXPECT_TRUE(queueDone().count({4, second}));
        EXPECT_EQ(status.row(c.event, 2).EditNum, "52");
    }
}

TEST_F(PollerTest, OnlyTheEventGroupsEventsArePolled)
{
    addScoreApp();
    addGymnast(71);
    queue(Group1, 5, "1", 0, 71); // event 5 of a four-event group
    const QStringList calls = tick();
    EXPECT_THAT(only(calls, "send"), IsEmpty());
    EXPECT_THAT(calls, ElementsAre("blank 1/1", "blank 2/1", "blank 3/1", "blank 4/1"));
}

// A send that opens an error box runs a nested event loop: a tick of the same
// side arriving meanwhile is skipped, one of the other side runs.
class ReenteringWriter : public RecordingSlotWriter {
public:
    std::function<void()> duringSend;
    void SendEventScore(const TDisplay_Data& record, int side) override
    {
        RecordingSlotWriter::SendEventScore(record, side);
        if (duringSend)
            std::exchange(duringSend, nullptr)();
    }
};

TEST_F(PollerTest, NestedTickOfTheSameSideIsSkipped)
{
    addScoreApp();
    addGymnast(81);
    addGymnast(82);
    dc.generator.chkDual = true; // side 2 scores in dual-session mode
    queue(Group1, 1, "1", 0, 81);
    queue(Group2, 1, "1", 0, 82);
    ReenteringWriter reentering;
    ScorePoller p(dc.generator, choices, status, reentering, [this] { return clock; });
    p.SetDatabase(db);
    reentering.duringSend = [&] {
        p.Tick(1);
        p.Tick(2);
    };
    p.Tick(1);
    EXPECT_THAT(only(reentering.calls, "send"), ElementsAre("send 1/1 81", "send 1/2 82"));
}


// A long meet reads only the queue rows above a mark: rows skipped under
// earlier conditions, held back or not yet joinable must still come up.
TEST_F(PollerTest, RowSkippedUnderOneSessionChoiceIsTakenOnceTheChoiceIncludesIt)
{
    const std::array<QString, 4> widened[] = {{"1", "", "2", ""}, {"", "", "", ""}};
    for (const auto& boxes : widened) {
        SCOPED_TRACE(boxes[2].isEmpty() ? "primary box emptied" : "session added");
        emptyQueueTables();
        poller->ResetDisplayTimes();
        addScoreApp();
        addGymnast(91);
        addGymnast(92);
        addGymnast(93);
        choices.side(1).sessions = {"1", "", "", ""};
        const int other = queue(Group1, 1, "2", 1, 91); // another session's score
        const int own = queue(Group1, 1, "1", 2, 92);
        EXPECT_THAT(only(tick(), "send 1/"), ElementsAre("send 1/1 92"));
        // Long after, with more scores of other events queued meanwhile.
        for (int i = 0; i < 30; ++i) {
            queue(Group1, 2, "1", 3, 93);
            EXPECT_THAT(only(tick(), "send 1/"), IsEmpty());
        }
        choices.side(1).sessions = boxes;
        EXPECT_THAT(only(tick(), "send 1/"), ElementsAre("send 1/1 91"));
        EXPECT_TRUE(queueDone().count({4, other}));
        EXPECT_TRUE(queueDone().count({4, own}));
    }
}

TEST_F(PollerTest, HeldOrUnjoinableRowsAreTakenOnceTheyMayBe)
{
    struct Case {
        const char* name;
        std::function<void()> hold, release;
    };
    const Case cases[] = {
        {"row paused and resumed", [this] { choices.side(1).paused[0] = true; },
            [this] { choices.side(1).paused[0] = false; }},
        {"event box cleared and checked", [&] { dc.generator.setChkEvent(1, 1, false); },
            [&] { dc.generator.setChkEvent(1, 1, true); }},
        {"gymnast entered late", [] {}, [this] { addGymnast(94); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyQueueTables();
        poller->ResetDisplayTimes();
        addScoreApp();
        addGymnast(93);
        if (std::string(c.name) != "gymnast entered late")
            addGymnast(94);
        c.hold();
        const int held = queue(Group1, 1, "1", 1, 94);
        for (int i = 0; i < 30; ++i) {
            queue(Group1, 2, "1", 3, 93); // the queue grows past the held row
            EXPECT_THAT(only(tick(), "send 1/"), IsEmpty());
        }
        c.release();
        EXPECT_THAT(only(tick(), "send 1/"), ElementsAre("send 1/1 94"));
        EXPECT_TRUE(queueDone().count({4, held}));
    }
}

// A score handed on as unshown (by the program before a restart) goes out
// once when its QueueDone row is there, ahead of its event's later rows, and
// waits while its event is held; one that was never recorded is taken from
// the queue as usual; one recorded but no longer of the side's choices (or
// whose gymnast is gone) is not shown.
TEST_F(PollerTest, UnshownScoreGoesOutOnceWhenRecordedAndIsTheQueuesOtherwise)
{
    struct Case {
        const char* name;
        bool recorded; // its QueueDone row is there
        std::function<void()> hold, release; // before the first tick, and after the third
        QStringList sent; // event 1's sends over six ticks
    };
    const Case cases[] = {
        {"recorded", true, [] {}, [] {}, {"send 1/1 95"}},
        {"recorded, its row paused until the third tick", true, [this] { choices.side(1).paused[0] = true; },
            [this] { choices.side(1).paused[0] = false; }, {"send 1/1 95"}},
        {"not recorded", false, [] {}, [] {}, {"send 1/1 95"}},
        {"recorded, now another session's", true, [this] { choices.side(1).sessions[0] = QStringLiteral("2"); },
            [] {}, {}},
        {"recorded, its gymnast gone", true, [this] { exec(QStringLiteral("DELETE FROM Gymnasts WHERE Num = 95")); },
            [] {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyQueueTables();
        poller->ResetDisplayTimes();
        choices.side(1) = {};
        addScoreApp();
        addGymnast(95);
        addGymnast(96);
        const int unshown = queue(Group1, 1, "1", 1, 95);
        queue(Group1, 1, "1", 2, 96); // a later score of the same event
        if (c.recorded)
            exec(QStringLiteral("INSERT INTO QueueDone (AppID, DataID) VALUES (4, ?)"), {unshown});
        poller->AddUnshownScores({{1, 1, unshown}}, {db.hostName(), db.port(), scratch->name()});
        poller->Restart();
        c.hold();
        QStringList sent;
        for (int i = 0; i < 6; ++i) {
            if (i == 3)
                c.release();
            sent += only(tick(), "send 1/");
        }
        EXPECT_EQ(sent.mid(0, c.sent.size()), c.sent);
        EXPECT_EQ(sent.count(QStringLiteral("send 1/1 95")), c.sent.size());
        EXPECT_THAT(poller->UnshownScores(), IsEmpty());
    }
    choices.side(1) = {};
}

// More waiting rows than a mark keeps by id, some of which no tick can take
// yet: the others come up in queue order, one per display period, and so do
// the rest once their competitor is entered.
TEST_F(PollerTest, LongBacklogComesUpInQueueOrder)
{
    addScoreApp();
    addGymnast(61);
    choices.Interval = 0; // the next score goes up on the next tick
    const int waiting = 4 * int(HeldRowsPerEvent);
    std::vector<double> joined, late;
    for (int k = 0; k < waiting; ++k) {
        const double score = 9 + k / 1000.0;
        const bool missing = k % 2 == 1; // competitor 62 is not in the meet yet
        queue(Group1, 1, "1", 1, missing ? 62 : 61, score); // one stamp: queue order
        (missing ? late : joined).push_back(double(float(score)));
    }
    auto shown = [this](int ticks) {
        std::vector<double> scores;
        for (int i = 0; i < ticks; ++i)
            if (!only(tick(), "send 1/1").isEmpty())
                scores.push_back(writer.sent.back().Score);
        return scores;
    };
    EXPECT_EQ(shown(int(joined.size()) + 3), joined);
    addGymnast(62);
    EXPECT_EQ(shown(int(late.size()) + 3), late);
}

// Scores are shown as stored: a FLOAT column holds single precision, so a
// stored 9.0875 is 9.08749962 and shows as 9.087.
TEST_F(PollerTest, ScoresAreReadAsTheStoredSinglePrecisionValues)
{
    addScoreApp();
    addGymnast(95);
    queue(Group1, 1, "1", 0, 95, 9.0875);
    exec(QStringLiteral("UPDATE ScoreQueue SET Judge1 = 8.6125, Start = 5.1625, BScore = 8.0255"));
    EXPECT_THAT(only(tick(), "send"), ElementsAre("send 1/1 95"));
    const TDisplay_Data& shown = writer.sent.back();
    EXPECT_EQ(shown.Score, double(9.0875f));
    EXPECT_EQ(shown.Judge1, double(8.6125f));
    EXPECT_EQ(shown.Start, double(5.1625f));
    EXPECT_EQ(shown.BScore, double(8.0255f));
    EXPECT_EQ(status.row(1, 1).EditScore, "9.087");
}

} // namespace
} // namespace orvane::test
