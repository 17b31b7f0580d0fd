#pragma once
// Team ranking: groups one meet's gymnasts of one event group into teams (by
// gym, by team id, or by the best all-around gymnasts of each gym), counts the
// best scores of each team per event, starts every gym's team at its team
// neutral deduction, and ranks and marks the teams.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "database/statement.h"
#include "database/sql_text.h"

namespace orvane {

// One counted gymnast of a team; Score[e-1] is the counted final of event e.
struct TTeamMemberRec {
    int Num = 0;
    std::array<double, 6> Score {};
};

// One team. EventTotal[e-1] is event e's counted total; TB[0] the first
// tie-break element.
struct TTeamTotalRec {
    int GymID = -1;
    QString TeamCode;
    double Total = 0;
    std::array<double, 6> EventTotal {};
    std::array<double, 6> TB {};
    std::vector<std::unique_ptr<TTeamMemberRec>> Members;
    QString Mark;
    int TieState = 0;
};

// One selected gymnast. Team[0..2] are Team1..Team3; Final[e-1], Flag[e-1]
// belong to event e.
struct TTeamGymnasts {
    int Num = 0;
    int Gym = 0;
    std::array<QString, 3> Team;
    double AA = 0;
    std::array<double, 6> Final {};
    std::array<bool, 6> Flag {};
    std::array<double, 6> Best {};
};

// The Team column in use (1..3, or -1) and the event being counted (1..6),
// handed to the comparators of one event's sort.
struct TeamEventKeys {
    int teamIndex = -1;
    int eventIndex = 1;
};

int CompareTeamTotals(const TTeamTotalRec& a, const TTeamTotalRec& b);
int CompareGymAA(const TTeamGymnasts& a, const TTeamGymnasts& b);
int CompareGymTeamEvent(const TeamEventKeys& keys, const TTeamGymnasts& a, const TTeamGymnasts& b);
int CompareTeamEvent(const TeamEventKeys& keys, const TTeamGymnasts& a, const TTeamGymnasts& b);
int CompareGymEvent(const TeamEventKeys& keys, const TTeamGymnasts& a, const TTeamGymnasts& b);

class TTeamTieBreak {
public:
    enum DesignateMode { ByGym = 0, ByID = 1, ByAA = 2 };

    TTeamTieBreak() = default;

    // The database the ranking's statement runs on, and how its rows are read.
    void SetQueryDatabase(const QSqlDatabase& database, RowPath path = RowPath::Fastest)
    {
        database_ = database;
        path_ = path;
    }
    // The meet database whose attendance table gives TeamND.
    void SetAttendDatabase(const QSqlDatabase& database) { attendDatabase_ = database; }
    // The meet's TeamND by gym, already read (with the screen's other small
    // tables): the next build takes them instead of reading Attend itself.
    void SetTeamND(QHash<int, double> teamND) { presetTeamND_ = std::move(teamND); }

    void BuildTeamRanking(int MeetID, int EventGroup, int TwoScoreEvent, int NumEvents, int TeamColumn,
        const QString& TeamIDs, const QString& Gyms, const QString& Sessions, const QString& Levels,
        const QString& LatestBirthdays, const QString& EarliestBirthdays, int CountedScores, int DesignateMode,
        int AACount, bool NCAA, bool UseTieBreak);

    SqlText TeamRankingSql(int MeetID, int EventGroup, int TeamColumn, const QString& TeamIDs, const QString& Gyms,
        const QString& Sessions, const QString& Levels, const QString& LatestBirthdays,
        const QString& EarliestBirthdays) const;

    TTeamTotalRec* FindTeamTotal(int GymID, const QString& TeamCode);
    TTeamMemberRec* FindTeamMember(int Num);

    std::vector<std::unique_ptr<TTeamTotalRec>> Teams;
    std::vector<TTeamGymnasts> GymnastList;
    QString TableName = QStringLiteral("OVMRGymnasts");
    QString AttendTable = QStringLiteral("Attend");

private:
    // The gym's TeamND of the meet's attendance table (0 for no row or a
    // null); the meet's rows are read once per build.
    double readTeamND(int meetId, int gymId);

    QSqlDatabase database_;
    RowPath path_ = RowPath::Fastest;
    QSqlDatabase attendDatabase_;
    QHash<int, double> teamND_;
    bool teamNDLoaded_ = false;
    std::optional<QHash<int, double>> presetTeamND_;
    QHash<int, TTeamMemberRec*> memberIndex_;
};

void MarkTeamTies(std::vector<std::unique_ptr<TTeamTotalRec>>& teams);

} // namespace orvane
