#pragma once
// The score-queue pollers: every tick of a generator side takes, for each free
// event of the side, the oldest queue row this program has not consumed yet,
// keeps it in the event's live record, marks it consumed in QueueDone and puts
// it on the boards; a score stays at least Interval seconds, and a slot
// without a new score for IntervalMax seconds is blanked (and blanked again on
// every tick while it stays idle).
//
// The main window's timers drive Tick (Timer1Timer = side 1, Timer3Timer =
// side 2); tests call it directly with a clock of their own.
#include "database/score_queue_sql.h"
#include "display/event_slot_writer.h"
#include "display/generator_state.h"
#include "platform/errors.h"
#include "platform/tick_clock.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace orvane {

class BackgroundStatement;
class StatementCache;


struct DisplayContext;

// The writer that composes into a context's display image and sends the slot.
class CompositionWriter : public EventSlotWriter {
public:
    explicit CompositionWriter(DisplayContext& ctx)
        : ctx_(ctx)
    {
    }
    void SendEventScore(const TDisplay_Data& record, int side) override;
    void BlankEventScore(int event, int side) override;
    void SendNowUpLine(
        int event, int side, const QByteArray& number, const QByteArray& name, const QByteArray& team) override;
    void EmptyDisplaySlot(int slot, int side) override;

private:
    DisplayContext& ctx_;
};

// The operator's choices the pollers and Start read, kept current by the main
// window like GeneratorState (session boxes, row pause boxes, the meet, the
// timing settings).
struct SideChoices {
    // cboSession<k>, cboSession<k>x, y, z: the primary session box first.
    std::array<QString, 4> sessions;
    // chkPause<i><k>: event i's queue is held back.
    std::array<bool, 6> paused {};

    bool pause(int event) const { return event >= 1 && event <= 6 && paused[event - 1]; }
};

struct ScoringChoices {
    bool meetSelected = false; // the Meets dataset has a current record
    std::int32_t MeetID = 0; // the selected meet
    std::array<SideChoices, 2> sides;
    bool chkNCAA = false; // "NCAA Mode"
    bool chkPause = false; // "Pause Scoreboard Display"
    std::int32_t Interval = 60; // minimum display seconds
    std::int32_t IntervalMax = 180; // seconds until an idle slot is blanked
    std::int32_t CycleRate = 20; // NCAA rotation seconds

    SideChoices& side(int k) { return sides[k == 2 ? 1 : 0]; }
    const SideChoices& side(int k) const { return sides[k == 2 ? 1 : 0]; }
};

// The three read-only status edits of event row i of side k: "EditNum<i><k>",
// "EditScore<i><k>", "EditWait<i><k>".
struct RowStatus {
    QString EditNum; // competitor number
    QString EditScore; // score
    QString EditWait; // rows still waiting

    bool operator==(const RowStatus&) const = default;
};

// The generator status columns of both sides. The window binds `changed` and
// copies the row into its edits.
class GeneratorStatus {
public:
    const RowStatus& row(int event, int side) const { return rows_[side == 2 ? 1 : 0][event - 1]; }
    void set(int event, int side, const RowStatus& status);
    // Empties the 18 status edits of side 1 / side 2.
    void ClearGeneratorStatus1() { clearSide(1); }
    void ClearGeneratorStatus2() { clearSide(2); }

    std::function<void(int event, int side, const RowStatus& status)> changed;

private:
    void clearSide(int side);
    std::array<std::array<RowStatus, 6>, 2> rows_;
};

