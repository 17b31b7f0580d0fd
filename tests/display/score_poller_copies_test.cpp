// Two copies of the program on one meet server, each on a connection of its
// own: every score goes to one of them, so a copy showing the same events as
// another must say that scores were taken elsewhere, and a copy alone (also
// after its own restart) must never say so.
#include "display/score_poller.h"
#include "display/scoring_controller.h"
#include "queue_db_fixture.h"

#include <gmock/gmock.h>
#include <map>

namespace orvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What a controller reported through takenElsewhereChanged.
struct Reports {
    QStringList status;
    QStringList boxes; // the non-empty box texts
};

// One copy of the program: its own display state, choices, writer and
// connection, the shared clock.
struct Copy {
    Copy(QSqlDatabase connection, const GeneratorState& shown, const ScoringChoices& chosen, std::int64_t& clock)
        : choices(chosen)
    {
        dc.generator = shown;
        db = connection;
        controller = std::make_unique<ScoringController>(dc, choices, writer, [&clock] { return clock; });
        controller->SetDatabase(db);
        controller->takenElsewhereChanged = [this](const QString& status, const QString& box) {
            reports.status.append(status);
            if (!box.isEmpty())
                reports.boxes.append(box);
        };
    }
    ~Copy() { controller.reset(); }
    // The numbers this copy put on its boards.
    std::vector<int> shown() const
    {
        std::vector<int> nums;
        for (const TDisplay_Data& r : writer.sent)
            nums.push_back(r.Num);
        return nums;
    }

    DisplayContext dc;
    ScoringChoices choices;
    RecordingSlotWriter writer;
    QSqlDatabase db;
    std::unique_ptr<ScoringController> controller;
    Reports reports;
};

class CopiesTest : public QueueDbTest {
protected:
    void SetUp() override
    {
        QueueDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addScoreApp();
        choices.side(1).sessions[0] = QStringLiteral("1");
    }
    void TearDown() override
    {
        copies.clear();
        QueueDbTest::TearDown();
    }
    Copy& newCopy(const GeneratorState& shown)
    {
        copies.push_back(std::make_unique<Copy>(scratch->connect(), shown, choices, clock));
        return *copies.back();
    }
    Copy& newCopy() { return newCopy(dc.generator); }
    // A gymnast and a score for them on `event` of side 1's group.
    int score(int event, int num)
    {
        addGymnast(num);
        return queue(Group1, event, "1", (num % 60), num);
    }
    // Side 1's events `events` are shown, the others not.
    GeneratorState showing(std::initializer_list<int> events) const
    {
        GeneratorState g = dc.generator;
        for (int e = 1; e <= 6; ++e)
            g.setChkEvent(e, 1, std::find(events.begin(), events.end(), e) != events.end());
        return g;
    }

    std::vector<std::unique_ptr<Copy>> copies;
};

