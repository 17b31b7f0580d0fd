/*
 * Tests for the scoring controller, which turns Start, Pause and Stop presses and poller ticks
 * into timer settings, a status panel, locked choices, status rows and board output, taking scores
 * from a queue database. ControllerTest builds one controller over the fixture's display context,
 * choices, recording slot writer and clock, and records each editable-choices and view change it
 * reports. The validation tests call ValidateStart and OtherOutputsFileText directly, with no
 * controller. The composition tests build a controller without the recording writer, so writes
 * reach dc.image and the chosen board output. A tick is Timer1Timer or Timer3Timer followed by
 * advancing clock by 4000, the pollers' interval.
 */
#include "display/scoring_controller.h"

#include "composition_fixture.h"
#include "display/clear_sample.h"
#include "display/device_link.h"
#include "display/display_image.h"
#include "display/xpression_output.h"
#include "queue_db_fixture.h"
#include "support/closed_port.h"
#include "support/stalling_proxy.h"

#include <QSqlError>
#include <QSqlRecord>
#include <functional>
#include <gmock/gmock.h>
#include <optional>

namespace orvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fixture whose SetUp gives each test a controller wired to the base fixture's dc, choices,
// writer, clock and db, with its editableChanged and viewChanged callbacks recorded into the
// fields below.
class ControllerTest : public QueueDbTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because it provides the database and objects the controller is
        // built from, and it decides whether the test is skipped.
        QueueDbTest::SetUp();
        // A skipped test gets no controller; TearDown's reset of the empty pointer then does
        // nothing.
        if (IsSkipped())
            return;
        // The clock lambda reads the fixture's clock member at each call, so a test that advances
        // clock moves the controller's time too.
        controller = std::make_unique<ScoringController>(dc, choices, writer, [this] { return clock; });
        // The database is attached before any test presses Start, because Start registers the
        // program in ScoreApps.
        controller->SetDatabase(db);
        controller->editableChanged = [this](const EditableChoices& editable) { editableChanges.push_back(editable); };
        controller->viewChanged = [this] { ++viewChanges; };
    }
    void TearDown() override
    {
        // The controller was built from the fixture's objects, so it is destroyed before the base
        // fixture's teardown runs.
        controller.reset();
        QueueDbTest::TearDown();
    }

    // Reads every ScoreApps row as (AppID, AppName), ordered by AppID, so tests can compare the
    // whole table.
    std::vector<std::pair<int, QString>> scoreApps()
    {
        std::vector<std::pair<int, QString>> rows;
        QSqlQuery q = exec(QStringLiteral("SELECT AppID, AppName FROM ScoreApps ORDER BY AppID"));
        while (q.next())
            rows.push_back({q.value(0).toInt(), q.value(1).toString()});
        return rows;
    }

    // Chooses output type `type`. The Xpression output has no graphics server
    // to connect to here: its connection step does nothing.
    void choose(OutputType type)
    {
        class Unconnected : public XpressionOutput {
        public:
            using XpressionOutput::XpressionOutput;
            bool Open() override { return false; }
        };
        // For every type other than Xpression, the board that ChooseOutput sets is kept.
        ChooseOutput(dc, type);
        // ChooseOutput's Xpression board is replaced by one whose Open returns false, so Start
        // does not try a server.
        if (type == OutputType::Xpression)
            dc.board = std::make_shared<Unconnected>(dc);
    }

    // Built again for each test in SetUp and reset in TearDown.
    std::unique_ptr<ScoringController> controller;
    // One entry per editableChanged call, in order, so a test can check both what was reported and
    // how many times.
    std::vector<EditableChoices> editableChanges;
    // Counts viewChanged calls; tests set it to 0 before a Start and expect at least one.
    int viewChanges = 0;
};

// ---- Validation -------------------------------------------------------------------

struct ValidationCase {
    // Used both as the test's printed name and as its parameter suffix.
    const char* name;
    bool dual;
    bool ncaa;
    const char* session1;
    const char* session2;
    // Chooses the event IDs: 7 on both sides when true, 7 and 8 otherwise.
    bool sameGroups;
    const char* text; // nullptr: Start goes on
    // Read only when text is set, through value(), so every refusing case must give one.
    std::optional<MissingChoice> focus;
};
// Makes gtest print the case's name rather than the raw bytes of the struct.
void PrintTo(const ValidationCase& c, std::ostream* os)
{
    *os << c.name;
}

// The refusal texts are compared whole, so any change of wording must be made here too.
const char* const NeedSession = "A session number must be entered for dual-session generation";
const char* const MustDiffer = "The sessions must be different in a dual session using the same events";
const char* const NeedNcaaSession = "A session number must be entered for NCAA Mode";

class StartValidationTest : public ::testing::TestWithParam<ValidationCase> { };

// Checks only ValidateStart, a function of the generator state and the choices, on a fresh state
// for each case.
TEST_P(StartValidationTest, RefusesOrAccepts)
{
    const ValidationCase& c = GetParam();
    GeneratorState state;
    ScoringChoices choices;
    state.EventDisp1.EventID = 7;
    // Same group means the same EventID on both sides, the condition for MustDiffer.
    state.EventDisp2.EventID = c.sameGroups ? 7 : 8;
    state.chkDual = c.dual;
    choices.chkNCAA = c.ncaa;
    choices.side(1).sessions[0] = QString::fromLatin1(c.session1);
    choices.side(2).sessions[0] = QString::fromLatin1(c.session2);
    const std::optional<ValidationFailure> failure = ValidateStart(state, choices);
    // A null text means the case expects Start to be accepted.
    if (!c.text)
        EXPECT_EQ(failure, std::nullopt);
    else
        EXPECT_EQ(failure, (ValidationFailure {"Data Validation Error", c.text, c.focus.value()}));
}

// Traces: DualWithNeither refuses with focus on Session1, so the first session is checked before
// the second; DualSameSessionOtherGroup passes because MustDiffer applies only when the groups
// match; DualChecksComeFirst has both dual and NCAA set and gets the dual text, not
// NeedNcaaSession.
INSTANTIATE_TEST_SUITE_P(Cases, StartValidationTest,
    ::testing::Values(ValidationCase {"SingleWithoutSessions", false, false, "", "", true, nullptr, std::nullopt},
        ValidationCase {"DualWithoutPrimary", true, false, "", "2", false, NeedSession, MissingChoice::Session1},
        ValidationCase {"DualWithoutSecond", true, false, "1", "", false, NeedSession, MissingChoice::Session2},
        ValidationCase {"DualWithNeither", true, false, "", "", false, NeedSession, MissingChoice::Session1},
        ValidationCase {"DualSameSessionSameGroup", true, false, "1", "1", true, MustDiffer, MissingChoice::Session1},
        ValidationCase {"DualSameSessionOtherGroup", true, false, "1", "1", false, nullptr, std::nullopt},
        ValidationCase {"DualOtherSessionSameGroup", true, false, "1", "2", true, nullptr, std::nullopt},
        ValidationCase {"NcaaWithoutPrimary", false, true, "", "", false, NeedNcaaSession, MissingChoice::Session1},
        ValidationCase {"NcaaWithPrimary", false, true, "1", "", false, nullptr, std::nullopt},
        ValidationCase {"DualChecksComeFirst", true, true, "", "2", false, NeedSession, MissingChoice::Session1}),
    [](const auto& info) { return std::string(info.param.name); });

