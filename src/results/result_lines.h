#pragma once
// Result lines: turns a queue item into the numbered lines of its board.
// Single-meet event and all-around screens and team screens are ranked on the
// local copy of the meet's gymnasts; combined screens over two to four meets
// are ranked on the meet server. The results window hands the engine its
// surroundings through ResultsContext and only binds its controls.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

#include "results/local_copy.h"
#include "results/queue_item.h"
#include "results/team_tie_break.h"
#include "results/tie_break.h"

namespace orvane {

// One displayed result line. Score is right-aligned in 7 characters.
struct TResData {
    QString Place;
    QString Name;
    QString Team;
    std::array<QString, 6> Events;
    QString Score;
};

// The name formats of the results window, by index.
enum class NameFormat { FirstLast = 0, LastCommaFirst = 1, InitialLast = 2, Last = 3 };
QString FormatName(int nameFormat, const QString& first, const QString& last);

// A score as a line shows it: "#0.000" put through "%7.7s".
QString LineScore(double score);

// What the engine reads from its surroundings. The two databases are read
// when a build starts; the name format is read again for every line, so a
// change shows on the next screen built.
class ResultsContext {
public:
    virtual ~ResultsContext() = default;
    // The meet database on the meet server.
    virtual QSqlDatabase MeetDatabase() = 0;
    // The program's local in-memory database (SQLite ":memory:").
    virtual QSqlDatabase LocalDatabase() = 0;
    // The index of the name display format (0 "First Last" .. 3 "Last").
    virtual int NameFormatIndex() = 0;
    // The place-numbering variant ("1", "3", "4" or anything else for dense
    // numbering) is Host.TieBreak of the meet database, read by the engine
    // for every screen built, in the same statement as the screen's other
    // small tables. A value given here is used instead (asked once for each
    // screen built).
    virtual std::optional<QString> HostTieBreakOverride() { return std::nullopt; }
};

// Reads Host.TieBreak (the first record of Host); empty when there is none.
QString ReadHostTieBreak(const QSqlDatabase& meetDatabase);

// The place numbering of individual lines. Feed the ranked lines in order;
// Next() returns false when the places limit ends the screen.
class PlaceNumbering {
public:
    PlaceNumbering(bool faCannotPlace, int placesLimit)
        : fa_(faCannotPlace)
        , limit_(placesLimit)
    {
    }
    bool Next(double score, bool usCitizen, int tieState, const QString& mark, const QString& hostTieBreak);
    // After Next(): the line's place; call Done() once the line is made.
    int Place() const { return place_; }
    void Done(double score, bool usCitizen)
    {
        prevScore_ = score;
        prevCitizen_ = usCitizen;
    }

private:
    bool fa_;
    int limit_;
    int count_ = 0;
    int place_ = 0;
    double prevScore_ = 0;
    bool prevCitizen_ = true;
    bool tieCitizen_ = false;
    int prevTieState_ = 0;
};

// The place numbering of team lines. Next() returns false when the places
// limit ends the screen (tested on every line).
class TeamPlaceNumbering {
public:
    explicit TeamPlaceNumbering(int placesLimit)
        : limit_(placesLimit)
    {
    }
    bool Next(double total, int tieState, const QString& mark, const QString& hostTieBreak);
    int Place() const { return place_; }

private:
    int limit_;
    int count_ = 0;
    int place_ = 0;
    double prevTotal_ = 0;
    int prevTieState_ = 0;
};

// One gymnast of a combined ranking over several meets.
struct TMultiMeetRec {
    int Num = -1;
    double ScoreAA = 0;
    double Score = 0;
    std::array<double, 18> TB {};
};

class ResultsEngine {
public:
    explicit ResultsEngine(ResultsContext& context);

    // Builds the lines of an event or all-around item into its board's list:
    // one meet (field 16 "-1") on the local copy, else combined over the meets.
    void LoadResultScreen(const QString& item);
    // Builds the lines of a team item into its board's list.
    void BuildTeamResults(const QString& item);

    void BuildEventResults(const EventItem& item);
    void BuildMultiMeetResults(const EventItem& item);

    // The combined-results query for an item, as lines and bound values;
    // with `withHost` its last column is Host.TieBreak.
    static SqlText MultiMeetSql(
        const EventItem& item, const QSqlDatabase& meetDatabase, bool withHost = true, RowPath path = RowPath::Fastest);

    // How the screens' rows travel (the fastest ways unless a test compares).
    void SetRowPaths(RowPaths paths) { paths_ = paths; }

    // The lines of boards 1 to 4 (index 0 is board 1).
    std::array<QList<TResData>, 4> ResultLines;

    TEventTieBreak EventRanking;
    TTeamTieBreak TeamRanking;

private:
    QList<TResData>& board(int b);

    ResultsContext& context_;
    RowPaths paths_;
};

} // namespace orvane
