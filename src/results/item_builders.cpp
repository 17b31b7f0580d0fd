/*
 * Turns ItemControls into queue-item text by putting fields together in a fixed order, each
 * through ItemField. BuildQueueItem picks the team or event builder from the event text, then puts
 * the board number and title in front. A combo's values are written only when it filters, meaning
 * SelState 1 or 2; otherwise its field is empty. Age-group birthday ranges come from AgeRange, and
 * groups it rejects are left out.
 */
#include "results/item_builders.h"

namespace orvane {

namespace {

QString Field(const QString& value)
{
    return ItemField(value);
}

QString QuotedField(const ComboChoice& choice)
{
    // Empty when the combo shows none or all, so the item then places no limit.
    return Field(choice.Filters() ? QuotedItemList(choice.Values) : QString());
}

} // namespace

QString BirthdayFields(const ItemControls& c, AgeDateLookup& ageDates, MessageReporter& reporter)
{
    // Ages that show none or all give two empty lists.
    if (c.AgesSelState != 1 && c.AgesSelState != 2)
        return QStringLiteral("[][]");
    QList<QDate> latest;
    QList<QDate> earliest;
    for (const AgeGroupRow& g : c.CheckedAgeGroups) {
        QDate first;
        QDate last;
        // The ranges use the first meet's ID. A group for which AgeRange returns false adds to
        // neither list, so the two lists stay the same length.
        if (AgeRange(ageDates, reporter, c.EventID.toInt(), c.AgeLevel, c.MeetIDs[0].toInt(), g.Use_Dates, g.End_Date,
                g.Start_Date, g.Low_Age, g.High_Age, first, last)) {
            latest << last;
            earliest << first;
        }
    }
    return Field(DateItemList(latest)) + Field(DateItemList(earliest));
}

QString BuildEventItem(const ItemControls& c, AgeDateLookup& ageDates, MessageReporter& reporter)
{
    const bool aa = c.EventText == QLatin1String("AA");
    QString s = QStringLiteral("[Events]");
    s += Field(c.EventText);
    // All-around is event -1; otherwise the item index counts from 1, so index 2 gives "3".
    s += Field(aa ? QStringLiteral("-1") : QString::number(c.EventIndex + 1));
    s += Field(c.EventID);
    s += QuotedField(c.Levels);
    s += Field(c.Gyms.Filters() ? PlainItemList(c.Gyms.Values) : QString());
    s += QuotedField(c.Sessions);
    s += BirthdayFields(c, ageDates, reporter);
    s += Field(c.Places);
    s += Field(ItemFlagText(c.FACannot)) + Field(ItemFlagText(c.NCAA));
    s += Field(c.MeetIDs[0]);
    for (int m = 1; m < 4; ++m)
        s += Field(c.MeetChecked[m] ? c.MeetIDs[m] : QStringLiteral("-1"));
    s += Field(WeightFactor(c.Pct[0]));
    for (int m = 1; m < 4; ++m)
        s += Field(c.MeetChecked[m] ? WeightFactor(c.Pct[m]) : QStringLiteral("0.00"));
    // Two attempts count only for the event whose number equals TwoScore.
    s += Field(ItemFlagText(c.TwoAttempt && c.EventIndex + 1 == c.TwoScore));
    s += Field(QString::number(c.TwoScore));
    s += Field(ItemFlagText(c.ScoreMethod == 1));
    s += Field(ItemFlagText(c.InternationalStyle));
    s += Field(ItemFlagText(c.IncExhib));
    return s;
}

QString BuildTeamItem(const ItemControls& c, AgeDateLookup& ageDates, MessageReporter& reporter)
{
    static const char* const columns[] = {"1", "2", "3", "-1"};
    // Any TeamIndex outside 0 to 3 counts as 3, no team, which writes column "-1".
    const int team = c.TeamIndex >= 0 && c.TeamIndex <= 3 ? c.TeamIndex : 3;
    QString s = QStringLiteral("[Team]");
    s += Field(c.EventID);
    s += QuotedField(c.Levels);
    s += QuotedField(c.Sessions);
    s += BirthdayFields(c, ageDates, reporter);
    s += Field(c.Count);
    s += Field(QString::fromLatin1(columns[team]));
    s += QStringLiteral("[][0]");
    s += Field(c.Places);
    s += Field(ItemFlagText(c.NCAA));
    // Team ids filter only when a team column is chosen.
    s += Field(team != 3 && c.TeamIDs.Filters() ? QuotedItemList(c.TeamIDs.Values) : QString());
    s += Field(QString::number(c.DesignateIndex));
    s += Field(c.AA);
    s += Field(ItemFlagText(c.NCAAGrid));
    s += Field(c.MeetIDs[0]);
    s += Field(QString::number(c.TwoScore));
    s += Field(QString::number(c.NumEvents));
    s += Field(ItemFlagText(c.ScoreMethod == 1));
    s += Field(ItemFlagText(c.InternationalStyle));
    return s;
}

QString BuildQueueItem(const ItemControls& c, AgeDateLookup& ageDates, MessageReporter& reporter)
{
    const bool team = c.IsTeam();
    const QString fields = team ? BuildTeamItem(c, ageDates, reporter) : BuildEventItem(c, ageDates, reporter);
    // A LeaderBoard other than 1 or 2 counts as 3.
    const int leader = c.LeaderBoard == 1 || c.LeaderBoard == 2 ? c.LeaderBoard : 3;
    const int board = ItemBoard(team, c.NCAA, c.NCAAGrid, leader);
    return Field(QString::number(board)) + Field(c.Title) + fields;
}

} // namespace orvane