// A file output without a file would fail on every whole-image tick: Start
// refuses and says what to do.
TEST(StartValidation, FileOutputsNeedAFileName)
{
    // Traces: "   " is refused like an empty name; "/tmp/BOARD.XML" is refused for File, so the
    // extension check ignores case; "/tmp/board.txt.xml" passes for Xml, so only the last
    // extension counts; Vireon, Barco and Xpression are never refused over the file name.
    const struct {
        OutputType output;
        const char* fileName;
        bool refused;
    } cases[] = {
        {OutputType::File, "", true},
        {OutputType::Xml, "", true},
        {OutputType::File, "   ", true},
        {OutputType::File, "/tmp/board.txt", false},
        {OutputType::Xml, "/tmp/board.xml", false},
        // One file name serves both file outputs: the other output's file is
        // refused like none.
        {OutputType::File, "/tmp/board.xml", true},
        {OutputType::File, "/tmp/BOARD.XML", true},
        {OutputType::Xml, "/tmp/board.txt", true},
        {OutputType::Xml, "/tmp/Board.Txt", true},
        {OutputType::File, "/tmp/board.dat", false},
        {OutputType::Xml, "/tmp/board.txt.xml", false},
        {OutputType::Vireon, "/tmp/board.xml", false},
        {OutputType::Vireon, "", false},
        {OutputType::Barco, "", false},
        {OutputType::Xpression, "", false},
    };
    for (const auto& c : cases) {
        // Fresh state and choices per case, so only output and OutputFileName differ from the
        // defaults.
        GeneratorState state;
        ScoringChoices choices;
        state.output = c.output;
        state.OutputFileName = QString::fromLatin1(c.fileName);
        const std::optional<ValidationFailure> failure = ValidateStart(state, choices);
        if (!c.refused) {
            // The output type is printed as its integer, which identifies the failing case.
            EXPECT_EQ(failure, std::nullopt) << static_cast<int>(c.output) << c.fileName;
            continue;
        }
        ASSERT_TRUE(failure.has_value()) << static_cast<int>(c.output) << c.fileName;
        EXPECT_EQ(failure->caption, "Data Validation Error");
        // Only the closing hint is checked here; the full wording is checked by the next test.
        EXPECT_TRUE(failure->text.contains("Choose the output file with Select File")) << failure->text.toStdString();
        EXPECT_EQ(failure->focus, MissingChoice::OutputFile);
    }
}

// The refusal names the file and what the chosen output would do to it.
TEST(StartValidation, OtherOutputsFileTextNamesTheFile)
{
    // The hint follows the specific text after two carriage returns.
    const QString choose = "\r\rChoose the output file with Select File, then press Start.";
    const struct {
        OutputType output;
        const char* fileName;
        const char* text;
    } cases[] = {
        {OutputType::File, " /tmp/board.xml ",
            "The output file \"board.xml\" is an XML file: File Output writes a text file and would overwrite it."},
        {OutputType::Xml, "/tmp/%2 Board.TXT",
            "The output file \"%2 Board.TXT\" is a text file: XML File writes XML and would overwrite it."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OtherOutputsFileText(c.output, c.fileName), QString::fromLatin1(c.text) + choose) << c.fileName;
}

// A dual Start with only side 2's session is refused before anything is started.
TEST_F(ControllerTest, RefusedStartStartsNothingButRegistersTheProgram)
{
    dc.generator.chkDual = true;
    // Side 1's session stays empty, which gives the Session1 focus checked below.
    choices.side(2).sessions[0] = "2";
    const std::optional<ValidationFailure> failure = controller->btnScoreStartClick();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->focus, MissingChoice::Session1);
    // Registering this program comes before the checks and stays done.
    EXPECT_EQ(scoreApps(), (std::vector<std::pair<int, QString>> {{4, "Orvane"}}));
    EXPECT_EQ(controller->State(), ScoringState::Stopped);
    EXPECT_TRUE(controller->StartVisible());
    EXPECT_FALSE(controller->Timer1().enabled);
    EXPECT_FALSE(controller->Timer3().enabled);
    // Neither a lock of the choices nor any board write comes from a refused Start.
    EXPECT_THAT(editableChanges, IsEmpty());
    EXPECT_THAT(writer.calls, IsEmpty());
}

// ---- ScoreApps ----------------------------------------------------------------------

TEST_F(ControllerTest, StartRegistersTheProgramOnceBeforeTakingScores)
{
    // A row of another program already present must survive this program's registration.
    exec(QStringLiteral("INSERT INTO ScoreApps (AppID, AppName) VALUES (1, 'Scorer')"));
    addGymnast(11);
    // The queue helper returns the new queue row's id, which queueDone reports paired with the
    // taker's AppID.
    const int id = queue(Group1, 1, "1", 0, 11);
    ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
    controller->Timer1Timer(); // the QueueDone row needs ScoreApps' row 4
    EXPECT_EQ(queueDone(), (std::set<std::pair<int, int>> {{4, id}}));
    controller->btnScoreStopClick();
    // A second Start after Stop must not add a second row 4, as the exact row list below shows.
    ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
    EXPECT_EQ(scoreApps(), (std::vector<std::pair<int, QString>> {{1, "Scorer"}, {4, "Orvane"}}));
}

// ---- Start, Pause, Stop -------------------------------------------------------------

const StatusPanel Running {"Running", LimeGreen};
const StatusPanel Paused {"Paused", Yellow};

