#include "display/score_poller.h"

#include "display/field_format.h"
#include "display/slot_composition.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/meet_client.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <chrono>

namespace orvane {

std::int64_t SteadyTickCount()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

class CompositionWriter : public EventSlotWriter {
public:
    void SendEventScore(const TDisplay_Data& record, int side) override { orvane::SendEventScore(record, side); }
    void BlankEventScore(int event, int side) override { orvane::BlankEventScore(event, side); }
    void SendNowUpLine(
        int event, int side, const QByteArray& number, const QByteArray& name, const QByteArray& team) override
    {
        orvane::SendNowUpLine(event, side, number, name, team);
    }
};

QByteArray textOf(const QSqlQuery& q, const char* column)
{
    return ToWin1252(q.value(QLatin1String(column)).toString());
}

// The FLOAT columns of a queue row, which the query also returns cast to
// double as "stored_<name>".
const char* const SingleColumns[]
    = {"Score", "Judge1", "Judge2", "Judge3", "Judge4", "Judge5", "Judge6", "Judge7", "Adjust", "Start", "BScore",
          "DBonus", "EBonus"};

double numberOf(const QSqlQuery& q, const char* column)
{
    // A null number reads as 0.
    return q.value(QStringLiteral("stored_") + QLatin1String(column)).toDouble();
}

void copyRow(const QSqlQuery& q, TDisplay_Data& r)
{
    r.Num = q.value(QStringLiteral("Num")).toInt();
    r.FName = textOf(q, "FName");
    r.LName = textOf(q, "LName");
    r.Level = textOf(q, "Level");
    r.Session = textOf(q, "Session");
    r.ShortName = textOf(q, "Short Name");
    r.EventID = q.value(QStringLiteral("EventID")).toInt();
    r.Event = q.value(QStringLiteral("Event")).toInt();
    r.Score = numberOf(q, "Score");
    r.Changed = q.value(QStringLiteral("Changed")).toBool();
    r.Judge1 = numberOf(q, "Judge1");
    r.Judge2 = numberOf(q, "Judge2");
    r.Judge3 = numberOf(q, "Judge3");
    r.Judge4 = numberOf(q, "Judge4");
    r.Judge5 = numberOf(q, "Judge5");
    r.Judge6 = numberOf(q, "Judge6");
    r.Judge7 = numberOf(q, "Judge7");
    r.Adjust = numberOf(q, "Adjust");
    r.Start = numberOf(q, "Start");
    r.BScore = numberOf(q, "BScore");
    r.DBonus = numberOf(q, "DBonus");
    r.EBonus = numberOf(q, "EBonus");
}

void prepare(QSqlQuery& q, const QString& sql, const QString& context)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        ThrowDatabaseError(q.lastError(), context);
}

void execPrepared(QSqlQuery& q, const QVariantList& values, const QString& context)
{
    for (int i = 0; i < int(values.size()); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        ThrowDatabaseError(q.lastError(), context);
}

void run(QSqlQuery& q, const QString& sql, const QVariantList& values, const QString& context)
{
    prepare(q, sql, context);
    execPrepared(q, values, context);
}

} // namespace

