#include "results/tie_break.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/errors.h"
#include "database/statement.h"
#include "results/local_copy.h"
#include "results/sql_filters.h"

namespace orvane {

namespace {

// The three-decimal text of a value, halves rounded away from zero. printf
// rounds an exact half to even; a half at the fourth decimal is exactly
// representable only for odd multiples of 1/16, so those are moved outwards
// by the smallest step a double has at their size.
//
// Most values are far from such a half: their digits then come from the
// nearest integer to value * 1000 (exact to within 1e-7 below 1e9), without
// printf, which the lines of a large screen would call thousands of times.
bool FastFormat3(double value, char* buf, std::size_t size)
{
    const double scaled = value * 1000.0;
    if (size < 24 || !(std::fabs(scaled) < 1e9))
        return false;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) <= 1e-6)
        return false;
    const double nearest = fraction < 0.5 ? whole : whole + 1.0;
    unsigned long long k = static_cast<unsigned long long>(std::fabs(nearest));
    char digits[24];
    int n = 0;
    // At least "0.000": three decimals and one integer digit.
    while (k > 0 || n < 4) {
        digits[n++] = char('0' + k % 10);
        k /= 10;
    }
    char* p = buf;
    // printf writes the sign of every negative value, also of one that
    // rounds to zero.
    if (std::signbit(value))
        *p++ = '-';
    while (n > 3)
        *p++ = digits[--n];
    *p++ = '.';
    while (n > 0)
        *p++ = digits[--n];
    *p = '\0';
    return true;
}

void Format3(double value, char* buf, std::size_t size)
{
    if (FastFormat3(value, buf, size))
        return;
    double v = value;
    const double sixteenths = value * 16.0;
    if (std::isfinite(sixteenths) && std::fabs(sixteenths) < 1e15 && std::floor(sixteenths) == sixteenths
        && std::fmod(std::fabs(sixteenths), 2.0) == 1.0)
        v = std::nextafter(value, std::copysign(HUGE_VAL, value));
    std::snprintf(buf, size, "%.3f", v);
}

int CompareVectors(const std::array<double, 18>& a, const std::array<double, 18>& b)
{
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (const int c = CompareDesc(a[k], b[k]))
            return c;
    }
    return 0;
}

// The fields a ranking's records are read from: the copy has many more
// columns, and a column the ranking does not use would only cost (the
// record's value for it reads as 0). The all-around final of the
// two-attempt event only with such an event; B scores and start values only
// with the tie-break; the event's adjustment and the second attempt's fields
// only when the tie-break takes the better attempt.
QStringList RankingFields(bool allAround, int event, int twoScoreEvent, bool useTieBreak, bool requireSecondAttempt)
{
    QStringList fields {QStringLiteral("Num"), QStringLiteral("AA")};
    if (allAround) {
        for (int e = 1; e <= 6; ++e) {
            fields << QStringLiteral("E%1Final").arg(e);
            if (useTieBreak)
                fields << QStringLiteral("E%1BScore").arg(e) << QStringLiteral("E%1Start").arg(e);
        }
        if (twoScoreEvent >= 1 && twoScoreEvent <= 6)
            fields << QStringLiteral("E7AAFinal");
    } else {
        fields << QStringLiteral("E%1Final").arg(event);
        if (useTieBreak)
            fields << QStringLiteral("E%1BScore").arg(event) << QStringLiteral("E%1Start").arg(event);
        if (useTieBreak && requireSecondAttempt && event == twoScoreEvent)
            fields << QStringLiteral("E%1Adj").arg(event) << QStringLiteral("E7BScore") << QStringLiteral("E7Start")
                   << QStringLiteral("E7Adj");
    }
    fields.removeDuplicates();
    return fields;
}

} // namespace

double Round3(double value)
{
    if (!std::isfinite(value))
        return value;
    // Fast path: the nearest thousandth k/1000, where value * 1000 is safely
    // away from a half (the multiplication's error is far below 1e-6 there);
    // k / 1000.0 is then the same double as the parsed text. Near a half the
    // text decides.
    const double scaled = value * 1000.0;
    if (std::fabs(scaled) < 1e12) {
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) > 1e-6)
            return (fraction < 0.5 ? whole : whole + 1.0) / 1000.0;
    }
    char buf[512];
    Format3(value, buf, sizeof buf);
    return std::strtod(buf, nullptr);
}

QString FormatScore3(double value)
{
    char buf[512];
    return QString::fromLatin1(buf, FormatScore3(value, buf, sizeof buf));
}

