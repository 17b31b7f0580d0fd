#pragma once
// Ranking of individual gymnasts: score rounding, the small list helpers the
// team ranking and the result lines share, the compare functions and the
// carried tie-state machine, and TEventTieBreak, which ranks one meet's
// gymnasts for one event or the all-around from the local copy table.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "database/statement.h"
#include "database/sql_text.h"

namespace orvane {

class CopiedValues;

// A score rounded to three decimals, half away from zero, the way the format
// "##0.000" writes it and parses back. Equal three-decimal texts give the
// identical double, so rounded scores compare exactly.
double Round3(double value);

// The score as the boards write it: "#0.000".
QString FormatScore3(double value);
// The same text as Latin-1 into `buf` (512 bytes hold any value), with its
// length returned.
qsizetype FormatScore3(double value, char* buf, std::size_t size);

// Sorts values[0..high] largest first, in place.
void SortScoresDescending(double* values, int high);

// True when a[k] == b[k] for every k in 0..count-1 (true for count <= 0).
bool SameScores(const double* a, const double* b, int count);

// One ranked gymnast. TB holds the tie-break vector; TB[0] is its first
// element. Every key is compared larger first.
struct TTieBreakRec {
    int Num = -1;
    double AA = 0;
    double Final = 0;
    std::array<double, 18> TB {};
    QString Mark;
    int TieState = 0;
    // The rowid of the record's row, when the ranking read its values from
    // rows held in memory.
    qint64 RowId = 0;
};

// One key compared larger first: 1 when `a` belongs after `b`, -1 before, 0
// when equal (or not comparable).
template<typename T> int CompareDesc(T a, T b)
{
    if (a > b)
        return -1;
    if (a < b)
        return 1;
    return 0;
}

// Compare functions: 1 when `a` belongs after `b`, -1 before, 0 when equal.
int CompareFinalThenAA(const TTieBreakRec& a, const TTieBreakRec& b);
int CompareFinalThenTieBreak(const TTieBreakRec& a, const TTieBreakRec& b);
int CompareAAThenTieBreak(const TTieBreakRec& a, const TTieBreakRec& b);

// The carried tie state. For each record in sorted order the state of the
// previous record is carried (a positive state turns negative, a negative one
// to 0) and then set from the comparison with the next record: equal score
// makes it 1 (3 after a 2 or -2), an unbroken tie (the tie-break cannot part
// them) makes it 2.
int CarryTieState(int state);
int NextTieState(int carried, bool sameScore, bool unbroken);
// " " for 0; "T" for 1, -1, -3; "*" for 2, -2, 3.
QString TieMark(int state);

// Ranks the gymnasts of one meet for one event or the all-around.
class TEventTieBreak {
public:
    TEventTieBreak() = default;

    // The database the ranking's statement runs on, and how its rows are read.
    void SetQueryDatabase(const QSqlDatabase& database, RowPath path = RowPath::Fastest)
    {
        database_ = database;
        path_ = path;
    }

    // Kind "E" (event `Event`) or "A" (all-around, Event -1). Gyms, Sessions
    // and Levels are the item's list texts (plain gym ids; quoted session
    // codes and levels), the birthday lists "yyyy-mm-dd" dates paired item by
    // item; empty means no filter. Every value is bound as a parameter.
    // With `values`, the rows' values held in memory by rowid (the fields
    // of EventRankingFields), the statement on the table only selects and
    // filters the rows.
    void BuildEventRanking(const QString& Kind, int MeetID, int EventGroup, int Event, int TwoScoreEvent,
        const QString& Gyms, const QString& Sessions, const QString& Levels, const QString& LatestBirthdays,
        const QString& EarliestBirthdays, bool NCAA, bool UseTieBreak, bool RequireSecondAttempt,
        bool IncludeExhibition, const CopiedValues* values = nullptr);

    // The query BuildEventRanking runs, as lines with their bound values. It
    // selects the columns this ranking uses (EventRankingFields); with
    // `rowIdsOnly`, as BuildEventRanking with `values` runs it, only the
    // rows' rowids, the rows' values then coming from `values`.
    SqlText EventRankingSql(const QString& Kind, int MeetID, int EventGroup, int Event, int TwoScoreEvent,
        const QString& Gyms, const QString& Sessions, const QString& Levels, const QString& LatestBirthdays,
        const QString& EarliestBirthdays, bool NCAA, bool UseTieBreak, bool RequireSecondAttempt,
        bool IncludeExhibition, bool rowIdsOnly = false) const;

    // The fields a ranking reads from every row (and only those: a column
    // it does not use would only cost).
    static QStringList EventRankingFields(
        const QString& Kind, int Event, int TwoScoreEvent, bool UseTieBreak, bool RequireSecondAttempt);

    // The last ranking, best first.
    std::vector<TTieBreakRec> Recs;
    QString TableName = QStringLiteral("OVMRGymnasts");

private:
    QSqlDatabase database_;
    RowPath path_ = RowPath::Fastest;
};

// Marks the records of a sorted individual ranking (Kind "E" or "A").
void MarkEventTies(std::vector<TTieBreakRec>& recs, bool allAround, bool useTieBreak);

} // namespace orvane
