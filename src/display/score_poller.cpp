#include "display/score_poller.h"

#include "display/display_context.h"
#include "database/background_statement.h"
#include "database/statement.h"
#include "display/field_format.h"
#include "display/slot_composition.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/log_categories.h"
#include "database/meet_client.h"

#include <algorithm>

namespace orvane {

void CompositionWriter::SendEventScore(const TDisplay_Data& record, int side)
{
    orvane::SendEventScore(ctx_, record, side);
}

void CompositionWriter::BlankEventScore(int event, int side)
{
    orvane::BlankEventScore(ctx_, event, side);
}

void CompositionWriter::SendNowUpLine(
    int event, int side, const QByteArray& number, const QByteArray& name, const QByteArray& team)
{
    orvane::SendNowUpLine(ctx_, event, side, number, name, team);
}

void CompositionWriter::EmptyDisplaySlot(int slot, int side)
{
    orvane::EmptyDisplaySlot(ctx_, slot, side);
}

void GeneratorStatus::set(int event, int side, const RowStatus& status)
{
    if (event < 1 || event > 6 || (side != 1 && side != 2))
        return;
    rows_[side - 1][event - 1] = status;
    if (changed)
        changed(event, side, status);
}

void GeneratorStatus::clearSide(int side)
{
    for (int i = 1; i <= 6; ++i)
        set(i, side, {});
}

ScorePoller::ScorePoller(
    GeneratorState& state, ScoringChoices& choices, GeneratorStatus& status, EventSlotWriter& writer, TickClock clock)
    : state_(state)
    , choices_(choices)
    , status_(status)
    , writer_(writer)
    , clock_(std::move(clock))
{
}

ScorePoller::~ScorePoller() = default;

void ScorePoller::SetDatabase(QSqlDatabase db)
{
    forgetRun();
    // The handle tells nothing certain of the meet database behind it (a
    // server change passes through an empty one, and a connection opened
    // again is a new one on the same database): Restart asks the server.
    db_ = db;
}

void ScorePoller::moveTo(const MeetDatabasePlace& place)
{
    if (place_ == place)
        return;
    // Another meet database's rows under the same DataIDs are other scores.
    std::size_t unshown = 0;
    for (const auto& side : unshown_)
        unshown += std::size_t(std::count_if(side.begin(), side.end(), [](const auto& id) { return id.has_value(); }));
    if (place_ && unshown > 0)
        qCWarning(lcQueue).noquote() << QStringLiteral(
            "Scores left unshown on %1:%2/%3 (%4) are not looked for on %5:%6/%7")
                                            .arg(place_->host)
                                            .arg(place_->port)
                                            .arg(place_->database)
                                            .arg(unshown)
                                            .arg(place.host)
                                            .arg(place.port)
                                            .arg(place.database);
    unshown_ = {};
    ownSince_.reset();
    recorded_.clear();
    knownElsewhere_.clear();
    queueEnd_ = 0;
    place_ = place;
}

void ScorePoller::checkAfresh(std::int64_t end)
{
    ownSince_ = end;
    recorded_.clear();
    knownElsewhere_.clear();
    checkedUpTo_ = {};
    queueEnd_ = end;
}

void ScorePoller::forgetRun()
{
    statements_.reset();
    unjoined_ = {};
    moreUnjoined_ = {};
    belowRead_ = {};
    roundFromBottom_ = {};
    marks_ = {};
    settledHigh_ = {};
    nearNext_ = {};
    farNext_ = {};
    sweeps_ = {};
    takenElsewhere_.clear();
    checkedUpTo_ = {};
}

void ScorePoller::Restart()
{
    forgetRun();
    // The queue's end, and the database it is in.
    Statement& st = statements().get(
        QStringLiteral("select coalesce(max(DataID), 0), database() from ScoreQueue"), QStringLiteral("ScoreQueue"));
    st.exec({});
    std::int64_t high = 0;
    QString database;
    while (st.next()) {
        high = st.integer(0);
        database = st.text(1);
    }
    moveTo({db_.hostName(), std::max(db_.port(), 0), database});
    if (ownSince_ && high < queueEnd_) {
        qCInfo(lcQueue).noquote() << QStringLiteral("The queue's end went down from %1 to %2 since the last run; the "
                                                    "check for scores taken elsewhere starts again")
                                         .arg(queueEnd_)
                                         .arg(high);
        checkAfresh(high);
    }
    // Rows up to the queue's end now have had the time until the first tick
    // to be committed.
    settledHigh_ = {high, high};
    if (!ownSince_)
        ownSince_ = high;
    queueEnd_ = std::max(queueEnd_, high);
}

StatementCache& ScorePoller::statements()
{
    // A connection opened again has let go of the statements made on it.
    if (statements_ && !statements_->current())
        statements_.reset();
    if (!statements_)
        statements_ = std::make_unique<StatementCache>(db_, PollReadTimeoutSeconds);
    return *statements_;
}

const std::vector<int>& ScorePoller::UnjoinedNumbers(int event, int side) const
{
    static const std::vector<int> none;
    if (event < 1 || event > 6 || (side != 1 && side != 2))
        return none;
    return unjoined_[std::size_t(side - 1)][std::size_t(event - 1)];
}

bool ScorePoller::MoreUnjoined(int event, int side) const
{
    if (event < 1 || event > 6 || (side != 1 && side != 2))
        return false;
    return moreUnjoined_[std::size_t(side - 1)][std::size_t(event - 1)];
}

bool ScorePoller::WaitForSweep(int side, int waitMs)
{
    if (side != 1 && side != 2)
        return true;
    const Sweep& sweep = sweeps_[std::size_t(side - 1)];
    return !sweep.statement || !sweep.started || sweep.statement->finish(waitMs);
}

void ScorePoller::ResetDisplayTimes()
{
    for (auto& event : state_.liveRecords)
        for (TDisplay_Data& r : event) {
            r.DisplayUntil = 0;
            r.BlankAt = 0;
        }
}

void ScorePoller::Tick(int side)
{
    if (side != 1 && side != 2)
        return;
    // A nested tick of the same side (from an error box's event loop) would
    // send the score the outer tick is still reporting on a second time.
    bool& ticking = ticking_[side - 1];
    if (ticking)
        return;
    ticking = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done {ticking};
    // Another program's lock on a side's queue rows (a scoring station's
    // transaction) holds that side alone, while a table or server lock (a
    // locked table, a backup's read lock) holds both sides alike. A side
    // whose tick waited for a lock in vain runs its next ticks without
    // waiting for any lock until one of them goes through: a long lock costs
    // the window one wait, and the side it holds its ticks. The other side
    // keeps its waits for the ordinary short locks on its own rows, but its
    // tick right after that wait does not wait for a table or server lock,
    // which would be the one the first side waited for: such a lock costs
    // the window one wait per round of ticks at most, however many sides
    // score. (A transaction that holds rows of both sides costs one more
    // wait, once.)
    const std::size_t s = std::size_t(side - 1);
    LockWaits waits = LockWaits::All;
    if (lockWaitsOff_[s])
        waits = LockWaits::None;
    else if (lockWaited_ != 0 && lockWaited_ != side)
        waits = LockWaits::RowsOnly;
    statements().SetLockWaits(waits);
    try {
        pass1(side);
    } catch (const DatabaseError& e) {
        // The server's lock wait time-out, or a statement the server stopped
        // after it had waited past its limit.
        const bool locked
            = e.code() == 0 && (e.nativeCode() == QLatin1String("1205") || e.nativeCode() == QLatin1String("1317"));
        if (locked)
            lockWaitsOff_[s] = true;
        lockWaited_ = locked && waits == LockWaits::All ? side : 0;
        throw;
    }
    lockWaitsOff_[s] = false;
    lockWaited_ = 0;
    pass2(side);
    // The server answered this tick, and its scores are out: the sweep
    // started after the side's last tick has had its time, and the next
    // one starts.
    takeSweep(side);
    startSweep(side);
}

namespace {

// Reads the marks' query: the lowest unconsumed DataID per event.
std::map<int, std::int64_t> lowestPerEvent(Statement& st, const QueueQuery& q)
{
    st.exec(q.values);
    std::map<int, std::int64_t> lowest;
    while (st.next())
        lowest[int(st.integer(0))] = st.integer(1);
    return lowest;
}

void copyRow(const Statement& q, TDisplay_Data& r)
{
    using C = SideQueueColumn;
    auto text = [&](C c) { return ToWin1252(q.text(int(c))); };
    auto number = [&](int k) { return q.real(int(C::FirstSingle) + k); };
    r.Num = int(q.integer(int(C::Num)));
    r.FName = text(C::FName);
    r.LName = text(C::LName);
    r.Level = text(C::Level);
    r.Session = text(C::Session);
    r.ShortName = text(C::ShortName);
    r.EventID = int(q.integer(int(C::EventID)));
    r.Event = int(q.integer(int(C::Event)));
    r.Changed = q.integer(int(C::Changed)) != 0;
    // In the order of SideQueueColumn's stored single-precision columns.
    r.Score = number(0);
    r.Judge1 = number(1);
    r.Judge2 = number(2);
    r.Judge3 = number(3);
    r.Judge4 = number(4);
    r.Judge5 = number(5);
    r.Judge6 = number(6);
    r.Judge7 = number(7);
    r.Adjust = number(8);
    r.Start = number(9);
    r.BScore = number(10);
    r.DBonus = number(11);
    r.EBonus = number(12);
}

} // namespace

namespace {

// The marks of a side that hold for the present choices; a paused event's
// rows are read as any other's.
bool MarkHolds(const auto& mark, const ScoringChoices& choices, const EventGroupRecord& group, int side)
{
    return mark.valid && mark.meetID == choices.MeetID && mark.eventID == group.EventID
        && mark.sessions == choices.side(side).sessions;
}

// The server answered the statement with an error of its own, so it did not
// run it. A failure without the server's answer (a lost connection, an
// answer later than the read limit) may come after the server ran it; the
// client library numbers its own errors from 2000 to 2999 and from 5000 on.
bool RefusedByServer(const DatabaseError& e)
{
    if (e.code() == DatabaseError::ConnectionLost)
        return false;
    bool isNumber = false;
    const int code = e.nativeCode().toInt(&isNumber);
    return isNumber && code >= 1000 && code < 5000 && (code < 2000 || code >= 3000);
}

} // namespace

void ScorePoller::pass1(int side)
{
    const EventGroupRecord& group = state_.eventDisp(side);
    const SideChoices& choices = choices_.side(side);
    const int n = std::min(group.NumEvents, 6);
    std::int64_t& settled = settledHigh_[std::size_t(side - 1)];
    auto& marks = marks_[std::size_t(side - 1)];
    StatementCache& st = statements();
    // A mark holds only for the conditions it was found under (a row skipped
    // under other ones may be below it): found again for every free event
    // whose conditions changed, from the lowest unconsumed row of its event
    // and sessions, with or without gymnast. Its held rows stay: read again
    // under the new conditions, those that no longer match drop out.
    std::vector<int> stale;
    for (int i = 1; i <= n; ++i) {
        if (state_.liveRecord(i, side).DisplayUntil == 0
            && !MarkHolds(marks[std::size_t(i - 1)], choices_, group, side))
            stale.push_back(i);
    }
    if (!stale.empty()) {
        // Rows older than the window are left to the sweep.
        const QueueQuery mq = BuildQueueMarkQuery(choices_.MeetID, group.EventID, choices.sessions,
            std::max<std::int64_t>(settled - MarkWindowRows, 0), settled);
        const std::map<int, std::int64_t> lowest = lowestPerEvent(st.get(mq.sql, QStringLiteral("ScoreQueue")), mq);
        for (int i : stale) {
            const auto it = lowest.find(i);
            const std::int64_t above = it == lowest.end() ? settled : std::min(settled, it->second - 1);
            QueueMark& mark = marks[std::size_t(i - 1)];
            mark = {true, choices_.MeetID, group.EventID, choices.sessions, std::max<std::int64_t>(above, 0),
                std::move(mark.held), false};
        }
        // What lies below the window is the find's (and the sweep's) to
        // find.
        belowRead_[std::size_t(side - 1)] = settled <= MarkWindowRows;
        roundFromBottom_[std::size_t(side - 1)] = false;
        sweeps_[std::size_t(side - 1)].findWanted = settled > MarkWindowRows;
    }

    // Where the sweep cannot run on its own connection (or its last run
    // there failed, or the find holds it), this tick's statement sweeps; a
    // tick that looked back for marks has done its share of reading then,
    // and the sweep goes on with the next tick.
    Sweep& sweep = sweeps_[std::size_t(side - 1)];
    const bool sweepHere = (!sweep.statement || sweep.inlineTicks > 0 || sweep.finding) && stale.empty();
    if (sweep.inlineTicks > 0)
        --sweep.inlineTicks;

    // One statement for every free event of the side, which also reads the
    // queue's end; it runs on every tick, also while every event is on
    // show, so a server that went away is noticed within the read time-out.
    std::array<std::optional<std::int64_t>, 6> read {};
    std::array<std::vector<std::int64_t>, 6> heldRead {};
    for (int i = 1; i <= n; ++i) {
        if (state_.liveRecord(i, side).DisplayUntil == 0) {
            read[std::size_t(i - 1)] = marks[std::size_t(i - 1)].above;
            if (MarkHolds(marks[std::size_t(i - 1)], choices_, group, side))
                heldRead[std::size_t(i - 1)] = readRows(marks[std::size_t(i - 1)]);
        }
    }
    // Scores an earlier tick took that are recorded as consumed but never
    // went out go to their slots now, ahead of their events' later rows.
    const std::array<std::optional<TDisplay_Data>, 6> recorded = recordedUnshown(side);
    const std::array<IdRange, 2> swept = sweepHere ? nextSweepRanges(side) : std::array<IdRange, 2> {};
    // The rows of the shown events since the oldest one the side's last
    // tick found unconsumed, to see who recorded them. An event without a
    // display slot is not shown here: another copy may show it.
    std::optional<RecordedCheck> check;
    if (ownSince_) {
        check.emplace();
        check->range.first
            = std::max({checkedUpTo_[std::size_t(side - 1)], *ownSince_, settled - TakenElsewhereWindow});
        check->range.second = settled;
        for (int i = 1; i <= n; ++i)
            if (DisplaySlot(state_, i, side) != 0)
                check->events[std::size_t(i - 1)] = i;
    }
    const QueueQuery qq = BuildSideQueueQuery(choices_.MeetID, group.EventID, choices.sessions, read, swept,
        knownRows(side, /*onlyFree=*/true), check);
    Statement& q = st.get(qq.sql, QStringLiteral("ScoreQueue"));
    q.exec(qq.values);

    struct EventRows {
        std::optional<std::int64_t> taken;
        TDisplay_Data row; // the taken row, for the live record once it is marked
        std::vector<KeptRow> left; // the unconsumed rows not taken
        int joined = 0;
        std::vector<std::pair<std::int64_t, int>> unjoined; // the rows no tick can take: DataID, number
    };
    std::array<EventRows, 6> rows {};
    std::optional<std::int64_t> high;
    std::vector<FoundRow> sweptRows; // the unconsumed rows the sweep found
    std::optional<std::int64_t> uncheckedLowest; // the lowest checked row nobody recorded yet
    std::vector<TakenElsewhereScore> recordedRows; // the checked rows recorded under this program's number
    using C = SideQueueColumn;
    while (q.next()) {
        const std::int64_t kind = q.integer(int(C::RowKind));
        if (kind == 3 || kind == 4) {
            const std::int64_t id = q.integer(int(C::DataID));
            if (kind == 4)
                uncheckedLowest = std::min(uncheckedLowest.value_or(id), id);
            else
                recordedRows.push_back({id, side, int(q.integer(int(C::Event))), int(q.integer(int(C::Num)))});
            continue;
        }
        if (kind == 1) {
            high = q.integer(int(C::High));
            continue;
        }
        if (kind == 2) {
            sweptRows.push_back({int(q.integer(int(C::Event))),
                {q.integer(int(C::DataID)), int(q.integer(int(C::Num))), q.integer(int(C::Joined)) != 0}});
            continue;
        }
        const int i = int(q.integer(int(C::Event)));
        if (i < 1 || i > n || !read[std::size_t(i - 1)])
            continue;
        EventRows& e = rows[std::size_t(i - 1)];
        const std::int64_t dataID = q.integer(int(C::DataID));
        const bool joined = q.integer(int(C::Joined)) != 0;
        if (joined) {
            ++e.joined;
            if (e.joined == 1 && !heldBack(i, side) && !recorded[std::size_t(i - 1)]) {
                e.row = state_.liveRecord(i, side);
                copyRow(q, e.row);
                e.taken = dataID;
            }
        } else {
            e.unjoined.emplace_back(dataID, int(q.integer(int(C::Num))));
        }
        if (dataID != e.taken)
            e.left.push_back({dataID, int(q.integer(int(C::Num))), joined});
    }
    if (!high)
        throw DatabaseError(QStringLiteral("ScoreQueue: the queue's end was not read"));
    if (ownSince_ && *high < queueEnd_) {
        // The rows this tick checked were judged by what this program
        // recorded in a queue that is no longer there.
        qCInfo(lcQueue).noquote() << QStringLiteral("The queue's end went down from %1 to %2; the check for scores "
                                                    "taken elsewhere starts again")
                                         .arg(queueEnd_)
                                         .arg(*high);
        checkAfresh(*high);
    } else if (check) {
        for (const TakenElsewhereScore& row : recordedRows)
            if (!recorded_.count(row.dataID))
                noteTakenElsewhere(row);
        // A row not recorded yet is checked again until it is.
        checkedUpTo_[std::size_t(side - 1)] = std::max(check->range.first,
            uncheckedLowest ? std::min(check->range.second, *uncheckedLowest - 1) : check->range.second);
    }
    queueEnd_ = std::max(queueEnd_, *high);

    if (betweenReadAndWrite)
        betweenReadAndWrite();

    // A score goes to its live record, and so to the boards, only once its
    // QueueDone row is written: a write that fails shows nothing and leaves
    // the queue as it was for the next tick. A row deleted meanwhile, or
    // consumed meanwhile by another copy of this program, is skipped alone.
    // Until a score has gone out it stays among the unshown ones: a write
    // whose answer never came may have been made, and the score is then
    // shown once its QueueDone row is found (by this program or the one a
    // restart starts). A write the server refused was not made.
    auto& unshown = unshown_[std::size_t(side - 1)];
    std::vector<std::int64_t> taken;
    for (int i = 1; i <= n; ++i)
        if (const EventRows& e = rows[std::size_t(i - 1)]; e.taken) {
            taken.push_back(*e.taken);
            unshown[std::size_t(i - 1)] = e.taken;
        }
    std::exception_ptr failure;
    std::optional<std::int64_t> unanswered;
    std::vector<std::int64_t> elsewhere;
    std::vector<std::int64_t> written;
    try {
        written = markConsumed(taken, failure, unanswered, elsewhere);
    } catch (const DatabaseError& e) {
        if (RefusedByServer(e))
            for (int i = 1; i <= n; ++i)
                if (rows[std::size_t(i - 1)].taken)
                    unshown[std::size_t(i - 1)].reset();
        throw;
    }
    for (int i = 1; i <= n; ++i) {
        EventRows& e = rows[std::size_t(i - 1)];
        const std::optional<TDisplay_Data>& found = recorded[std::size_t(i - 1)];
        if (!e.taken && !found)
            continue;
        if (e.taken && std::find(written.begin(), written.end(), *e.taken) == written.end()) {
            if (e.taken != unanswered)
                unshown[std::size_t(i - 1)].reset();
            if (std::find(elsewhere.begin(), elsewhere.end(), *e.taken) != elsewhere.end())
                noteTakenElsewhere({*e.taken, side, i, e.row.Num});
            e.taken.reset();
            e.joined = 0;
            continue;
        }
        TDisplay_Data& r = state_.liveRecord(i, side);
        r = e.taken ? e.row : *found;
        r.DisplayUntil = -(now() + std::int64_t(choices_.Interval) * 1000);
        r.BlankAt = now() + std::int64_t(choices_.IntervalMax) * 1000;
        // A score found recorded is not among the rows still waiting.
        status_.set(i, side,
            {QString::number(r.Num), QString::fromLatin1(FormatFixed(r.Score, 3).left(6)),
                QString::number(e.taken ? e.joined - 1 : e.joined)});
    }
    // The rows written before the failure are on their records; the next
    // tick sends them (after a restart, the next program: they are among the
    // unshown scores).
    if (failure)
        std::rethrow_exception(failure);

    for (int i = 1; i <= n; ++i) {
        if (!read[std::size_t(i - 1)])
            continue;
        EventRows& e = rows[std::size_t(i - 1)];
        const TDisplay_Data& r = state_.liveRecord(i, side);
        if (!e.taken && r.BlankAt == 0)
            status_.set(i, side, {});
        // Every row up to the settled high that is still unconsumed came back
        // (a row of another session or event is not the query's business),
        // with the held rows read that still are; the held rows not read stay
        // as they were: the mark goes up to the settled high, past the rows
        // it holds by id. A row the event could take that finds no room
        // holds the mark below it; one it cannot take is left to the sweep.
        const bool takeable = !heldBack(i, side);
        QueueMark& mark = marks[std::size_t(i - 1)];
        const std::vector<std::int64_t>& wasRead = heldRead[std::size_t(i - 1)];
        // The rows no tick can take: those read, and those held but not read
        // as last seen (a row passed before may be one more).
        std::vector<std::pair<std::int64_t, int>>& unjoined = e.unjoined;
        const bool passedUnread = mark.passed;
        std::vector<KeptRow> kept;
        for (const KeptRow& k : mark.held) {
            if (std::find(wasRead.begin(), wasRead.end(), k.id) != wasRead.end())
                continue;
            kept.push_back(k);
            if (!k.joined)
                unjoined.emplace_back(k.id, k.num);
        }
        for (const KeptRow& k : e.left)
            if (k.id <= settled)
                kept.push_back(k);
        std::sort(kept.begin(), kept.end(), [](const KeptRow& a, const KeptRow& b) { return a.id < b.id; });
        kept.erase(
            std::unique(kept.begin(), kept.end(), [](const KeptRow& a, const KeptRow& b) { return a.id == b.id; }),
            kept.end());
        mark.above = settled;
        mark.held.clear();
        for (const KeptRow& k : kept) {
            if (mark.held.size() < KeptRowsPerEvent) {
                mark.held.push_back(k);
            } else if (takeable && k.joined) {
                mark.above = k.id - 1;
                break;
            } else {
                mark.passed = true;
            }
        }
        std::sort(unjoined.begin(), unjoined.end());
        std::vector<int>& numbers = unjoined_[std::size_t(side - 1)][std::size_t(i - 1)];
        numbers.clear();
        for (const auto& [id, num] : unjoined)
            numbers.push_back(num);
        moreUnjoined_[std::size_t(side - 1)][std::size_t(i - 1)] = passedUnread || !belowRead_[std::size_t(side - 1)];
    }
    settled = *high;
    // Rows below every side's checked window are not looked at again.
    recorded_.erase(recorded_.begin(),
        recorded_.lower_bound(std::min(settledHigh_[0], settledHigh_[1]) - TakenElsewhereWindow));

    // Rows the sweep found unconsumed below a mark are read from the next
    // tick on.
    if (sweepHere)
        applySweep(side, sweptRows, swept, /*find=*/false);
}

void ScorePoller::applySweep(
    int side, const std::vector<FoundRow>& found, const std::array<IdRange, 2>& ranges, bool find)
{
    const EventGroupRecord& group = state_.eventDisp(side);
    const int n = std::min(group.NumEvents, 6);
    auto& marks = marks_[std::size_t(side - 1)];
    std::array<std::size_t, 6> count {};
    for (const FoundRow& f : found) {
        if (f.event < 1 || f.event > n)
            continue;
        ++count[std::size_t(f.event - 1)];
        QueueMark& m = marks[std::size_t(f.event - 1)];
        if (!MarkHolds(m, choices_, group, side) || f.row.id > m.above)
            continue;
        // Kept by its id, and read from the next tick on as room allows; a
        // row kept already is as found now.
        const auto at = std::lower_bound(
            m.held.begin(), m.held.end(), f.row.id, [](const KeptRow& k, std::int64_t id) { return k.id < id; });
        if (at != m.held.end() && at->id == f.row.id) {
            *at = f.row;
        } else if (m.held.size() < KeptRowsPerEvent) {
            m.held.insert(at, f.row);
        } else if (f.row.joined && at != m.held.end()) {
            // A row an event may take goes before the newest kept row.
            m.held.pop_back();
            m.held.insert(at, f.row);
            m.passed = true;
        } else {
            m.passed = true;
        }
    }
    if (find) {
        // Every row below the marks was looked at; an event that had fewer
        // rows than the find returns has them all kept.
        for (int i = 1; i <= n; ++i)
            if (count[std::size_t(i - 1)] < KeptRowsPerEvent)
                marks[std::size_t(i - 1)].passed = false;
        belowRead_[std::size_t(side - 1)] = true;
        return;
    }
    // The sweep goes on where these ranges ended; a round of the whole
    // queue from its bottom has looked at every row below the marks.
    if (ranges[0].second > ranges[0].first)
        nearNext_[std::size_t(side - 1)] = ranges[0].second;
    if (ranges[1].second > ranges[1].first) {
        if (ranges[1].first == 0)
            roundFromBottom_[std::size_t(side - 1)] = true;
        else if (roundFromBottom_[std::size_t(side - 1)] && ranges[1].second <= farNext_[std::size_t(side - 1)])
            roundFromBottom_[std::size_t(side - 1)] = false;
        farNext_[std::size_t(side - 1)] = ranges[1].second;
        if (roundFromBottom_[std::size_t(side - 1)] && ranges[1].second >= marksTop(side))
            belowRead_[std::size_t(side - 1)] = true;
    }
}

void ScorePoller::takeSweep(int side)
{
    Sweep& sweep = sweeps_[std::size_t(side - 1)];
    if (!sweep.statement || !sweep.started)
        return;
    const bool find = sweep.finding;
    if (find) {
        // The find reads the whole queue: the ticks go on meanwhile.
        if (!sweep.statement->finish(0)) {
            if (++sweep.findTicks < FindTicks)
                return;
            qCWarning(lcQueue) << "The queue find of side" << side << "took longer than" << FindTicks
                               << "ticks; the sweep finds the rows below the marks";
            sweep.statement->abandon();
            sweep.started = false;
            sweep.finding = false;
            return;
        }
    } else if (!sweep.statement->finish(SweepWaitMs)) {
        qCWarning(lcQueue) << "The queue sweep of side" << side << "took longer than" << SweepWaitMs
                           << "ms; the ticks sweep themselves for a while";
        sweep.statement->abandon();
        sweep.started = false;
        sweep.inlineTicks = SweepFallbackTicks;
        return;
    }
    sweep.started = false;
    sweep.finding = false;
    if (!sweep.statement->failure().isEmpty()) {
        qCWarning(lcQueue).noquote() << "The queue" << (find ? "find" : "sweep") << "of side" << side
                                     << "failed; the ticks sweep themselves for a while:" << sweep.statement->failure();
        sweep.inlineTicks = SweepFallbackTicks;
        return;
    }
    // Finds made under other choices are not this side's business now.
    const EventGroupRecord& group = state_.eventDisp(side);
    if (sweep.meetID != choices_.MeetID || sweep.eventID != group.EventID
        || sweep.sessions != choices_.side(side).sessions)
        return;
    std::vector<FoundRow> found;
    for (const std::vector<std::int64_t>& row : sweep.statement->rows()) // Event, DataID, Joined, Num
        found.push_back({int(row[0]), {row[1], int(row[3]), row[2] != 0}});
    applySweep(side, found, sweep.ranges, find);
}

void ScorePoller::startSweep(int side)
{
    Sweep& sweep = sweeps_[std::size_t(side - 1)];
    if (sweep.started || sweep.inlineTicks > 0)
        return;
    if (!sweep.statement) {
        if (!BackgroundStatement::Available(db_))
            return;
        sweep.statement = std::make_unique<BackgroundStatement>(db_, MaxLockWaitSeconds);
    }
    std::array<IdRange, 2> ranges = nextSweepRanges(side);
    const bool find = std::exchange(sweep.findWanted, false);
    if (find) // the whole queue below the marks, at once
        ranges = {IdRange {0, marksTop(side)}, IdRange {}};
    if (ranges[0].second <= ranges[0].first && ranges[1].second <= ranges[1].first)
        return;
    const EventGroupRecord& group = state_.eventDisp(side);
    sweep.meetID = choices_.MeetID;
    sweep.eventID = group.EventID;
    sweep.sessions = choices_.side(side).sessions;
    sweep.ranges = ranges;
    const QueueQuery q = BuildQueueSweepQuery(sweep.meetID, sweep.eventID, sweep.sessions, ranges,
        knownRows(side, false), find ? std::int64_t(KeptRowsPerEvent) : SweptRowsPerEvent);
    sweep.statement->start(q.sql, q.values);
    sweep.started = true;
    sweep.finding = find;
    sweep.findTicks = 0;
}

std::int64_t ScorePoller::marksTop(int side) const
{
    const EventGroupRecord& group = state_.eventDisp(side);
    const int n = std::min(group.NumEvents, 6);
    const auto& marks = marks_[std::size_t(side - 1)];
    std::int64_t top = 0;
    for (int i = 1; i <= n; ++i) {
        const QueueMark& m = marks[std::size_t(i - 1)];
        if (MarkHolds(m, choices_, group, side))
            top = std::max(top, m.above);
    }
    return top;
}

std::array<IdRange, 2> ScorePoller::nextSweepRanges(int side)
{
    const std::int64_t top = marksTop(side);
    if (top <= 0)
        return {};
    // A fixed number of ids per range, so a tick costs the same in a long
    // meet as in a short one; a range that reaches the top starts the round
    // again on the next tick.
    auto next = [top](std::int64_t from, std::int64_t bottom, std::int64_t ids) {
        if (from < bottom || from >= top)
            from = bottom;
        return IdRange {from, std::min(top, from + ids)};
    };
    const std::int64_t nearBottom = std::max<std::int64_t>(top - NearSweepWindow, 0);
    // A shorter queue is gone round in as many ticks with fewer ids.
    const std::int64_t farIds
        = std::clamp<std::int64_t>((top + FarSweepTicks - 1) / FarSweepTicks, NearSweepIds, FarSweepIds);
    return {next(nearNext_[std::size_t(side - 1)], nearBottom, NearSweepIds),
        next(farNext_[std::size_t(side - 1)], 0, farIds)};
}

void ScorePoller::noteTakenElsewhere(const TakenElsewhereScore& score)
{
    if (!knownElsewhere_.insert(score.dataID).second)
        return;
    takenElsewhere_.push_back(score);
    qCWarning(lcQueue) << "Queue row" << score.dataID << "(competitor" << score.num << "on event" << score.event
                       << "of side" << score.side << ") was recorded under this program's number by another consumer";
}

KnownRows ScorePoller::knownRows(int side, bool onlyFree) const
{
    const EventGroupRecord& group = state_.eventDisp(side);
    const int n = std::min(group.NumEvents, 6);
    const auto& marks = marks_[std::size_t(side - 1)];
    KnownRows known {};
    std::size_t k = 0;
    for (int i = 1; i <= n; ++i) {
        const QueueMark& m = marks[std::size_t(i - 1)];
        if (!MarkHolds(m, choices_, group, side) || (onlyFree && state_.liveRecord(i, side).DisplayUntil != 0))
            continue;
        for (std::int64_t id : readRows(m))
            if (k < known.size())
                known[k++] = id;
    }
    return known;
}

std::vector<std::int64_t> ScorePoller::readRows(const QueueMark& mark)
{
    // Those last seen with gymnast and gym first (a backlog the event may
    // take), then the oldest.
    std::vector<const KeptRow*> order;
    for (const KeptRow& k : mark.held)
        order.push_back(&k);
    std::stable_partition(order.begin(), order.end(), [](const KeptRow* k) { return k->joined; });
    std::vector<std::int64_t> ids;
    for (std::size_t k = 0; k < order.size() && k < HeldRowsPerEvent; ++k)
        ids.push_back(order[k]->id);
    return ids;
}

std::vector<std::int64_t> ScorePoller::markConsumed(
    const std::vector<std::int64_t>& dataIDs, std::exception_ptr& failure, std::optional<std::int64_t>& unanswered,
    std::vector<std::int64_t>& elsewhere)
{
    if (dataIDs.empty())
        return {};
    // Counted as this program's before the write: whatever its outcome, a
    // row this program may have recorded is never taken for another's.
    std::vector<std::int64_t> fresh;
    for (std::int64_t id : dataIDs)
        if (recorded_.insert(id).second)
            fresh.push_back(id);
    StatementCache& st = statements();
    const QString context = QStringLiteral("QueueDone");
    auto insert = [&](std::size_t count) -> Statement& {
        QStringList tuples;
        for (std::size_t k = 0; k < count; ++k)
            tuples << QStringLiteral("(?, ?)");
        return st.get(
            QStringLiteral("insert into QueueDone (AppID, DataID) values ") + tuples.join(QStringLiteral(", ")),
            context);
    };
    // Another writer's row (1062) or a queue row that is gone (1452): a
    // multi-row insert then writes none of its rows.
    auto skipped = [](const DatabaseError& e) {
        return e.code() == 0 && (e.nativeCode() == QLatin1String("1062") || e.nativeCode() == QLatin1String("1452"));
    };
    QVariantList values;
    for (std::int64_t id : dataIDs)
        values << OrvaneAppID << qint64(id);
    try {
        // The usual case: every row written in one statement.
        insert(dataIDs.size()).exec(values);
        return dataIDs;
    } catch (const DatabaseError& e) {
        if (!skipped(e))
            throw QueueWriteError(e.message(), e.code(), e.nativeCode());
    }
    // Row by row, to tell which of them were not this tick's to take.
    std::vector<std::int64_t> written;
    Statement& one = insert(1);
    Statement& exists
        = st.get(QStringLiteral("select count(*) from ScoreQueue where DataID = ?"), QStringLiteral("ScoreQueue"));
    for (std::int64_t id : dataIDs) {
        std::optional<DatabaseError> refused;
        try {
            one.exec({OrvaneAppID, qint64(id)});
            written.push_back(id);
            continue;
        } catch (const DatabaseError& e) {
            refused = e;
        }
        try {
            // A foreign-key refusal is the queue row's only when that row is
            // gone; otherwise this program's ScoreApps row is, and no row
            // can be written.
            bool gone = refused->nativeCode() != QLatin1String("1452");
            if (!gone) {
                exists.exec({qint64(id)});
                gone = exists.next() && exists.integer(0) == 0;
                while (exists.next()) { }
            }
            if (skipped(*refused) && gone) {
                // Recorded between this tick's read and its write, and not
                // by an earlier write of this program.
                if (refused->nativeCode() == QLatin1String("1062")
                    && std::find(fresh.begin(), fresh.end(), id) != fresh.end()) {
                    recorded_.erase(id);
                    elsewhere.push_back(id);
                }
                continue;
            }
        } catch (const DatabaseError& e) {
            refused = e;
        }
        if (!RefusedByServer(*refused))
            unanswered = id;
        failure = std::make_exception_ptr(QueueWriteError(refused->message(), refused->code(), refused->nativeCode()));
        break;
    }
    return written;
}

std::vector<UnshownScore> ScorePoller::UnshownScores() const
{
    std::vector<UnshownScore> scores;
    for (int side = 1; side <= 2; ++side)
        for (int i = 1; i <= 6; ++i)
            if (const auto& id = unshown_[std::size_t(side - 1)][std::size_t(i - 1)])
                scores.push_back({side, i, *id});
    return scores;
}

void ScorePoller::AddUnshownScores(const std::vector<UnshownScore>& scores, const MeetDatabasePlace& place)
{
    moveTo(place);
    for (const UnshownScore& score : scores)
        if (score.side >= 1 && score.side <= 2 && score.event >= 1 && score.event <= 6 && score.dataID > 0)
            unshown_[std::size_t(score.side - 1)][std::size_t(score.event - 1)] = score.dataID;
}

std::array<std::optional<TDisplay_Data>, 6> ScorePoller::recordedUnshown(int side)
{
    std::array<std::optional<TDisplay_Data>, 6> rows {};
    auto& unshown = unshown_[std::size_t(side - 1)];
    const EventGroupRecord& group = state_.eventDisp(side);
    const SideChoices& choices = choices_.side(side);
    const int n = std::min(group.NumEvents, 6);
    std::vector<std::int64_t> ids;
    for (int i = 1; i <= 6; ++i) {
        auto& id = unshown[std::size_t(i - 1)];
        if (id && i > n)
            id.reset(); // not an event of the side's group
        else if (id && state_.liveRecord(i, side).DisplayUntil == 0)
            ids.push_back(*id);
    }
    if (ids.empty())
        return rows;
    const QueueQuery q = BuildRecordedRowsQuery(choices_.MeetID, group.EventID, choices.sessions, ids);
    Statement& st = statements().get(q.sql, QStringLiteral("QueueDone"));
    st.exec(q.values);
    using C = SideQueueColumn;
    while (st.next()) {
        const int i = int(st.integer(int(C::Event)));
        if (i < 1 || i > n || unshown[std::size_t(i - 1)] != st.integer(int(C::DataID))
            || st.integer(int(C::Joined)) == 0)
            continue;
        TDisplay_Data r = state_.liveRecord(i, side);
        copyRow(st, r);
        rows[std::size_t(i - 1)] = r;
    }
    for (int i = 1; i <= n; ++i) {
        auto& id = unshown[std::size_t(i - 1)];
        if (!id || state_.liveRecord(i, side).DisplayUntil != 0)
            continue;
        std::optional<TDisplay_Data>& row = rows[std::size_t(i - 1)];
        if (!row) {
            // Its write was not made (or the row is no longer one this side
            // shows): the queue has it.
            id.reset();
        } else if (heldBack(i, side)) {
            row.reset();
        } else {
            qCInfo(lcQueue) << "The score of competitor" << row->Num << "for event" << i << "of side" << side
                            << "was recorded as consumed without going out; it goes out now";
        }
    }
    return rows;
}

bool ScorePoller::heldBack(int event, int side) const
{
    // A score taken for an event with no slot would reach no board, yet be
    // recorded as consumed: the rows wait until a slot frees.
    return !state_.chkEvent(event, side) || choices_.side(side).pause(event) || DisplaySlot(state_, event, side) == 0;
}

void ScorePoller::pass2(int side)
{
    const int n = std::min(state_.eventDisp(side).NumEvents, 6);
    for (int i = 1; i <= n; ++i) {
        TDisplay_Data& r = state_.liveRecord(i, side);
        if (r.DisplayUntil == 0) {
            if (now() >= r.BlankAt) {
                writer_.BlankEventScore(i, side);
                r.BlankAt = 0;
            }
            continue;
        }
        if (r.DisplayUntil < 0) {
            writer_.SendEventScore(r, side);
            r.DisplayUntil = -r.DisplayUntil;
            unshown_[std::size_t(side - 1)][std::size_t(i - 1)].reset();
        }
        if (now() >= r.DisplayUntil)
            r.DisplayUntil = 0;
    }
}

} // namespace orvane