EventSlotWriter& DisplayImageSlotWriter()
{
    static CompositionWriter writer;
    return writer;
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

QString RowControlName(const char* prefix, int event, int side)
{
    return QLatin1String(prefix) + QString::number(event) + QString::number(side);
}

namespace {

// The additional sessions widen the primary one; without a primary session
// every session's scores are shown.
void addSessionCondition(QStringList& lines, QVariantList& values, const std::array<QString, 4>& sessions)
{
    if (sessions[0].isEmpty())
        return;
    QString condition = QStringLiteral("and (s.Session = ?");
    values.append(sessions[0]);
    for (std::size_t j = 1; j < sessions.size(); ++j) {
        if (sessions[j].isEmpty())
            continue;
        condition += QStringLiteral(" or s.Session = ?");
        values.append(sessions[j]);
    }
    lines.append(condition + QLatin1Char(')'));
}

} // namespace

QueueQuery BuildQueueMarkQuery(std::int32_t meetID, std::int32_t eventID, const std::array<QString, 4>& sessions,
    std::int64_t above, std::int64_t upTo)
{
    QueueQuery q;
    // Read along the queue's key over the range alone: given the meet and
    // group as plain columns the server would read the group's whole index
    // instead, which grows with the meet ("+ 0" keeps it off that index).
    QStringList lines = {
        QStringLiteral("select s.Event, min(s.DataID) from ScoreQueue s"),
        QStringLiteral("where s.DataID > ? and s.DataID <= ?"),
        QStringLiteral("and s.MeetID + 0 = ?"),
        QStringLiteral("and s.EventID + 0 = ?"),
    };
    q.values = {qint64(above), qint64(upTo), meetID, eventID};
    addSessionCondition(lines, q.values, sessions);
    lines.append(QStringLiteral("and s.DataID not in (select DataID from QueueDone where AppID = %1"
                                " and DataID > ? and DataID <= ?)")
                     .arg(OrvaneAppID));
    q.values.append(qint64(above));
    q.values.append(qint64(upTo));
    lines.append(QStringLiteral("group by s.Event"));
    q.sql = lines.join(QLatin1Char('\n'));
    return q;
}

QueueQuery BuildQueueQuery(std::int32_t meetID, std::int32_t eventID, int event,
    const std::array<QString, 4>& sessions, std::optional<std::int64_t> above)
{
    QueueQuery q;
    QStringList columns = {QStringLiteral("s.*"), QStringLiteral("g2.`Short Name`")};
    // The driver hands FLOAT columns over as six-digit text; the cast gives
    // the stored value, which server arithmetic and the rankings use too.
    for (const char* c : SingleColumns)
        columns.append(QStringLiteral("cast(s.%1 as double) as stored_%1").arg(QLatin1String(c)));
    columns.append(QStringLiteral("g2.GymID is not null as Joined"));
    // A row is taken only with its gymnast and gym (the joined rows); one
    // gymnast per meet and number and one gym per id keep one row per score.
    QStringList lines = {
        QStringLiteral("select ") + columns.join(QStringLiteral(", ")),
        QStringLiteral("from ScoreQueue s"),
        QStringLiteral("left join Gymnasts g1 on g1.MeetID = s.MeetID and g1.Num = s.Num"),
        QStringLiteral("left join Gyms g2 on g2.GymID = g1.Gym"),
        // Rows this program consumed, as an anti-join: looked up by key for
        // the few rows above the mark (an in-list of every consumed row would
        // be read whole on every query).
        QStringLiteral("left join QueueDone d on d.AppID = %1 and d.DataID = s.DataID").arg(OrvaneAppID),
        QStringLiteral("where s.MeetID = ?"),
        QStringLiteral("and s.EventID = ?"),
        QStringLiteral("and s.Event = ?"),
    };
    q.values = {meetID, eventID, event};
    addSessionCondition(lines, q.values, sessions);
    if (above) {
        lines.append(QStringLiteral("and s.DataID > ?"));
        q.values.append(qint64(*above));
    }
    lines.append(QStringLiteral("and d.DataID is null"));
    // Rows stamped with the same time come in the order they were queued.
    lines.append(QStringLiteral("order by s.DT, s.DataID"));
    q.sql = lines.join(QLatin1Char('\n'));
    return q;
}

void EnsureScoreAppsRow(QSqlDatabase db)
{
    QSqlQuery q(db);
    run(q, QStringLiteral("select count(*) from ScoreApps where AppID = ?"), {OrvaneAppID},
        QStringLiteral("ScoreApps"));
    if (q.next() && q.value(0).toInt() > 0)
        return;
    QSqlQuery insert(db);
    run(insert, QStringLiteral("insert into ScoreApps (AppID, AppName) values (?, ?)"),
        {OrvaneAppID, QString::fromLatin1(OrvaneAppName)}, QStringLiteral("ScoreApps"));
}

// The statements of the pollers, prepared once and run every tick.
struct ScorePoller::Statements {
    explicit Statements(const QSqlDatabase& db)
        : db(db)
        , high(db)
        , insert(db)
    {
        prepare(high, QStringLiteral("select coalesce(max(DataID), 0) from ScoreQueue"), QStringLiteral("ScoreQueue"));
        prepare(insert, QStringLiteral("insert into QueueDone (AppID, DataID) values (?, ?)"),
            QStringLiteral("QueueDone"));
    }
    // The queue query of this text (one per shape of the session condition).
    QSqlQuery& queue(const QString& sql)
    {
        auto it = queues.find(sql);
        if (it == queues.end()) {
            it = queues.emplace(sql, QSqlQuery(db)).first;
            try {
                prepare(it->second, sql, QStringLiteral("ScoreQueue"));
            } catch (...) {
                queues.erase(it);
                throw;
            }
        }
        return it->second;
    }

    QSqlDatabase db;
    QSqlQuery high;
    QSqlQuery insert;
    std::map<QString, QSqlQuery> queues;
};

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
    db_ = db;
    statements_.reset();
    marks_ = {};
    settledHigh_ = {};
    sweepNext_ = {};
    sweptAt_ = {};
}

