#include "database/score_queue_sql.h"

#include "database/sql_text.h"
#include "database/statement.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace orvane {

namespace {

// The FLOAT columns of a queue row, which the query also returns cast to
// double as "stored_<name>".
const char* const SingleColumns[]
    = {"Score", "Judge1", "Judge2", "Judge3", "Judge4", "Judge5", "Judge6", "Judge7", "Adjust", "Start", "BScore",
          "DBonus", "EBonus"};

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

// "?, ?, ..." for the known rows, with their values.
QString knownList(QVariantList& values, const KnownRows& known)
{
    QStringList marks;
    for (std::int64_t id : known) {
        marks << QStringLiteral("?");
        values << qint64(id);
    }
    return marks.join(QStringLiteral(", "));
}

// The conditions of a swept range on the queue rows `s`: those of the
// range, meet, event group and sessions, but for the known rows. Where this
// program consumed every id of the range one count along a narrow key
// settles it, and no row is read.
void addRangeConditions(QStringList& lines, QVariantList& values, std::int32_t meetID, std::int32_t eventID,
    const std::array<QString, 4>& sessions, std::int64_t lo, std::int64_t hi, const KnownRows& known)
{
    lines.append(QStringLiteral("where (select count(*) from QueueDone where AppID = %1"
                                " and DataID > ? and DataID <= ?) < ?")
                     .arg(OrvaneAppID));
    values << qint64(lo) << qint64(hi) << qint64(hi - lo);
    lines.append(QStringLiteral("and s.DataID > ? and s.DataID <= ?"));
    lines.append(QStringLiteral("and s.MeetID + 0 = ?"));
    lines.append(QStringLiteral("and s.EventID + 0 = ?"));
    values << qint64(lo) << qint64(hi) << meetID << eventID;
    addSessionCondition(lines, values, sessions);
    lines.append(QStringLiteral("and s.DataID not in (") + knownList(values, known) + QLatin1Char(')'));
}

// One swept range as a branch: per event, the `perEvent` unconsumed rows
// of the range that `select` picks from `f` (Event, DataID, Num, Joined),
// rows whose competitor joins a gymnast and gym first, then by DataID; read
// along the queue's key over the range alone. Where this program consumed
// every id of the range (the usual case in a meet it shows alone) one count
// along a narrow key settles it, and its rows are not read (the server
// evaluates the count once, first).
void addFoundRange(QStringList& lines, QVariantList& values, const QString& select, std::int32_t meetID,
    std::int32_t eventID, const std::array<QString, 4>& sessions, const IdRange& range, const KnownRows& known,
    std::int64_t perEvent)
{
    const std::int64_t lo = range.first, hi = std::max(range.first, range.second);
    lines.append(select);
    lines.append(QStringLiteral("from (select s.Event, s.DataID, s.Num, g2.GymID is not null as Joined,"
                                " row_number() over (partition by s.Event order by g2.GymID is null, s.DataID) as k"));
    lines.append(QStringLiteral("from ScoreQueue s"));
    lines.append(QStringLiteral("left join QueueDone d on d.AppID = %1 and d.DataID = s.DataID").arg(OrvaneAppID));
    lines.append(QStringLiteral("left join Gymnasts g1 on g1.MeetID = s.MeetID and g1.Num = s.Num"));
    lines.append(QStringLiteral("left join Gyms g2 on g2.GymID = g1.Gym"));
    addRangeConditions(lines, values, meetID, eventID, sessions, lo, hi, known);
    lines.append(QStringLiteral("and d.DataID is null) f"));
    lines.append(QStringLiteral("where f.k <= ?"));
    values << qint64(perEvent);
}

// One swept range as a branch selecting `select` per event, read along the
// queue's key over the range alone. Where this program consumed every id of
// the range (the usual case in a meet it shows alone) one count along a
// narrow key settles it, and its rows are not read (the server evaluates
// the count once, first).
void addSweptRange(QStringList& lines, QVariantList& values, const QString& select, std::int32_t meetID,
    std::int32_t eventID, const std::array<QString, 4>& sessions, const IdRange& range, const KnownRows& known)
{
    const std::int64_t lo = range.first, hi = std::max(range.first, range.second);
    lines.append(select);
    lines.append(QStringLiteral("from ScoreQueue s"));
    addRangeConditions(lines, values, meetID, eventID, sessions, lo, hi, known);
    lines.append(QStringLiteral("and s.DataID not in (select DataID from QueueDone where AppID = %1"
                                " and DataID > ? and DataID <= ?)")
                     .arg(OrvaneAppID));
    values << qint64(lo) << qint64(hi);
    lines.append(QStringLiteral("group by s.Event"));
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

namespace {

// The columns of SideQueueColumn for a queue row `s` joined to its gym `g2`.
QStringList SideQueueColumns()
{
    QStringList columns = {QStringLiteral("0 as RowKind"), QStringLiteral("s.DataID"), QStringLiteral("s.Event"),
        QStringLiteral("s.EventID"), QStringLiteral("s.Num"), QStringLiteral("s.FName"), QStringLiteral("s.LName"),
        QStringLiteral("s.Level"), QStringLiteral("s.Session"), QStringLiteral("s.Changed"),
        QStringLiteral("g2.`Short Name` as ShortName"), QStringLiteral("s.DT")};
    // The stored single-precision values (the driver's text of a FLOAT
    // column has six digits only).
    for (const char* c : SingleColumns)
        columns.append(QStringLiteral("cast(s.%1 as double) as stored_%1").arg(QLatin1String(c)));
    columns.append(QStringLiteral("g2.GymID is not null as Joined"));
    columns.append(QStringLiteral("null as High"));
    return columns;
}

} // namespace

QueueQuery BuildSideQueueQuery(std::int32_t meetID, std::int32_t eventID, const std::array<QString, 4>& sessions,
    const std::array<std::optional<std::int64_t>, 6>& above, const std::array<IdRange, 2>& swept,
    const KnownRows& known, const std::optional<RecordedCheck>& check)
{
    QueueQuery q;
    const QStringList columns = SideQueueColumns();
    // The lowest mark and the known rows bound the read along the queue's
    // key; meet and group are compared as values ("+ 0") so the server does
    // not read the group's whole index instead.
    std::int64_t lowest = std::numeric_limits<std::int32_t>::max();
    for (const auto& a : above)
        if (a)
            lowest = std::min(lowest, *a);
    QStringList lines = {
        QStringLiteral("select ") + columns.join(QStringLiteral(", ")),
        QStringLiteral("from ScoreQueue s"),
        QStringLiteral("left join Gymnasts g1 on g1.MeetID = s.MeetID and g1.Num = s.Num"),
        QStringLiteral("left join Gyms g2 on g2.GymID = g1.Gym"),
        QStringLiteral("left join QueueDone d on d.AppID = %1 and d.DataID = s.DataID").arg(OrvaneAppID),
    };
    q.values = {qint64(lowest)};
    lines.append(
        QStringLiteral("where (s.DataID > ? or s.DataID in (") + knownList(q.values, known) + QStringLiteral("))"));
    lines.append(QStringLiteral("and s.MeetID + 0 = ?"));
    lines.append(QStringLiteral("and s.EventID + 0 = ?"));
    q.values << meetID << eventID;
    addSessionCondition(lines, q.values, sessions);
    // Each event above its own mark, and the known rows; an event that is
    // not read binds an event number no row has.
    QStringList perEvent;
    for (std::size_t i = 0; i < above.size(); ++i) {
        perEvent << QStringLiteral("(s.Event = ? and s.DataID > ?)");
        q.values << (above[i] ? int(i + 1) : -1) << qint64(above[i].value_or(0));
    }
    perEvent << QStringLiteral("s.DataID in (") + knownList(q.values, known) + QLatin1Char(')');
    lines.append(QStringLiteral("and (") + perEvent.join(QStringLiteral(" or ")) + QLatin1Char(')'));
    lines.append(QStringLiteral("and d.DataID is null"));
    // The queue's end, in the same statement (one consistent read): every
    // row up to it that was committed then is among the rows.
    QStringList end(columns.size(), QStringLiteral("null"));
    end.first() = QStringLiteral("1");
    end[int(SideQueueColumn::High)] = QStringLiteral("(select coalesce(max(DataID), 0) from ScoreQueue)");
    lines.append(QStringLiteral("union all select ") + end.join(QStringLiteral(", ")));
    // The swept ranges.
    QStringList found(columns.size(), QStringLiteral("null"));
    found[int(SideQueueColumn::RowKind)] = QStringLiteral("2");
    found[int(SideQueueColumn::DataID)] = QStringLiteral("min(s.DataID)");
    found[int(SideQueueColumn::Event)] = QStringLiteral("s.Event");
    found[int(SideQueueColumn::Num)] = QStringLiteral("0");
    found[int(SideQueueColumn::Joined)] = QStringLiteral("1");
    for (const IdRange& range : swept)
        addSweptRange(lines, q.values, QStringLiteral("union all select ") + found.join(QStringLiteral(", ")), meetID,
            eventID, sessions, range, known);
    // The checked rows, read along the queue's key over their range alone.
    if (check) {
        QStringList checked(columns.size(), QStringLiteral("null"));
        checked[int(SideQueueColumn::RowKind)] = QStringLiteral("case when c.DataID is null then 4 else 3 end");
        checked[int(SideQueueColumn::DataID)] = QStringLiteral("s.DataID");
        checked[int(SideQueueColumn::Event)] = QStringLiteral("s.Event");
        checked[int(SideQueueColumn::Num)] = QStringLiteral("s.Num");
        lines.append(QStringLiteral("union all select ") + checked.join(QStringLiteral(", ")));
        lines.append(QStringLiteral("from ScoreQueue s"));
        lines.append(
            QStringLiteral("left join QueueDone c on c.AppID = %1 and c.DataID = s.DataID").arg(OrvaneAppID));
        lines.append(QStringLiteral("where s.DataID > ? and s.DataID <= ?"));
        lines.append(QStringLiteral("and s.MeetID + 0 = ?"));
        lines.append(QStringLiteral("and s.EventID + 0 = ?"));
        const std::int64_t lo = check->range.first, hi = std::max(check->range.first, check->range.second);
        q.values << qint64(lo) << qint64(hi) << meetID << eventID;
        addSessionCondition(lines, q.values, sessions);
        lines.append(QStringLiteral("and s.Event in (?, ?, ?, ?, ?, ?)"));
        for (int event : check->events)
            q.values << (event > 0 ? event : -1);
    }
    // Rows stamped with the same time come in the order they were queued.
    lines.append(QStringLiteral("order by RowKind, Event, DT, DataID"));
    q.sql = lines.join(QLatin1Char('\n'));
    return q;
}

QueueQuery BuildQueueSweepQuery(std::int32_t meetID, std::int32_t eventID, const std::array<QString, 4>& sessions,
    const std::array<IdRange, 2>& swept, const KnownRows& known, std::int64_t perEvent)
{
    QueueQuery q;
    QStringList lines;
    for (const IdRange& range : swept) {
        const QString unionAll = lines.isEmpty() ? QString() : QStringLiteral("union all ");
        if (perEvent > 1)
            addFoundRange(lines, q.values, unionAll + QStringLiteral("select f.Event, f.DataID, f.Joined, f.Num"),
                meetID, eventID, sessions, range, known, perEvent);
        else
            addSweptRange(lines, q.values, unionAll + QStringLiteral("select s.Event, min(s.DataID), 1, 0"), meetID,
                eventID, sessions, range, known);
    }
    q.sql = lines.join(QLatin1Char('\n'));
    return q;
}

QueueQuery BuildRecordedRowsQuery(std::int32_t meetID, std::int32_t eventID, const std::array<QString, 4>& sessions,
    const std::vector<std::int64_t>& dataIDs)
{
    QueueQuery q;
    QStringList marks;
    for (std::int64_t id : dataIDs) {
        marks << QStringLiteral("?");
        q.values << qint64(id);
    }
    QStringList lines = {
        QStringLiteral("select ") + SideQueueColumns().join(QStringLiteral(", ")),
        QStringLiteral("from ScoreQueue s"),
        QStringLiteral("join QueueDone d on d.AppID = %1 and d.DataID = s.DataID").arg(OrvaneAppID),
        QStringLiteral("left join Gymnasts g1 on g1.MeetID = s.MeetID and g1.Num = s.Num"),
        QStringLiteral("left join Gyms g2 on g2.GymID = g1.Gym"),
        QStringLiteral("where s.DataID in (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'),
        QStringLiteral("and s.MeetID = ?"),
        QStringLiteral("and s.EventID = ?"),
    };
    q.values << meetID << eventID;
    addSessionCondition(lines, q.values, sessions);
    q.sql = lines.join(QLatin1Char('\n'));
    return q;
}

void EnsureScoreAppsRow(QSqlDatabase db)
{
    // Both through Qt's driver, as they always went.
    Statement q(db, SqlText {{QStringLiteral("select count(*) from ScoreApps where AppID = ?")}, {OrvaneAppID}},
        QStringLiteral("ScoreApps"), RowPath::ThroughQt);
    if (q.next() && q.integer(0) > 0)
        return;
    Statement(db, SqlText {{QStringLiteral("insert into ScoreApps (AppID, AppName) values (?, ?)")},
                  {OrvaneAppID, QString::fromLatin1(OrvaneAppName)}},
        QStringLiteral("ScoreApps"), RowPath::ThroughQt);
}

} // namespace orvane