// A mark found afresh looks back over the newest MarkWindowRows ids only, so
// that finding it stays cheap in a long meet. What lies below is found by
// the side's find: where the meet server can run it, a statement on a
// connection of its own reads the whole queue below the marks while the
// window goes on (started at the end of the tick that found the marks, and
// taken at the end of the first tick after it has finished; it may take
// several seconds of the server's time in a long meet, and the ticks do not
// wait for it, but sweep in their own statement meanwhile). Every unconsumed row of the side's events it finds is kept
// by id, up to KeptRowsPerEvent per event, the lowest first, so the rows
// queued before Start come up from the second or third tick after it on
// (within FindTicks ticks at most), however old they are.
//
// Below the marks the poller also sweeps the queue, two ranges per tick of
// a bounded number of ids each, whatever the queue's length: one goes round
// the newest NearSweepWindow ids NearSweepIds at a time, the other round
// the whole queue in FarSweepTicks ticks, at most FarSweepIds at a time (a
// longer queue takes longer). Every row the sweep finds unconsumed below a
// mark (a late commit, a QueueDone row deleted to show a score again, a row
// moved into a shown event, a row whose gymnast was entered since), up to
// SweptRowsPerEvent per event and range, is kept like the find's, and the
// next tick reads it: within 11 ticks among the newest ids, and within 201
// ticks (about 13 minutes of 4-second ticks) anywhere in a queue of up to a
// million ids.
//
// A mark passes the rows no tick can take yet (no gymnast or gym, the event
// held back by its box or its pause), so that a tick reads about as much
// with such a row far below as without it. The kept rows of the free events
// are read again by their ids on every tick, HeldRowsPerEvent per event at
// most: those last seen with gymnast and gym first, then the oldest. So a
// backlog comes up in queue order, one row per display period of its event,
// and a row goes up as soon as it may (its gymnast entered, the event
// released), in queue order with the rows above the mark. A row the event
// could take that finds no room among the kept rows holds the mark below it
// instead; other rows past that number are left to the sweep.
inline constexpr std::int64_t MarkWindowRows = 4096;
inline constexpr std::size_t HeldRowsPerEvent = KnownRowsRead / 6;
inline constexpr std::size_t KeptRowsPerEvent = 256;
inline constexpr int FindTicks = 75;
inline constexpr std::int64_t NearSweepWindow = 10240;
inline constexpr std::int64_t NearSweepIds = 1024;
inline constexpr std::int64_t FarSweepTicks = 200;
inline constexpr std::int64_t FarSweepIds = 5120;
// Where the meet server can run it, a side's sweep runs on the find's
// connection while the window goes on: started at the end of a tick, its
// finds are kept at the end of the side's next tick (4 seconds later), and
// the tick after takes the rows (within 12 ticks among the newest ids,
// within 202 anywhere). That tick waits for it at most SweepWaitMs, once
// the server has answered its own statement and its scores are out. After a sweep that failed or
// was not done by then, the next SweepFallbackTicks ticks sweep in their own
// statement (so the rounds go on at their pace), and then the sweep's own
// connection is tried again. Without that connection the ticks sweep in
// their own statement all along, and there is no find: rows below the
// marks come up as the sweep finds them.
inline constexpr int SweepWaitMs = 1000;
inline constexpr int SweepFallbackTicks = 15;

// A score of a shown event that some other consumer recorded in QueueDone
// under this program's number (another copy of it showing the same events,
// say): it never reaches this copy's boards.
struct TakenElsewhereScore {
    std::int64_t dataID = 0;
    int side = 0;
    int event = 0; // 1 to 6 within the side's event group
    int num = 0; // competitor number
    bool operator==(const TakenElsewhereScore&) const = default;
};
// Each tick of a side looks at the rows of its shown events queued since
// the oldest one it saw unconsumed, among the newest TakenElsewhereWindow
// ids at most: a row recorded under this program's number that this
// program did not record is another consumer's. Rows queued before this
// program first started on the meet database (those of an earlier run of it
// among them) are not judged. A queue whose end goes down (put back from a
// backup) is judged afresh from its new end: the rows below it may be ones
// this program recorded before, and no longer remembers.
inline constexpr std::int64_t TakenElsewhereWindow = 2048;

// A tick could not write the QueueDone rows of the scores it took; none of
// those scores was shown.
class QueueWriteError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Seconds a statement of a tick waits for the meet server's answer (at
// most; the connection's own read time-out when that is shorter). Ticks run
// on the window's thread, and a tick's statements take milliseconds and
// wait for a lock one second at most. A statement left longer without an
// answer is stopped on the server when the server still answers a new
// connection at once (StopWaitMs): the tick then fails as an ordinary error
// and the next one tries again. A server that does not answer that either
// has stopped, and the program's lost-server handling takes over, sooner
// than with the connection's read time-out, which other statements keep.
inline constexpr int PollReadTimeoutSeconds = 2;

class ScorePoller {
public:
    ScorePoller(GeneratorState& state, ScoringChoices& choices, GeneratorStatus& status, EventSlotWriter& writer,
        TickClock clock = SteadyTickCount);

    ~ScorePoller();
    ScorePoller(const ScorePoller&) = delete;
    ScorePoller& operator=(const ScorePoller&) = delete;

    // The meet database (the connection the main window keeps open). What
    // this program knows of a queue's rows (the unshown scores, the rows it
    // recorded) stays with the meet database it was learnt on: the next
    // Restart tells whether the connection reaches that one again.
    void SetDatabase(QSqlDatabase db);

    // Scoring starts: the statements are prepared afresh and every queue
    // mark is found again from the queue on the next tick. On another meet
    // database than the last one (another server, or another database on
    // it) the unshown scores and what the second-copy check remembers are
    // forgotten; on the same one they stay. Raises DatabaseError.
    void Restart();

