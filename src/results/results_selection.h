#pragma once
// The meets, event groups and filter lists behind the "Display Results"
// window, and the local in-memory database its rankings copy the meet's
// gymnasts to. The data sets read the meet database; the filter lists
// cascade: meet 1 gives the sessions and gyms, the event group and the
// sessions give the levels, those and the levels give the team ids, the
// level and (one) session give the age groups. The window binds its boxes
// and drop-downs to them and calls the cascade's steps from its handlers.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>

#include "database/datasets.h"
#include "results/checked_combo.h"
#include "results/item_builders.h"
#include "results/query_dataset.h"
#include "results/queue_item.h"

namespace orvane {

// The checked-list models the cascade fills and reads (the window's
// drop-downs own them).
struct FilterLists {
    CheckedComboModel* Session = nullptr;
    CheckedComboModel* Levels = nullptr;
    CheckedComboModel* Ages = nullptr;
    CheckedComboModel* Gyms = nullptr;
    CheckedComboModel* TeamID = nullptr;
};

// The checked values of a list that filters (some but not all checked);
// empty otherwise.
QVariantList FilterValues(CheckedComboModel& list, const QString& field);

class ResultsSelection {
public:
    // The team choice without team ids ("None").
    static constexpr int TeamNone = 3;

    // Opens the local in-memory database. The data sets read `meet`.
    explicit ResultsSelection(const QSqlDatabase& meet);
    ~ResultsSelection();
    ResultsSelection(const ResultsSelection&) = delete;
    ResultsSelection& operator=(const ResultsSelection&) = delete;

    Dataset Meet1 {QStringLiteral("Meets"), {QStringLiteral("MeetID")}};
    Dataset Meet2 {QStringLiteral("Meets"), {QStringLiteral("MeetID")}};
    Dataset Meet3 {QStringLiteral("Meets"), {QStringLiteral("MeetID")}};
    Dataset Meet4 {QStringLiteral("Meets"), {QStringLiteral("MeetID")}};
    Dataset Events {QStringLiteral("Events"), {QStringLiteral("EventID")}};
    // Details of Meet1 on MeetID.
    Dataset Sessions {QStringLiteral("Sessions"), {QStringLiteral("MeetID"), QStringLiteral("Session")}};
    Dataset GymAttend {QStringLiteral("Attend"), {QStringLiteral("MeetID"), QStringLiteral("Short_Name")}};
    QueryDataset Levels;
    QueryDataset TeamID;
    QueryDataset AgeGrp;
    QueryDataset SessAgeGrp;

    // Meet n (1 to 4).
    Dataset& Meet(int n);
    const Dataset& Meet(int n) const;

    QSqlDatabase LocalDatabase() const { return local_; }
    SqlAgeDateLookup& AgeDates() { return ageDates_; }

    // Set while the window is set up or closes: the lists do not follow
    // their data sets then.
    bool Updating = false;

    // Binds the lists to their data sets (the age groups to the meet's own);
    // each list follows the moves of its data set unless Updating or the
    // list itself is walking the data set.
    void Bind(const FilterLists& lists);
    // Nothing calls back any more: the data sets' notices are cleared and
    // the lists unbound.
    void Unbind();

    // Opens the four meets' lists.
    void OpenMeets();
    // Opens meet 1's gyms and sessions and the event groups (the age groups
    // are the meet's own again).
    void OpenEventLists();
    // Fills the gym, age-group and session lists, all checked; without age
    // divisions the age groups read "All".
    void FillLists(bool useAgeDiv);
    // Closes every data set without notices.
    void Close();

    // The cascade's steps. `team` is the team choice whose ids the team-id
    // list shows, TeamNone when it shows none (not a team screen).
    // The event group moved.
    void EventGroupChanged(int team);
    // The session choice changed.
    void SessionsChanged(int team);
    // The level choice changed; true when an age group may be chosen (one
    // level, of a meet with age divisions).
    bool LevelsChanged(int team, bool useAgeDiv);
    // The levels of the event group for the chosen sessions.
    void RefreshLevels();
    // The ids of team choice `team` for the chosen sessions and levels;
    // nothing for TeamNone.
    void RefreshTeamIDs(int team);

    // Whether the age-group list shows one session's own groups.
    bool UseSessAgeGroups() const { return useSessAgeGroups_; }
    // The age groups checked in the age-group list, in list order.
    QList<AgeGroupRow> CheckedAgeGroups();

private:
    void openAgeGroups(QueryDataset& ages, bool bySession);
    void bindAges(bool sessionGroups);
    void rereadBoundAgeGroups();

    QSqlDatabase meet_;
    QString localConnection_;
    QSqlDatabase local_;
    SqlAgeDateLookup ageDates_;
    DatasetRecords sessionRecords_ {Sessions};
    DatasetRecords gymRecords_ {GymAttend};
    FilterLists lists_;
    bool useSessAgeGroups_ = false;
};

} // namespace orvane