// Both copies show the same events; scores come every few seconds. Each copy
// names the scores the other took within a minute of the first of them, in
// one box for the run and on its status line, and every score reached one
// board.
TEST_F(CopiesTest, TwoCopiesOfTheSameEventsEachNameTheScoresTheOtherTookWithinAMinute)
{
    Copy& a = newCopy();
    Copy& b = newCopy();
    ASSERT_EQ(a.controller->btnScoreStartClick(), std::nullopt);
    ASSERT_EQ(b.controller->btnScoreStartClick(), std::nullopt);
    std::map<int, std::int64_t> queuedAt; // competitor -> clock
    std::int64_t firstTakenByB = -1, firstTakenByA = -1, aNoticedAt = -1, bNoticedAt = -1;
    const std::int64_t t0 = clock;
    for (int k = 0; k < 75; ++k) { // five minutes: a tick of each copy every 4 seconds, 2 seconds apart
        if (k % 2 == 0) {
            const int num = 100 + k;
            score(1 + (k / 2) % 4, num);
            queuedAt[num] = clock;
        }
        b.controller->Timer1Timer();
        if (firstTakenByB < 0 && !b.writer.sent.empty())
            firstTakenByB = clock;
        if (bNoticedAt < 0 && !b.reports.boxes.isEmpty())
            bNoticedAt = clock;
        clock += 2000;
        a.controller->Timer1Timer();
        if (firstTakenByA < 0 && !a.writer.sent.empty())
            firstTakenByA = clock;
        if (aNoticedAt < 0 && !a.reports.boxes.isEmpty())
            aNoticedAt = clock;
        clock += 2000;
    }
    // The scores still waiting go up, and each copy's next ticks find
    // those the other took last.
    for (int k = 0; k < 40; ++k) {
        b.controller->Timer1Timer();
        clock += 2000;
        a.controller->Timer1Timer();
        clock += 2000;
    }
    ASSERT_GE(firstTakenByA, t0);
    ASSERT_GE(firstTakenByB, t0);
    ASSERT_GE(aNoticedAt, 0) << "copy A never noticed";
    ASSERT_GE(bNoticedAt, 0) << "copy B never noticed";
    EXPECT_LE(aNoticedAt - firstTakenByB, 60000);
    EXPECT_LE(bNoticedAt - firstTakenByA, 60000);

    // Every score reached exactly one board; each copy names exactly those
    // the other showed, found once each.
    const std::vector<int> byB = b.shown();
    EXPECT_EQ(a.shown().size() + byB.size(), queuedAt.size());
    std::vector<int> all = a.shown();
    all.insert(all.end(), byB.begin(), byB.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    auto numsOf = [](const ScorePoller& p) {
        std::vector<int> nums;
        for (const TakenElsewhereScore& t : p.TakenElsewhere())
            nums.push_back(t.num);
        std::sort(nums.begin(), nums.end());
        return nums;
    };
    std::vector<int> shownA = a.shown(), shownB = byB;
    std::sort(shownA.begin(), shownA.end());
    std::sort(shownB.begin(), shownB.end());
    EXPECT_EQ(numsOf(a.controller->Poller()), shownB);
    EXPECT_EQ(numsOf(b.controller->Poller()), shownA);

    // One box per copy for the run, naming the first score taken elsewhere
    // and what to do; the status line follows every find.
    for (Copy* c : {&a, &b}) {
        ASSERT_EQ(c->reports.boxes.size(), 1);
        EXPECT_TRUE(c->reports.boxes[0].contains("Run one copy of Orvane per set of events"));
        EXPECT_GT(c->reports.status.size(), 1);
        EXPECT_EQ(c->reports.status.back(), c->controller->TakenElsewhereText());
    }
    const TakenElsewhereScore first = a.controller->Poller().TakenElsewhere().front();
    const char* names[] = {"Vault", "Bars", "Beam", "Floor"};
    EXPECT_TRUE(a.reports.boxes[0].contains(QStringLiteral("%1 %2").arg(first.num).arg(names[first.event - 1])))
        << a.reports.boxes[0].toStdString();
    EXPECT_TRUE(a.reports.status.back().startsWith(
        QStringLiteral("Another copy of Orvane on this server took %1 scores of the events shown here (%2 ")
            .arg(shownB.size())
            .arg(first.num)))
        << a.reports.status.back().toStdString();

    // A new run starts without the old finds and with a box of its own
    // for new ones.
    a.controller->btnScoreStopClick();
    ASSERT_EQ(a.controller->btnScoreStartClick(), std::nullopt);
    EXPECT_EQ(a.reports.status.back(), QString());
    EXPECT_EQ(a.controller->TakenElsewhereText(), QString());
    a.controller->Timer1Timer();
    EXPECT_EQ(a.reports.boxes.size(), 1); // nothing new yet
    score(2, 500);
    b.controller->Timer1Timer();
    clock += 4000;
    for (int k = 0; k < 3; ++k, clock += 4000)
        a.controller->Timer1Timer();
    EXPECT_EQ(a.reports.boxes.size(), 2);
    EXPECT_THAT(numsOf(a.controller->Poller()), ElementsAre(500));
}

// Either way another consumer's record shows: found among the rows of the
// shown events, or refusing this copy's own write of a row it read.
TEST_F(CopiesTest, ARowRecordedByAnotherConsumerIsNamedAndNeverShown)
{
    struct Case {
        const char* name;
        bool queuedBeforeStart; // a waiting score from before this copy started
        bool betweenReadAndWrite; // recorded after this copy's read
    };
    const Case cases[] = {
        {"recorded before this copy's read", false, false},
        {"recorded between this copy's read and write", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyQueueTables();
        addScoreApp();
        copies.clear();
        int id = c.queuedBeforeStart ? score(3, 301) : 0;
        Copy& a = newCopy();
        ASSERT_EQ(a.controller->btnScoreStartClick(), std::nullopt);
        if (!c.queuedBeforeStart) {
            a.controller->Timer1Timer();
            clock += 4000;
            id = score(3, 301);
        }
        QSqlDatabase other = scratch->connect();
        auto record = [&] {
            ASSERT_TRUE(QSqlQuery(other).exec(QStringLiteral("INSERT INTO QueueDone (AppID, DataID) VALUES (4, %1)").arg(id)));
        };
        if (c.betweenReadAndWrite)
            a.controller->Poller().betweenReadAndWrite = [&] {
                record();
                a.controller->Poller().betweenReadAndWrite = nullptr;
            };
        else
            record();
        for (int k = 0; k < 15 && a.reports.boxes.isEmpty(); ++k, clock += 4000)
            a.controller->Timer1Timer();
        EXPECT_THAT(a.controller->Poller().TakenElsewhere(), ElementsAre(TakenElsewhereScore {id, 1, 3, 301}));
        EXPECT_EQ(a.reports.boxes.size(), 1);
        EXPECT_TRUE(a.reports.boxes.value(0).contains("301 Beam")) << a.reports.boxes.value(0).toStdString();
        for (int k = 0; k < 20; ++k, clock += 4000)
            a.controller->Timer1Timer();
        EXPECT_THAT(a.shown(), IsEmpty());
        EXPECT_EQ(a.reports.boxes.size(), 1);
        EXPECT_EQ(a.reports.status.size(), 1);
    }
}

// A copy alone says nothing: not while it runs, not after Stop and Start,
// not after its restart finds the rows its earlier run recorded (a score on
// show, one written just before it ended), and not beside another copy that
// shows other events.
TEST_F(CopiesTest, ACopyAloneOrBesideACopyOfOtherEventsNeverNamesScoresTakenElsewhere)
{
    Copy* a = &newCopy(showing({1, 2}));
    ASSERT_EQ(a->controller->btnScoreStartClick(), std::nullopt);
    Copy& others = newCopy(showing({3, 4}));
    ASSERT_EQ(others.controller->btnScoreStartClick(), std::nullopt);
    int num = 100;
    auto run = [&](int ticks) {
        for (int k = 0; k < ticks; ++k) {
            if (k % 2 == 0) {
                score(1 + k / 2 % 4, ++num);
                score(1 + (k / 2 + 1) % 4, ++num);
            }
            a->controller->Timer1Timer();
            clock += 2000;
            others.controller->Timer1Timer();
            clock += 2000;
        }
    };
    run(30);
    // Stop and Start again, with another event shown.
    a->controller->btnScoreStopClick();
    a->dc.generator.setChkEvent(2, 1, false);
    ASSERT_EQ(a->controller->btnScoreStartClick(), std::nullopt);
    run(10);
    a->dc.generator.setChkEvent(2, 1, true);
    run(10);
    // The program ends with scores on show and starts again on a new
    // connection: the queue holds the rows its first run recorded.
    EXPECT_GT(a->shown().size(), 5u);
    EXPECT_THAT(a->reports.status, IsEmpty());
    copies.erase(copies.begin());
    a = &newCopy(showing({1, 2}));
    ASSERT_EQ(a->controller->btnScoreStartClick(), std::nullopt);
    run(40);
    EXPECT_GT(a->shown().size(), 5u);
    EXPECT_THAT(a->reports.status, IsEmpty());
    EXPECT_THAT(a->controller->Poller().TakenElsewhere(), IsEmpty());
    EXPECT_THAT(others.reports.status, IsEmpty());
    EXPECT_THAT(others.controller->Poller().TakenElsewhere(), IsEmpty());
}

// A copy whose boards have no slot for side 2's events (side 1's six fill
// them) leaves their scores in the queue to a copy beside it that shows
// them; neither names scores taken elsewhere.
TEST_F(CopiesTest, ScoresOfEventsWithoutBoardSlotAreLeftToTheCopyThatShowsThem)
{
    choices.side(2).sessions[0] = QStringLiteral("1");
    choices.Interval = 0; // a score goes up on the tick after it came
    GeneratorState full = dc.generator; // every box checked
    full.EventDisp1 = group(Group1, 6);
    full.chkDual = true;
    Copy& men = newCopy(full);
    GeneratorState womenOnly = dc.generator;
    womenOnly.EventDisp1 = group(Group2, 4);
    Copy& women = newCopy(womenOnly);
    ASSERT_EQ(men.controller->btnScoreStartClick(), std::nullopt);
    ASSERT_EQ(women.controller->btnScoreStartClick(), std::nullopt);
    std::vector<int> queued;
    for (int k = 0; k < 30; ++k) {
        if (k % 3 == 0) {
            const int num = 300 + k;
            addGymnast(num);
            queue(Group2, 1 + k / 3 % 4, "1", k, num);
            queued.push_back(num);
        }
        men.controller->Timer1Timer();
        men.controller->Timer3Timer();
        clock += 2000;
        women.controller->Timer1Timer();
        clock += 2000;
    }
    EXPECT_THAT(men.shown(), IsEmpty());
    EXPECT_EQ(women.shown(), queued);
    EXPECT_THAT(men.reports.status, IsEmpty());
    EXPECT_THAT(men.controller->Poller().TakenElsewhere(), IsEmpty());
    EXPECT_THAT(women.reports.status, IsEmpty());
}

} // namespace
} // namespace orvane::test
