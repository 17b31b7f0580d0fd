#pragma once
// NCAA mode: up to six teams (the team members of one gym each) rotate
// through the events. Start lists the teams once; every rotation tick reads
// each team's event in the chosen rotation, its lineup on that event, its
// counted totals and its neutral deduction from the meet database afresh,
// writes them into the NCAA areas of the display image (one team at a time
// in block 1, or all teams in blocks 1 to 6) and sends those areas to a
// Vireon or White Way board. The XML file carries them with its whole-image
// writes.
//
// Every value that selects rows is bound as a parameter; only column names
// built from the program's own numbers (team column, event number) are part
// of the statement text.
#include "display/generator_settings.h"
#include "display/generator_state.h"
#include "display/score_poller.h"
#include "display/slot_composition.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <cstdint>

namespace orvane {

struct DisplayContext;

// One lineup entry: the gymnast's name by NameFormat and the score in 6
// characters, empty while the gymnast has no score yet.
struct TNCAATeamGymnasts {
    QByteArray Name;
    QByteArray Score;
};

// One team's record; GymID -1 marks an empty record.
struct TNCAATeamGridRec {
    std::int32_t GymID = -1;
    QByteArray ShortName;
    std::int32_t Side = -1; // generator side whose event group and sessions the team belongs to
    std::int32_t LineupCount = 0; // filled lineup entries, 0..6
    std::int32_t RotationEvent = -1; // event number 1..6 in the chosen rotation; 0 or -1: a bye
    QByteArray EventTitle; // upper-cased event name, or "BYE"
    QByteArray EventTotal; // counted total on that event, 7 characters
    QByteArray TeamTotal; // team total, 7 characters
    std::array<TNCAATeamGymnasts, 6> Lineup; // in competition order
    std::array<QByteArray, 6> EventScores; // counted total on event 1..6, "#0.000"

    bool Empty() const { return GymID == -1; }
};

inline constexpr const char* ByeTitle = "BYE";

// The statement and its values to bind, in order.
struct NcaaQuery {
    QString sql;
    QVariantList values;
};

// The team-id column that makes a gymnast a team member: "Team" + (NCAATeam + 1).
QString NcaaTeamColumn(std::int32_t ncaaTeam);

// The distinct gyms with team members of one side: meet, event group, the
// side's sessions (primary box first; without a primary session every
// session counts), ordered by the gym's short name.
NcaaQuery BuildTeamListQuery(
    std::int32_t meetID, std::int32_t eventID, std::int32_t ncaaTeam, const std::array<QString, 4>& sessions);

// The event number that `squadText` (a Rotations "SquadN" text) names for
// rotation `rotation` (1-based; 0 for none): the digit at that position when
// it is 1..numEvents, else 0.
std::int32_t RotationEventOf(const QByteArray& squadText, int rotation, int numEvents);

// The Rotations field of a squad letter: "Squad1" for "A" to "Squad9" for
// "I"; empty for any other letter.
QString SquadField(const QByteArray& squad);

class NcaaLineups {
public:
    NcaaLineups(DisplayContext& ctx, const ScoringChoices& choices, const GeneratorSettings& settings);

    // The meet database (the connection the main window keeps open).
    void SetDatabase(QSqlDatabase db) { db_ = db; }

    // Records 1..6; position k is also the NCAA team block and event-score
    // row the team occupies when all teams are shown.
    std::array<TNCAATeamGridRec, 6> NcaaTeams;
    TNCAATeamGridRec& Team(int k) { return NcaaTeams[static_cast<std::size_t>(k - 1)]; }
    const TNCAATeamGridRec& Team(int k) const { return NcaaTeams[static_cast<std::size_t>(k - 1)]; }
    // Best-scores lists per event number (working storage of BuildNcaaLineups).
    std::array<BestScores, 6> NcaaTopScores {};
    // The record to try first at the next single-team display.
    std::int32_t NcaaTeamIndex = 1;

    // Start in NCAA mode: the team lists, and the single-team rotation on team 1.
    void Start();

    // Fills NcaaTeams with the teams of side 1 and, in dual-session mode, of
    // side 2: each side's in ascending order of short name, six in all.
    void BuildDualTeamLists();
    // Sets RotationEvent of every team from its squad and the chosen rotation.
    void BuildSquadList();
    // Sets title, lineup, event total, event scores and team total of every team.
    void BuildNcaaLineups();
    // Team NcaaTeamIndex in block 1 and row 1, everything else blank; sends.
    void ShowSingleNcaaLineup();
    // Every team in its own block and row; sends.
    void ShowAllNcaaLineups();
    // One rotation tick. Database errors raise DatabaseError and end the
    // tick; the next one starts afresh. A tick that arrives while one is
    // still running (an error box's nested event loop) is skipped.
    void Timer4Timer();

private:
    void addSideTeams(int side, int& n);
    void buildTeamLineup(TNCAATeamGridRec& team);
    void blankNcaaAreas();
    void writeTeam(int block, const TNCAATeamGridRec& team);
    void send();
    bool showNextSingle();

    DisplayContext& ctx_;
    GeneratorState& state_;
    const ScoringChoices& choices_;
    const GeneratorSettings& settings_;
    QSqlDatabase db_;
    bool ticking_ = false;
};

} // namespace orvane
