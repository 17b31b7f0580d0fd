#pragma once
// Start, Stop and Pause of scoring on the main window, as a controller the
// window binds: it checks the operator's choices, registers this program in
// ScoreApps, drives the poller timers and says which controls are usable,
// which button shows and what the status panel reads. The window applies that
// data to its widgets and runs the timers; the pollers' ticks come back here.
#include "display/generator_state.h"
#include "display/score_poller.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace orvane {

// ---- The selected meet's flags -----------------------------------------------

// The fields of the current Meets record the generator acts on.
struct SelectedMeet {
    std::int32_t MeetID = 0;
    bool UseDBonus = false;
    bool UseJNBonus = false;
    std::int32_t ScoreMethod = 0;
};
// Reads them from a Meets record (fields matched without regard to case; a
// null reads as 0 / false).
SelectedMeet SelectedMeetFromRecord(const QSqlRecord& record);
// Makes `meet` the selected one: the state's meet flags (which the senders
// read) and scoreMethodIsOne come from it and the pollers read its MeetID.
// No meet (the Meets table closed or empty): all three are false.
void ApplySelectedMeet(GeneratorState& state, ScoringChoices& choices, const std::optional<SelectedMeet>& meet);

// ---- What Start, Stop and Pause show -------------------------------------------

struct PanelColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const PanelColour&) const = default;
};
inline constexpr PanelColour Yellow {255, 255, 0};
inline constexpr PanelColour LimeGreen {0, 255, 0};
inline constexpr PanelColour Red {255, 0, 0};

// The status panel grpStatus: "Running", "Paused" or "Stopped" on its colour.
struct StatusPanel {
    QString text;
    PanelColour colour;
    bool operator==(const StatusPanel&) const = default;
};

struct TimerSetting {
    int intervalMs = 0;
    bool enabled = false;
    bool operator==(const TimerSetting&) const = default;
};

enum class ScoringState { Stopped, Running, Paused };

// The choice a refused Start asks the operator to make.
enum class MissingChoice {
    Session1, // side 1's first session box
    Session2, // side 2's first session box
    OutputFile, // the output file ("Select File")
};

// A refused Start: a message box with `caption` and `text` (error icon), then
// the focus goes to the control of the choice `focus`.
inline constexpr const char* DataValidationErrorCaption = "Data Validation Error";
struct ValidationFailure {
    QString caption;
    QString text;
    MissingChoice focus = MissingChoice::Session1;
    bool operator==(const ValidationFailure&) const = default;
};
inline constexpr const char* NoOutputFileText
    = "No output file has been chosen.\r\rChoose the output file with Select File, then press Start.";
// The text of a refused Start when `fileName` has the other file output's
// extension (".xml" for File Output, ".txt" for XML File); none otherwise.
std::optional<QString> OtherOutputsFileText(OutputType output, const QString& fileName);
// The checks Start makes before it starts anything: the sessions dual-session
// and NCAA mode need, and a file name for File Output and XML File that is not
// the other file output's.
std::optional<ValidationFailure> ValidateStart(const GeneratorState& state, const ScoringChoices& choices);

// Which of the operator's choices can be changed. Scoring holds the
// selection, the setup, the server, the output choice and NCAA mode while it
// runs; the rows' display and pause choices, "Pause Scoreboard Display",
// "Results", "About", "Output Status" and the debug and STX/ETX choices are
// not held and are not named here.
struct EditableChoices {
    bool dual = true; // dual-session mode
    bool meet = true;
    std::array<bool, 2> eventGroup {true, true}; // side 1 and 2
    std::array<bool, 2> sessions {true, true}; // every session box of side 1 and 2
    bool setup = true; // the display units' setup
    bool server = true; // the choice of meet server
    bool clearAndSample = true; // "Clear Events", "Show Sample" and the display test mode
    bool output = true; // the output type
    bool ncaa = true; // NCAA mode
    bool operator==(const EditableChoices&) const = default;
};
// While scoring runs (or is paused): nothing of the above.
EditableChoices ChoicesWhileScoring();
// After Stop: everything, side 2's event group and sessions only in dual
// mode.
EditableChoices ChoicesWhenStopped(bool dual);

// Steps of Start that other parts of the program carry out. Any may be empty.
struct ScoringHooks {
    // Read the meets, sessions and both event groups again (and bring the
    // state and choices up to date from them).
    std::function<void()> refreshSelection;
    // Open (Start) or close (Stop) the Gymnasts table.
    std::function<void(bool open)> setGymnastsOpen;
    // NCAA mode: build the team lists and put the single-lineup rotation on
    // team 1.
    std::function<void()> startNcaa;
};