TEST_F(ControllerTest, StartSetsPanelAndTimersStopClearsThem)
{
    // A TimerSetting is an interval in milliseconds and whether the timer runs.
    const TimerSetting pollerOn {4000, true};
    const TimerSetting pollerOff {4000, false};
    const TimerSetting wholeImageOn {2000, true};
    const TimerSetting wholeImageOff {2000, false};
    const TimerSetting ncaaOff {10000, false};
    // Per case: the pause box, dual mode, output and NCAA box going in, and the panel and four
    // timers expected after Start.
    struct Case {
        const char* name;
        bool pause;
        bool dual;
        OutputType output;
        bool ncaa;
        StatusPanel panel;
        TimerSetting timer1, timer2, timer3, timer4;
    };
    // The table shows Timer1 as side 1's poller, on unless paused; Timer3 as side 2's, on only in
    // dual mode and not paused; and Timer2 on only for Barco, XML and File. CycleRate 15 appears
    // as Timer4's 15000 ms interval in the NCAA case, against 10000 ms while off.
    const Case cases[] = {
        {"single Vireon", false, false, OutputType::Vireon, false, Running, pollerOn, wholeImageOff, pollerOff,
            ncaaOff},
        {"dual Barco", false, true, OutputType::Barco, false, Running, pollerOn, wholeImageOn, pollerOn, ncaaOff},
        {"paused dual XML", true, true, OutputType::Xml, false, Paused, pollerOff, wholeImageOn, pollerOff, ncaaOff},
        {"White Way", false, false, OutputType::WhiteWay, false, Running, pollerOn, wholeImageOff, pollerOff, ncaaOff},
        {"Xpression", false, false, OutputType::Xpression, false, Running, pollerOn, wholeImageOff, pollerOff, ncaaOff},
        {"NCAA file", false, false, OutputType::File, true, Running, pollerOn, wholeImageOn, pollerOff,
            TimerSetting {15000, true}},
    };
    choices.CycleRate = 15;
    choices.side(1).sessions[0] = "1";
    choices.side(2).sessions[0] = "2";
    dc.generator.OutputFileName = "board.out"; // the file outputs need one; nothing is written here
    // The same controller runs every case in turn, so each case also checks that Stop fully
    // returns it to a startable state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choices.chkPause = c.pause;
        dc.generator.chkDual = c.dual;
        // Also swaps in the unconnected Xpression board for the Xpression case.
        choose(c.output);
        choices.chkNCAA = c.ncaa;
        // Reset so each Start must report at least one view change of its own.
        viewChanges = 0;
        ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
        EXPECT_EQ(controller->grpStatus(), c.panel);
        EXPECT_FALSE(controller->StartVisible());
        EXPECT_TRUE(controller->StopVisible());
        EXPECT_EQ(controller->Timer1(), c.timer1);
        EXPECT_EQ(controller->Timer2(), c.timer2);
        EXPECT_EQ(controller->Timer3(), c.timer3);
        EXPECT_EQ(controller->Timer4(), c.timer4);
        EXPECT_GE(viewChanges, 1);

        // Stop disables all four timers whichever were running, as the loop below checks.
        controller->btnScoreStopClick();
        EXPECT_EQ(controller->grpStatus(), (StatusPanel {"Stopped", Red}));
        EXPECT_TRUE(controller->StartVisible());
        for (const TimerSetting* t :
            {&controller->Timer1(), &controller->Timer2(), &controller->Timer3(), &controller->Timer4()})
            EXPECT_FALSE(t->enabled);
    }
}

TEST_F(ControllerTest, PauseHoldsThePollersOnlyWhileRunning)
{
    // Stopped: the box only changes state; Start reads it.
    controller->chkPauseClick(true);
    EXPECT_EQ(controller->State(), ScoringState::Stopped);
    EXPECT_EQ(controller->grpStatus(), (StatusPanel {"Stopped", Red}));

    // Single-session mode needs no session, so Start is accepted; it reads the pause box and
    // enters Paused.
    ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
    EXPECT_EQ(controller->State(), ScoringState::Paused);
    EXPECT_FALSE(controller->Timer1().enabled);

    // Lifting the pause in single-session mode starts only side 1's poller.
    controller->chkPauseClick(false);
    EXPECT_EQ(controller->grpStatus(), Running);
    EXPECT_TRUE(controller->Timer1().enabled);
    EXPECT_FALSE(controller->Timer3().enabled);

    // Pausing again while running stops side 1's poller at once.
    controller->chkPauseClick(true);
    EXPECT_EQ(controller->grpStatus(), Paused);
    EXPECT_FALSE(controller->Timer1().enabled);
}

