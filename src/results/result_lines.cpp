#include "results/result_lines.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "platform/errors.h"
#include "results/local_copy.h"

namespace orvane {

namespace {

struct GymNames {
    QString official;
    QString shortName;
};

QString Ident(const QSqlDatabase& db, const QString& name)
{
    return db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
}

// The meet database's gyms, read once per build.
QHash<int, GymNames> ReadGyms(const QSqlDatabase& meet)
{
    QSqlQuery q(meet);
    q.setForwardOnly(true);
    ExecSql(q,
        QStringLiteral("select GymID, %1, %2 from Gyms")
            .arg(Ident(meet, QStringLiteral("Official Name")), Ident(meet, QStringLiteral("Short Name"))));
    QHash<int, GymNames> gyms;
    while (q.next())
        gyms.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toString()});
    return gyms;
}

bool SameNumbering(const QString& host, const char* variant)
{
    return host == QLatin1String(variant);
}

bool PositionalVariant(const QString& host)
{
    return SameNumbering(host, "1") || SameNumbering(host, "3") || SameNumbering(host, "4");
}

double WeightValue(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok)
        throw AppError(QStringLiteral("'%1' is not a valid weight factor").arg(text));
    return v;
}

} // namespace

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
    return FormatScore3(score).left(7).rightJustified(7, QLatin1Char(' '));
}

QString ReadHostTieBreak(const QSqlDatabase& meetDatabase)
{
    QSqlQuery q(meetDatabase);
    q.setForwardOnly(true);
    ExecSql(q, QStringLiteral("select TieBreak from Host"));
    return q.next() ? q.value(0).toString() : QString();
}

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
    if (b < 1 || b > 4)
        throw AppError(QStringLiteral("Board %1 does not exist").arg(b));
    return ResultLines[std::size_t(b - 1)];
}

void ResultsEngine::LoadResultScreen(const QString& item)
{
    const EventItem e = ParseEventItem(item);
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
    const bool allAround = item.Event == -1;
    QSqlDatabase local = context_.LocalDatabase();
    QSqlDatabase remote = context_.MeetDatabase();

    LocalGymnastsCopy copy(remote, local, meet);
    const QHash<int, GymNames> gyms = ReadGyms(remote);

    EventRanking.SetQueryDatabase(local);
    EventRanking.TableName = QString::fromLatin1(LocalGymnastsCopy::TableName);
    EventRanking.BuildEventRanking(allAround ? QStringLiteral("A") : QStringLiteral("E"), meet, group, item.Event,
        item.TwoScoreEvent, item.Gyms, item.Sessions, item.Levels, item.LatestBirthdays, item.EarliestBirthdays,
        item.NCAA, item.TieBreak, item.TwoAttempts, item.IncludeExhibition);

    const QString scoreField = allAround ? QStringLiteral("AA") : QStringLiteral("E%1Final").arg(item.Event);
    const QString presenceField = allAround ? QStringLiteral("AA") : QStringLiteral("E%1S1").arg(item.Event);
    struct Gymnast {
        QString first, last, country;
        int gym = 0;
        bool citizen = false;
        double score = 0;
        bool present = false;
    };
    QHash<int, Gymnast> gymnasts;
    {
        QSqlQuery q(local);
        q.setForwardOnly(true);
        ExecSql(q,
            QStringLiteral(
                "select Num, First_Name, Last_Name, Gym, USCitizen, Country, %1, %2 from %3 where MeetID = ?")
                .arg(scoreField, presenceField, EventRanking.TableName),
            {meet});
        while (q.next()) {
            Gymnast g;
            g.first = q.value(1).toString();
            g.last = q.value(2).toString();
            g.gym = q.value(3).toInt();
            g.citizen = BoolValue(q.value(4));
            g.country = q.value(5).toString();
            g.score = FloatValue(q.value(6));
            g.present = !q.value(7).isNull();
            gymnasts.insert(q.value(0).toInt(), g);
        }
    }

    lines.clear();
    // Read once per screen: every line of it is numbered the same way, and
    // a change on the meet server shows with the next screen built.
    const QString hostTieBreak = context_.HostTieBreak();
    PlaceNumbering numbering(item.FACannotPlace, item.PlacesLimit);
    for (const TTieBreakRec& r : EventRanking.Recs) {
        const auto g = gymnasts.constFind(r.Num);
        if (g == gymnasts.cend())
            continue;
        const auto gym = gyms.constFind(g->gym);
        if (gym == gyms.cend())
            continue;
        if (!numbering.Next(g->score, g->citizen, r.TieState, r.Mark, hostTieBreak))
            break;
        const QString name = FormatName(context_.NameFormatIndex(), g->first, g->last);
        if (g->present && g->score != 0) {
            TResData line;
            line.Place = QString::number(numbering.Place());
            line.Name = name;
            line.Team = item.InternationalStyle ? g->country : gym->shortName;
            line.Score = LineScore(g->score);
            lines.append(line);
        }
        numbering.Done(g->score, g->citizen);
    }
}