class ScoringController {
public:
    // Composes the slots into `ctx` and sends them.
    ScoringController(DisplayContext& ctx, ScoringChoices& choices, TickClock clock = SteadyTickCount);
    // Hands the slots to `writer` (tests).
    ScoringController(
        DisplayContext& ctx, ScoringChoices& choices, EventSlotWriter& writer, TickClock clock = SteadyTickCount);

    void SetDatabase(QSqlDatabase db);

    ScoringHooks hooks;
    // Called after the button, the panel or a timer changed.
    std::function<void()> viewChanged;
    // Called when Start or Stop changed which choices can be changed.
    std::function<void(const EditableChoices&)> editableChanged;

    // "Start": nullopt when scoring started, else the validation failure to
    // show (what ran before the checks stays done). Database errors raise
    // DatabaseError. Sample content still in the image is cleared first
    // (controllers made on a display context).
    std::optional<ValidationFailure> btnScoreStartClick();
    // "Stop".
    void btnScoreStopClick();
    // "Pause Scoreboard Display" changed to `checked`.
    void chkPauseClick(bool checked);

    // A press of the operator on "Start" or "Stop" at `now` (milliseconds
    // of a steady clock): false when it comes within DoublePressMs of the
    // press taken before it, and is to be ignored. The two buttons share one
    // spot, so the second click of a double-click would otherwise undo the
    // first.
    bool TakeStartStopPress(std::int64_t now);
    static constexpr std::int64_t DoublePressMs = 500;

    // The poller ticks the window's Timer1 and Timer3 run. A lost
    // connection passes on (the application's handler restarts the
    // program); any other database error of a tick (a lock another program
    // holds past the server's lock wait, say) is reported through
    // tickProblemChanged and the side's next tick simply tries again.
    void Timer1Timer() { tick(1); }
    void Timer3Timer() { tick(2); }
    // Called with the text to show when ticks start failing (once, not on
    // every failed tick) and with an empty text when every side's ticks
    // succeed again.
    std::function<void(const QString& problem)> tickProblemChanged;
    // The failure now reported (empty while the ticks go through).
    const QString& TickProblem() const { return tickProblem_; }

    // The graphics server of the Xpression output failing does not stop
    // scoring: the ticks take and keep scores as if it had taken them, the
    // slots on show go up again once it answers, and its failure is
    // reported here (once, with an empty text when it answers again).
    std::function<void(const QString& problem)> outputProblemChanged;
    const QString& OutputProblem() const { return outputProblem_; }

    // What the status line says about the queued scores of the shown
    // events that no tick can take, since their competitor number has no
    // gymnast (or no gym) in the meet: how many ("At least" how many where
    // more may wait unread), and the numbers. Empty when there are none. The
    // pollers find them among the rows they read and keep.
    QString UnjoinedScoresText() const;
    // Called with that text whenever it changes.
    std::function<void(const QString& text)> unjoinedChanged;
    // The numbers the text lists at most; more are cut with an ellipsis.
    static constexpr int UnjoinedNumbersShown = 12;

    // Scores of the shown events that another consumer took under this
    // program's number (another copy of it on the same meet server showing
    // the same events): what the status line says, naming them (empty while
    // there are none since Start), and what the one box of the run says.
    QString TakenElsewhereText() const;
    QString TakenElsewhereBoxText() const;
    static constexpr const char* TakenElsewhereCaption = "Scores Taken Elsewhere";
    // Called by the tick that finds more of them with the status line's
    // text, and with the box's text the first time in a run (empty after);
    // at Start with two empty texts when the last run had found some.
    std::function<void(const QString& status, const QString& box)> takenElsewhereChanged;
    // The scores the texts name at most; more are cut with an ellipsis.
    static constexpr int TakenElsewhereShown = 8;

    // The checked events that have no place on the boards now, because the
    // events before them fill the six display slots (side 2's events in
    // dual-session mode): what the status line says, naming them, or empty
    // when every checked event has a slot. Their scores wait in the queue
    // until a slot frees.
    QString NoBoardSlotText() const;
    // Called with that text at Start and when a change of the choices while
    // scoring runs changes it; while stopped, a text shown is kept to the
    // choices (emptied when they fit).
    std::function<void(const QString& text)> noBoardSlotChanged;

    // Main window creation: both status columns empty, the live records'
    // display times at 0.
    void Initialise();

    // The boards show only scores of the meet, event groups and sessions
    // chosen now. The window calls this after every change of its choices:
    // while scoring is stopped, a status row whose score belongs to other
    // choices is emptied (and given back if those choices come back). Start
    // then takes such scores off their records and the boards, and a score
    // of an event and session that did not change keeps its time.
    void ChoicesChanged();
    // The meet server changed: no score held is of a meet chosen from now on.
    void ScoresFromAnotherServer();