    // One poller tick of side k (1 or 2): pass 1 takes new scores, pass 2
    // sends, keeps and blanks. A database error raises DatabaseError and ends
    // the tick; the next tick starts afresh. A tick of a side that arrives
    // while one of the same side is still running (an error box's nested
    // event loop) is skipped.
    void Tick(int side);
    void Timer1Timer() { Tick(1); }
    void Timer3Timer() { Tick(2); }

    // Sets DisplayUntil and BlankAt of all twelve live records to 0
    // (main window creation; nothing else resets them).
    void ResetDisplayTimes();

    // The competitor numbers of event `event`'s unconsumed queue rows whose
    // competitor has no Gymnasts row, or whose gym is missing, in the order
    // of their DataIDs, as the side's last tick that read the event found
    // them (a tick reads only the events that are free; of the rows it
    // keeps below the event's mark and does not read, as they were last
    // seen). No tick takes such a row.
    const std::vector<int>& UnjoinedNumbers(int event, int side) const;
    // More such rows may wait than UnjoinedNumbers names: the event had
    // more rows below its mark than it keeps, or the queue below the marks
    // has not been read through since they were found.
    bool MoreUnjoined(int event, int side) const;

    // Waits up to `waitMs` for the side's statement on its own connection
    // (the find or the sweep), as the time between two ticks gives it; true
    // when none is running. For tests and benchmarks, whose ticks follow
    // each other at once.
    bool WaitForSweep(int side, int waitMs);

    // The scores of both sides taken for a slot that are, or may be,
    // recorded as consumed but have not been sent yet: a write whose answer
    // never came (a lost connection, an answer later than the read limit),
    // or a tick that ended before its scores went out. What a restart hands
    // on to the program it starts.
    std::vector<UnshownScore> UnshownScores() const;
    // Adds such scores (of the program before a restart), taken from the
    // queue of `place`: once Restart finds the connection on that same meet
    // database, the side's next tick sends each one it finds recorded under
    // this program's number to its slot, before any later row of its event
    // (one held by its event's pause or display box waits with it); the
    // others are the queue's, and taken from it as usual. On another meet
    // database Restart forgets them.
    void AddUnshownScores(const std::vector<UnshownScore>& scores, const MeetDatabasePlace& place);
    // The meet database the unshown scores and the second-copy check's
    // memory belong to: that of the last Restart, or of the scores added
    // since. None before either.
    const std::optional<MeetDatabasePlace>& Place() const { return place_; }
    // The scores of the shown events found recorded by another consumer
    // under this program's number since Start, in the order found. A score
    // is found once while this program stays on the server.
    const std::vector<TakenElsewhereScore>& TakenElsewhere() const { return takenElsewhere_; }

    // Runs in every tick between the queue's read and the QueueDone write
    // (tests change the database there as another program would).
    std::function<void()> betweenReadAndWrite;

private:
    // An unconsumed row below a mark, kept by id: its competitor number and
    // whether it joined a gymnast and gym when last seen.
    struct KeptRow {
        std::int64_t id = 0;
        int num = 0;
        bool joined = false;
    };
    // Below `above`, every row the queue query of one side and event can
    // match is consumed, or is one of `held` (rows found unconsumed, lowest
    // id first, at most KeptRowsPerEvent), or is left to the sweep (then
    // `passed`). Valid for the conditions it was derived under.
    struct QueueMark {
        bool valid = false;
        std::int32_t meetID = 0;
        std::int32_t eventID = 0;
        std::array<QString, 4> sessions;
        std::int64_t above = 0;
        std::vector<KeptRow> held;
        bool passed = false;
    };
    // A row a find or sweep found unconsumed.
    struct FoundRow {
        int event = 0;
        KeptRow row;
    };
    // The ids of the held rows of `mark` a tick reads.
    static std::vector<std::int64_t> readRows(const QueueMark& mark);
    // Forgets the marks, sweeps and statements of the run so far.
    void forgetRun();
    // Makes `place` the meet database of what the poller knows of a queue,
    // forgetting what it knew of another one.
    void moveTo(const MeetDatabasePlace& place);
    // The second-copy check starts again from the queue's end `end`: rows
    // up to it are not judged.
    void checkAfresh(std::int64_t end);
    void pass1(int side);
    // Whether the event's rows wait in the queue, like those of an event
    // held back by its box or its pause: its box is cleared, its row paused,
    // or it has no display slot now (the boards are full).
    bool heldBack(int event, int side) const;
    // Writes the QueueDone rows of `dataIDs` and returns those written:
    // rows deleted or consumed meanwhile by another writer are left out. Any
    // other failure raises QueueWriteError with nothing written, or, once
    // some rows were written one by one, is left in `failure`.
    // `unanswered` is the row whose write met a failure the server did not
    // answer: it may be written. A row another writer recorded under this
    // program's number goes to `elsewhere`.
    std::vector<std::int64_t> markConsumed(const std::vector<std::int64_t>& dataIDs, std::exception_ptr& failure,
        std::optional<std::int64_t>& unanswered, std::vector<std::int64_t>& elsewhere);
    void noteTakenElsewhere(const TakenElsewhereScore& score);
    // The side's unshown scores its free events can show now: those found
    // recorded; the others are forgotten (the queue has them) unless their
    // event holds them back.
    std::array<std::optional<TDisplay_Data>, 6> recordedUnshown(int side);
    // The ranges the side's next sweep reads: near, far.
    std::array<IdRange, 2> nextSweepRanges(int side);
    // The highest mark of the side's events (0: none holds).
    std::int64_t marksTop(int side) const;
    // The held rows of the side's events whose marks hold (of the free
    // events only, with `onlyFree`), for the statements to read or leave out.
    KnownRows knownRows(int side, bool onlyFree) const;
    // The side's find and sweep on their own connection, started at the end
    // of a tick.
    struct Sweep {
        std::unique_ptr<BackgroundStatement> statement;
        bool started = false; // not taken yet
        bool finding = false; // the statement started is the find
        bool findWanted = false; // the marks were found afresh: the next statement is the find
        int findTicks = 0; // the ticks the find has run so far
        int inlineTicks = 0; // the next ticks that sweep in their own statement
        // The choices and ranges it was started with.
        std::int32_t meetID = 0;
        std::int32_t eventID = 0;
        std::array<QString, 4> sessions;
        std::array<IdRange, 2> ranges {};
    };
    // Takes the side's sweep started at the end of its last tick into the
    // marks.
    void takeSweep(int side);
    void startSweep(int side);
    // Keeps the rows a sweep found below the marks of the side, and goes on
    // after its ranges; or, after the find, the rows it found.
    void applySweep(int side, const std::vector<FoundRow>& found, const std::array<IdRange, 2>& ranges, bool find);
    void pass2(int side);
    std::int64_t now() const { return clock_(); }
    StatementCache& statements();