// Start and Stop share one spot: the second click of a double-click lands on
// the button the first one brought up.
TEST(StartStopPressTest, APressWithinHalfASecondOfTheTakenOneIsIgnored)
{
    // These objects are never used by the presses; only TakeStartStopPress is called, with
    // explicit times.
    DisplayContext dc;
    ScoringChoices choices;
    RecordingSlotWriter writer;
    // Traces: in "at the bound", 1499 is 499 ms after the taken press and is ignored, while 1500
    // is 500 ms after and is taken; in the triple-click, 1600 is taken because it is 600 ms after
    // 1000, the taken press, even though it is only 300 ms after the ignored 1300.
    const struct {
        const char* name;
        std::vector<std::int64_t> at;
        std::vector<bool> taken;
    } cases[] = {
        {"double-click", {1000, 1150}, {true, false}},
        {"at the bound", {1000, 1499, 1500}, {true, false, true}},
        {"triple-click: counted from the taken press", {1000, 1300, 1600}, {true, false, true}},
        {"deliberate presses", {0, 2000, 4000}, {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller per case, so no earlier taken press carries over; the clock lambda is
        // not what these presses read.
        ScoringController controller(dc, choices, writer, [] { return std::int64_t {0}; });
        std::vector<bool> taken;
        for (std::int64_t t : c.at)
            taken.push_back(controller.TakeStartStopPress(t));
        EXPECT_EQ(taken, c.taken);
    }
}

TEST_F(ControllerTest, PauseInDualModeHoldsAndReleasesBothPollers)
{
    dc.generator.chkDual = true;
    choose(OutputType::Xml);
    dc.generator.OutputFileName = "board.xml";
    choices.side(1).sessions[0] = "1";
    choices.side(2).sessions[0] = "2";
    // Both sessions are set and differ, so the dual Start is accepted.
    ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
    controller->chkPauseClick(true);
    EXPECT_FALSE(controller->Timer1().enabled);
    EXPECT_FALSE(controller->Timer3().enabled);
    EXPECT_TRUE(controller->Timer2().enabled); // whole-image output goes on
    controller->chkPauseClick(false);
    EXPECT_TRUE(controller->Timer1().enabled);
    EXPECT_TRUE(controller->Timer3().enabled);
}

TEST_F(ControllerTest, StartLocksTheSelectionAndStopReleasesIt)
{
    ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
    EditableChoices locked;
    // Every choice is locked while scoring runs.
    locked.dual = locked.meet = locked.setup = locked.server = locked.clearAndSample = locked.output = locked.ncaa
        = false;
    locked.eventGroup = locked.sessions = {false, false};
    // std::exchange takes the recorded changes and empties the list, so the next check sees only
    // Stop's report.
    EXPECT_THAT(std::exchange(editableChanges, {}), ElementsAre(locked));
    // The free function must agree with what Start reported.
    EXPECT_EQ(ChoicesWhileScoring(), locked);

    controller->btnScoreStopClick();
    EditableChoices released; // all of it but side 2's selection, which only dual mode uses
    released.eventGroup = released.sessions = {true, false};
    EXPECT_THAT(std::exchange(editableChanges, {}), ElementsAre(released));

    // In dual mode Stop gives side 2's selection back too.
    dc.generator.chkDual = true;
    choices.side(1).sessions[0] = "1";
    choices.side(2).sessions[0] = "2";
    ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
    editableChanges.clear();
    controller->btnScoreStopClick();
    // A default EditableChoices has everything editable, as the released value above shows with
    // only side 2's selection turned off.
    EXPECT_THAT(editableChanges, ElementsAre(EditableChoices {}));
}

TEST_F(ControllerTest, StartRunsItsStepsInOrder)
{
    QStringList steps;
    // The Xpression output's connection step.
    class ConnectStep : public BoardOutput {
    public:
        explicit ConnectStep(QStringList& steps)
            : steps_(steps)
        {
        }
        OutputType Type() const override { return OutputType::Xpression; }
        bool Open() override
        {
            steps_.append("xpression");
            return true;
        }

    private:
        QStringList& steps_;
    };
    dc.board = std::make_shared<ConnectStep>(steps);
    // Each hook appends its name, so the list gives the order in which Start and Stop call them.
    controller->hooks.refreshSelection = [&] {
        steps.append("refresh");
        choices.side(1).sessions[0] = "1"; // the refreshed choices are the ones checked
    };
    controller->hooks.setGymnastsOpen = [&](bool open) { steps.append(open ? "gymnasts open" : "gymnasts closed"); };
    controller->hooks.startNcaa = [&] { steps.append("ncaa"); };
    // A filled status row for event 2, side 1, which Start must empty.
    controller->Status().set(2, 1, {"1", "2", "3"});
    // NCAA mode on, so Start calls startNcaa.
    choices.chkNCAA = true;
    dc.generator.output = OutputType::Xpression;
    ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
    controller->btnScoreStopClick();
    // The connection comes before the refresh, and the refresh before the gymnasts are opened and
    // NCAA started; Stop closes the gymnasts.
    EXPECT_THAT(steps, ElementsAre("xpression", "refresh", "gymnasts open", "ncaa", "gymnasts closed"));
    EXPECT_EQ(controller->Status().row(2, 1), RowStatus {}); // status columns emptied by Start

    steps.clear();
    // With Vireon there is no connection step, so the list starts at the refresh.
    choose(OutputType::Vireon);
    ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
    // Start calls the refresh, gymnasts and NCAA hooks again after the first Start and Stop.
    EXPECT_THAT(steps, ElementsAre("refresh", "gymnasts open", "ncaa"));
}

TEST_F(ControllerTest, StartEmptiesTheNowUpSlotsOfBothSides)
{
    // Single-session Start with default choices: the only writes are the now-up slots.
    ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
    QStringList expected;
    // Twelve calls in event order, side 1 before side 2, e.g. "nowup 1/1 ||" then "nowup 1/2 ||".
    for (int e = 1; e <= 6; ++e)
        expected << QStringLiteral("nowup %1/1 ||").arg(e) << QStringLiteral("nowup %1/2 ||").arg(e);
    EXPECT_EQ(writer.calls, expected);
}

// ---- Through the real composition ----------------------------------------------------

TEST_F(ControllerTest, AfterStartEveryCheckedIdleEventShowsItsTitleAndIsSentEveryTick)
{
    // A fake board that records each call with its kind and slot, through the real composition,
    // not the recording writer.
    auto sink = std::make_shared<FakeSlotOutput>(dc, OutputType::Vireon);
    dc.generator.output = OutputType::Vireon;
    dc.board = sink;
    dc.generator.setChkEvent(2, 1, false); // events 1, 3 and 4 take sentSlots 1 to 3
    // Slot 1's name field holds leftover text, which Start must replace.
    PutImageField(dc.image, {layout::EventSlot(1) + layout::slot::Name.offset, layout::slot::Name.width}, "Old Name");

    // No writer is passed, so output goes through dc's board.
    ScoringController real(dc, choices, [this] { return clock; });
    real.SetDatabase(db);
    ASSERT_EQ(real.btnScoreStartClick(), std::nullopt);
    int nowUps = 0;
    for (const auto& call : sink->calls)
        nowUps += call.kind == "nowup";
    // One now-up write per checked event: three, not the twelve of the recording writer above.
    EXPECT_EQ(nowUps, 3);

    // Three ticks with no queued scores, each still sending every shown slot.
    for (int t = 0; t < 3; ++t) {
        sink->calls.clear();
        real.Timer1Timer();
        clock += 4000;
        std::vector<int> sentSlots;
        for (const auto& call : sink->calls)
            if (call.kind == "event")
                sentSlots.push_back(call.slot);
        EXPECT_EQ(sentSlots, (std::vector<int> {1, 2, 3})) << "tick " << t;
    }
    // Titles take six bytes padded with spaces; slot 3 shows FLOOR because event 4 moved into it.
    const char* titles[] = {"VAULT ", "BEAM  ", "FLOOR "};
    for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(ImageBytes(dc.image, layout::EventSlot(s), 6), titles[s - 1]);
        // The 65 bytes after the title are blank, so "Old Name" is gone from slot 1.
        EXPECT_EQ(ImageBytes(dc.image, layout::EventSlot(s) + 6, 65), QByteArray(65, ' '));
    }
    dc.board.reset();
}

// Stop, Show Sample, Start: no slot keeps a sample competitor, team or leader
// line; a Start without sample content leaves what the boards show.
TEST_F(ControllerTest, StartClearsEverySlotThatHoldsSampleContent)
{
    auto sink = std::make_shared<FakeSlotOutput>(dc, OutputType::Vireon);
    dc.generator.output = OutputType::Vireon;
    dc.board = sink;
    ScoringController real(dc, choices, [this] { return clock; });
    real.SetDatabase(db);
    // Searches the whole display image, not one slot, so sample text anywhere counts.
    const auto imageHolds
        = [this](const char* text) { return QByteArray(dc.image.data(), DisplayImageSize).contains(text); };
    // Both sample modes are shown in turn; the second is shown after Stop, onto an image the first
    // Start already cleared.
    for (const bool testMode : {false, true}) {
        ShowSample(dc, testMode, true, 7);
        // Confirms the sample is on show before Start, so the checks below are not met trivially.
        ASSERT_TRUE(imageHolds(testMode ? "EVENT4" : "Hughes"));
        ASSERT_EQ(real.btnScoreStartClick(), std::nullopt);
        // Every listed piece of sample text must be gone after Start.
        for (const char* sample : {"Hughes", "Emma", "Lakeview", "Leader 1", "State University", "EVENT4", "NOWUP",
                 "AbCdEf", "4000", "9.675"})
            EXPECT_FALSE(imageHolds(sample)) << sample << (testMode ? " (test patterns)" : "");
        // Start also clears the flag that says a sample is on show.
        EXPECT_FALSE(dc.sampleShown);
        real.btnScoreStopClick();
    }

    // Without a sample on show, Start must leave live content as it is.
    const ImageField name {layout::EventSlot(1) + layout::slot::Name.offset, layout::slot::Name.width};
    PutImageField(dc.image, name, "Live Name");
    ASSERT_EQ(real.btnScoreStartClick(), std::nullopt);
    EXPECT_EQ(ImageBytes(dc.image, name).trimmed(), "Live Name");
    dc.board.reset();
}

// ---- A change of event group or session ------------------------------------------------

// Stop, another event group or session, Start: the boards show only scores of
// the choices made now. A slot whose score belongs to other choices shows its
// event's title again, a slot past the events shown now is emptied as at
// start-up, and a score whose event and session did not change stays.
TEST_F(ControllerTest, StartAfterAChangeOfGroupOrSessionLeavesOnlyScoresOfTheChoicesNow)
{
    // A second event group with six events, for changes between four and six events.
    constexpr int Men = 9;
    exec(QStringLiteral("INSERT INTO Events (EventID, `Group`, NumEvents) VALUES (?, 'Men', 6)"), {Men});
    EventGroupRecord men = group(Men, 6);
    men.Event = {"Floor", "PHorse", "Rings", "Vault", "PBars", "HBar"};
    const EventGroupRecord women = group(Group1, 4); // Vault, Bars, Beam, Floor

    // A score is queued on event `event` for competitor `num`.
    struct Score {
        int event;
        int num;
    };
    struct Case {
        const char* name;
        EventGroupRecord from;
        const char* fromSession;
        std::vector<Score> scores;
        EventGroupRecord to;
        std::array<QString, 4> toSessions;
        // Each slot after Start: "TITLE" (title, fields empty), "TITLE 123"
        // (a score), "" (wholly empty, its now-up slot too).
        std::array<const char*, 6> after;
    };
    // Traces: "men to women" drops from six events to four, so slots 5 and 6 are wholly empty and
    // the PBars score 211 leaves; "same group, the session among the ones chosen now" keeps Beam's
    // 119 because session 1 is still among the sessions chosen.
    const Case cases[] = {
        {"men to women", men, "2", {{5, 211}, {3, 120}}, women, {"1"},
            {"VAULT", "BARS", "BEAM", "FLOOR", "", ""}},
        {"women to men", women, "1", {{3, 119}, {4, 120}}, men, {"2"},
            {"FLOOR", "PHORSE", "RINGS", "VAULT", "PBARS", "HBAR"}},
        {"same group, other session", women, "1", {{3, 119}}, women, {"2"}, {"VAULT", "BARS", "BEAM", "FLOOR", "", ""}},
        {"same group, the session among the ones chosen now", women, "1", {{3, 119}}, women, {"2", "1"},
            {"VAULT", "BARS", "BEAM 119", "FLOOR", "", ""}},
        {"nothing changed", men, "2", {{5, 211}}, men, {"2"}, {"FLOOR", "PHORSE", "RINGS", "VAULT", "PBARS 211", "HBAR"}},
    };
    auto sink = std::make_shared<FakeSlotOutput>(dc, OutputType::Vireon);
    dc.generator.output = OutputType::Vireon;
    dc.board = sink;
    // Gives a slot's trimmed title, followed by a space and its number when the number field is
    // not empty.
    const auto slotText = [this](int s) {
        const QByteArray title = ImageBytes(dc.image, layout::At(layout::EventSlot(s), layout::slot::Title)).trimmed();
        const QByteArray number = ImageBytes(dc.image, layout::At(layout::EventSlot(s), layout::slot::Number)).trimmed();
        return QString::fromLatin1(number.isEmpty() ? title : title + ' ' + number);
    };
    // Joins a slot's event area, team cell and now-up slot, so an empty expected slot is checked
    // over all three.
    const auto wholeSlot = [this](int s) {
        return ImageBytes(dc.image, layout::EventSlot(s), layout::EventSlotSize)
            + ImageBytes(dc.image, layout::EventTeamCell(s), layout::EventTeamCellSize)
            + ImageBytes(dc.image, layout::NowUpSlot(s), layout::NowUpSlotSize);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queue tables, image and live records are reset so scores from the previous case do not
        // carry over.
        emptyQueueTables();
        dc.image = BlankDisplayImage();
        dc.generator.liveRecords = {};
        ScoringController real(dc, choices, [this] { return clock; });
        real.SetDatabase(db);
        // Initialise and ChoicesChanged run as the window would before the first Start.
        real.Initialise();
        dc.generator.EventDisp1 = c.from;
        choices.side(1).sessions = {QString::fromLatin1(c.fromSession)};
        real.ChoicesChanged();
        ASSERT_EQ(real.btnScoreStartClick(), std::nullopt);
        int second = 0;
        for (const Score& s : c.scores) {
            addGymnast(s.num);
            // `second` rises per score, so the scores of one case do not share a queue time.
            queue(c.from.EventID, s.event, QString::fromLatin1(c.fromSession), second++, s.num);
        }
        real.Timer1Timer();
        clock += 4000;
        for (const Score& s : c.scores) {
            // After one tick every queued score is in its status row and on its slot.
            ASSERT_EQ(real.Status().row(s.event, 1).EditNum, QString::number(s.num));
            ASSERT_TRUE(slotText(s.event).endsWith(QString::number(s.num))) << slotText(s.event).toStdString();
        }
        // The first score's display deadline, which a kept score must still have after the
        // restart.
        const std::int64_t shownUntil = dc.generator.liveRecord(c.scores[0].event, 1).DisplayUntil;
        real.btnScoreStopClick();

        dc.generator.EventDisp1 = c.to;
        choices.side(1).sessions = c.toSessions;
        real.ChoicesChanged();
        // While stopped, no status row shows a score of the choices left.
        for (int event = 1; event <= 6; ++event)
            EXPECT_EQ(real.Status().row(event, 1).EditNum.isEmpty(),
                !QByteArray(c.after[std::size_t(event - 1)]).contains(' '))
                << "row " << event << " while stopped";

        ASSERT_EQ(real.btnScoreStartClick(), std::nullopt);
        for (int round = 0; round < 2; ++round) { // at Start and after its first tick
            for (int s = 1; s <= 6; ++s) {
                const QString expected = QString::fromLatin1(c.after[std::size_t(s - 1)]);
                EXPECT_EQ(slotText(s).toStdString(), expected.toStdString()) << "slot " << s << " round " << round;
                if (expected.isEmpty()) {
                    // An empty expected slot must be spaces across its event area, team cell and
                    // now-up slot.
                    EXPECT_EQ(wholeSlot(s), QByteArray(wholeSlot(s).size(), ' ')) << "slot " << s;
                }
                const bool score = expected.contains(' ');
                // Rows past the new group's event count are not checked.
                if (s <= c.to.NumEvents) {
                    EXPECT_EQ(real.Status().row(s, 1).EditNum.isEmpty(), !score) << "row " << s;
                }
                if (score) {
                    // A kept score is not shown again for a fresh period: its deadline is
                    // unchanged.
                    EXPECT_EQ(dc.generator.liveRecord(s, 1).DisplayUntil, shownUntil) << "its time stays";
                }
            }
            real.Timer1Timer();
            clock += 4000;
        }
        real.btnScoreStopClick();
    }
    dc.board.reset();
}

// While stopped, a status row of a score of other choices is empty, and
// comes back with those choices.
TEST_F(ControllerTest, StatusRowsFollowTheChoicesWhileStopped)
{
    ScoringController real(dc, choices, [this] { return clock; });
    real.SetDatabase(db);
    choices.side(1).sessions = {"1"};
    addGymnast(11);
    // One score of competitor 11 on event 2, session 1, of the first group.
    queue(Group1, 2, "1", 0, 11, 9.125);
    ASSERT_EQ(real.btnScoreStartClick(), std::nullopt);
    real.Timer1Timer();
    const RowStatus shown = real.Status().row(2, 1);
    ASSERT_EQ(shown.EditNum, "11");
    real.btnScoreStopClick();

    // Kept so the first group can be chosen again below.
    const EventGroupRecord women = dc.generator.EventDisp1;
    dc.generator.EventDisp1 = group(Group2, 4);
    real.ChoicesChanged();
    EXPECT_EQ(real.Status().row(2, 1), RowStatus {});
    dc.generator.EventDisp1 = women;
    choices.side(1).sessions = {"2"};
    real.ChoicesChanged();
    EXPECT_EQ(real.Status().row(2, 1), RowStatus {});
    choices.side(1).sessions = {"1"};
    real.ChoicesChanged();
    // Back on the first choices, the row comes back whole, not rebuilt empty.
    EXPECT_EQ(real.Status().row(2, 1), shown);
    // Another server's meet of the same number is another meet.
    real.ScoresFromAnotherServer();
    EXPECT_EQ(real.Status().row(2, 1), RowStatus {});
}

// ---- The selected meet's flags -----------------------------------------------------

// The status line names the queued scores of the shown events whose
// competitor has no gymnast or gym; unchecked events and side 2 outside
// dual-session mode are not shown and not counted.
TEST_F(ControllerTest, QueuedScoresWithoutGymnastAreNamedForTheShownEvents)
{
    QStringList reported;
    controller->unjoinedChanged = [&](const QString& text) { reported.append(text); };
    // Competitor 31 has a gymnast but no gym; 40 has both but no queued score.
    addGymnast(31, /*withGym=*/false);
    addGymnast(40);
    // Trace: 999 twice, 31 and 1001 give four scores on shown events but three competitors, listed
    // once each in rising order; 1002 on a cleared event and 2002 on side 2 are not counted.
    for (int num : {999, 31, 999})
        queue(Group1, 1, "1", 1, num);
    queue(Group1, 2, "1", 2, 1001);
    queue(Group1, 3, "1", 3, 1002); // an event whose box is cleared
    queue(Group2, 1, "1", 4, 2002); // side 2
    dc.generator.setChkEvent(3, 1, false);
    ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
    controller->Timer1Timer();
    const QString text = "4 queued scores are not shown: competitors 31, 999, 1001 have no gymnast or gym in the meet.";
    EXPECT_EQ(controller->UnjoinedScoresText(), text);
    EXPECT_EQ(reported, QStringList {text});
    controller->Timer1Timer(); // the same: not reported again
    EXPECT_EQ(reported.size(), 1);

    struct Case {
        const char* name;
        std::function<void()> change;
        QString text;
    };
    // Changes applied in order on the same controller; each expected text counts every unjoined
    // score on the events shown at that point.
    const Case cases[] = {
        {"side 2 in dual-session mode",
            [&] {
                dc.generator.chkDual = true;
                // Side 2's poller tick brings in 2002.
                controller->Timer3Timer();
            },
            "5 queued scores are not shown: competitors 31, 999, 1001, 2002 have no gymnast or gym in the meet."},
        {"the cleared box checked",
            [&] { dc.generator.setChkEvent(3, 1, true); },
            "6 queued scores are not shown: competitors 31, 999, 1001, 1002, 2002 have no gymnast or gym in the "
            "meet."},
        {"all but one entered",
            [&] {
                for (int num : {31, 999, 1002, 2002})
                    exec(QStringLiteral("DELETE FROM ScoreQueue WHERE Num = ?"), {num});
                controller->Timer1Timer();
                controller->Timer3Timer();
            },
            "1 queued score is not shown: competitor 1001 has no gymnast or gym in the meet."},
        {"the last one entered",
            [&] {
                addGymnast(1001);
                controller->Timer1Timer();
            },
            ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(controller->UnjoinedScoresText(), c.text);
    }
    // Only the ticks report, each change once.
    for (qsizetype k = 1; k < reported.size(); ++k)
        EXPECT_NE(reported[k], reported[k - 1]);
    EXPECT_FALSE(reported.contains(cases[1].text)); // no tick saw the box checked
    // The last report is the empty text, once every competitor has a gymnast.
    EXPECT_TRUE(reported.back().isEmpty());
}

// Start names the checked events that have no place on the boards; a
// choice that fits says nothing.
TEST_F(ControllerTest, StartNamesTheEventsThatHaveNoBoardSlot)
{
    struct Case {
        const char* name;
        bool dual;
        int side1Events; // all checked but `cleared1`
        std::vector<int> cleared1, cleared2; // boxes cleared on side 1 and side 2
        const char* text;
    };
    // Traces: six and four events give ten for six slots, so all of side 2's four are left out;
    // five (box 2 cleared) and three (box 1 cleared) give eight, so the last two, Beam and Floor,
    // are left out; four and two fill the six slots exactly.
    const Case cases[] = {
        {"six events, single-session mode", false, 6, {}, {}, ""},
        {"four and two events", true, 4, {}, {3, 4}, ""},
        {"six and four events", true, 6, {}, {},
            "No board slot for side 2's Vault, Bars, Beam, Floor: six events already fill the boards"},
        {"four and four events", true, 4, {}, {},
            "No board slot for side 2's Beam, Floor: six events already fill the boards"},
        {"five and three events", true, 6, {2}, {1},
            "No board slot for side 2's Beam, Floor: six events already fill the boards"},
    };
    choices.side(1).sessions[0] = "1";
    choices.side(2).sessions[0] = "2";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GeneratorState& g = dc.generator;
        g.chkDual = c.dual;
        g.EventDisp1 = group(Group1, c.side1Events);
        // Every box of both sides is checked first, so only the lists below clear any.
        for (int e = 1; e <= 6; ++e)
            for (int side = 1; side <= 2; ++side)
                g.setChkEvent(e, side, true);
        for (int e : c.cleared1)
            g.setChkEvent(e, 1, false);
        for (int e : c.cleared2)
            g.setChkEvent(e, 2, false);
        // A fresh controller per case, so no line from an earlier case is already on show.
        ScoringController fresh(dc, choices, writer, [this] { return clock; });
        fresh.SetDatabase(db);
        QStringList reported;
        fresh.noBoardSlotChanged = [&](const QString& text) { reported.append(text); };
        fresh.ChoicesChanged(); // as the window does before Start
        // A line not yet shown is not reported before Start, even where the choices do not fit.
        EXPECT_THAT(reported, IsEmpty());
        ASSERT_EQ(fresh.btnScoreStartClick(), std::nullopt);
        EXPECT_EQ(fresh.NoBoardSlotText(), c.text);
        // Start reports the line once, and only when it is not empty.
        EXPECT_EQ(reported, *c.text ? QStringList {c.text} : QStringList {});
        fresh.Timer1Timer();
        if (c.dual)
            fresh.Timer3Timer();
        EXPECT_EQ(reported.size(), *c.text ? 1 : 0); // ticks do not repeat it
    }
}

// While scoring runs, every change of the boxes that changes which events
// have no slot is told; a choice that fits again empties the line. While
// stopped, a line shown keeps to the choices and goes once they fit; a new
// one waits for Start.
TEST_F(ControllerTest, ChangedChoicesKeepTheNoBoardSlotLineTrue)
{
    QStringList reported;
    controller->noBoardSlotChanged = [&](const QString& text) { reported.append(text); };
    GeneratorState& g = dc.generator;
    g.chkDual = true;
    g.EventDisp1 = group(Group1, 6);
    choices.side(1).sessions[0] = "1";
    choices.side(2).sessions[0] = "2";
    ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
    auto line = [](const char* events) {
        return QStringLiteral("No board slot for side 2's %1: six events already fill the boards")
            .arg(QLatin1String(events));
    };
    // Six and four events: Start reports side 2's four events.
    EXPECT_EQ(reported, QStringList {line("Vault, Bars, Beam, Floor")});

    struct Step {
        const char* name;
        std::function<void()> change;
        QStringList reported; // what the change reports
    };
    // Traces: clearing box 6 leaves five and four, so three are left out; the pause box changes no
    // event, so nothing is reported; clearing 3 to 5 leaves two and four, which fit, so the empty
    // line is reported; checking 3 gives seven, so Floor alone. While stopped, checking 4 updates
    // the line shown, turning dual off empties it, turning it on reports nothing, and Start
    // reports the new line.
    const Step steps[] = {
        {"a box of side 1 cleared", [&] { g.setChkEvent(6, 1, false); }, {line("Bars, Beam, Floor")}},
        {"a pause box checked", [&] { choices.side(1).paused[0] = true; }, {}},
        {"three more boxes of side 1 cleared",
            [&] {
                for (int e : {3, 4, 5})
                    g.setChkEvent(e, 1, false);
            },
            {""}},
        {"one of them checked again", [&] { g.setChkEvent(3, 1, true); }, {line("Floor")}},
        {"stopped", [&] { controller->btnScoreStopClick(); }, {}},
        {"stopped, and more boxes of side 1 checked", [&] { g.setChkEvent(4, 1, true); }, {line("Beam, Floor")}},
        {"stopped, and dual-session mode turned off", [&] { g.chkDual = false; }, {""}},
        {"stopped, and dual-session mode turned on", [&] { g.chkDual = true; }, {}},
        {"started", [&] { ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt); }, {line("Beam, Floor")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        reported.clear();
        step.change();
        controller->ChoicesChanged(); // as the window does after every change
        EXPECT_EQ(reported, step.reported);
    }
}

TEST_F(ControllerTest, ManyNumbersWithoutGymnastAreCutShort)
{
    // With 15 scores the text counts all 15 but lists 500 through 511 and then an ellipsis, so
    // UnjoinedNumbersShown is 12 here.
    for (int k = 0; k < ScoringController::UnjoinedNumbersShown + 3; ++k)
        queue(Group1, 1, "1", k, 500 + k);
    ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
    controller->Timer1Timer();
    const QString text = controller->UnjoinedScoresText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("15 queued scores are not shown: competitors 500, 501,")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(", 511, \u2026 have"))) << text.toStdString();
}

