/*
 * Turns the operator's Start, Stop and Pause presses into scoring state, timer settings, sets of
 * editable choices and status texts, which the window reads back or receives through its
 * callbacks. Start validates the choices, opens the board, clears sample content, drops scores of
 * other choices in leaveOtherChoices, restarts the poller and enables the timers. Each Timer1 or
 * Timer3 tick then runs the poller for one side and refreshes the unjoined, taken-elsewhere and
 * output reports. Slot writes of the poller and of this controller go through OutputGuard, which
 * keeps an XpressionError instead of throwing, so checkOutputs can report it once and resend the
 * scores on show when the server answers. While stopped, setAside_ holds status rows hidden by a
 * change of choices, so going back to the earlier choices restores them.
 */
#include "display/scoring_controller.h"

#include "display/board_output.h"
#include "display/clear_sample.h"
#include "display/display_context.h"
#include "display/output_types.h"
#include "display/xpression_output.h"
#include "display/slot_composition.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/log_categories.h"

#include <QFileInfo>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace orvane {

namespace {

QVariant fieldOf(const QSqlRecord& record, const char* name)
{
    // QSqlRecord matches field names without regard to case.
    return record.value(QLatin1String(name));
}

// A record holds a score from the tick that takes it until its slot is
// blanked.
bool holdsScore(const TDisplay_Data& r)
{
    // A record with both times at 0 is free; leaveOtherChoices sets both to 0 to free one.
    return r.DisplayUntil != 0 || r.BlankAt != 0;
}

// Whether a score of `session` is one the session boxes choose, compared as
// the queue query's condition compares (no primary session: every session).
bool sessionChosen(const QByteArray& session, const std::array<QString, 4>& boxes)
{
    // An empty first box means no session filter, whatever the other boxes hold: boxes {"", "2",
    // "", ""} accept every session.
    if (boxes[0].isEmpty())
        return true;
    // The stored session is Windows-1252 bytes; it is decoded and trimmed so surrounding
    // whitespace does not stop a match.
    const QString text = FromWin1252(session).trimmed();
    return std::any_of(boxes.begin(), boxes.end(), [&text](const QString& box) {
        // Empty boxes never match; the session " 2 " matches a box holding "2" but not an empty
        // box.
        return !box.isEmpty() && box.trimmed().compare(text, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

SelectedMeet SelectedMeetFromRecord(const QSqlRecord& record)
{
    // A missing or null field converts through QVariant to 0 or false.
    SelectedMeet meet;
    meet.MeetID = fieldOf(record, "MeetID").toInt();
    meet.UseDBonus = fieldOf(record, "UseDBonus").toBool();
    meet.UseJNBonus = fieldOf(record, "UseJNBonus").toBool();
    meet.ScoreMethod = fieldOf(record, "ScoreMethod").toInt();
    return meet;
}

void ApplySelectedMeet(GeneratorState& state, ScoringChoices& choices, const std::optional<SelectedMeet>& meet)
{
    // Without a meet, MeetID becomes 0 and every flag false, so the pollers and senders see no
    // bonus and no score method 1.
    choices.meetSelected = meet.has_value();
    choices.MeetID = meet ? meet->MeetID : 0;
    state.meetFlags.useDBonus = meet && meet->UseDBonus;
    state.meetFlags.useJNBonus = meet && meet->UseJNBonus;
    state.scoreMethodIsOne = meet && meet->ScoreMethod == 1;
}

std::optional<QString> OtherOutputsFileText(OutputType output, const QString& fileName)
{
    // Only the file-name part of the trimmed path is compared, so a directory name never matches
    // an extension.
    const QString name = QFileInfo(fileName.trimmed()).fileName();
    const QString choose = QStringLiteral("\r\rChoose the output file with Select File, then press Start.");
    // An unknown output, or one that writes no file, never clashes with anything.
    const OutputDescriptor* chosen = FindOutputType(output);
    if (!chosen || !chosen->file)
        return std::nullopt;
    // Each other file-writing output's extension is checked against the end of the name without
    // regard to case; the first match decides the text. With File Output chosen, "scores.XML" ends
    // in XML File's ".xml" and is refused.
    for (const OutputDescriptor& other : OutputTypes()) {
        if (other.file && &other != chosen
            && name.endsWith(QLatin1Char('.') + QLatin1String(other.file->extension), Qt::CaseInsensitive))
            return QStringLiteral("The output file \"%1\" is %2: %3 %4 and would overwrite it.")
                       .arg(name, QLatin1String(other.file->called), QLatin1String(chosen->label),
                           QLatin1String(chosen->file->writes))
                + choose;
    }
    return std::nullopt;
}

std::optional<ValidationFailure> ValidateStart(const GeneratorState& state, const ScoringChoices& choices)
{
    const QString caption = QString::fromLatin1(DataValidationErrorCaption);
    // Only the first session box of each side is checked here; the other three may be empty.
    const QString& session1 = choices.side(1).sessions[0];
    const QString& session2 = choices.side(2).sessions[0];
    // Dual mode needs both sides' first session, and the first empty one found gets the focus.
    if (state.chkDual) {
        const QString needed = QStringLiteral("A session number must be entered for dual-session generation");
        if (session1.isEmpty())
            return ValidationFailure {caption, needed, MissingChoice::Session1};
        if (session2.isEmpty())
            return ValidationFailure {caption, needed, MissingChoice::Session2};
        // Equal sessions are refused only when both sides also use the same event group; the same
        // session on two different groups passes.
        if (session1 == session2 && state.EventDisp1.EventID == state.EventDisp2.EventID)
            return ValidationFailure {caption,
                QStringLiteral("The sessions must be different in a dual session using the same events"),
                MissingChoice::Session1};
    }
    // NCAA mode needs side 1's session even outside dual mode.
    if (choices.chkNCAA && session1.isEmpty())
        return ValidationFailure {
            caption, QStringLiteral("A session number must be entered for NCAA Mode"), MissingChoice::Session1};
    // Without a file the whole-image timer would fail on every tick.
    if (WritesFile(state.output) && state.OutputFileName.trimmed().isEmpty())
        return ValidationFailure {caption, QString::fromLatin1(NoOutputFileText), MissingChoice::OutputFile};
    // Both file outputs keep their file name in one setting: a name chosen
    // for the other output would overwrite a file another display reads.
    if (const auto text = OtherOutputsFileText(state.output, state.OutputFileName))
        return ValidationFailure {caption, *text, MissingChoice::OutputFile};
    // No failure: Start may go on.
    return std::nullopt;
}

EditableChoices ChoicesWhileScoring()
{
    // Every field is listed so that none keeps the struct's default of true.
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
    // Starts from the struct defaults, all true; only side 2's event group and sessions follow
    // `dual`.
    EditableChoices editable;
    editable.eventGroup[1] = dual;
    editable.sessions[1] = dual;
    return editable;
}

// This form builds its own CompositionWriter on ctx, and ownWriter_ being set is what later lets
// Start clear sample content in the context.
ScoringController::ScoringController(DisplayContext& ctx, ScoringChoices& choices, TickClock clock)
    : ScoringController(ctx, choices, std::make_unique<CompositionWriter>(ctx), nullptr, std::move(clock))
{
}

// A borrowed writer leaves ownWriter_ null, so Start never calls ClearDisplay; the caller must
// keep `writer` alive as long as the controller.
ScoringController::ScoringController(
    DisplayContext& ctx, ScoringChoices& choices, EventSlotWriter& writer, TickClock clock)
    : ScoringController(ctx, choices, nullptr, &writer, std::move(clock))
{
}

// Declaration order matters here: ownWriter_ is declared before guard_, so it has already been
// moved in when guard_ binds to it, and guard_ and status_ come before poller_, which is given
// both.
ScoringController::ScoringController(DisplayContext& ctx, ScoringChoices& choices,
    std::unique_ptr<EventSlotWriter> ownWriter, EventSlotWriter* writer, TickClock clock)
    : ownWriter_(std::move(ownWriter))
    , context_(ctx)
    , generator_(ctx.generator)
    , choices_(choices)
    , guard_(writer ? *writer : *ownWriter_)
    , poller_(ctx.generator, choices, status_, guard_, std::move(clock))
{
}

void ScoringController::SetDatabase(QSqlDatabase db)
{
    // The connection is kept for EnsureScoreAppsRow at Start and handed to the poller for its
    // queries.
    db_ = db;
    poller_.SetDatabase(db);
}

void ScoringController::Initialise()
{
    status_.ClearGeneratorStatus1();
    status_.ClearGeneratorStatus2();
    // Only the two poller timers' intervals are reset; Timer2 and Timer4 keep their current
    // values.
    timers_[0].intervalMs = PollerIntervalMs;
    timers_[2].intervalMs = PollerIntervalMs;
    poller_.ResetDisplayTimes();
    notify();
}

std::optional<ValidationFailure> ScoringController::btnScoreStartClick()
{
    // A second Start while running or paused does nothing and reports no failure.
    if (state_ != ScoringState::Stopped)
        return std::nullopt; // "Start" is hidden while scoring runs

    // QueueDone rows refer to this program's ScoreApps row.
    EnsureScoreAppsRow(db_);
    // An output with a connection of its own (Xpression) connects now; a
    // graphics server that does not answer does not hold scoring up.
    std::optional<QString> openFailure;
    try {
        // Open runs before validation, so a refused Start still leaves the board opened.
        context_.Board().Open();
    } catch (const XpressionError& e) {
        // Only XpressionError is caught here; any other exception leaves Start before the checks.
        openFailure = e.message();
    }
    // The selection is refreshed before ValidateStart so the checks see the current meets,
    // sessions and event groups.
    if (hooks.refreshSelection)
        hooks.refreshSelection();

    if (auto failure = ValidateStart(generator_, choices_))
        return failure;

    // Sample content must not stand beside live scores: every slot that
    // still holds some goes blank (before NCAA mode and the now-up slots
    // write their own content). A controller on a writer of its own does
    // not compose into the context. A graphics server that did not answer
    // is not tried again here: the content stays marked as sample, and a
    // later Start clears it.
    if (ownWriter_ && context_.sampleShown && !openFailure) {
        // A failure here is handled like a failed Open: it is remembered and reported after the
        // timers start.
        try {
            ClearDisplay(context_);
        } catch (const XpressionError& e) {
            openFailure = e.message();
        }
    }
    // The status columns are emptied but for the scores that stay.
    leaveOtherChoices();
    // The queue statements are prepared once per run.
    poller_.Restart();
    // The operator may have mended what another copy did: a new run says
    // it anew.
    if (std::exchange(takenReported_, 0) > 0 && takenElsewhereChanged)
        takenElsewhereChanged({}, {});
    // The next taken-elsewhere find in this run asks for the box again.
    takenBoxShown_ = false;
    if (hooks.setGymnastsOpen)
        hooks.setGymnastsOpen(true);

    // If the pause box is already checked, the run starts Paused: the poller timers stay disabled
    // while the panel shows Paused.
    state_ = choices_.chkPause ? ScoringState::Paused : ScoringState::Running;
    setRunningPanel();
    setEditable(ChoicesWhileScoring());

    timers_[0].intervalMs = PollerIntervalMs;
    timers_[2].intervalMs = PollerIntervalMs;
    setPollerTimers(!choices_.chkPause);
    // Otherwise Timer2 keeps its setting, which construction and Stop leave disabled.
    if (context_.Board().UsesWholeImageTimer())
        timers_[1] = {WholeImageIntervalMs, true};
    if (choices_.chkNCAA) {
        if (hooks.startNcaa)
            hooks.startNcaa();
        // CycleRate is taken in seconds: a rate of 10 gives a Timer4 interval of 10000 ms.
        timers_[3] = {choices_.CycleRate * 1000, true};
    }
    notify();

    // The callback fires only when the text differs from the last one reported.
    reportNoBoardSlot();

    // Empty now-up slots on every event that has a display slot.
    for (int e = 1; e <= 6; ++e) {
        // Number, name and team are blanked for both sides of events 1 to 6, whatever dual mode or
        // the group sizes are.
        guard_.SendNowUpLine(e, 1, {}, {}, {});
        guard_.SendNowUpLine(e, 2, {}, {}, {});
    }
    if (openFailure) {
        // Drops any failure the blank now-up sends just raised, so only the opening failure is
        // reported.
        guard_.TakeFailure();
        // Side 1, and side 2 in dual mode, are marked behind, so the first tick whose sends
        // succeed resends their scores.
        outputBehind_ = {true, generator_.chkDual};
        reportOutputProblem(*openFailure);
    } else {
        // Side 0 checks both sides and picks up any failure of the sends above.
        checkOutputs(0);
    }
    return std::nullopt;
}

ScoringController::ShownChoices ScoringController::shownChoices() const
{
    ShownChoices c;
    c.meetID = choices_.MeetID;
    c.dual = generator_.chkDual;
    for (int k = 1; k <= 2; ++k) {
        const std::size_t j = std::size_t(k - 1);
        c.eventID[j] = generator_.eventDisp(k).EventID;
        c.numEvents[j] = generator_.eventDisp(k).NumEvents;
        c.sessions[j] = choices_.side(k).sessions;
    }
    c.shown = generator_.eventChecked;
    return c;
}

bool ScoringController::scoreBelongs(int event, int side) const
{
    const TDisplay_Data& r = generator_.liveRecords[std::size_t(event - 1)][std::size_t(side - 1)];
    const EventGroupRecord& group = generator_.eventDisp(side);
    // Every condition must hold. Side 2 counts only in dual mode, and the event must lie within
    // the group's first six. The record's meet, kept in scoresMeet_, must equal the current
    // MeetID; scoresMeet_ is empty before the first Start and after a server change, so nothing
    // belongs then. Group, event and session must match too.
    return holdsScore(r) && (side == 1 || generator_.chkDual) && event <= std::min(group.NumEvents, 6)
        && scoresMeet_ == choices_.MeetID && r.EventID == group.EventID && r.Event == event
        && sessionChosen(r.Session, choices_.side(side).sessions);
}

void ScoringController::ChoicesChanged()
{
    // Start names the events left without a slot; while stopped, a line
    // that names them is not left standing once the choices fit.
    if (state_ != ScoringState::Stopped || !noBoardSlotText_.isEmpty())
        reportNoBoardSlot();
    if (state_ != ScoringState::Stopped)
        return; // the selection is held while scoring runs
    for (int k = 1; k <= 2; ++k) {
        for (int i = 1; i <= 6; ++i) {
            std::optional<RowStatus>& aside = setAside_[std::size_t(k - 1)][std::size_t(i - 1)];
            // A free record needs no set-aside row.
            if (!holdsScore(generator_.liveRecord(i, k))) {
                aside.reset();
            } else if (scoreBelongs(i, k)) {
                if (aside)
                    status_.set(i, k, *std::exchange(aside, std::nullopt));
            } else if (!aside) {
                aside = status_.row(i, k);
                status_.set(i, k, {});
            }
        }
    }
}

void ScoringController::ScoresFromAnotherServer()
{
    // With no meet recorded, scoreBelongs is false for every held score, so ChoicesChanged sets
    // their rows aside.
    scoresMeet_.reset();
    ChoicesChanged();
}

void ScoringController::leaveOtherChoices()
{
    bool left = false;
    for (int k = 1; k <= 2; ++k) {
        for (int i = 1; i <= 6; ++i) {
            TDisplay_Data& r = generator_.liveRecord(i, k);
            // Set-aside rows are dropped, because from here on the records themselves decide what
            // stays.
            setAside_[std::size_t(k - 1)][std::size_t(i - 1)].reset();
            if (holdsScore(r) && !scoreBelongs(i, k)) {
                // Free, and blanked by every tick, as after a fresh start.
                r.DisplayUntil = 0;
                r.BlankAt = 0;
                left = true;
            }
            // Covers records freed just now and records that were already free, so all their
            // status rows end up empty.
            if (!holdsScore(r))
                status_.set(i, k, {});
        }
    }
    const ShownChoices now = shownChoices();
    // Slots are rewritten when a score was dropped or the choices differ from the last Start's. A
    // first Start that drops nothing rewrites nothing, since startedWith_ is still empty.
    const bool changed = left || (startedWith_ && *startedWith_ != now);
    startedWith_ = now;
    // From now on, held scores count as this meet's.
    scoresMeet_ = choices_.MeetID;
    if (!changed)
        return; // the boards show this selection's scores and titles already
    // Every slot as the choices now have it: an event's score that stays,
    // else its title; a slot no event has now is emptied.
    std::array<bool, 6> taken {};
    // Side 2's slots are written only in dual mode.
    for (int k = 1; k <= (generator_.chkDual ? 2 : 1); ++k) {
        for (int i = 1; i <= std::min(generator_.eventDisp(k).NumEvents, 6); ++i) {
            // A slot of 0 means the event has no place on the boards, so it is skipped.
            const int slot = DisplaySlot(context_, i, k);
            if (slot == 0)
                continue;
            taken[std::size_t(slot - 1)] = true;
            const TDisplay_Data& r = generator_.liveRecord(i, k);
            if (holdsScore(r))
                guard_.SendEventScore(r, k);
            else
                guard_.BlankEventScore(i, k);
        }
    }
    // Slots that no current event claims are emptied, passing side 2 in dual mode and side 1
    // otherwise.
    for (int slot = 1; slot <= 6; ++slot)
        if (!taken[std::size_t(slot - 1)])
            guard_.EmptyDisplaySlot(slot, generator_.chkDual ? 2 : 1);
}

void ScoringController::btnScoreStopClick()
{
    if (hooks.setGymnastsOpen)
        hooks.setGymnastsOpen(false);
    state_ = ScoringState::Stopped;
    panel_ = {QStringLiteral("Stopped"), Red};
    // Stop disables all four timers but keeps their intervals, and leaves the live records and the
    // slots as they are.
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
    // Pausing only stops the poller timers; Timer2 and Timer4 keep running.
    state_ = checked ? ScoringState::Paused : ScoringState::Running;
    setRunningPanel();
    setPollerTimers(!checked);
    notify();
}

bool ScoringController::TakeStartStopPress(std::int64_t now)
{
    // A press within 500 ms of the last press taken is ignored and does not move that reference:
    // presses at 0, 300 and 600 ms give taken, ignored, taken, since 600 − 0 ≥ 500.
    if (lastPress_ && now - *lastPress_ < DoublePressMs)
        return false;
    lastPress_ = now;
    return true;
}

void ScoringController::tick(int side)
{
    // Side 2 uses the second flag; any other side value uses the first.
    bool& failing = tickFailing_[side == 2 ? 1 : 0];
    try {
        poller_.Tick(side);
        reportUnjoined();
        reportTakenElsewhere();
    } catch (const DatabaseError& e) {
        // A lost connection is rethrown before anything is reported, so the caller deals with it.
        if (e.code() == DatabaseError::ConnectionLost)
            throw;
        // Scores found taken elsewhere and output failures from before the error are still
        // reported.
        reportTakenElsewhere();
        checkOutputs(side);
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
    checkOutputs(side);
    failing = false;
    // The problem clears only when both sides' latest ticks succeeded; if side 1 recovers while
    // side 2 still fails, the text stays.
    if (!tickProblem_.isEmpty() && !tickFailing_[0] && !tickFailing_[1]) {
        tickProblem_.clear();
        if (tickProblemChanged)
            tickProblemChanged(tickProblem_);
    }
}

template<typename Send> void ScoringController::OutputGuard::run(Send&& send)
{
    try {
        send();
    } catch (const XpressionError& e) {
        // Only the first failure since the last TakeFailure is kept, later ones are dropped, and
        // the failed send is not retried.
        if (!failure_)
            failure_ = e.message();
    }
}

void ScoringController::OutputGuard::SendEventScore(const TDisplay_Data& record, int side)
{
    run([&] { inner_.SendEventScore(record, side); });
}

void ScoringController::OutputGuard::BlankEventScore(int event, int side)
{
    run([&] { inner_.BlankEventScore(event, side); });
}

void ScoringController::OutputGuard::SendNowUpLine(
    int event, int side, const QByteArray& number, const QByteArray& name, const QByteArray& team)
{
    run([&] { inner_.SendNowUpLine(event, side, number, name, team); });
}

void ScoringController::OutputGuard::EmptyDisplaySlot(int slot, int side)
{
    run([&] { inner_.EmptyDisplaySlot(slot, side); });
}

void ScoringController::checkOutputs(int side)
{
    // The failure is taken once and counts for every side checked: with side 0 and a failure, side
    // 1 is marked behind, and side 2 too in dual mode.
    std::optional<QString> failure = guard_.TakeFailure();
    for (int k = 1; k <= 2; ++k) {
        if (side != 0 && k != side)
            continue;
        bool& behind = outputBehind_[std::size_t(k - 1)];
        // Side 2 sends only in dual-session mode.
        if (k == 2 && !generator_.chkDual) {
            behind = false;
            continue;
        }
        if (!failure && behind) {
            // It answers again: the scores on show go up (an idle slot is
            // blanked again by every tick anyway).
            const int n = std::min(generator_.eventDisp(k).NumEvents, 6);
            for (int i = 1; i <= n; ++i) {
                const TDisplay_Data& r = generator_.liveRecord(i, k);
                // Only records with a DisplayUntil time are resent; one held only through BlankAt
                // is left to the ticks' blanking.
                if (r.DisplayUntil != 0)
                    guard_.SendEventScore(r, k);
            }
            // A failure during these resends keeps the side behind.
            failure = guard_.TakeFailure();
        }
        behind = failure.has_value();
    }
    // The problem clears only when no side is behind; success on one side while the other is
    // behind leaves the text standing.
    if (failure) {
        reportOutputProblem(*failure);
    } else if (!outputBehind_[0] && !outputBehind_[1]) {
        reportOutputProblem({});
    }
}

void ScoringController::reportOutputProblem(const QString& failure)
{
    // Once per run of failures, like the queue's.
    if (failure.isEmpty() == outputProblem_.isEmpty())
        return;
    outputProblem_ = failure.isEmpty()
        ? QString()
        : QStringLiteral("The Xpression graphics server is not taking the scores (scoring goes on; trying again): ")
            + failure;
    if (!outputProblem_.isEmpty())
        qCWarning(lcOutput, "%s", qPrintable(outputProblem_));
    if (outputProblemChanged)
        outputProblemChanged(outputProblem_);
}

QString ScoringController::UnjoinedScoresText() const
{
    int scores = 0;
    bool more = false; // only a lower bound is known
    std::vector<int> numbers;
    for (int side = 1; side <= 2; ++side) {
        // Side 2's events are shown only in dual-session mode.
        if (side == 2 && !generator_.chkDual)
            continue;
        const int n = std::min(generator_.eventDisp(side).NumEvents, 6);
        for (int i = 1; i <= n; ++i) {
            // Unchecked events are not counted.
            if (!generator_.chkEvent(i, side))
                continue;
            const std::vector<int>& found = poller_.UnjoinedNumbers(i, side);
            scores += int(found.size());
            // Unread rows on any one event make the whole count a lower bound.
            more = more || (!found.empty() && poller_.MoreUnjoined(i, side));
            numbers.insert(numbers.end(), found.begin(), found.end());
        }
    }
    if (scores == 0)
        return {};
    // Numbers are deduplicated across events but scores are not: competitor 7 with scores on two
    // events gives "2 queued scores are not shown: competitor 7 has no gymnast or gym in the
    // meet."
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList listed;
    // At most 12 numbers are listed, lowest first, followed by an ellipsis when there are more.
    for (std::size_t k = 0; k < numbers.size() && k < std::size_t(UnjoinedNumbersShown); ++k)
        listed.append(QString::number(numbers[k]));
    if (numbers.size() > std::size_t(UnjoinedNumbersShown))
        listed.append(QStringLiteral("\u2026"));
    const QString which
        = numbers.size() == 1 ? QStringLiteral("competitor %1 has") : QStringLiteral("competitors %1 have");
    const QString count = more
        ? QStringLiteral("At least %1 queued %2").arg(scores).arg(scores == 1 ? "score is" : "scores are")
        : scores == 1 ? QStringLiteral("1 queued score is")
                      : QStringLiteral("%1 queued scores are").arg(scores);
    return QStringLiteral("%1 not shown: %2 no gymnast or gym in the meet.")
        .arg(count, which.arg(listed.join(QStringLiteral(", "))));
}

void ScoringController::reportUnjoined()
{
    QString text = UnjoinedScoresText();
    // The callback runs only on a change, a change to empty included.
    if (text == unjoinedText_)
        return;
    unjoinedText_ = std::move(text);
    if (unjoinedChanged)
        unjoinedChanged(unjoinedText_);
}

QString ScoringController::NoBoardSlotText() const
{
    QStringList sides;
    // Side 2's events are shown only in dual-session mode.
    for (int side = 1; side <= (generator_.chkDual ? 2 : 1); ++side) {
        const EventGroupRecord& group = generator_.eventDisp(side);
        QStringList events;
        for (int i = 1; i <= std::min(group.NumEvents, 6); ++i) {
            // An event is named when it is checked and DisplaySlot gives 0 for it.
            if (!generator_.chkEvent(i, side) || DisplaySlot(generator_, i, side) != 0)
                continue;
            QString name = FromWin1252(group.Event[std::size_t(i - 1)]).trimmed();
            // A blank name falls back to the event's number, such as "event 4".
            events.append(name.isEmpty() ? QStringLiteral("event %1").arg(i) : name);
        }
        // Each side with unslotted events adds a part such as "side 2's event 5, event 6", and the
        // parts are joined with " and ".
        if (!events.isEmpty())
            sides.append(QStringLiteral("side %1's %2").arg(side).arg(events.join(QStringLiteral(", "))));
    }
    if (sides.isEmpty())
        return {};
    return QStringLiteral("No board slot for %1: six events already fill the boards")
        .arg(sides.join(QStringLiteral(" and ")));
}

void ScoringController::reportNoBoardSlot()
{
    QString text = NoBoardSlotText();
    if (text == noBoardSlotText_)
        return;
    noBoardSlotText_ = std::move(text);
    if (!noBoardSlotText_.isEmpty())
        qCWarning(lcQueue, "%s", qPrintable(noBoardSlotText_));
    if (noBoardSlotChanged)
        noBoardSlotChanged(noBoardSlotText_);
}

QString ScoringController::takenElsewhereList() const
{
    const std::vector<TakenElsewhereScore>& taken = poller_.TakenElsewhere();
    QStringList listed;
    // Lists at most eight scores, in the poller's order, each as number then event; an event
    // number outside 1 to 6, or a blank name, shows as "event N".
    for (std::size_t k = 0; k < taken.size() && k < std::size_t(TakenElsewhereShown); ++k) {
        const TakenElsewhereScore& t = taken[k];
        QString event;
        if (t.event >= 1 && t.event <= 6)
            event = FromWin1252(generator_.eventDisp(t.side).Event[std::size_t(t.event - 1)]).trimmed();
        if (event.isEmpty())
            event = QStringLiteral("event %1").arg(t.event);
        listed.append(QStringLiteral("%1 %2").arg(t.num).arg(event));
    }
    if (taken.size() > std::size_t(TakenElsewhereShown))
        listed.append(QStringLiteral("\u2026"));
    return listed.join(QStringLiteral(", "));
}

QString ScoringController::TakenElsewhereText() const
{
    const std::size_t count = poller_.TakenElsewhere().size();
    if (count == 0)
        return {};
    return QStringLiteral("Another copy of Orvane on this server took %1 of the events shown here (%2). Run one copy "
                          "per set of events.")
        .arg(count == 1 ? QStringLiteral("1 score") : QStringLiteral("%1 scores").arg(count), takenElsewhereList());
}

QString ScoringController::TakenElsewhereBoxText() const
{
    if (poller_.TakenElsewhere().empty())
        return {};
    return QStringLiteral("Another copy of Orvane (or another program using Orvane's application number %1) on "
                          "this meet server is taking scores of the events shown here. Each score goes to only one "
                          "of them, so these boards miss the scores it takes.\r\rTaken elsewhere so far "
                          "(competitor and event): %2.\r\rRun one copy of Orvane per set of events on a meet "
                          "server: stop the other copy, or give each copy different events or sessions.")
        .arg(OrvaneAppID)
        .arg(takenElsewhereList());
}

void ScoringController::reportTakenElsewhere()
{
    const std::size_t count = poller_.TakenElsewhere().size();
    // Reports only when the count changed since the last report of this run; Start sets the count
    // back to 0.
    if (count == takenReported_)
        return;
    takenReported_ = count;
    qCWarning(lcQueue, "%s", qPrintable(TakenElsewhereText()));
    // The box text goes with the first report of a run only; later reports pass an empty box text.
    const bool box = !std::exchange(takenBoxShown_, true);
    if (takenElsewhereChanged)
        takenElsewhereChanged(TakenElsewhereText(), box ? TakenElsewhereBoxText() : QString());
}

void ScoringController::setRunningPanel()
{
    panel_ = state_ == ScoringState::Paused ? StatusPanel {QStringLiteral("Paused"), Yellow}
                                            : StatusPanel {QStringLiteral("Running"), LimeGreen};
}

void ScoringController::setPollerTimers(bool enabled)
{
    timers_[0].enabled = enabled;
    // Timer3 runs only in dual mode, even when `enabled` is true.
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
