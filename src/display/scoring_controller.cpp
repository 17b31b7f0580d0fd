#include "display/scoring_controller.h"

#include "display/board_output.h"
#include "display/display_context.h"
#include "platform/errors.h"
#include "platform/log_categories.h"

#include <QVariant>

namespace orvane {

namespace {

QVariant fieldOf(const QSqlRecord& record, const char* name)
{
    // QSqlRecord matches field names without regard to case.
    return record.value(QLatin1String(name));
}

} // namespace

SelectedMeet SelectedMeetFromRecord(const QSqlRecord& record)
{
    SelectedMeet meet;
    meet.MeetID = fieldOf(record, "MeetID").toInt();
    meet.UseDBonus = fieldOf(record, "UseDBonus").toBool();
    meet.UseJNBonus = fieldOf(record, "UseJNBonus").toBool();
    meet.ScoreMethod = fieldOf(record, "ScoreMethod").toInt();
    return meet;
}

void ApplySelectedMeet(GeneratorState& state, ScoringChoices& choices, const std::optional<SelectedMeet>& meet)
{
    choices.meetSelected = meet.has_value();
    choices.MeetID = meet ? meet->MeetID : 0;
    state.meetFlags.useDBonus = meet && meet->UseDBonus;
    state.meetFlags.useJNBonus = meet && meet->UseJNBonus;
    state.scoreMethodIsOne = meet && meet->ScoreMethod == 1;
}

std::optional<ValidationFailure> ValidateStart(const GeneratorState& state, const ScoringChoices& choices)
{
    const QString caption = QString::fromLatin1(DataValidationErrorCaption);
    const QString& session1 = choices.side(1).sessions[0];
    const QString& session2 = choices.side(2).sessions[0];
    if (state.chkDual) {
        const QString needed = QStringLiteral("A session number must be entered for dual-session generation");
        if (session1.isEmpty())
            return ValidationFailure {caption, needed, MissingChoice::Session1};
        if (session2.isEmpty())
            return ValidationFailure {caption, needed, MissingChoice::Session2};
        if (session1 == session2 && state.EventDisp1.EventID == state.EventDisp2.EventID)
            return ValidationFailure {caption,
                QStringLiteral("The sessions must be different in a dual session using the same events"),
                MissingChoice::Session1};
    }
    if (choices.chkNCAA && session1.isEmpty())
        return ValidationFailure {
            caption, QStringLiteral("A session number must be entered for NCAA Mode"), MissingChoice::Session1};
    // Without a file the whole-image timer would fail on every tick.
    if ((state.output == OutputType::File || state.output == OutputType::Xml)
        && state.OutputFileName.trimmed().isEmpty())
        return ValidationFailure {caption, QString::fromLatin1(NoOutputFileText), MissingChoice::OutputFile};
    return std::nullopt;
}

EditableChoices ChoicesWhileScoring()
{
    return {.dual = false,
        .meet = false,
        .eventGroup = {false, false},
        .sessions = {false, false},
        .setup = false,
        .server = false,
        .clearAndSample = false,
        .output = false,
        .ncaa = false};
}

EditableChoices ChoicesWhenStopped(bool dual)
{
    EditableChoices editable;
    editable.eventGroup[1] = dual;
    editable.sessions[1] = dual;
    return editable;
}

ScoringController::ScoringController(DisplayContext& ctx, ScoringChoices& choices, TickClock clock)
    : ScoringController(ctx.generator, choices, std::make_unique<CompositionWriter>(ctx), nullptr, std::move(clock))
{
}

ScoringController::ScoringController(
    GeneratorState& state, ScoringChoices& choices, EventSlotWriter& writer, TickClock clock)
    : ScoringController(state, choices, nullptr, &writer, std::move(clock))
{
}

ScoringController::ScoringController(GeneratorState& state, ScoringChoices& choices,
    std::unique_ptr<EventSlotWriter> ownWriter, EventSlotWriter* writer, TickClock clock)
    : ownWriter_(std::move(ownWriter))
    , generator_(state)
    , choices_(choices)
    , writer_(writer ? *writer : *ownWriter_)
    , poller_(state, choices, status_, writer_, std::move(clock))
{
}

void ScoringController::SetDatabase(QSqlDatabase db)
{
    db_ = db;
    poller_.SetDatabase(db);
}

void ScoringController::Initialise()
{
    status_.ClearGeneratorStatus1();
    status_.ClearGeneratorStatus2();
    timers_[0].intervalMs = PollerIntervalMs;
    timers_[2].intervalMs = PollerIntervalMs;
    poller_.ResetDisplayTimes();
    notify();
}

std::optional<ValidationFailure> ScoringController::btnScoreStartClick()
{
    if (state_ != ScoringState::Stopped)
        return std::nullopt; // "Start" is hidden while scoring runs

    // QueueDone rows refer to this program's ScoreApps row.
    EnsureScoreAppsRow(db_);
    // An output with a connection of its own (Xpression) connects now.
    generator_.Board().Open();
    if (hooks.refreshSelection)
        hooks.refreshSelection();

    if (auto failure = ValidateStart(generator_, choices_))
        return failure;

    status_.ClearGeneratorStatus1();
    status_.ClearGeneratorStatus2();
    // The queue statements are prepared once per run.
    poller_.Restart();
    if (hooks.setGymnastsOpen)
        hooks.setGymnastsOpen(true);

    state_ = choices_.chkPause ? ScoringState::Paused : ScoringState::Running;
    setRunningPanel();
    setEditable(ChoicesWhileScoring());

    timers_[0].intervalMs = PollerIntervalMs;
    timers_[2].intervalMs = PollerIntervalMs;
    setPollerTimers(!choices_.chkPause);
    if (generator_.Board().UsesWholeImageTimer())
        timers_[1] = {WholeImageIntervalMs, true};
    if (choices_.chkNCAA) {
        if (hooks.startNcaa)
            hooks.startNcaa();
        timers_[3] = {choices_.CycleRate * 1000, true};
    }
    notify();

    // Empty now-up slots on every event that has a display slot.
    for (int e = 1; e <= 6; ++e) {
        writer_.SendNowUpLine(e, 1, {}, {}, {});
        writer_.SendNowUpLine(e, 2, {}, {}, {});
    }
    return std::nullopt;
}

void ScoringController::btnScoreStopClick()
{
    if (hooks.setGymnastsOpen)
        hooks.setGymnastsOpen(false);
    state_ = ScoringState::Stopped;
    panel_ = {QStringLiteral("Stopped"), Red};
    for (TimerSetting& timer : timers_)
        timer.enabled = false;
    setEditable(ChoicesWhenStopped(generator_.chkDual));
    notify();
}

void ScoringController::chkPauseClick(bool checked)
{
    choices_.chkPause = checked;
    if (state_ == ScoringState::Stopped)
        return; // Start reads the box
    state_ = checked ? ScoringState::Paused : ScoringState::Running;
    setRunningPanel();
    setPollerTimers(!checked);
    notify();
}

void ScoringController::tick(int side)
{
    bool& failing = tickFailing_[side == 2 ? 1 : 0];
    try {
        poller_.Tick(side);
    } catch (const DatabaseError& e) {
        if (e.code() == DatabaseError::ConnectionLost)
            throw;
        failing = true;
        if (tickProblem_.isEmpty()) {
            // Once per run of failures: the timer keeps trying, and a box
            // per tick would stand in the operator's way.
            const bool write = dynamic_cast<const QueueWriteError*>(&e) != nullptr;
            tickProblem_ = (write ? QStringLiteral("The score queue cannot be written (trying again): ")
                                  : QStringLiteral("The score queue cannot be read (trying again): "))
                + e.message();
            qCWarning(lcQueue, "%s", qPrintable(tickProblem_));
            if (tickProblemChanged)
                tickProblemChanged(tickProblem_);
        }
        return;
    }
    failing = false;
    if (!tickProblem_.isEmpty() && !tickFailing_[0] && !tickFailing_[1]) {
        tickProblem_.clear();
        if (tickProblemChanged)
            tickProblemChanged(tickProblem_);
    }
}

void ScoringController::StopTimers()
{
    for (TimerSetting& timer : timers_)
        timer.enabled = false;
    notify();
}

void ScoringController::setRunningPanel()
{
    panel_ = state_ == ScoringState::Paused ? StatusPanel {QStringLiteral("Paused"), Yellow}
                                            : StatusPanel {QStringLiteral("Running"), LimeGreen};
}

void ScoringController::setPollerTimers(bool enabled)
{
    timers_[0].enabled = enabled;
    timers_[2].enabled = enabled && generator_.chkDual;
}

void ScoringController::notify()
{
    if (viewChanged)
        viewChanged();
}

void ScoringController::setEditable(const EditableChoices& editable)
{
    if (editableChanged)
        editableChanged(editable);
}

} // namespace orvane