void ScorePoller::Restart()
{
    statements_.reset();
    marks_ = {};
    settledHigh_ = {};
    sweepNext_ = {};
    sweptAt_ = {};
    // Rows up to the queue's end now have had the time until the first tick
    // to be committed.
    const std::int64_t high = readHigh();
    settledHigh_ = {high, high};
}

std::int64_t ScorePoller::readHigh()
{
    Statements& st = statements();
    execPrepared(st.high, {}, QStringLiteral("ScoreQueue"));
    const std::int64_t high = st.high.next() ? st.high.value(0).toLongLong() : 0;
    st.high.finish();
    return high;
}

ScorePoller::Statements& ScorePoller::statements()
{
    if (!statements_)
        statements_ = std::make_unique<Statements>(db_);
    return *statements_;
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
    pass1(side);
    pass2(side);
}

void ScorePoller::pass1(int side)
{
    const EventGroupRecord& group = state_.eventDisp(side);
    const SideChoices& choices = choices_.side(side);
    const int n = std::min(group.NumEvents, 6);
    std::int64_t& settled = settledHigh_[std::size_t(side - 1)];
    auto& marks = marks_[std::size_t(side - 1)];
    // A mark holds only for the conditions it was found under (a row skipped
    // under other ones may be below it): found again for every free event
    // whose conditions changed, from the lowest unconsumed row of its event
    // and sessions, with or without gymnast.
    std::vector<int> stale;
    for (int i = 1; i <= n; ++i) {
        const QueueMark& mark = marks[std::size_t(i - 1)];
        if (state_.liveRecord(i, side).DisplayUntil == 0
            && (!mark.valid || mark.meetID != choices_.MeetID || mark.eventID != group.EventID
                || mark.sessions != choices.sessions || mark.paused != choices.pause(i)))
            stale.push_back(i);
    }
    std::optional<std::int64_t> high;
    if (!stale.empty()) {
        high = readHigh();
        Statements& st = statements();
        // Rows older than the window are left to the sweep.
        const QueueQuery mq = BuildQueueMarkQuery(choices_.MeetID, group.EventID, choices.sessions,
            std::max<std::int64_t>(settled - MarkWindowRows, 0), settled);
        QSqlQuery& q = st.queue(mq.sql);
        execPrepared(q, mq.values, QStringLiteral("ScoreQueue"));
        std::map<int, std::int64_t> lowest;
        while (q.next())
            lowest[q.value(0).toInt()] = q.value(1).toLongLong();
        if (q.lastError().isValid())
            ThrowDatabaseError(q.lastError(), QStringLiteral("ScoreQueue"));
        q.finish();
        for (int i : stale) {
            const auto it = lowest.find(i);
            const std::int64_t above = it == lowest.end() ? settled : std::min(settled, it->second - 1);
            marks[std::size_t(i - 1)] = {true, choices_.MeetID, group.EventID, choices.sessions, choices.pause(i),
                std::max<std::int64_t>(above, 0)};
        }
    } else {
        sweep(side);
    }
    for (int i = 1; i <= n; ++i) {
        TDisplay_Data& r = state_.liveRecord(i, side);
        if (r.DisplayUntil != 0)
            continue;
        Statements& st = statements();
        if (!high) {
            // Read before the queue queries: every row up to it is then seen
            // by them once it is committed.
            high = readHigh();
        }
        QueueMark& mark = marks[std::size_t(i - 1)];

        // The query runs for every free event, shown or not.
        const QueueQuery qq = BuildQueueQuery(choices_.MeetID, group.EventID, i, choices.sessions, mark.above);
        QSqlQuery& q = st.queue(qq.sql);
        execPrepared(q, qq.values, QStringLiteral("ScoreQueue"));
        const QSqlRecord columns = q.record();
        const int colDataID = columns.indexOf(QStringLiteral("DataID"));
        const int colJoined = columns.indexOf(QStringLiteral("Joined"));
        const bool mayTake = state_.chkEvent(i, side) && !choices.pause(i);
        std::optional<std::int64_t> taken;
        std::optional<std::int64_t> lowestLeft; // the lowest unconsumed row not taken
        int joined = 0;
        while (q.next()) {
            const std::int64_t dataID = q.value(colDataID).toLongLong();
            if (q.value(colJoined).toBool()) {
                ++joined;
                if (joined == 1 && mayTake) {
                    r.DisplayUntil = -(now() + std::int64_t(choices_.Interval) * 1000);
                    r.BlankAt = now() + std::int64_t(choices_.IntervalMax) * 1000;
                    copyRow(q, r);
                    taken = dataID;
                }
            }
            if (dataID != taken && (!lowestLeft || dataID < *lowestLeft))
                lowestLeft = dataID;
        }
        if (q.lastError().isValid())
            ThrowDatabaseError(q.lastError(), QStringLiteral("ScoreQueue"));
        q.finish();

        if (taken) {
            execPrepared(st.insert, {OrvaneAppID, qint64(*taken)}, QStringLiteral("QueueDone"));
            st.insert.finish();
            status_.set(i, side,
                {QString::number(r.Num), QString::fromLatin1(FormatFixed(r.Score, 3).left(6)),
                    QString::number(joined - 1)});
        } else if (r.BlankAt == 0) {
            status_.set(i, side, {});
        }
        // Every row up to the settled high that is still unconsumed came back
        // (a row of another session or event is not the query's business).
        std::int64_t bound = settled;
        if (lowestLeft)
            bound = std::min(bound, *lowestLeft - 1);
        mark.above = std::max(mark.above, bound);
    }
    // Every tick asks the server something, also while every event is on
    // show: a server that went away is then noticed within the read
    // time-out of the next tick.
    if (!high)
        high = readHigh();
    settled = *high;
}

