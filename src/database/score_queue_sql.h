#pragma once
// The statements this program runs on the meet server's score queue
// (ScoreQueue, QueueDone, ScoreApps): what the pollers read and write, with
// every value bound.
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

// This program's number in the queue tables, and its ScoreApps name.
inline constexpr std::int32_t OrvaneAppID = 4;
inline constexpr const char* OrvaneAppName = "Orvane";

// A statement of the score queue with its values to bind in order.
struct QueueQuery {
    QString sql;
    QVariantList values;
};

// The queue query of all events of a side at once, as the pollers run it:
// for every event with a mark in `above` (the free events), its unconsumed
// rows above the mark, ordered by event, then DT, then DataID, with the
// columns of SideQueueColumn (RowKind 0); then one more row (RowKind 1) whose
// High is the highest DataID of the queue, read in the same statement; then,
// for each range of `swept`, one row per event (RowKind 2, with Event and
// DataID, Num 0 and Joined 1: not known) with the lowest DataID in the range
// this program has not consumed under the session choice (gymnast or not). A
// range every id of which this program consumed is not read at all. Values
// bound in order: the lowest mark, the known rows (see below), meet, event
// group, the sessions, event number and mark of events 1 to 6, the known
// rows again; then per range its bounds and length, its bounds, meet, event
// group, the sessions, the known rows and its bounds again.
//
// The session condition is there only when the primary session is not
// empty; it then holds the primary and every non-empty additional session.
// Rows whose gymnast or gym is missing come back too (column Joined 0):
// they are never taken, but they hold the mark below them. Scores come back
// as the stored single-precision values.
//
// Only rows above a mark are read: the poller keeps a mark per side and
// event below which every row the query can match is already consumed, so
// a long meet's consumed rows are not read again (and a sweep below the
// marks lowers a mark again where that stops being so).
enum class SideQueueColumn {
    RowKind, // 0: a queue row; 1: the closing row with the queue's end; 2: a swept range's lowest unconsumed row;
             // 3 and 4: a checked row, recorded or not
    DataID,
    Event,
    EventID,
    Num,
    FName,
    LName,
    Level,
    Session,
    Changed,
    ShortName,
    DT,
    FirstSingle, // Score, Judge1..7, Adjust, Start, BScore, DBonus, EBonus as stored
    Joined = FirstSingle + 13,
    High,
};
// A range of DataIDs (first, second]; empty when second <= first.
using IdRange = std::pair<std::int64_t, std::int64_t>;
// The rows of the shown events in a range of DataIDs, to tell whether some
// other consumer records scores under this program's number: `events` holds
// the shown event numbers (0 for none).
struct RecordedCheck {
    IdRange range;
    std::array<int, 6> events {};
};
// Rows below the marks that the poller reads again by their DataIDs on every
// tick (rows no tick could take yet): at most this many per side, bound as
// one list of this length (unused places hold 0, which no row has), so the
// statement's text stays the same.
inline constexpr std::size_t KnownRowsRead = 96;
using KnownRows = std::array<std::int64_t, KnownRowsRead>;
// The unconsumed rows per event a swept range returns.
inline constexpr std::int64_t SweptRowsPerEvent = 1;
// `known` rows come back too (RowKind 0), under their event if it is read,
// whatever the marks; the swept ranges leave them out, so a known row does
// not hide an unconsumed row above it in the same range.
// With `check`, one more row per queue row of the meet, event group, session
// choice and shown events in check.range (gymnast or not), with DataID, Event
// and Num: RowKind 3 when QueueDone holds it under this program's number,
// RowKind 4 when not. Its values are bound after all the others: the range,
// meet, event group, the sessions and the six events.
QueueQuery BuildSideQueueQuery(std::int32_t meetID, std::int32_t eventID, const std::array<QString, 4>& sessions,
    const std::array<std::optional<std::int64_t>, 6>& above, const std::array<IdRange, 2>& swept = {},
    const KnownRows& known = {}, const std::optional<RecordedCheck>& check = std::nullopt);

// The ranges of `swept` alone, with columns Event, DataID, Joined and Num,
// `known` rows left out: as BuildSideQueueQuery reads them, or, with
// `perEvent` above 1, up to that many rows per event and range, those whose
// competitor joins a gymnast and gym first, then the lowest DataIDs (read
// through the whole range: for the find).
QueueQuery BuildQueueSweepQuery(std::int32_t meetID, std::int32_t eventID, const std::array<QString, 4>& sessions,
    const std::array<IdRange, 2>& swept, const KnownRows& known = {}, std::int64_t perEvent = SweptRowsPerEvent);

// The query that finds where the marks of a side's events belong within a
// range of DataIDs (above, upTo]: per event of the group, the lowest DataID
// in it this program has not consumed under the session choice (gymnast or
// not); values bound in order: the range, meet, event group, sessions, the
// range again.
QueueQuery BuildQueueMarkQuery(std::int32_t meetID, std::int32_t eventID, const std::array<QString, 4>& sessions,
    std::int64_t above, std::int64_t upTo);

// The queue rows `dataIDs` that this program has consumed, with the columns
// of SideQueueColumn (RowKind 0), where they belong to the meet, event group
// and sessions given (the session condition as in BuildSideQueueQuery); a
// row whose gymnast or gym is missing comes back with Joined 0. Values bound
// in order: the DataIDs, meet, event group, the sessions.
QueueQuery BuildRecordedRowsQuery(std::int32_t meetID, std::int32_t eventID, const std::array<QString, 4>& sessions,
    const std::vector<std::int64_t>& dataIDs);

// Makes sure ScoreApps has this program's row (4, "Orvane"), so QueueDone rows
// can refer to it. Raises DatabaseError on failure.
void EnsureScoreAppsRow(QSqlDatabase db);

} // namespace orvane