void ResultsEngine::BuildTeamResults(const QString& itemText)
{
    const TeamItem item = ParseTeamItem(itemText);
    QList<TResData>& lines = board(item.Board);
    QSqlDatabase local = context_.LocalDatabase();
    QSqlDatabase remote = context_.MeetDatabase();

    LocalGymnastsCopy copy(remote, local, item.MeetID);
    const QHash<int, GymNames> gyms = ReadGyms(remote);
    int numEvents = item.NumEvents;
    {
        QSqlQuery q(remote);
        q.setForwardOnly(true);
        ExecSql(q, QStringLiteral("select NumEvents from Events where EventID = ?"), {item.EventGroup});
        if (q.next())
            numEvents = IntValue(q.value(0));
    }
    numEvents = std::clamp(numEvents, 0, 6);

    TeamRanking.SetQueryDatabase(local);
    TeamRanking.SetAttendDatabase(remote);
    TeamRanking.TableName = QString::fromLatin1(LocalGymnastsCopy::TableName);
    TeamRanking.BuildTeamRanking(item.MeetID, item.EventGroup, item.TwoScoreEvent, item.NumEvents, item.TeamColumn,
        item.TeamIDs, QString(), item.Sessions, item.Levels, item.LatestBirthdays, item.EarliestBirthdays,
        item.CountedScores, item.DesignateMode, item.AACount, item.NCAA, item.TieBreak);

    lines.clear();
    // Read once per screen: every line of it is numbered the same way, and
    // a change on the meet server shows with the next screen built.
    const QString hostTieBreak = context_.HostTieBreak();
    TeamPlaceNumbering numbering(item.PlacesLimit);
    for (const auto& t : TeamRanking.Teams) {
        if (!numbering.Next(t->Total, t->TieState, t->Mark, hostTieBreak))
            break;
        QString name;
        if (item.DesignateMode == TTeamTieBreak::ByID) {
            name = QStringLiteral("Team ") + t->TeamCode;
        } else {
            const GymNames g = gyms.value(t->GymID);
            name = item.InternationalStyle && !(item.NCAA && item.NCAAGrid) ? g.official : g.shortName;
        }
        TResData line;
        line.Place = QString::number(numbering.Place());
        line.Team = name;
        line.Score = LineScore(t->Total);
        for (int e = 1; e <= numEvents; ++e)
            line.Events[std::size_t(e - 1)] = FormatScore3(t->EventTotal[std::size_t(e - 1)]);
        lines.append(line);
    }
}

SqlText ResultsEngine::MultiMeetSql(const EventItem& item, const QSqlDatabase& meetDatabase)
{
    if (item.Event != -1 && (item.Event < 1 || item.Event > 6))
        throw AppError(QStringLiteral("Event number %1 is out of range").arg(item.Event));
    std::vector<int> meets {1, 2};
    if (item.MeetIDs[2] != QLatin1String("-1"))
        meets.push_back(3);
    if (item.MeetIDs[3] != QLatin1String("-1"))
        meets.push_back(4);
    std::array<double, 4> weights {};
    for (int m : meets)
        weights[std::size_t(m - 1)] = WeightValue(item.Weights[std::size_t(m - 1)]);
    const auto w = [&weights](int m) { return QVariantList {weights[std::size_t(m - 1)]}; };
    const QString n = QString::number(item.Event);
    const bool allAround = item.Event == -1;

    // FLOAT columns are cast so that they come over as the stored values
    // (the driver's text of them has six digits only), as the sums do.
    SqlText sql;
    sql.add(QStringLiteral("select g1.meetid, g1.num, g1.first_name, g1.last_name, Gyms.%1 as ShortName, "
                           "g1.uscitizen, g1.country,")
                .arg(Ident(meetDatabase, QStringLiteral("Short Name"))));
    for (int m : meets)
        sql.add(QStringLiteral("%1(g%2.AA * ?)").arg(m == 1 ? QString() : QStringLiteral("+ ")).arg(m), w(m));
    sql.add(QStringLiteral("as ScoreAA,"));
    if (!allAround) {
        for (int m : meets) {
            sql.add(QStringLiteral("cast(g%1.E%2Start as double) as s%1start,").arg(m).arg(n));
            sql.add(QStringLiteral("cast(g%1.E%2BScore as double) as s%1bscore,").arg(m).arg(n));
        }
        for (int m : meets)
            sql.add(QStringLiteral("%1(g%2.E%3Final * ?)").arg(m == 1 ? QString() : QStringLiteral("+ ")).arg(m).arg(n),
                w(m));
        sql.add(QStringLiteral("as Score"));
    } else {
        for (int e = 1; e <= 6; ++e) {
            for (int m : meets)
                sql.add(QStringLiteral("cast(g%1.E%2Final as double) as e%2%1final,")
                            .arg(QString::number(m), QString::number(e)));
        }
        for (int m : meets)
            sql.add(QStringLiteral("cast(g%1.E7AAFinal as double) as e7%1final,").arg(m));
        for (int m : meets)
            sql.add(QStringLiteral("%1(g%2.AA * ?)").arg(m == 1 ? QString() : QStringLiteral("+ ")).arg(m), w(m));
        sql.add(QStringLiteral("as Score"));
    }
    QString from = QStringLiteral("from Gymnasts g1, Gymnasts g2,");
    for (int m : meets) {
        if (m > 2)
            from += QStringLiteral(" Gymnasts g%1,").arg(m);
    }
    sql.add(from);
    sql.add(QStringLiteral("Gyms"));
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
    sql.add(QStringLiteral("order by Score DESC"));
    return sql;
}