// The count of queued scores without a gymnast is the true one on every
// tick, however many wait; where more wait than the poller keeps, it says
// how many at least.
TEST_F(ControllerTest, QueuedScoresWithoutGymnastAreCountedOnEveryTick)
{
    // Each case queues `waiting` scores of competitors with no gymnast on event 1.
    struct Case {
        int waiting;
        QString first, later; // the count on the first tick and on the next ones
    };
    // Up to KeptRowsPerEvent waiting the count is exact on every tick; with 20 more it is exact on
    // the first tick, and later ticks say "At least" KeptRowsPerEvent.
    const Case cases[] = {
        {20, "20 queued scores are", "20 queued scores are"},
        {50, "50 queued scores are", "50 queued scores are"},
        {int(KeptRowsPerEvent) + 20, QStringLiteral("%1 queued scores are").arg(KeptRowsPerEvent + 20),
            QStringLiteral("At least %1 queued scores are").arg(KeptRowsPerEvent)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.waiting);
        // Each case starts from an empty queue.
        emptyQueueTables();
        for (int k = 0; k < c.waiting; ++k)
            queue(Group1, 1, "1", 1, 500 + k);
        ASSERT_EQ(controller->btnScoreStartClick(), std::nullopt);
        controller->Timer1Timer();
        const QString text = controller->UnjoinedScoresText();
        EXPECT_TRUE(text.startsWith(c.first + " not shown: competitors 500, 501,")) << text.toStdString();
        for (int i = 0; i < 3; ++i) {
            controller->Timer1Timer();
            const QString later = controller->UnjoinedScoresText();
            EXPECT_TRUE(later.startsWith(c.later + " not shown:")) << later.toStdString();
        }
        // Stopped, so the next case's Start begins from a stopped controller.
        controller->btnScoreStopClick();
    }
}

