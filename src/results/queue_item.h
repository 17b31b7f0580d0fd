#pragma once
// Result-screen queue items: one line of text per screen, each field written
// "[" + value + "]". Event and all-around items have 27 fields (field 3
// "Events"), team items 23 (field 3 "Team"). A bracket inside a value is
// written doubled ("[[", "]]"), so any text (a title, an event name, a level,
// session, gym or team value from the meet database) reads back as it was,
// and an item whose values hold no bracket is just its values in brackets.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace orvane {

// Field n (1-based) of an item; empty when it is not there (N of 0 or less,
// fewer fields, or a last field without its closing bracket). Fields are read
// in order: a field starts at the next "[" and its value runs to the first
// single "]"; a doubled bracket inside stands for one bracket.
QString GetItemField(const QString& item, int n);
// One field as it is written: the value in brackets, its brackets doubled.
QString ItemField(const QString& value);

// An integer field read strictly: an optional minus sign and decimal digits,
// nothing else (no blanks, no plus sign); anything else throws.
int StrictItemInt(const QString& value);
// An integer field with a default for a non-numeric value.
int ItemIntDefault(const QString& value, int defaultValue);
// A flag field: true exactly for "1".
inline bool ItemFlag(const QString& value)
{
    return value == QLatin1String("1");
}

// The fields of an event or all-around item as the loaders read them.
struct EventItem {
    int Board = 1;
    QString Title;
    QString Label; // the event's name, or "AA"
    int Event = -1; // -1 for the all-around
    QString EventGroup;
    QString Levels;
    QString Gyms;
    QString Sessions;
    QString LatestBirthdays;
    QString EarliestBirthdays;
    int PlacesLimit = 0;
    bool FACannotPlace = false;
    bool NCAA = false;
    std::array<QString, 4> MeetIDs; // fields 15..18; "-1" for a meet not used
    std::array<QString, 4> Weights; // fields 19..22
    bool TwoAttempts = false;
    int TwoScoreEvent = 0;
    bool TieBreak = false;
    bool InternationalStyle = false;
    bool IncludeExhibition = false;
};
EventItem ParseEventItem(const QString& item);

// The fields of a team item as the loader reads them.
struct TeamItem {
    int Board = 1;
    QString Title;
    int EventGroup = 0;
    QString Levels;
    QString Sessions;
    QString LatestBirthdays;
    QString EarliestBirthdays;
    int CountedScores = 0;
    int TeamColumn = -1;
    int PlacesLimit = 0;
    bool NCAA = false;
    QString TeamIDs;
    int DesignateMode = 0;
    int AACount = 0;
    bool NCAAGrid = false;
    int MeetID = 0;
    int TwoScoreEvent = 0;
    int NumEvents = 0;
    bool TieBreak = false;
    bool InternationalStyle = false;
};
TeamItem ParseTeamItem(const QString& item);

// Writing items (every field through ItemField).
// A quoted list: each value in single quotes with quotes inside doubled,
// joined by "," ('4','5').
QString QuotedItemList(const QStringList& values);
// A plain list joined by "," (12,17,30).
QString PlainItemList(const QStringList& values);
// Dates "yyyy-mm-dd" joined by ",".
QString DateItemList(const QList<QDate>& dates);
// A weight in percent as a factor "0.00" (100 gives 1.00, 33 gives 0.33).
QString WeightFactor(int percent);
inline QString ItemFlagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
// The board of an item: a team item with NCAA mode and the NCAA grid goes to
// board 4; every other item to the chosen leader board (1 to 3).
int ItemBoard(bool teamItem, bool ncaa, bool ncaaGrid, int leaderBoard);
// The whole item text, fields 1 to 27 (event and all-around) or 1 to 23
// (team), from the values as the readers give them back.
QString ComposeEventItem(const EventItem& item);
QString ComposeTeamItem(const TeamItem& item);

// Shows an error message to the operator (a message box in the window).
class MessageReporter {
public:
    virtual ~MessageReporter() = default;
    virtual void ShowError(const QString& caption, const QString& text) = 0;
};

// The age determination date of an event group, level and meet.
class AgeDateLookup {
public:
    virtual ~AgeDateLookup() = default;
    virtual std::optional<QDate> AgeDate(int eventId, const QString& level, int meetId) = 0;
};

// Reads the AgeDate table of a database.
class SqlAgeDateLookup : public AgeDateLookup {
public:
    explicit SqlAgeDateLookup(const QSqlDatabase& database)
        : database_(database)
    {
    }
    std::optional<QDate> AgeDate(int eventId, const QString& level, int meetId) override;

private:
    QSqlDatabase database_;
};

// The latest and earliest birthday of an age group. With Use_Dates the
// group's own dates; otherwise counted back in calendar years from the age
// determination date (Low_Age years for the latest; High_Age + 1 years and
// then one day forward for the earliest, 99 meaning 99 years). Without an age
// determination date the reporter shows "Record Not Found" and the result is
// false with both dates unchanged.
bool AgeRange(AgeDateLookup& ageDates, MessageReporter& reporter, int EventID, const QString& Level, int MeetID,
    bool Use_Dates, const QDate& End_Date, const QDate& Start_Date, int Low_Age, int High_Age, QDate& Earliest,
    QDate& Latest);

} // namespace orvane
