/*
 * Reads and writes the one-line bracketed items that describe result screens, and works out an age
 * group's birthday range. Each parser asks GetItemField for one field at a time, so the item is
 * scanned again from its start for every field. Integer fields either throw through StrictItemInt
 * or fall back to a default. Composing passes every value through ItemField, so brackets inside
 * values come back unchanged through GetItemField. AgeRange gets its age date from an
 * AgeDateLookup and reports a missing one through a MessageReporter.
 */
#include "results/queue_item.h"

#include <QRegularExpression>

#include "platform/errors.h"
#include "database/statement.h"

namespace orvane {

QString GetItemField(const QString& item, int n)
{
    if (n <= 0)
        return {};
    qsizetype from = 0;
    for (int field = 1;; ++field) {
        // The search starts at `from`, so any text between one field's closing bracket and the
        // next "[" is skipped.
        const qsizetype open = item.indexOf(QLatin1Char('['), from);
        if (open < 0)
            return {};
        // The value runs to the first single "]"; a doubled bracket inside
        // stands for one.
        QString value;
        qsizetype i = open + 1;
        bool closed = false;
        while (i < item.size()) {
            const QChar c = item.at(i);
            // For "[a]]]" the "]" at index 2 is doubled and adds one "]", and the "]" at index 4
            // is single and closes the field, so the value is "a]".
            const bool doubled = i + 1 < item.size() && item.at(i + 1) == c;
            if (c == QLatin1Char(']') && !doubled) {
                closed = true;
                break;
            }
            value += c;
            // A doubled bracket skips both characters, so the pair adds one bracket; a lone "["
            // inside a value is kept as it is.
            i += (c == QLatin1Char('[') || c == QLatin1Char(']')) && doubled ? 2 : 1;
        }
        // An unterminated field gives an empty result even when it is the field asked for.
        if (!closed)
            return {};
        if (field == n)
            return value;
        from = i + 1;
    }
}

QString ItemField(const QString& value)
{
    QString field = value;
    field.replace(QLatin1Char('['), QLatin1String("[["));
    field.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + field + QLatin1Char(']');
}

int StrictItemInt(const QString& value)
{
    // Only what an item's writer produces: an optional minus and digits.
    static const QRegularExpression digits(QStringLiteral("^-?[0-9]+$"));
    bool ok = false;
    // The pattern rejects forms that toInt alone could accept, such as a plus sign. Digits too
    // many for an int pass the pattern but fail in toInt and throw, and so does an empty or
    // missing field.
    const int v = digits.match(value).hasMatch() ? value.toInt(&ok) : 0;
    if (!ok)
        throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(value));
    return v;
}

int ItemIntDefault(const QString& value, int defaultValue)
{
    bool ok = false;
    const int v = value.toInt(&ok);
    return ok ? v : defaultValue;
}

EventItem ParseEventItem(const QString& item)
{
    const auto f = [&item](int n) { return GetItemField(item, n); };
    EventItem e;
    // Field 3, the "Events" marker, is not read. A missing field 5, 12 or 24 throws because those
    // fields are strict, while a missing board falls back to 1.
    e.Board = ItemIntDefault(f(1), 1);
    e.Title = f(2);
    e.Label = f(4);
    e.Event = StrictItemInt(f(5));
    e.EventGroup = f(6);
    e.Levels = f(7);
    e.Gyms = f(8);
    e.Sessions = f(9);
    e.LatestBirthdays = f(10);
    e.EarliestBirthdays = f(11);
    e.PlacesLimit = StrictItemInt(f(12));
    e.FACannotPlace = ItemFlag(f(13));
    e.NCAA = ItemFlag(f(14));
    for (int m = 0; m < 4; ++m) {
        e.MeetIDs[m] = f(15 + m);
        e.Weights[m] = f(19 + m);
    }
    e.TwoAttempts = ItemFlag(f(23));
    e.TwoScoreEvent = StrictItemInt(f(24));
    e.TieBreak = ItemFlag(f(25));
    e.InternationalStyle = ItemFlag(f(26));
    e.IncludeExhibition = ItemFlag(f(27));
    return e;
}

TeamItem ParseTeamItem(const QString& item)
{
    const auto f = [&item](int n) { return GetItemField(item, n); };
    TeamItem t;
    // Fields 3, 11 and 12 are not read; ComposeTeamItem writes them as "Team", empty and "0".
    t.Board = ItemIntDefault(f(1), 1);
    t.Title = f(2);
    t.EventGroup = StrictItemInt(f(4));
    t.Levels = f(5);
    t.Sessions = f(6);
    t.LatestBirthdays = f(7);
    t.EarliestBirthdays = f(8);
    t.CountedScores = StrictItemInt(f(9));
    t.TeamColumn = StrictItemInt(f(10));
    t.PlacesLimit = StrictItemInt(f(13));
    t.NCAA = ItemFlag(f(14));
    t.TeamIDs = f(15);
    t.DesignateMode = StrictItemInt(f(16));
    t.AACount = StrictItemInt(f(17));
    t.NCAAGrid = ItemFlag(f(18));
    t.MeetID = StrictItemInt(f(19));
    t.TwoScoreEvent = StrictItemInt(f(20));
    t.NumEvents = StrictItemInt(f(21));
    t.TieBreak = ItemFlag(f(22));
    t.InternationalStyle = ItemFlag(f(23));
    return t;
}