// The graphics system's table of the event slots.
void addScoreboard(QSqlDatabase& db)
{
    // Created in the graphics database the Xpression output writes to, with one row per event
    // slot; the InnoDB clause means a MySQL server.
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE scoreboard (position INT NOT NULL PRIMARY KEY, "
                                      "program VARCHAR(1), compNum INT, name VARCHAR(45), artistry VARCHAR(6), "
                                      "execution VARCHAR(6), difficulty VARCHAR(6), deduction VARCHAR(6), "
                                      "total VARCHAR(7), event VARCHAR(10), level VARCHAR(10), "
                                      "dbonus VARCHAR(6), ebonus VARCHAR(6)) ENGINE=InnoDB")))
        << q.lastError().text().toStdString();
}

// The graphics server of the Xpression output goes down in the middle of a
// session: the status line names it (not the score queue), the scores are
// still taken, and once it answers again the slots on show go up. While it
// is down it is tried again only every retryAfterMs.
TEST_F(ControllerTest, AGraphicsServerThatGoesDownIsNamedAndScoringGoesOn)
{
    // A separate scratch database holds the graphics server's table.
    ScratchDatabase graphics(QStringLiteral("xpc"));
    QSqlDatabase gdb = graphics.connect();
    addScoreboard(gdb);
    // Lists each scoreboard row as "position:compNum", with an empty number for NULL.
    const auto compNums = [&gdb] {
        QStringList out;
        QSqlQuery q(gdb);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT position, compNum FROM scoreboard ORDER BY position")));
        while (q.next())
            out.append(q.value(0).toString() + ':' + (q.value(1).isNull() ? QString() : q.value(1).toString()));
        return out;
    };
    // The graphics connection goes through this relay to the test server's port, so resetting the
    // relay takes the graphics server down.
    auto relay = std::make_unique<StallingProxy>(testDb().port);
    const int relayPort = relay->port();
    ASSERT_NE(relayPort, 0);
    // The account points at the relay's port, not the test server's.
    dc.xpression.accountSource = [&] {
        return XpressionAccount {QStringLiteral("127.0.0.1:%1").arg(relayPort), graphics.name(), testDb().user,
            testDb().password};
    };
    dc.xpression.retryAfterMs = 10000;
    // The output reads the same clock as the controller, so its retry wait follows the test's
    // clock.
    dc.xpression.clock = [this] { return clock; };
    ChooseOutput(dc, OutputType::Xpression);
    ScoringController real(dc, choices, [this] { return clock; });
    real.SetDatabase(db);
    QStringList problems;
    real.outputProblemChanged = [&](const QString& p) { problems.append(p); };
    for (int num : {11, 12, 13})
        addGymnast(num);
    queue(Group1, 1, "1", 1, 11);
    const auto tick = [&] {
        real.Timer1Timer();
        clock += 4000;
    };

    ASSERT_EQ(real.btnScoreStartClick(), std::nullopt);
    tick();
    // After one tick only slot 1 has a competitor.
    EXPECT_EQ(compNums(), (QStringList {"1:11", "2:", "3:", "4:"}));

    relay.reset(); // the graphics server goes down
    const int second = queue(Group1, 2, "1", 2, 12);
    tick();
    // Exactly one problem is reported for the failed connection.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("The Xpression graphics server is not taking the scores")))
        << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("Cannot connect to the Xpression MySQL server")))
        << problems[0].toStdString();
    EXPECT_EQ(real.OutputProblem(), problems[0]);
    EXPECT_TRUE(real.TickProblem().isEmpty()); // the queue is read as ever
    // The score is still taken from the queue while the graphics server is down.
    EXPECT_TRUE(queueDone().count({4, second}));
    EXPECT_EQ(real.Status().row(2, 1).EditNum, QStringLiteral("12"));

    // Back on its port, but tried again only when the retry time is up;
    // meanwhile the scores are still taken.
    relay = std::make_unique<StallingProxy>(testDb().port, relayPort);
    ASSERT_EQ(relay->port(), relayPort);
    const int third = queue(Group1, 3, "1", 3, 13);
    tick();
    // Trace: this tick comes 4000 ms after the failure, under the 10000 ms retry time, so the
    // relay sees no connection.
    EXPECT_EQ(relay->Accepted(), 0);
    EXPECT_TRUE(queueDone().count({4, third}));
    EXPECT_EQ(problems.size(), 1);
    EXPECT_EQ(compNums(), (QStringList {"1:11", "2:", "3:", "4:"}));

    // With the retry time added on top, the next tick is past it.
    clock += dc.xpression.retryAfterMs;
    tick(); // past the retry time: the slots on show go up
    EXPECT_GE(relay->Accepted(), 1);
    // Reconnecting reports an empty problem once.
    EXPECT_EQ(problems, (QStringList {problems[0], QString()}));
    EXPECT_TRUE(real.OutputProblem().isEmpty());
    // Slots 2 and 3 now carry the scores taken while the server was down.
    EXPECT_EQ(compNums(), (QStringList {"1:11", "2:12", "3:13", "4:"}));
    real.btnScoreStopClick();
    // Closes the board's connection before the scratch databases go.
    dc.Board().Close();
}