qsizetype FormatScore3(double value, char* buf, std::size_t size)
{
    Format3(value, buf, size);
    if (std::strcmp(buf, "-0.000") == 0)
        std::strcpy(buf, "0.000");
    return qsizetype(std::strlen(buf));
}

void SortScoresDescending(double* values, int high)
{
    for (int i = 0; i < high; ++i) {
        int best = i;
        for (int j = i + 1; j <= high; ++j) {
            if (values[j] > values[best])
                best = j;
        }
        std::swap(values[i], values[best]);
    }
}

bool SameScores(const double* a, const double* b, int count)
{
    for (int k = 0; k < count; ++k) {
        if (a[k] != b[k])
            return false;
    }
    return true;
}

int CompareFinalThenAA(const TTieBreakRec& a, const TTieBreakRec& b)
{
    if (const int c = CompareDesc(a.Final, b.Final))
        return c;
    return CompareDesc(a.AA, b.AA);
}

int CompareFinalThenTieBreak(const TTieBreakRec& a, const TTieBreakRec& b)
{
    if (const int c = CompareDesc(a.Final, b.Final))
        return c;
    return CompareVectors(a.TB, b.TB);
}

int CompareAAThenTieBreak(const TTieBreakRec& a, const TTieBreakRec& b)
{
    if (const int c = CompareDesc(a.AA, b.AA))
        return c;
    return CompareVectors(a.TB, b.TB);
}

int CarryTieState(int state)
{
    if (state > 0)
        return -state;
    return 0;
}

int NextTieState(int carried, bool sameScore, bool unbroken)
{
    if (!sameScore)
        return carried;
    int s = (carried == 2 || carried == -2) ? 3 : 1;
    if (unbroken)
        s = 2;
    return s;
}

QString TieMark(int state)
{
    switch (state) {
    case 0:
        return QStringLiteral(" ");
    case 1:
    case -1:
    case -3:
        return QStringLiteral("T");
    default:
        return QStringLiteral("*");
    }
}

void MarkEventTies(std::vector<TTieBreakRec>& recs, bool allAround, bool useTieBreak)
{
    int s = 0;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        s = CarryTieState(s);
        if (i + 1 < recs.size()) {
            const TTieBreakRec& a = recs[i];
            const TTieBreakRec& b = recs[i + 1];
            if (allAround) {
                s = NextTieState(s, b.AA == a.AA, SameScores(a.TB.data(), b.TB.data(), 18));
            } else {
                const bool unbroken = useTieBreak ? SameScores(a.TB.data(), b.TB.data(), 8) : a.AA == b.AA;
                s = NextTieState(s, b.Final == a.Final, unbroken);
            }
        }
        recs[i].TieState = s;
        recs[i].Mark = TieMark(s);
    }
}

QStringList TEventTieBreak::EventRankingFields(
    const QString& Kind, int Event, int TwoScoreEvent, bool UseTieBreak, bool RequireSecondAttempt)
{
    return RankingFields(Kind == QLatin1String("A"), Event, TwoScoreEvent, UseTieBreak, RequireSecondAttempt);
}

SqlText TEventTieBreak::EventRankingSql(const QString& Kind, int MeetID, int EventGroup, int Event, int TwoScoreEvent,
    const QString& Gyms, const QString& Sessions, const QString& Levels, const QString& LatestBirthdays,
    const QString& EarliestBirthdays, bool NCAA, bool UseTieBreak, bool RequireSecondAttempt,
    bool IncludeExhibition, bool rowIdsOnly) const
{
    const bool allAround = Kind == QLatin1String("A");
    const QString n = QString::number(Event);
    SqlText sql;
    const QStringList fields = rowIdsOnly
        ? QStringList {QStringLiteral("rowid")}
        : RankingFields(allAround, Event, TwoScoreEvent, UseTieBreak, RequireSecondAttempt);
    sql.add(QStringLiteral("select %1 from %2").arg(fields.join(QStringLiteral(", ")), TableName));
    sql.add(QStringLiteral("where meetid = ?"), {MeetID});
    sql.add(QStringLiteral("and events = ?"), {EventGroup});
    sql.add(QStringLiteral("and scratched = FALSE"));
    if (!Gyms.isEmpty()) {
        const QVariantList v = ParseIntList(Gyms);
        sql.add(QStringLiteral("and Gym in (%1)").arg(Placeholders(v.size())), v);
    }
    if (!Sessions.isEmpty()) {
        const QStringList v = ParseQuotedList(Sessions);
        sql.add(QStringLiteral("and Session in (%1)").arg(Placeholders(v.size())), QVariantList(v.begin(), v.end()));
    }
    if (!Levels.isEmpty()) {
        const QStringList v = ParseQuotedList(Levels);
        sql.add(QStringLiteral("and Level in (%1)").arg(Placeholders(v.size())), QVariantList(v.begin(), v.end()));
    }
    if (RequireSecondAttempt && Event == TwoScoreEvent)
        sql.add(QStringLiteral("and E7S1 is not null"));
    AddBirthdayLines(sql, QStringLiteral("Birthday"), LatestBirthdays, EarliestBirthdays);
    if (NCAA) {
        if (allAround) {
            sql.add(QStringLiteral("and AAFlag = TRUE"));
        } else if (Event > 0) {
            if (IncludeExhibition)
                sql.add(QStringLiteral("and ((E%1Flag = TRUE) or (AAFlag = TRUE) or (E%1Order is not null))").arg(n));
            else
                sql.add(QStringLiteral("and ((E%1Flag = TRUE) or (AAFlag = TRUE))").arg(n));
        }
    }
    // No order, whatever the tie-break: BuildEventRanking sorts the rows as
    // they come (see there).
    return sql;
}