    ScoringState State() const { return state_; }
    bool StartVisible() const { return state_ == ScoringState::Stopped; }
    bool StopVisible() const { return state_ != ScoringState::Stopped; }
    const StatusPanel& grpStatus() const { return panel_; }
    const TimerSetting& Timer1() const { return timers_[0]; }
    const TimerSetting& Timer2() const { return timers_[1]; }
    const TimerSetting& Timer3() const { return timers_[2]; }
    const TimerSetting& Timer4() const { return timers_[3]; }

    GeneratorStatus& Status() { return status_; }
    ScorePoller& Poller() { return poller_; }
    void ClearGeneratorStatus1() { status_.ClearGeneratorStatus1(); }
    void ClearGeneratorStatus2() { status_.ClearGeneratorStatus2(); }

    static constexpr int PollerIntervalMs = 4000;
    static constexpr int WholeImageIntervalMs = 2000;

private:
    // Hands the slots on; a failure of the graphics server is kept instead
    // of ending the tick, which goes on as if the send had worked.
    class OutputGuard : public EventSlotWriter {
    public:
        explicit OutputGuard(EventSlotWriter& inner)
            : inner_(inner)
        {
        }
        void SendEventScore(const TDisplay_Data& record, int side) override;
        void BlankEventScore(int event, int side) override;
        void SendNowUpLine(
            int event, int side, const QByteArray& number, const QByteArray& name, const QByteArray& team) override;
        void EmptyDisplaySlot(int slot, int side) override;
        // The first failure since the last call, if any.
        std::optional<QString> TakeFailure() { return std::exchange(failure_, std::nullopt); }

    private:
        template<typename Send> void run(Send&& send);
        EventSlotWriter& inner_;
        std::optional<QString> failure_;
    };

    // What decides which score each slot may show.
    struct ShownChoices {
        std::int32_t meetID = 0;
        bool dual = false;
        std::array<std::int32_t, 2> eventID {};
        std::array<std::int32_t, 2> numEvents {};
        std::array<std::array<QString, 4>, 2> sessions;
        std::array<std::array<bool, 2>, 6> shown {};
        bool operator==(const ShownChoices&) const = default;
    };
    ShownChoices shownChoices() const;
    // Whether the live record of `event` and `side` holds a score of the
    // choices made now.
    bool scoreBelongs(int event, int side) const;
    // Start: the scores of other choices leave their records, status rows
    // and slots; after a change, every slot is written for the choices now.
    void leaveOtherChoices();

    void tick(int side);
    // After side `side`'s sends (0: both sides'): reports a failure of the
    // graphics server, or sends the slots on show again once it answers.
    void checkOutputs(int side);
    void reportOutputProblem(const QString& failure);
    void setRunningPanel();
    void setPollerTimers(bool enabled);
    void notify();
    void setEditable(const EditableChoices& editable);
    void reportUnjoined();
    void reportNoBoardSlot();
    void reportTakenElsewhere();
    // "101 Vault, 205 Floor" of the scores taken elsewhere.
    QString takenElsewhereList() const;

    ScoringController(DisplayContext& ctx, ScoringChoices& choices, std::unique_ptr<EventSlotWriter> ownWriter,
        EventSlotWriter* writer, TickClock clock);

    std::unique_ptr<EventSlotWriter> ownWriter_;
    std::optional<std::int64_t> lastPress_;
    // Holds the chosen output.
    DisplayContext& context_;
    GeneratorState& generator_;
    ScoringChoices& choices_;
    OutputGuard guard_;
    GeneratorStatus status_;
    ScorePoller poller_;
    QSqlDatabase db_;
    ScoringState state_ = ScoringState::Stopped;
    // The meet of the scores the live records hold (none before the first
    // Start and after a change of server), and the choices of the last Start.
    std::optional<std::int32_t> scoresMeet_;
    std::optional<ShownChoices> startedWith_;
    // Status rows emptied while stopped because their score belongs to other
    // choices, kept until Start in case those choices come back.
    std::array<std::array<std::optional<RowStatus>, 6>, 2> setAside_ {};
    std::array<bool, 2> tickFailing_ {};
    QString tickProblem_;
    QString unjoinedText_;
    QString noBoardSlotText_;
    // The scores taken elsewhere reported in this run, and whether its box
    // was asked for.
    std::size_t takenReported_ = 0;
    bool takenBoxShown_ = false;
    // The sides whose slots went out while the graphics server failed.
    std::array<bool, 2> outputBehind_ {};
    QString outputProblem_;
    StatusPanel panel_ {QStringLiteral("Stopped"), Red};
    // Timer1, Timer2, Timer3, Timer4 as the window has them before Start.
    std::array<TimerSetting, 4> timers_ {
        {{PollerIntervalMs, false}, {WholeImageIntervalMs, false}, {PollerIntervalMs, false}, {10000, false}}};
};

} // namespace orvane
