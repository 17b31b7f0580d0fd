#pragma once
// Result-screen queue items: one line of text per screen, each field written
// "[" + value + "]". Event and all-around items have 27 fields (field 3
// "Events"), team items 23 (field 3 "Team").
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

namespace orvane {

// Field n (1-based) of an item; empty when it is not there. A "]" inside a
// value ends it, a "[" inside a value starts a new field.
QString GetItemField(const QString& item, int n);

// An integer field read strictly: anything but a decimal integer throws.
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