void ResultsEngine::BuildMultiMeetResults(const EventItem& item)
{
    QList<TResData>& lines = board(item.Board);
    QSqlDatabase remote = context_.MeetDatabase();
    const SqlText sql = MultiMeetSql(item, remote);
    std::vector<int> meets {1, 2};
    if (item.MeetIDs[2] != QLatin1String("-1"))
        meets.push_back(3);
    if (item.MeetIDs[3] != QLatin1String("-1"))
        meets.push_back(4);
    const bool allAround = item.Event == -1;

    struct Row {
        TMultiMeetRec rec;
        QString first, last, shortName, country;
        bool citizen = false;
    };
    std::vector<Row> rows;
    {
        QSqlQuery q(remote);
        q.setForwardOnly(true);
        ExecSql(q, sql);
        const QSqlRecord r = q.record();
        const auto col = [&r](const QString& name) { return r.indexOf(name); };
        const int cNum = col(QStringLiteral("num"));
        const int cScoreAA = col(QStringLiteral("ScoreAA"));
        const int cScore = col(QStringLiteral("Score"));
        const int cFirst = col(QStringLiteral("first_name"));
        const int cLast = col(QStringLiteral("last_name"));
        const int cShort = col(QStringLiteral("ShortName"));
        const int cCitizen = col(QStringLiteral("uscitizen"));
        const int cCountry = col(QStringLiteral("country"));
        // The tie-break columns by meet (and event): looked up once, as a
        // lookup by name rebuilds the query's whole record each time.
        std::array<int, 4> cBScore {}, cStart {};
        std::array<std::array<int, 4>, 7> cEventFinal {};
        for (int meet : meets) {
            const std::size_t m = std::size_t(meet - 1);
            cBScore[m] = col(QStringLiteral("s%1bscore").arg(meet));
            cStart[m] = col(QStringLiteral("s%1start").arg(meet));
            for (int k = 1; k <= 7; ++k)
                cEventFinal[std::size_t(k - 1)][m] = col(QStringLiteral("e%1%2final").arg(k).arg(meet));
        }
        while (q.next()) {
            Row row;
            TMultiMeetRec& m = row.rec;
            m.Num = IntValue(q.value(cNum));
            m.ScoreAA = Round3(FloatValue(q.value(cScoreAA)));
            m.Score = Round3(FloatValue(q.value(cScore)));
            if (item.TieBreak) {
                if (!allAround) {
                    for (int meet : meets) {
                        m.TB[0] = Round3(m.TB[0] + FloatValue(q.value(cBScore[std::size_t(meet - 1)])));
                        m.TB[1] = Round3(m.TB[1] + FloatValue(q.value(cStart[std::size_t(meet - 1)])));
                    }
                } else {
                    std::array<double, 8> F {};
                    for (int e = 1; e <= 6; ++e) {
                        const int k = e == item.TwoScoreEvent ? 7 : e;
                        for (int meet : meets)
                            F[std::size_t(e - 1)] = Round3(F[std::size_t(e - 1)]
                                + FloatValue(q.value(cEventFinal[std::size_t(k - 1)][std::size_t(meet - 1)])));
                    }
                    SortScoresDescending(F.data(), 7);
                    for (int k = 0; k < 6; ++k) {
                        double sum = 0;
                        for (int j = 0; j < 6 - k; ++j)
                            sum += F[std::size_t(j)];
                        m.TB[std::size_t(k)] = Round3(sum);
                    }
                }
            }
            row.first = q.value(cFirst).toString();
            row.last = q.value(cLast).toString();
            row.shortName = q.value(cShort).toString();
            row.citizen = BoolValue(q.value(cCitizen));
            row.country = q.value(cCountry).toString();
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
    // Read once per screen: every line of it is numbered the same way, and
    // a change on the meet server shows with the next screen built.
    const QString hostTieBreak = context_.HostTieBreak();
    PlaceNumbering numbering(item.FACannotPlace, item.PlacesLimit);
    int state = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (row.rec.Score == 0)
            continue;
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
        line.Team = item.InternationalStyle ? row.country : row.shortName;
        line.Score = LineScore(row.rec.Score);
        lines.append(line);
        numbering.Done(row.rec.Score, row.citizen);
    }
}

} // namespace orvane
