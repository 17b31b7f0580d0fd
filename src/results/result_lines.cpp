/*
 * Builds the lines of the boards' result screens from the meet database and numbers their places.
 * Event screens copy the chosen gymnasts into a local table and rank them there. Team screens rank
 * teams from the same kind of copy. Screens that combine meets send one weighted query to the
 * server and sort its rows in memory. The small lookups each build needs are batched into one
 * union query. Each build clears its board's list in ResultLines only after its queries and
 * ranking are done, then appends TResData lines while PlaceNumbering or TeamPlaceNumbering assigns
 * places in the style given by the host tie-break text.
 */
#include "results/result_lines.h"

#include <QHash>
#include <QSqlDriver>
#include <algorithm>

#include "platform/errors.h"
#include "results/local_copy.h"
#include "results/sql_filters.h"
#include "database/statement.h"

namespace orvane {

namespace {

struct GymNames {
    QString official;
    QString shortName;
};

// Lets column names that contain spaces, such as "Official Name", be quoted the way the connected
// driver requires.
QString Ident(const QSqlDatabase& db, const QString& name)
{
    return db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
}

// The small tables a screen needs besides its gymnasts: the gyms' names,
// the host's place numbering, the gyms' team neutral deductions and the
// event group's number of events. They are read together, in one statement
// of one row shape (kind, id, two texts, a number), so that a slow link to
// the meet server costs one round trip for all of them, not one per table.
struct ScreenFacts {
    // Keyed by GymID.
    QHash<int, GymNames> gyms;
    // From the first Host row only; empty when Host has no rows or was not asked for.
    QString hostTieBreak;
    // Keyed by GymID from Attend for one meet.
    QHash<int, double> teamND;
    // Empty when the event group has no Events row.
    std::optional<int> numEvents;
};

// Each flag or set value adds one part to the union; when nothing is wanted, no query runs.
struct FactsWanted {
    bool gyms = false;
    bool host = false;
    std::optional<int> attendMeet;
    std::optional<int> eventGroup;
};

// Column 0 of every union part carries one of these, so each row can be routed back to its table.
enum FactKind { GymFact = 1, HostFact = 2, AttendFact = 3, EventsFact = 4 };

ScreenFacts ReadScreenFacts(const QSqlDatabase& meet, const FactsWanted& want, RowPath path)
{
    SqlText sql;
    // Every part after the first is joined with "union all". Binds are added with their part, so
    // the placeholders and values stay in the same order.
    const auto part = [&sql](const QString& line, const QVariantList& binds = {}) {
        if (!sql.lines.isEmpty())
            sql.add(QStringLiteral("union all"));
        sql.add(line, binds);
    };
    if (want.gyms)
        part(QStringLiteral("select %1 as Kind, GymID as Id, %2 as Text1, %3 as Text2, null as Value from Gyms")
                 .arg(GymFact)
                 .arg(Ident(meet, QStringLiteral("Official Name")), Ident(meet, QStringLiteral("Short Name"))));
    if (want.host)
        part(QStringLiteral("select %1, null, TieBreak, null, null from Host").arg(HostFact));
    if (want.attendMeet)
        part(QStringLiteral("select %1, GymID, null, null, %2 from Attend where MeetID = ?")
                 .arg(QString::number(AttendFact), Statement::StoredFloat(meet, QStringLiteral("TeamND"), path)),
            {*want.attendMeet});
    if (want.eventGroup)
        part(QStringLiteral("select %1, NumEvents, null, null, null from Events where EventID = ?").arg(EventsFact),
            {*want.eventGroup});
    ScreenFacts facts;
    if (sql.lines.isEmpty())
        return facts;
    Statement rows(meet, sql, QStringLiteral("Query failed"), path);
    bool hostSeen = false;
    while (rows.next()) {
        // A row with a kind not listed is ignored.
        switch (rows.integer(0)) {
        case GymFact:
            // A repeated GymID replaces the earlier names.
            facts.gyms.insert(int(rows.integer(1)), {rows.text(2), rows.text(3)});
            break;
        case HostFact:
            // The first record of Host.
            if (!hostSeen)
                facts.hostTieBreak = rows.text(2);
            hostSeen = true;
            break;
        case AttendFact:
            // A null counts as 0.
            facts.teamND.insert(int(rows.integer(1)), rows.real(4));
            break;
        case EventsFact:
            // Only the first Events row counts.
            if (!facts.numEvents)
                facts.numEvents = int(rows.integer(1));
            break;
        }
    }
    return facts;
}

bool SameNumbering(const QString& host, const char* variant)
{
    return host == QLatin1String(variant);
}

// Host settings "1", "3" and "4" give a new score the line's running count as its place, so ties
// skip places; any other setting moves the place up by one.
bool PositionalVariant(const QString& host)
{
    return SameNumbering(host, "1") || SameNumbering(host, "3") || SameNumbering(host, "4");
}

double WeightValue(const QString& text)
{
    bool ok = false;
    // Text that is not a number, including an empty weight, throws instead of counting as 0.
    const double v = text.toDouble(&ok);
    if (!ok)
        throw AppError(QStringLiteral("'%1' is not a valid weight factor").arg(text));
    return v;
}

} // namespace

// With first "Ann" and last "Lee" the results are "Lee, Ann", "A Lee", "Lee", and "Ann Lee" for
// any other index.
QString FormatName(int nameFormat, const QString& first, const QString& last)
{
    switch (nameFormat) {
    case int(NameFormat::LastCommaFirst):
        return last + QStringLiteral(", ") + first;
    case int(NameFormat::InitialLast):
        return first.left(1) + QLatin1Char(' ') + last;
    case int(NameFormat::Last):
        return last;
    default:
        return first + QLatin1Char(' ') + last;
    }
}

QString LineScore(double score)
{
    char buf[512];
    // The formatted score is cut to 7 characters and right-aligned in a field of 7 spaces; for
    // example, "9.650" becomes "  9.650".
    const qsizetype length = std::min<qsizetype>(FormatScore3(score, buf, sizeof buf), 7);
    QString line(7, QLatin1Char(' '));
    for (qsizetype i = 0; i < length; ++i)
        line[7 - length + i] = QLatin1Char(buf[i]);
    return line;
}

QString ReadHostTieBreak(const QSqlDatabase& meetDatabase)
{
    // Through Qt's driver, prepared: one small read when the graphics window opens.
    Statement q(meetDatabase, {{QStringLiteral("select TieBreak from Host")}, {}}, QStringLiteral("Query failed"),
        RowPath::ThroughQt);
    // No Host row gives an empty text.
    return q.next() ? q.value(0).toString() : QString();
}

// With fa_ set, count_ moves on only after a citizen or when no FA applies. On a new score,
// settings 1, 3 and 4 take count_; the others step place_ only after a citizen or a
// citizen-holding tie, or when FA does not apply. The limit is checked only on a new score. On an
// equal score, setting 3 takes count_, so ties are split. Setting 4 keeps the place only for a "*"
// mark after tie state 2. Other settings share the place.
bool PlaceNumbering::Next(double score, bool usCitizen, int tieState, const QString& mark, const QString& host)
{
    if (prevCitizen_ || !fa_)
        ++count_;
    if (score != prevScore_) {
        if (PositionalVariant(host))
            place_ = count_;
        else if (prevCitizen_ || tieCitizen_ || !fa_)
            ++place_;
        if (limit_ > 0 && place_ > limit_)
            return false;
        tieCitizen_ = false;
    } else if (SameNumbering(host, "3")) {
        place_ = count_;
    } else if (SameNumbering(host, "4")) {
        if (mark != QLatin1String("*") || prevTieState_ != 2)
            place_ = count_;
    }
    prevTieState_ = tieState;
    if (tieState != 0)
        tieCitizen_ = tieCitizen_ || usCitizen;
    return true;
}

// For example, totals 30, 30, 29 after a first place of 1 are numbered 1, 1, 3 under settings 1
// and 4, 1, 2, 3 under 3, and 1, 1, 2 otherwise. A false result means the place passed a positive
// limit.
bool TeamPlaceNumbering::Next(double total, int tieState, const QString& mark, const QString& host)
{
    ++count_;
    if (total != prevTotal_) {
        if (PositionalVariant(host))
            place_ = count_;
        else
            ++place_;
    } else if (SameNumbering(host, "3")) {
        place_ = count_;
    } else if (SameNumbering(host, "4")) {
        if (!(mark == QLatin1String("*") && prevTieState_ == 2))
            place_ = count_;
    }
    prevTieState_ = tieState;
    prevTotal_ = total;
    return !(limit_ > 0 && place_ > limit_);
}

ResultsEngine::ResultsEngine(ResultsContext& context)
    : context_(context)
{
}

QList<TResData>& ResultsEngine::board(int b)
{
    // Only boards 1 to 4 exist; the reference returned lets the builds fill ResultLines in place.
    if (b < 1 || b > 4)
        throw AppError(QStringLiteral("Board %1 does not exist").arg(b));
    return ResultLines[std::size_t(b - 1)];
}

void ResultsEngine::LoadResultScreen(const QString& item)
{
    const EventItem e = ParseEventItem(item);
    // A second meet id of "-1" means a single meet; otherwise the screen combines meets.
    if (e.MeetIDs[1] == QLatin1String("-1"))
        BuildEventResults(e);
    else
        BuildMultiMeetResults(e);
}

void ResultsEngine::BuildEventResults(const EventItem& item)
{
    QList<TResData>& lines = board(item.Board);
    const int meet = StrictItemInt(item.MeetIDs[0]);
    const int group = StrictItemInt(item.EventGroup);
    // Event -1 is the all-around, which is ranked and shown on AA. Event 3, for example, ranks
    // E3Final and uses E3S1 to tell whether the gymnast competed.
    const bool allAround = item.Event == -1;
    QSqlDatabase local = context_.LocalDatabase();
    QSqlDatabase remote = context_.MeetDatabase();

    const QString kind = allAround ? QStringLiteral("A") : QStringLiteral("E");
    const QString scoreField = allAround ? QStringLiteral("AA") : QStringLiteral("E%1Final").arg(item.Event);
    const QString presenceField = allAround ? QStringLiteral("AA") : QStringLiteral("E%1S1").arg(item.Event);

    // Asked once for each screen built.
    const std::optional<QString> hostOverride = context_.HostTieBreakOverride();
    EventRanking.SetQueryDatabase(local, paths_.read);
    // The ranking reads the local copy, not the meet server.
    EventRanking.TableName = QString::fromLatin1(LocalGymnastsCopy::TableName);
    // The copy's table holds the columns the ranking filters by; the values
    // the ranking and the lines read are held in memory as they are copied:
    // reading thousands of them back from the table would cost as much as
    // writing them into it.
    const QStringList lineFields {QStringLiteral("First_Name"), QStringLiteral("Last_Name"), QStringLiteral("Gym"),
        QStringLiteral("USCitizen"), QStringLiteral("Country"), scoreField, presenceField};
    // Copies the rows that the ranking query selects from the server into the local table. Its
    // columns are the ranking's tie-break fields plus lineFields, and their values are also held
    // in memory.
    LocalGymnastsCopy copy(remote, local, meet,
        {EventRanking
                .EventRankingSql(kind, meet, group, item.Event, item.TwoScoreEvent, item.Gyms, item.Sessions,
                    item.Levels, item.LatestBirthdays, item.EarliestBirthdays, item.NCAA, item.TieBreak,
                    item.TwoAttempts, item.IncludeExhibition, true)
                .text()},
        TEventTieBreak::EventRankingFields(kind, item.Event, item.TwoScoreEvent, item.TieBreak, item.TwoAttempts)
            + lineFields,
        paths_);
    // Gym names are always needed here; Host is read only when no override is set.
    const ScreenFacts facts = ReadScreenFacts(remote, {true, !hostOverride, {}, {}}, paths_.read);
    const QHash<int, GymNames>& gyms = facts.gyms;

    const CopiedValues& values = copy.values();
    EventRanking.BuildEventRanking(kind, meet, group, item.Event, item.TwoScoreEvent, item.Gyms, item.Sessions,
        item.Levels, item.LatestBirthdays, item.EarliestBirthdays, item.NCAA, item.TieBreak, item.TwoAttempts,
        item.IncludeExhibition, &values);
    // Column positions are looked up once, not for each line.
    const int cFirst = values.column(lineFields[0]), cLast = values.column(lineFields[1]),
              cGym = values.column(lineFields[2]), cCitizen = values.column(lineFields[3]),
              cCountry = values.column(lineFields[4]), cScore = values.column(scoreField),
              cPresence = values.column(presenceField);

    // Cleared only now, so a failure in the copy, the facts or the ranking leaves the board's
    // previous lines in place.
    lines.clear();
    // Read once per screen: every line of it is numbered the same way, and
    // a change on the meet server shows with the next screen built.
    const QString hostTieBreak = hostOverride.value_or(facts.hostTieBreak);
    PlaceNumbering numbering(item.FACannotPlace, item.PlacesLimit);
    for (const TTieBreakRec& r : EventRanking.Recs) {
        const qint64 row = r.RowId;
        const auto gym = gyms.constFind(int(values.integer(row, cGym)));
        // A gymnast whose gym has no Gyms row is dropped before numbering, so it takes no place.
        if (gym == gyms.cend())
            continue;
        const double score = values.real(row, cScore);
        const bool citizen = values.boolean(row, cCitizen);
        // A false result means the places limit has passed, and the rest of the ranking is not
        // shown.
        if (!numbering.Next(score, citizen, r.TieState, r.Mark, hostTieBreak))
            break;
        const QString name = FormatName(context_.NameFormatIndex(), values.text(row, cFirst), values.text(row, cLast));
        // A gymnast without this event or with a zero score still goes through numbering and Done
        // but gets no line, so it still counts for the places after it.
        if (!values.isNull(row, cPresence) && score != 0) {
            TResData line;
            line.Place = QString::number(numbering.Place());
            line.Name = name;
            // International style shows the country; otherwise it shows the gym's short name.
            line.Team = item.InternationalStyle ? values.text(row, cCountry) : gym->shortName;
            line.Score = LineScore(score);
            lines.append(std::move(line));
        }
        numbering.Done(score, citizen);
    }
}

void ResultsEngine::BuildTeamResults(const QString& itemText)
{
    const TeamItem item = ParseTeamItem(itemText);
    QList<TResData>& lines = board(item.Board);
    QSqlDatabase local = context_.LocalDatabase();
    QSqlDatabase remote = context_.MeetDatabase();

    // Asked once for each screen built.
    const std::optional<QString> hostOverride = context_.HostTieBreakOverride();
    TeamRanking.TableName = QString::fromLatin1(LocalGymnastsCopy::TableName);
    // The copy fills the columns the ranking reads.
    LocalGymnastsCopy copy(remote, local, item.MeetID,
        {TeamRanking
                .TeamRankingSql(item.MeetID, item.EventGroup, item.TeamColumn, item.TeamIDs, QString(), item.Sessions,
                    item.Levels, item.LatestBirthdays, item.EarliestBirthdays)
                .text()},
        {}, paths_);
    // Teams designated by ID are named "Team <code>", so neither gym names nor Attend deductions
    // are read for them.
    const bool byID = item.DesignateMode == TTeamTieBreak::ByID;
    ScreenFacts facts = ReadScreenFacts(remote,
        {!byID, !hostOverride, byID ? std::nullopt : std::optional<int>(item.MeetID), item.EventGroup}, paths_.read);
    const QHash<int, GymNames>& gyms = facts.gyms;
    // The Events row wins over the item's count, and the clamp keeps Events indexing inside six;
    // for example, 8 becomes 6.
    int numEvents = facts.numEvents.value_or(item.NumEvents);
    numEvents = std::clamp(numEvents, 0, 6);

    TeamRanking.SetQueryDatabase(local, paths_.read);
    TeamRanking.SetAttendDatabase(remote);
    TeamRanking.SetTeamND(std::move(facts.teamND));
    TeamRanking.BuildTeamRanking(item.MeetID, item.EventGroup, item.TwoScoreEvent, item.NumEvents, item.TeamColumn,
        item.TeamIDs, QString(), item.Sessions, item.Levels, item.LatestBirthdays, item.EarliestBirthdays,
        item.CountedScores, item.DesignateMode, item.AACount, item.NCAA, item.TieBreak);

    lines.clear();
    // Read once per screen: every line of it is numbered the same way, and
    // a change on the meet server shows with the next screen built.
    const QString hostTieBreak = hostOverride.value_or(facts.hostTieBreak);
    TeamPlaceNumbering numbering(item.PlacesLimit);
    for (const auto& t : TeamRanking.Teams) {
        if (!numbering.Next(t->Total, t->TieState, t->Mark, hostTieBreak))
            break;
        QString name;
        if (item.DesignateMode == TTeamTieBreak::ByID) {
            name = QStringLiteral("Team ") + t->TeamCode;
        } else {
            // A GymID missing from Gyms gives empty names.
            const GymNames g = gyms.value(t->GymID);
            name = item.InternationalStyle && !(item.NCAA && item.NCAAGrid) ? g.official : g.shortName;
        }
        TResData line;
        line.Place = QString::number(numbering.Place());
        line.Team = name;
        line.Score = LineScore(t->Total);
        // Only the first numEvents event totals are formatted; the others keep what TResData
        // starts with.
        for (int e = 1; e <= numEvents; ++e)
            line.Events[std::size_t(e - 1)] = FormatScore3(t->EventTotal[std::size_t(e - 1)]);
        lines.append(line);
    }
}

namespace {

std::vector<int> MeetsTakingPart(const EventItem& item)
{
    // Meets 1 and 2 always take part, while 3 and 4 join when their id is not "-1"; ids {5, 6, -1,
    // 8} give {1, 2, 4}.
    std::vector<int> meets {1, 2};
    if (item.MeetIDs[2] != QLatin1String("-1"))
        meets.push_back(3);
    if (item.MeetIDs[3] != QLatin1String("-1"))
        meets.push_back(4);
    return meets;
}

// Where the combined-results query puts its columns. Only the columns the
// build reads are selected: the combined all-around score only without the
// tie-break (it orders and parts ties only then), the tie-break columns
// only with it, the gym's name or the country, whichever the lines show.
struct MultiMeetColumns {
    // These are the fixed select positions in MultiMeetSql; the optional columns follow from 6
    // onward.
    static constexpr int Num = 0, First = 1, Last = 2, Team = 3, Citizen = 4, Score = 5;
    int scoreAA = -1;
    // With the tie-break: for an event, the start value and B score of each
    // taking-part meet (index 0..3 by meet); for the all-around, the final
    // of event e (the all-around final of the two-attempt event) by meet.
    std::array<int, 4> start {-1, -1, -1, -1}, bscore {-1, -1, -1, -1};
    std::array<std::array<int, 4>, 6> final {};
    int host = -1;
    int count = 0;

