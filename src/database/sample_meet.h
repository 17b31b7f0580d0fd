#pragma once
// A realistic sample meet for demos, by-hand checks and tests, and the way a
// scoring station queues one score.
//
// The sample: the host (its LastMeet is the sample meet, tie-break "1"), two
// meets (the sample "Spring Classic 2024" and an older, empty one), a women's
// event group with 4 events and a men's one with 6, their levels with level
// sorts, five clubs attending (one with a team ND), one session per event
// group with its rotation (squads A to D and A to C), age groups, session age
// groups and age dates, and 44 gymnasts with names, clubs, team ids, squads,
// event flags and orders. Squads A and B of each session have every event
// scored, squad C part of them, squad D none; one gymnast is scratched.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

namespace orvane {

namespace sample {
inline constexpr int MeetID = 1;
inline constexpr int OlderMeetID = 2;
inline constexpr int WomenEventID = 1; // 4 events
inline constexpr int MenEventID = 2; // 6 events
inline constexpr int WomenCount = 30; // numbers 101 to 130, session "1"
inline constexpr int MenCount = 14; // numbers 201 to 214, session "2"
inline constexpr int GymCount = 5; // GymID 1 to 5
inline constexpr int ScratchedNum = 112;
inline const QString WomenSession = QStringLiteral("1");
inline const QString MenSession = QStringLiteral("2");
} // namespace sample

// Loads the sample meet into `db`, an empty meet database, in one
// transaction. Throws DatabaseError (and leaves the database as it was) when
// a row is refused or the database already holds meets.
void LoadSampleMeet(QSqlDatabase& db);

// One score as a scoring station saves it.
struct QueuedScore {
    int meetId = 0;
    int eventId = 0; // the event group
    int event = 0; // 1 to 6
    QString session;
    QDateTime time; // invalid: now
    std::optional<int> num;
    QString firstName;
    QString lastName;
    QString level;
    std::optional<double> score;
    bool changed = false;
    std::array<std::optional<double>, 7> judges;
    std::optional<double> adjust;
    std::optional<double> start;
    std::optional<double> bScore;
    std::optional<double> dBonus;
    std::optional<double> eBonus;
};

// Stores `score` as a new ScoreQueue row and returns its DataID. Throws
// DatabaseError when the row is refused (for example an unknown meet).
int QueueScore(QSqlDatabase& db, const QueuedScore& score);

} // namespace orvane