TEST_F(ControllerTest, AGraphicsServerDownAtStartDoesNotHoldScoringUp)
{
    // A port with no listener, so every connection is refused.
    const ClosedPort closed; // nothing listens there
    const quint16 port = closed.port();
    ASSERT_NE(port, 0);
    // Only the server is set; the connection fails before any login.
    dc.xpression.accountSource = [port] {
        XpressionAccount account;
        account.server = QStringLiteral("127.0.0.1:%1").arg(port);
        return account;
    };
    ChooseOutput(dc, OutputType::Xpression);
    ScoringController real(dc, choices, [this] { return clock; });
    real.SetDatabase(db);
    QStringList problems;
    real.outputProblemChanged = [&](const QString& p) { problems.append(p); };
    addGymnast(11);
    const int id = queue(Group1, 1, "1", 1, 11);
    // With sample content on show, Start clears it first: that clear is
    // not tried again on the server that is down.
    dc.sampleShown = true;
    std::optional<ValidationFailure> started;
    // Start must not throw when the graphics server cannot be reached.
    ASSERT_NO_THROW(started = real.btnScoreStartClick());
    ASSERT_EQ(started, std::nullopt);
    EXPECT_EQ(real.State(), ScoringState::Running);
    // One report, although both the sample clear and the start hit the server that is down.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("Cannot connect to the Xpression MySQL server")))
        << problems[0].toStdString();
    real.Timer1Timer();
    // A tick still takes the queued score.
    EXPECT_TRUE(queueDone().count({4, id}));
    EXPECT_EQ(problems.size(), 1);

    // It answers: the report is taken back.
    ScratchDatabase graphics(QStringLiteral("xps"));
    QSqlDatabase gdb = graphics.connect();
    addScoreboard(gdb);
    // The account now names the test server directly, where the scoreboard table exists.
    dc.xpression.accountSource = [&graphics] {
        return XpressionAccount {QStringLiteral("%1:%2").arg(testDb().host).arg(testDb().port), graphics.name(),
            testDb().user, testDb().password};
    };
    // The next tick reaches the server and takes the report back with an empty text.
    real.Timer1Timer();
    EXPECT_EQ(problems, (QStringList {problems[0], QString()}));
    real.btnScoreStopClick();
    dc.Board().Close();
}