    // Numbering follows the select order of MultiMeetSql. For event 2 with tie-break, meets {1, 2,
    // 3} and withHost, the columns are start/bscore 6/7, 8/9 and 10/11, with host at 12 and count
    // 13. Without tie-break, scoreAA is 6 and host 7.
    MultiMeetColumns(const EventItem& item, bool withHost)
    {
        int next = Score + 1;
        const std::vector<int> meets = MeetsTakingPart(item);
        if (!item.TieBreak) {
            scoreAA = next++;
        } else if (item.Event != -1) {
            for (int m : meets) {
                start[std::size_t(m - 1)] = next++;
                bscore[std::size_t(m - 1)] = next++;
            }
        } else {
            for (int e = 1; e <= 6; ++e)
                for (int m : meets)
                    final[std::size_t(e - 1)][std::size_t(m - 1)] = next++;
        }
        if (withHost)
            host = next++;
        count = next;
    }
};

} // namespace

SqlText ResultsEngine::MultiMeetSql(const EventItem& item, const QSqlDatabase& meetDatabase, bool withHost, RowPath path)
{
    // Only -1 or 1..6 are accepted, checked before any SQL is built.
    if (item.Event != -1 && (item.Event < 1 || item.Event > 6))
        throw AppError(QStringLiteral("Event number %1 is out of range").arg(item.Event));
    const std::vector<int> meets = MeetsTakingPart(item);
    std::array<double, 4> weights {};
    // Only the weights of meets that take part are parsed; the others stay 0 and are never bound.
    for (int m : meets)
        weights[std::size_t(m - 1)] = WeightValue(item.Weights[std::size_t(m - 1)]);
    const auto w = [&weights](int m) { return QVariantList {weights[std::size_t(m - 1)]}; };
    const QString n = QString::number(item.Event);
    const bool allAround = item.Event == -1;
    const MultiMeetColumns columns(item, withHost);
    // FLOAT columns read as the stored values (see Statement), as the sums
    // on the server are.
    const auto stored = [&meetDatabase, path](const QString& column) {
        return Statement::StoredFloat(meetDatabase, column, path);
    };

    // MariaDB: join in the order written. Its own choice walks the gyms
    // first and fetches each first-meet row through the gym index, a lookup
    // per row; the first meet's rows lie together under the (MeetID, Num)
    // key, and the other meets' rows and the gym are then one key lookup
    // each, which takes about half the time.
    const bool straight = meetDatabase.driverName() == QLatin1String("QMYSQL");
    SqlText sql;
    // On MySQL, "straight_join" goes right after "select" so that the tables are joined in the
    // order written.
    sql.add(QStringLiteral("select %1g1.num, g1.first_name, g1.last_name, %2, g1.uscitizen,")
                .arg(straight ? QStringLiteral("straight_join ") : QString())
                .arg(item.InternationalStyle ? QStringLiteral("g1.country")
                                             : QStringLiteral("Gyms.%1").arg(Ident(meetDatabase, QStringLiteral("Short Name")))));
    const QString scoreField = allAround ? QStringLiteral("AA") : QStringLiteral("E%1Final").arg(n);
    // For meets {1, 2} and event 3 this gives "(g1.E3Final * ?) + (g2.E3Final * ?) as Score", with
    // weights 1 and 2 bound in that order.
    for (int m : meets)
        sql.add(QStringLiteral("%1(g%2.%3 * ?)").arg(m == 1 ? QString() : QStringLiteral("+ ")).arg(m).arg(scoreField),
            w(m));
    sql.add(QStringLiteral("as Score"));
    if (columns.scoreAA >= 0) {
        for (int m : meets)
            sql.add(QStringLiteral("%1(g%2.AA * ?)").arg(m == 1 ? QStringLiteral(", ") : QStringLiteral("+ ")).arg(m),
                w(m));
        sql.add(QStringLiteral("as ScoreAA"));
    }
    if (item.TieBreak && !allAround) {
        for (int m : meets) {
            sql.add(QStringLiteral(", %1 as s%2start").arg(stored(QStringLiteral("g%1.E%2Start").arg(m).arg(n))).arg(m));
            sql.add(
                QStringLiteral(", %1 as s%2bscore").arg(stored(QStringLiteral("g%1.E%2BScore").arg(m).arg(n))).arg(m));
        }
    } else if (item.TieBreak) {
        for (int e = 1; e <= 6; ++e) {
            // On the two-score event the column is E7AAFinal, named e7 by meet; the build reads
            // every column by position, not by alias.
            const int k = e == item.TwoScoreEvent ? 7 : e;
            const QString field = k == 7 ? QStringLiteral("E7AAFinal") : QStringLiteral("E%1Final").arg(k);
            for (int m : meets)
                sql.add(QStringLiteral(", %1 as e%2%3final")
                            .arg(stored(QStringLiteral("g%1.%2").arg(m).arg(field)))
                            .arg(k)
                            .arg(m));
        }
    }
    if (withHost)
        sql.add(QStringLiteral(", (select TieBreak from Host limit 1) as HostTieBreak"));
    // The trailing comma is followed by Gyms on the next line.
    QString from = QStringLiteral("from Gymnasts g1, Gymnasts g2,");
    for (int m : meets) {
        if (m > 2)
            from += QStringLiteral(" Gymnasts g%1,").arg(m);
    }
    sql.add(from);
    sql.add(QStringLiteral("Gyms"));
    // The same gymnast number is joined across the meets, and the scratched flag is checked only
    // on the first meet's row.
    sql.add(QStringLiteral("where g1.num = g2.num"));
    for (int m : meets) {
        if (m > 2)
            sql.add(QStringLiteral("and g1.num = g%1.num").arg(m));
    }
    sql.add(QStringLiteral("and g1.gym = Gyms.GymID"));
    sql.add(QStringLiteral("and g1.scratched = False"));
    for (int m : meets)
        sql.add(QStringLiteral("and g%1.meetid = ?").arg(m), {StrictItemInt(item.MeetIDs[std::size_t(m - 1)])});
    sql.add(QStringLiteral("and g1.events = ?"), {StrictItemInt(item.EventGroup)});
    // An empty filter adds no condition.
    if (!item.Gyms.isEmpty()) {
        const QVariantList v = ParseIntList(item.Gyms);
        sql.add(QStringLiteral("and g1.gym in (%1)").arg(Placeholders(v.size())), v);
    }
    if (!item.Levels.isEmpty()) {
        const QStringList v = ParseQuotedList(item.Levels);
        sql.add(QStringLiteral("and g1.level in (%1)").arg(Placeholders(v.size())), QVariantList(v.begin(), v.end()));
    }
    if (!item.Sessions.isEmpty()) {
        const QStringList v = ParseQuotedList(item.Sessions);
        sql.add(QStringLiteral("and g1.session in (%1)").arg(Placeholders(v.size())), QVariantList(v.begin(), v.end()));
    }
    if (item.TwoAttempts) {
        // With two attempts, every meet that takes part must have an E7S1 value.
        for (int m : meets)
            sql.add(QStringLiteral("and g%1.E7S1 is not null").arg(m));
    }
    if (item.NCAA) {
        if (allAround)
            sql.add(QStringLiteral("and g1.AAFlag = TRUE"));
        else if (item.IncludeExhibition)
            sql.add(
                QStringLiteral("and ((g1.E%1Flag = TRUE) or (g1.AAFlag = TRUE) or (g1.E%1Order is not null))").arg(n));
        else
            sql.add(QStringLiteral("and ((g1.E%1Flag = TRUE) or (g1.AAFlag = TRUE))").arg(n));
    }
    AddBirthdayLines(sql, QStringLiteral("g1.birthday"), item.LatestBirthdays, item.EarliestBirthdays);
    // The server's order is only a starting point: BuildMultiMeetResults sorts again with a stable
    // sort, so rows that compare equal keep this order.
    sql.add(QStringLiteral("order by Score DESC"));
    return sql;
}

void ResultsEngine::BuildMultiMeetResults(const EventItem& item)
{
    QList<TResData>& lines = board(item.Board);
    QSqlDatabase remote = context_.MeetDatabase();
    // Asked once for each screen built; else Host.TieBreak comes with the
    // rows, in the same round trip.
    const std::optional<QString> hostOverride = context_.HostTieBreakOverride();
    // The same withHost flag goes to the query and to the columns, so the positions read match the
    // columns selected.
    const SqlText sql = MultiMeetSql(item, remote, !hostOverride, paths_.read);
    const MultiMeetColumns c(item, !hostOverride);
    const std::vector<int> meets = MeetsTakingPart(item);
    const bool allAround = item.Event == -1;

    struct Row {
        TMultiMeetRec rec;
        QString first, last, team;
        bool citizen = false;
    };
    std::vector<Row> rows;
    QString hostTieBreak = hostOverride.value_or(QString());
    {
        Statement q(remote, sql, QStringLiteral("Query failed"), paths_.read);
        while (q.next()) {
            Row row;
            TMultiMeetRec& m = row.rec;
            m.Num = int(q.integer(c.Num));
            m.Score = Round3(q.real(c.Score));
            if (c.scoreAA >= 0)
                m.ScoreAA = Round3(q.real(c.scoreAA));
            if (item.TieBreak) {
                if (!allAround) {
                    for (int meet : meets) {
                        // For an event, TB[0] sums the B scores and TB[1] the start values across
                        // the meets, each rounded at every step.
                        m.TB[0] = Round3(m.TB[0] + q.real(c.bscore[std::size_t(meet - 1)]));
                        m.TB[1] = Round3(m.TB[1] + q.real(c.start[std::size_t(meet - 1)]));
                    }
                } else {
                    // Each event's final is summed across meets, and the first seven slots are
                    // sorted, the seventh being 0. TB[k] sums the first 6-k sorted values; if
                    // sorted descending as {9.8, 9.7, 9.6, 9.5, 9.4, 9.3}, TB[0] is 57.3, TB[1]
                    // 48.0 and TB[5] 9.8.
                    std::array<double, 8> F {};
                    for (int e = 1; e <= 6; ++e) {
                        for (int meet : meets)
                            F[std::size_t(e - 1)] = Round3(
                                F[std::size_t(e - 1)] + q.real(c.final[std::size_t(e - 1)][std::size_t(meet - 1)]));
                    }
                    SortScoresDescending(F.data(), 7);
                    for (int k = 0; k < 6; ++k) {
                        double total = 0;
                        for (int j = 0; j < 6 - k; ++j)
                            total += F[std::size_t(j)];
                        m.TB[std::size_t(k)] = Round3(total);
                    }
                }
            }
            row.first = q.text(c.First);
            row.last = q.text(c.Last);
            row.team = q.text(c.Team);
            row.citizen = q.boolean(c.Citizen);
            // Host.TieBreak is taken from the first row only.
            if (c.host >= 0 && rows.empty())
                hostTieBreak = q.text(c.host);
            rows.push_back(std::move(row));
        }
    }
    const auto cmp = item.TieBreak ? CompareFinalThenTieBreak : CompareFinalThenAA;
    const auto asTieBreakRec = [](const TMultiMeetRec& m) {
        TTieBreakRec r;
        r.Num = m.Num;
        r.Final = m.Score;
        r.AA = m.ScoreAA;
        r.TB = m.TB;
        return r;
    };
    std::stable_sort(rows.begin(), rows.end(),
        [&](const Row& a, const Row& b) { return cmp(asTieBreakRec(a.rec), asTieBreakRec(b.rec)) < 0; });

    lines.clear();
    PlaceNumbering numbering(item.FACannotPlace, item.PlacesLimit);
    int state = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        // A zero combined score takes no place and no line.
        if (row.rec.Score == 0)
            continue;
        // Each row's tie state comes from the carried state and its comparison with the next row:
        // equal rounded scores, and whether the tie-break sums, or the all-around totals without
        // tie-break, also match. The last row keeps only the carried state.
        state = CarryTieState(state);
        if (i + 1 < rows.size()) {
            const TMultiMeetRec& a = row.rec;
            const TMultiMeetRec& b = rows[i + 1].rec;
            const bool unbroken = item.TieBreak ? SameScores(a.TB.data(), b.TB.data(), 8) : a.ScoreAA == b.ScoreAA;
            state = NextTieState(state, Round3(a.Score) == Round3(b.Score), unbroken);
        }
        if (!numbering.Next(row.rec.Score, row.citizen, state, TieMark(state), hostTieBreak))
            break;
        TResData line;
        line.Place = QString::number(numbering.Place());
        line.Name = FormatName(context_.NameFormatIndex(), row.first, row.last);
        line.Team = row.team;
        line.Score = LineScore(row.rec.Score);
        lines.append(line);
        numbering.Done(row.rec.Score, row.citizen);
    }
}

} // namespace orvane
