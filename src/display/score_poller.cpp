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

double numberOf(const QSqlQuery& q, const char* column)
{
    // A null number reads as 0.
    return q.value(QLatin1String(column)).toDouble();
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

void run(QSqlQuery& q, const QString& sql, const QVariantList& values, const QString& context)
{
    if (!q.prepare(sql))
        ThrowDatabaseError(q.lastError(), context);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        ThrowDatabaseError(q.lastError(), context);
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

QueueQuery BuildQueueQuery(std::int32_t meetID, std::int32_t eventID, int event, const std::array<QString, 4>& sessions)
{
    QueueQuery q;
    QStringList lines = {
        QStringLiteral("select s.*, g2.`Short Name` from ScoreQueue s, Gymnasts g1, Gyms g2"),
        QStringLiteral("where s.MeetID = ?"),
        QStringLiteral("and s.EventID = ?"),
        QStringLiteral("and s.Event = ?"),
        QStringLiteral("and g1.MeetID = s.MeetID"),
        QStringLiteral("and g1.Num = s.Num"),
        QStringLiteral("and g1.Gym = g2.GymID"),
    };
    q.values = {meetID, eventID, event};
    // The additional sessions widen the primary one; without a primary
    // session every session's scores are shown.
    if (!sessions[0].isEmpty()) {
        QString condition = QStringLiteral("and (s.Session = ?");
        q.values.append(sessions[0]);
        for (std::size_t j = 1; j < sessions.size(); ++j) {
            if (sessions[j].isEmpty())
                continue;
            condition += QStringLiteral(" or s.Session = ?");
            q.values.append(sessions[j]);
        }
        lines.append(condition + QLatin1Char(')'));
    }
    lines.append(
        QStringLiteral("and s.DataID not in (select DataID from QueueDone where AppID = %1)").arg(OrvaneAppID));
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

ScorePoller::ScorePoller(
    GeneratorState& state, ScoringChoices& choices, GeneratorStatus& status, EventSlotWriter& writer, TickClock clock)
    : state_(state)
    , choices_(choices)
    , status_(status)
    , writer_(writer)
    , clock_(std::move(clock))
{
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
    for (int i = 1; i <= n; ++i) {
        TDisplay_Data& r = state_.liveRecord(i, side);
        if (r.DisplayUntil != 0)
            continue;
        // The query runs for every free event, shown or not.
        const QueueQuery qq = BuildQueueQuery(choices_.MeetID, group.EventID, i, choices.sessions);
        QSqlQuery q(db_);
        q.setForwardOnly(true);
        run(q, qq.sql, qq.values, QStringLiteral("ScoreQueue"));
        if (q.next() && state_.chkEvent(i, side) && !choices.pause(i)) {
            r.DisplayUntil = -(now() + std::int64_t(choices_.Interval) * 1000);
            r.BlankAt = now() + std::int64_t(choices_.IntervalMax) * 1000;
            copyRow(q, r);
            const QVariant dataID = q.value(QStringLiteral("DataID"));
            int waiting = 0;
            while (q.next())
                ++waiting;
            q.finish();

            QSqlQuery insert(db_);
            run(insert, QStringLiteral("insert into QueueDone (AppID, DataID) values (?, ?)"), {OrvaneAppID, dataID},
                QStringLiteral("QueueDone"));

            status_.set(i, side,
                {QString::number(r.Num), QString::fromLatin1(FormatFixed(r.Score, 3).left(6)),
                    QString::number(waiting)});
        } else if (r.BlankAt == 0) {
            status_.set(i, side, {});
        }
    }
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