void TEventTieBreak::BuildEventRanking(const QString& Kind, int MeetID, int EventGroup, int Event, int TwoScoreEvent,
    const QString& Gyms, const QString& Sessions, const QString& Levels, const QString& LatestBirthdays,
    const QString& EarliestBirthdays, bool NCAA, bool UseTieBreak, bool RequireSecondAttempt, bool IncludeExhibition,
    const CopiedValues* values)
{
    Recs.clear();
    const bool allAround = Kind == QLatin1String("A");
    // Column names are built from the event number: only 1..6 exist.
    if (!allAround && (Event < 1 || Event > 6))
        throw AppError(QStringLiteral("Event number %1 is out of range").arg(Event));
    if (allAround && (TwoScoreEvent < 0 || TwoScoreEvent > 6))
        TwoScoreEvent = 0;

    const SqlText sql = EventRankingSql(Kind, MeetID, EventGroup, Event, TwoScoreEvent, Gyms, Sessions, Levels,
        LatestBirthdays, EarliestBirthdays, NCAA, UseTieBreak, RequireSecondAttempt, IncludeExhibition,
        values != nullptr);
    Statement q(database_, sql, QStringLiteral("Query failed"), path_);

    const QString n = QString::number(Event);
    const QStringList fields = RankingFields(allAround, Event, TwoScoreEvent, UseTieBreak, RequireSecondAttempt);
    // Field i of the current row: column i of the statement, or, with the
    // values in memory, their column of that field at the row's rowid.
    std::vector<int> held;
    if (values) {
        for (const QString& field : fields)
            held.push_back(values->column(field));
    }
    qint64 rowid = 0;
    const auto isNull = [&](int c) {
        if (!values)
            return q.isNull(c);
        return held[std::size_t(c)] < 0 || values->isNull(rowid, held[std::size_t(c)]);
    };
    const auto real = [&](int c) {
        if (!values)
            return q.real(c);
        return held[std::size_t(c)] < 0 ? 0.0 : values->real(rowid, held[std::size_t(c)]);
    };
    const auto integer = [&](int c) {
        if (!values)
            return q.integer(c);
        return held[std::size_t(c)] < 0 ? 0 : values->integer(rowid, held[std::size_t(c)]);
    };
    const auto col = [&fields](const QString& name) { return int(fields.indexOf(name)); };
    const int cNum = col(QStringLiteral("Num"));
    const int cAA = col(QStringLiteral("AA"));
    const int cFinal = allAround ? -1 : col(QStringLiteral("E%1Final").arg(n));
    const int cB = allAround ? -1 : col(QStringLiteral("E%1BScore").arg(n));
    const int cStart = allAround ? -1 : col(QStringLiteral("E%1Start").arg(n));
    const int cAdj = allAround ? -1 : col(QStringLiteral("E%1Adj").arg(n));
    const int cB7 = col(QStringLiteral("E7BScore"));
    const int cStart7 = col(QStringLiteral("E7Start"));
    const int cAdj7 = col(QStringLiteral("E7Adj"));
    const int cAAFinal7 = col(QStringLiteral("E7AAFinal"));
    std::array<int, 6> cEFinal {}, cEB {}, cEStart {};
    for (int e = 1; e <= 6; ++e) {
        cEFinal[e - 1] = col(QStringLiteral("E%1Final").arg(e));
        cEB[e - 1] = col(QStringLiteral("E%1BScore").arg(e));
        cEStart[e - 1] = col(QStringLiteral("E%1Start").arg(e));
    }
    const bool twoAttempts = RequireSecondAttempt && Event == TwoScoreEvent;
    // A field the query does not select reads as 0.
    const auto f = [&real](int c) { return c < 0 ? 0.0 : real(c); };
    // The stored values the ranking used to be ordered by in SQL before the
    // records were sorted: the all-around score, or the event's final and
    // then (without the tie-break) the all-around score; descending, a null
    // after every value.
    const auto key = [&](int c) {
        return c < 0 || isNull(c) ? -std::numeric_limits<double>::infinity() : real(c);
    };
    const int cKey1 = allAround ? cAA : cFinal;
    const int cKey2 = !allAround && !UseTieBreak ? cAA : -1;
    struct Keyed {
        TTieBreakRec rec;
        double key1 = 0, key2 = 0;
    };
    std::vector<Keyed> keyed;

    while (q.next()) {
        if (values)
            rowid = q.integer(0);
        keyed.emplace_back();
        keyed.back().key1 = key(cKey1);
        keyed.back().key2 = key(cKey2);
        TTieBreakRec& r = keyed.back().rec;
        std::array<double, 8> V {};
        r.RowId = rowid;
        r.Num = int(integer(cNum));
        r.AA = Round3(f(cAA));
        if (!allAround) {
            r.Final = Round3(f(cFinal));
            if (UseTieBreak && twoAttempts) {
                const auto attempt = [&](int cb, int cs, int ca, double& total, double& bscore, double& start) {
                    const double b = f(cb), s = f(cs), a = f(ca);
                    start = Round3(s);
                    total = s == 0 ? 0.0 : Round3(b + s + a);
                    bscore = s == 0 ? 0.0 : Round3(b);
                };
                double t1, b1, s1, t2, b2, s2;
                attempt(cB, cStart, cAdj, t1, b1, s1);
                attempt(cB7, cStart7, cAdj7, t2, b2, s2);
                V[0] = std::max(t1, t2);
                V[1] = std::max(b1, b2);
                V[2] = std::max(s1, s2);
            } else if (UseTieBreak) {
                V[0] = Round3(f(cB));
                V[1] = Round3(f(cStart));
            }
            std::copy(V.begin(), V.end(), r.TB.begin());
        } else {
            std::array<double, 8> F {};
            for (int e = 1; e <= 6; ++e)
                F[e - 1] = Round3(f(e == TwoScoreEvent ? cAAFinal7 : cEFinal[e - 1]));
            SortScoresDescending(F.data(), 7);
            if (!UseTieBreak) {
                std::copy(F.begin(), F.end(), r.TB.begin());
            } else {
                std::array<double, 6> B {}, S {};
                for (int e = 0; e < 6; ++e) {
                    B[e] = Round3(f(cEB[e]));
                    S[e] = Round3(f(cEStart[e]));
                }
                SortScoresDescending(B.data(), 5);
                SortScoresDescending(S.data(), 5);
                for (int k = 0; k < 6; ++k) {
                    double sum = 0;
                    for (int j = 0; j < 6 - k; ++j)
                        sum += F[j];
                    r.TB[k] = Round3(sum);
                }
                r.TB[6] = Round3(B[0] + B[1] + B[2] + B[3] + B[4] + B[5]);
                r.TB[7] = Round3(S[0] + S[1] + S[2] + S[3] + S[4] + S[5]);
            }
        }
    }

    // One stable sort: by the ranking's order, records it finds equal by the
    // stored keys, records equal in those too as read. That is the order an
    // SQL sort by the stored keys (stable in SQLite) and then a stable sort
    // by the ranking's order give, without the database's sort, which took
    // as long as the rest of the ranking.
    const auto cmp = allAround ? CompareAAThenTieBreak : (UseTieBreak ? CompareFinalThenTieBreak : CompareFinalThenAA);
    std::stable_sort(keyed.begin(), keyed.end(), [cmp](const Keyed& a, const Keyed& b) {
        if (const int c = cmp(a.rec, b.rec))
            return c < 0;
        if (a.key1 != b.key1)
            return a.key1 > b.key1;
        return a.key2 > b.key2;
    });
    Recs.reserve(keyed.size());
    for (Keyed& k : keyed)
        Recs.push_back(std::move(k.rec));
    MarkEventTies(Recs, allAround, UseTieBreak);
}

} // namespace orvane