    GeneratorState& state_;
    ScoringChoices& choices_;
    GeneratorStatus& status_;
    EventSlotWriter& writer_;
    TickClock clock_;
    QSqlDatabase db_;
    std::array<bool, 2> ticking_ {};
    std::unique_ptr<StatementCache> statements_;
    std::array<std::array<QueueMark, 6>, 2> marks_ {};
    // The highest DataID of the queue at the side's previous tick: rows up
    // to it have had a whole tick to be committed, so a mark may pass them.
    std::array<std::int64_t, 2> settledHigh_ {};
    // Where the side's sweeps below the marks go on: near the queue's end,
    // and over the whole queue.
    std::array<std::int64_t, 2> nearNext_ {};
    std::array<std::int64_t, 2> farNext_ {};
    std::array<Sweep, 2> sweeps_;
    std::array<std::array<std::vector<int>, 6>, 2> unjoined_ {};
    std::array<std::array<bool, 6>, 2> moreUnjoined_ {};
    // Per side: every unconsumed row below the marks has been looked at
    // since they were found (by the find, or a whole round of the sweep),
    // and where the round of the sweep began.
    std::array<bool, 2> belowRead_ {};
    std::array<bool, 2> roundFromBottom_ {};
    // The side whose last tick waited for a lock to no avail, while the
    // other side has not ticked since (0: none).
    int lockWaited_ = 0;
    // Per side: its last tick met a lock and did not go through; its ticks
    // wait for no lock until one does.
    std::array<bool, 2> lockWaitsOff_ {};
    // Per side and event, the DataID of the score UnshownScores names.
    std::array<std::array<std::optional<std::int64_t>, 6>, 2> unshown_ {};
    // The meet database that unshown_, ownSince_, recorded_ and
    // knownElsewhere_ are of.
    std::optional<MeetDatabasePlace> place_;
    // The queue's end when this program first started on the meet database
    // (or when the end last went down there): rows up to it may have been
    // recorded by an earlier run of it, or be others than it recorded.
    std::optional<std::int64_t> ownSince_;
    // The highest queue end seen there since: an end lower than it is a
    // queue put back from a backup (or its newest rows deleted).
    std::int64_t queueEnd_ = 0;
    // The rows this program recorded in QueueDone on the server (or may
    // have: a write whose outcome is unknown), within the checked window.
    std::set<std::int64_t> recorded_;
    std::set<std::int64_t> knownElsewhere_;
    std::vector<TakenElsewhereScore> takenElsewhere_;
    // Per side: every row of the shown events up to it has been checked.
    std::array<std::int64_t, 2> checkedUpTo_ {};
};

} // namespace orvane