void ScorePoller::sweep(int side)
{
    const EventGroupRecord& group = state_.eventDisp(side);
    const SideChoices& choices = choices_.side(side);
    const int n = std::min(group.NumEvents, 6);
    auto& marks = marks_[std::size_t(side - 1)];
    // The marks that hold for the present choices; a paused event's rows are
    // read as any other's.
    auto current = [&](const QueueMark& m) {
        return m.valid && m.meetID == choices_.MeetID && m.eventID == group.EventID && m.sessions == choices.sessions;
    };
    std::int64_t top = 0;
    for (int i = 1; i <= n; ++i) {
        const QueueMark& m = marks[std::size_t(i - 1)];
        if (current(m))
            top = std::max(top, m.above);
    }
    std::int64_t& next = sweepNext_[std::size_t(side - 1)];
    std::optional<std::int64_t>& at = sweptAt_[std::size_t(side - 1)];
    const std::int64_t t = now();
    // A share of the swept span in proportion to the time since the last
    // sweep, so that the whole span is read once per cycle whatever the
    // tick rate, in slices small enough to keep every tick short.
    const std::int64_t elapsed = std::clamp<std::int64_t>(at ? t - *at : 4000, 0, SweepCycleMs);
    at = t;
    if (top <= 0)
        return;
    if (next >= top)
        next = 0;
    const std::int64_t slice = std::max<std::int64_t>(256, (top * elapsed + SweepCycleMs - 1) / SweepCycleMs);
    const std::int64_t lo = next, hi = std::min(top, lo + slice);
    Statements& st = statements();
    const QueueQuery sq = BuildQueueMarkQuery(choices_.MeetID, group.EventID, choices.sessions, lo, hi);
    QSqlQuery& q = st.queue(sq.sql);
    execPrepared(q, sq.values, QStringLiteral("ScoreQueue"));
    while (q.next()) {
        const int event = q.value(0).toInt();
        const std::int64_t lowest = q.value(1).toLongLong();
        if (event < 1 || event > n)
            continue;
        QueueMark& m = marks[std::size_t(event - 1)];
        if (current(m) && lowest <= m.above)
            m.above = lowest - 1;
    }
    if (q.lastError().isValid())
        ThrowDatabaseError(q.lastError(), QStringLiteral("ScoreQueue"));
    q.finish();
    next = hi;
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
        }
        if (now() >= r.DisplayUntil)
            r.DisplayUntil = 0;
    }
}

} // namespace orvane