TEST_F(ControllerTest, MeetFlagsReadFromTheMeetsRecord)
{
    struct Case {
        int meetID;
        const char* values; // UseDBonus, UseJNBonus, ScoreMethod
        bool dBonus, jnBonus, methodOne;
    };
    // Traces: ScoreMethod 1 sets scoreMethodIsOne, while 2 and 0 leave it false; all-NULL flags
    // read as false.
    const Case cases[] = {
        {5, "1, 0, 1", true, false, true},
        {6, "0, 1, 2", false, true, false},
        {7, "1, 1, 0", true, true, false},
        {8, "NULL, NULL, NULL", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        // The three flag values are spliced into the SQL text; the meet ID is bound.
        exec(QStringLiteral("INSERT INTO Meets (MeetID, Name, Def_EventID, UseDBonus, UseJNBonus, ScoreMethod)"
                            " VALUES (?, 'Fall Classic', 7, %1)")
                 .arg(QString::fromLatin1(c.values)),
            {c.meetID});
        QSqlQuery q = exec(QStringLiteral("SELECT * FROM Meets WHERE MeetID = ?"), {c.meetID});
        ASSERT_TRUE(q.next());
        // The record is read through SelectedMeetFromRecord, as a row of the Meets table would be.
        ApplySelectedMeet(dc.generator, choices, SelectedMeetFromRecord(q.record()));
        EXPECT_TRUE(choices.meetSelected);
        EXPECT_EQ(choices.MeetID, c.meetID);
        EXPECT_EQ(dc.generator.MeetUsesDBonus(), c.dBonus);
        EXPECT_EQ(dc.generator.MeetUsesJNBonus(), c.jnBonus);
        EXPECT_EQ(dc.generator.scoreMethodIsOne, c.methodOne);

        // No meet (the table closed or empty): all false.
        ApplySelectedMeet(dc.generator, choices, std::nullopt);
        EXPECT_FALSE(choices.meetSelected);
        EXPECT_FALSE(dc.generator.MeetUsesDBonus());
        EXPECT_FALSE(dc.generator.MeetUsesJNBonus());
        EXPECT_FALSE(dc.generator.scoreMethodIsOne);
    }
}

} // namespace
} // namespace orvane::test
