#pragma once
// Building result-screen queue items from the results window's controls.
// The window reads its controls into ItemControls; the builders turn them
// into the item text, so every rule of the format is testable without the
// window.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

#include "results/queue_item.h"

namespace orvane {

// A checked combo as an item sees it: its SelState and the values of the
// checked items' records.
struct ComboChoice {
    int SelState = 0;
    QStringList Values;
    // Filled only while some but not all items are checked.
    bool Filters() const { return SelState == 1 || SelState == 2; }
};

// One checked age group's row.
struct AgeGroupRow {
    bool Use_Dates = false;
    QDate Start_Date;
    QDate End_Date;
    int Low_Age = 0;
    int High_Age = 0;
};

// The controls (and the current records) the builders read.
struct ItemControls {
    QString Title; // EditTitle
    int LeaderBoard = 1; // rdoLeader1..3
    QString EventText; // cboEvents text: an event's name, "AA" or "Team"
    int EventIndex = 0; // cboEvents item index
    QString EventID; // the group's EventID as text
    int TwoScore = 0; // the group's TwoScore
    int NumEvents = 0; // the group's NumEvents
    ComboChoice Levels;
    ComboChoice Gyms;
    ComboChoice Sessions;
    ComboChoice TeamIDs;
    int AgesSelState = 0;
    QList<AgeGroupRow> CheckedAgeGroups; // in the combo's order
    QString AgeLevel; // the current Levels record's Level
    QString Places = QStringLiteral("0"); // EditPlaces
    QString Count = QStringLiteral("0"); // EditCount
    QString AA = QStringLiteral("0"); // EditAA
    bool FACannot = false;
    bool NCAA = false;
    bool NCAAGrid = false;
    bool IncExhib = true;
    bool TwoAttempt = false;
    std::array<QString, 4> MeetIDs; // Meet1..Meet4 MeetID as text
    std::array<bool, 4> MeetChecked {true, false, false, false}; // index 0 unused
    std::array<int, 4> Pct {100, 100, 100, 100};
    int ScoreMethod = 0; // Meet1's
    bool InternationalStyle = false; // Meet1's
    int TeamIndex = 3; // rgrpTeam: 0..2 Team1..Team3, 3 None
    int DesignateIndex = 0; // rgrpDesignate: by Gym, by ID, by AA

    bool IsTeam() const { return EventText == QLatin1String("Team"); }
};

// The two birthday lists of the checked age groups, as "[latest][earliest]",
// or "[][]" when the age-group combo does not filter. A group without an age
// determination record is reported and left out.
QString BirthdayFields(const ItemControls& c, AgeDateLookup& ageDates, MessageReporter& reporter);

// Fields 3 to 27 of an event or all-around item.
QString BuildEventItem(const ItemControls& c, AgeDateLookup& ageDates, MessageReporter& reporter);
// Fields 3 to 23 of a team item.
QString BuildTeamItem(const ItemControls& c, AgeDateLookup& ageDates, MessageReporter& reporter);
// The whole item: board, title, then the builder's fields.
QString BuildQueueItem(const ItemControls& c, AgeDateLookup& ageDates, MessageReporter& reporter);

} // namespace orvane