namespace {

QString Bracketed(const QStringList& fields)
{
    QString s;
    for (const QString& f : fields)
        s += ItemField(f);
    return s;
}

} // namespace

QString QuotedItemList(const QStringList& values)
{
    QStringList quoted;
    // `v` is a per-element copy, so replace leaves the caller's list alone; "o'k" becomes 'o''k'.
    for (QString v : values)
        quoted << QLatin1Char('\'') + v.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

QString PlainItemList(const QStringList& values)
{
    return values.join(QLatin1Char(','));
}

QString DateItemList(const QList<QDate>& dates)
{
    QStringList texts;
    for (const QDate& d : dates)
        texts << d.toString(QStringLiteral("yyyy-MM-dd"));
    return texts.join(QLatin1Char(','));
}

QString WeightFactor(int percent)
{
    // Divides in floating point and prints two decimals, so 5 gives 0.05 and 250 gives 2.50.
    return QString::number(percent / 100.0, 'f', 2);
}

int ItemBoard(bool teamItem, bool ncaa, bool ncaaGrid, int leaderBoard)
{
    if (teamItem && ncaa && ncaaGrid)
        return 4;
    return leaderBoard;
}

QString ComposeEventItem(const EventItem& e)
{
    const auto n = [](int v) { return QString::number(v); };
    return Bracketed({n(e.Board), e.Title, QStringLiteral("Events"), e.Label, n(e.Event), e.EventGroup, e.Levels,
        e.Gyms, e.Sessions, e.LatestBirthdays, e.EarliestBirthdays, n(e.PlacesLimit), ItemFlagText(e.FACannotPlace),
        ItemFlagText(e.NCAA), e.MeetIDs[0], e.MeetIDs[1], e.MeetIDs[2], e.MeetIDs[3], e.Weights[0], e.Weights[1],
        e.Weights[2], e.Weights[3], ItemFlagText(e.TwoAttempts), n(e.TwoScoreEvent), ItemFlagText(e.TieBreak),
        ItemFlagText(e.InternationalStyle), ItemFlagText(e.IncludeExhibition)});
}

QString ComposeTeamItem(const TeamItem& t)
{
    const auto n = [](int v) { return QString::number(v); };
    // Field 15 is written empty when TeamColumn is -1, so such an item reads back with empty
    // TeamIDs whatever TeamIDs held.
    return Bracketed({n(t.Board), t.Title, QStringLiteral("Team"), n(t.EventGroup), t.Levels, t.Sessions,
        t.LatestBirthdays, t.EarliestBirthdays, n(t.CountedScores), n(t.TeamColumn), QString(), QStringLiteral("0"),
        n(t.PlacesLimit), ItemFlagText(t.NCAA), t.TeamColumn == -1 ? QString() : t.TeamIDs, n(t.DesignateMode),
        n(t.AACount), ItemFlagText(t.NCAAGrid), n(t.MeetID), n(t.TwoScoreEvent), n(t.NumEvents),
        ItemFlagText(t.TieBreak), ItemFlagText(t.InternationalStyle)});
}

std::optional<QDate> SqlAgeDateLookup::AgeDate(int eventId, const QString& level, int meetId)
{
    // Through Qt's driver, which hands the date over as a date.
    Statement q(database_,
        {{QStringLiteral("select Age_Date from AgeDate where EventID = ? and Level = ? and MeetID = ?")},
            {eventId, level, meetId}},
        QStringLiteral("Query failed"), RowPath::ThroughQt);
    // Only the first matching row is used; no row means no age date.
    if (!q.next())
        return std::nullopt;
    return q.value(0).toDate();
}

bool AgeRange(AgeDateLookup& ageDates, MessageReporter& reporter, int EventID, const QString& Level, int MeetID,
    bool Use_Dates, const QDate& End_Date, const QDate& Start_Date, int Low_Age, int High_Age, QDate& Earliest,
    QDate& Latest)
{
    if (Use_Dates) {
        Earliest = Start_Date;
        Latest = End_Date;
        return true;
    }
    const std::optional<QDate> ageDate = ageDates.AgeDate(EventID, Level, MeetID);
    if (!ageDate) {
        reporter.ShowError(QStringLiteral("Record Not Found"),
            QStringLiteral("Unable to find an Age Determination record for this event group and level"));
        return false;
    }
    Latest = ageDate->addYears(-Low_Age);
    // 99 counts back 99 years, not 100.
    const int back = High_Age == 99 ? 99 : High_Age + 1;
    // With Low_Age 9 and High_Age 11, Latest is 9 years before the age date and Earliest is 12
    // years before it plus one day, so a birthday exactly 12 years before falls outside.
    Earliest = ageDate->addYears(-back).addDays(1);
    return true;
}

} // namespace orvane
