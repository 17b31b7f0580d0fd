/*
 * Each function builds an SqlText by appending clause fragments, each with its bound values, in
 * the order the placeholders appear. An optional list of values adds an in-list whose placeholders
 * match the list's length; an empty list adds nothing, so it places no limit. Identifiers that
 * cannot be bound, such as the team column, are quoted before they are spliced into the text.
 */
#include "results/filter_queries.h"

#include "database/meet_client.h" // QuoteIdentifier

namespace orvane {

// Levels is joined on both level and event, and LevelSort is selected so the distinct rows can be
// ordered by it.
SqlText LevelsFilterQuery(const QVariant& meetID, const QVariant& eventID, const QVariantList& sessions)
{
    SqlText sql;
    sql.add(
        QStringLiteral("select distinct Gymnasts.Events, Gymnasts.`Level`, Levels.LevelSort from Gymnasts, Levels"));
    sql.add(QStringLiteral("where Gymnasts.MeetID = ?"), {meetID});
    sql.add(QStringLiteral("and Gymnasts.Events = ?"), {eventID});
    sql.add(QStringLiteral("and Gymnasts.`Level` = Levels.`Level` and Gymnasts.Events = Levels.EventID"));
    if (!sessions.isEmpty())
        sql.add(QStringLiteral("and Gymnasts.Session in (%1)").arg(Placeholders(sessions.size())), sessions);
    sql.add(QStringLiteral("order by Levels.LevelSort"));
    return sql;
}

// No range check: 0 gives "Team1" and 2 gives "Team3".
QString TeamIdColumn(int team)
{
    return QStringLiteral("Team%1").arg(team + 1);
}

SqlText TeamIdsFilterQuery(const QString& column, const QVariant& meetID, const QVariant& eventID,
    const QVariantList& sessions, const QVariantList& levels)
{
    // The column name goes into the text rather than being bound, so it is quoted each time it is
    // used.
    const QString quoted = QuoteIdentifier(column);
    SqlText sql;
    sql.add(QStringLiteral("select distinct %1 from Gymnasts").arg(quoted));
    sql.add(QStringLiteral("where MeetID = ?"), {meetID});
    sql.add(QStringLiteral("and Events = ?"), {eventID});
    if (!sessions.isEmpty())
        sql.add(QStringLiteral("and Session in (%1)").arg(Placeholders(sessions.size())), sessions);
    if (!levels.isEmpty())
        sql.add(QStringLiteral("and Gymnasts.`Level` in (%1)").arg(Placeholders(levels.size())), levels);
    // Gymnasts without a value in the column give no team id.
    sql.add(QStringLiteral("and %1 is not null").arg(quoted));
    sql.add(QStringLiteral("order by %1").arg(quoted));
    return sql;
}

SqlText AgeGroupsFilterQuery(
    bool bySession, const QVariant& eventID, const QVariant& level, const QVariant& meetID, const QVariant& session)
{
    SqlText sql;
    sql.add(
        QStringLiteral("select * from %1").arg(bySession ? QStringLiteral("SessAgeGrp") : QStringLiteral("AgeGrp")));
    sql.add(QStringLiteral("where EventID = ? and `Level` = ? and MeetID = ?"), {eventID, level, meetID});
    // The session is bound only for the per-session table; otherwise the argument is ignored.
    if (bySession)
        sql.add(QStringLiteral("and Session = ?"), {session});
    sql.add(QStringLiteral("order by EventID, `Level`, Low_Age"));
    return sql;
}

} // namespace orvane
