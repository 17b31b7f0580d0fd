#pragma once
// The result-screen cycle of the results window: after "Start" it steps, one
// timer tick at a time, through the queued result screens of the four boards
// (leader boards 1 to 3 and the NCAA matrix as board 4). Each board runs
// round and round through its own queue lines in queue order; every step
// shows the board's next page of lines and sends its area of the display
// image to the chosen output. A screen is ranked afresh from the database
// when its turn comes, so a board with one screen follows new scores.
//
// The window binds its controls through ResultCycleHost and registers
// Timer1() with the server connection, so a lost connection stops it.
#include "display/display_image.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>
#include <array>
#include <optional>

#include "display/board_output.h"
#include "results/result_lines.h"

namespace orvane {

struct DisplayContext;

// What the cycle reads from and sets on the results window.
class ResultCycleHost {
public:
    virtual ~ResultCycleHost() = default;
    // The queue (lstQueue): its lines, and their selection.
    virtual int QueueCount() = 0;
    virtual QString QueueLine(int index) = 0;
    virtual void SetQueueLineSelected(int index, bool selected) = 0;
    // "Leader Lines" (spinLeaderLines, 4 to 8), read for every page.
    virtual int LeaderLines() = 0;
    // "Time between result screens" (spinTime, 5 to 99 seconds), read at
    // "Start".
    virtual int IntervalSeconds() = 0;
    // The output the main window has chosen, read for every send.
    virtual BoardOutput& Output() = 0;
    // "Start" re-reads the Host table (its place numbering is used by the
    // loaders).
    virtual void RereadHost() = 0;
    // Running: disable spinTime, btnStart, btnAdd, btnRemove, btnClear,
    // btnClose, lstQueue, sbtnUp, sbtnDown and enable btnStop. Not running:
    // the reverse for all but the move buttons, then UpdateMoveButtons.
    virtual void SetCycleRunning(bool running) = 0;
};

// The record of the Events table the NCAA matrix headers come from.
struct EventsLookRecord {
    int NumEvents = 0;
    std::array<QString, 6> Event; // Event1..Event6
    std::array<QString, 6> Short; // Ev1Short..Ev6Short
};
// Reads event group `eventId` of the meet database; nullopt when it has none.
// Throws DatabaseError when the query fails.
std::optional<EventsLookRecord> ReadEventsLook(const QSqlDatabase& meetDatabase, int eventId);

// The board of a queue line: field 1 as an integer, 1 when not a number.
int QueueItemBoard(const QString& item);
// The second title of an event or all-around screen: "ALL-AROUND" for the
// label "AA" (any case), else the label upper-cased.
QString EventScreenTitle2(const QString& label);

// Writing the image areas of the cycle into `image` (every field through
// PutImageField: shorter texts padded with spaces, longer ones cut).
// Leader board b (1..3): title 1 (20) and title 2 (10).
void PutLeaderBoardTitles(DisplayImageBytes& image, int board, const QString& title1, const QString& title2);
// Line slot k (1..8) of leader board b: place, name, team cell k of the
// board's team column and score; a null `line` blanks all four. On a team
// screen the team name stands in the name field too.
void PutLeaderBoardLine(DisplayImageBytes& image, int board, int k, const TResData* line, bool teamScreen);
// NCAA matrix header i (1..6): event title (6) and short name (2).
void PutNcaaMatrixHeader(DisplayImageBytes& image, int i, const QString& title, const QString& shortName);
// NCAA matrix row k (1..8): place, team, total and six event scores (an
// event score "0.000" shows blank); a null `line` blanks the row.
void PutNcaaMatrixRow(DisplayImageBytes& image, int k, const TResData* line);

class ResultCycle : public QObject {
    Q_OBJECT
public:
    static constexpr int BoardCount = 4;
    static constexpr int MatrixBoard = 4;
    static constexpr int MinIntervalSeconds = 5;
    static constexpr int MaxIntervalSeconds = 99;
    // The error text of a failed send.
    static constexpr const char* SendErrorText = "Error sending event score";

    // `engine` builds the screens into its ResultLines; `context` gives the
    // meet database (the NCAA matrix headers). Neither is owned.
    ResultCycle(ResultsEngine& engine, ResultsContext& context, ResultCycleHost& host, DisplayContext& display,
        QObject* parent = nullptr);

    // The cycle timer (objectName "Timer1"); its timeout runs Timer1Timer.
    QTimer* Timer1() { return &timer_; }
    // Between "Start" and "Stop".
    bool Running() const { return running_; }
    // The last stop came from a step that lost the connection to the meet
    // server (not from the operator): what ran is to run again after the
    // restart.
    bool StoppedByLostConnection() const { return stoppedByLoss_; }

    // "Start": nothing with an empty queue; otherwise the running state, every
    // board from its first queue line, the timer at the interval.
    void btnStartClick();
    // "Stop": the timer off, the queue editable again; the boards keep what
    // they show.
    void btnStopClick();
    // One step: every board with queue lines shows its next page. An
    // exception (a database error, a non-numeric field) ends the step, stops
    // the cycle as "Stop" does, and goes on to the caller.
    void Timer1Timer();
    // "Clear": blanks the titles and the first LeaderLines() line slots of
    // leader boards 1 to 3 and sends them as cleared boards (the Xpression
    // rows stay as they are).
    void btnClearClick();

    // The cycle state of board b (1..4).
    int CurrentItem(int b) const { return state_[idx(b)].CurrentItem; }
    int NextItem(int b) const { return state_[idx(b)].NextItem; }
    bool NeedLoad(int b) const { return state_[idx(b)].NeedLoad; }
    int LinePos(int b) const { return state_[idx(b)].LinePos; }

private:
    struct BoardState {
        int CurrentItem = -1;
        int NextItem = -1;
        bool NeedLoad = true;
        int LinePos = 0;
    };
    static std::size_t idx(int b) { return std::size_t(b - 1); }

    int firstItemOf(int b, int from, int to);
    void stepBoard(int b);
    void showLeaderBoard(int b, const QString& title1, const QString& title2, bool teamScreen);
    void showNcaaMatrix(int eventGroup);
    void sendLeaderBoard(int b);
    void sendNcaaMatrix();
    int leaderLines();

    ResultsEngine& engine_;
    ResultsContext& context_;
    ResultCycleHost& host_;
    DisplayContext& display_;
    QTimer timer_;
    bool running_ = false;
    bool stoppedByLoss_ = false;
    std::array<BoardState, BoardCount> state_ {};
};

} // namespace orvane
