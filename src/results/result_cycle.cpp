/*
 * Steps the result screens of the four boards on a timer and writes each page into the shared
 * display image before sending it. "Start" resets every board's state to its first queue line, and
 * each tick then runs stepBoard for boards 1 to 4 in order. A board moves to its next queue line
 * only once its lines are used up. On that move the engine rebuilds the screen into its
 * ResultLines, and the board then pages through those lines across ticks. The free Put* functions
 * write single fields and are shared with "Clear".
 */
#include "results/result_cycle.h"

#include "database/server_list.h"
#include "database/statement.h"
#include "display/device_link.h"
#include "display/display_context.h"
#include "display/display_image.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/slot_guard.h"
#include "results/queue_item.h"

#include <algorithm>

namespace orvane {

namespace {

// Offsets the field from the block base and converts the text to Win-1252, so every writer below
// except the team cell goes through here.
void put(DisplayImageBytes& image, int base, ImageField field, const QString& text)
{
    PutImageField(image, layout::At(base, field), ToWin1252(text));
}

} // namespace

// Events columns 1..6 are the titles and 7..12 the short names, so event i (0-based) reads
// text(1+i) and text(7+i); for i=2 that is Event3 at column 3 and Ev3Short at column 9.
std::optional<EventsLookRecord> ReadEventsLook(const QSqlDatabase& meetDatabase, int eventId)
{
    // One round trip through the client library (see Statement).
    Statement query(meetDatabase,
        {{QStringLiteral("select NumEvents, Event1, Event2, Event3, Event4, Event5, Event6, "
                         "Ev1Short, Ev2Short, Ev3Short, Ev4Short, Ev5Short, Ev6Short "
                         "from Events where EventID = ?")},
            {eventId}},
        QStringLiteral("Query failed"));
    // Only the first row is read; an EventID with no row gives nullopt, and showNcaaMatrix then
    // blanks all six headers.
    if (!query.next())
        return std::nullopt;
    EventsLookRecord record;
    // NumEvents is not range-checked here; showNcaaMatrix uses it only as a bound on 1..6, so 9
    // shows six headers and 0 or less shows none.
    record.NumEvents = int(query.integer(0));
    for (int i = 0; i < 6; ++i) {
        record.Event[std::size_t(i)] = query.text(1 + i);
        record.Short[std::size_t(i)] = query.text(7 + i);
    }
    return record;
}

int QueueItemBoard(const QString& item)
{
    // A line whose board field is unreadable therefore counts as board 1's in firstItemOf.
    return ItemIntDefault(GetItemField(item, 1), 1);
}

QString EventScreenTitle2(const QString& label)
{
    const QString upper = UpperAscii(label);
    // The label is compared after upper-casing, so "aa" or "Aa" become "ALL-AROUND" too.
    return upper == QLatin1String("AA") ? QStringLiteral("ALL-AROUND") : upper;
}

void PutLeaderBoardTitles(DisplayImageBytes& image, int board, const QString& title1, const QString& title2)
{
    const int base = layout::LeaderBoardBlock(board);
    put(image, base, layout::board::Title1, title1);
    put(image, base, layout::board::Title2, title2);
}

void PutLeaderBoardLine(DisplayImageBytes& image, int board, int k, const TResData* line, bool teamScreen)
{
    // Place, name and score are offsets within line k of the board's block, but the team cell has
    // its own absolute position from LeaderTeamCell, so it is written with PutImageField directly
    // instead of through put.
    const int base = layout::LeaderBoardBlock(board) + layout::board::Line(k);
    const ImageField teamCell {layout::LeaderTeamCell(board, k), layout::LeaderTeamCellSize};
    // Blanking slots past the last line keeps the previous page's text from staying on the board.
    if (!line) {
        put(image, base, layout::board::Place, QString());
        put(image, base, layout::board::Name, QString());
        PutImageField(image, teamCell, "");
        put(image, base, layout::board::Score, QString());
        return;
    }
    put(image, base, layout::board::Place, line->Place);
    // A team screen shows the team in both the name field and the team cell.
    put(image, base, layout::board::Name, teamScreen ? line->Team : line->Name);
    PutImageField(image, teamCell, ToWin1252(line->Team));
    put(image, base, layout::board::Score, line->Score);
}

void PutNcaaMatrixHeader(DisplayImageBytes& image, int i, const QString& title, const QString& shortName)
{
    const int base = layout::NcaaMatrixBase + layout::matrix::Header(i);
    put(image, base, layout::matrix::HeaderTitle, title);
    put(image, base, layout::matrix::HeaderShortName, shortName);
}

void PutNcaaMatrixRow(DisplayImageBytes& image, int k, const TResData* line)
{
    const int base = layout::NcaaMatrixBase + layout::matrix::Row(k);
    put(image, base, layout::matrix::Place, line ? line->Place : QString());
    put(image, base, layout::matrix::Team, line ? line->Team : QString());
    put(image, base, layout::matrix::Total, line ? line->Score : QString());
    for (int i = 1; i <= 6; ++i) {
        QString score;
        // Only the exact text "0.000" is blanked; a null line leaves all six scores blank while
        // its place, team and total are blank too.
        if (line && line->Events[std::size_t(i - 1)] != QLatin1String("0.000"))
            score = line->Events[std::size_t(i - 1)];
        put(image, base, layout::matrix::EventScore(i), score);
    }
}

ResultCycle::ResultCycle(
    ResultsEngine& engine, ResultsContext& context, ResultCycleHost& host, DisplayContext& display, QObject* parent)
    : QObject(parent)
    , engine_(engine)
    , context_(context)
    , host_(host)
    , display_(display)
    , timer_(this)
{
    timer_.setObjectName(QStringLiteral("Timer1"));
    // This interval only holds until "Start", which sets it from the host's spin value.
    timer_.setInterval(MinIntervalSeconds * 1000);
    ConnectGuarded(&timer_, &QTimer::timeout, this, &ResultCycle::Timer1Timer);
}

// Clamping to 0..LeaderLineCount keeps a spin value outside that range from writing past the
// board's line slots.
int ResultCycle::leaderLines()
{
    // The ninth line position of a board is never written.
    return std::clamp(host_.LeaderLines(), 0, layout::LeaderLineCount);
}

int ResultCycle::firstItemOf(int b, int from, int to)
{
    // Both ends are inclusive; when from is greater than to, the loop does not run and the result
    // is -1.
    for (int i = from; i <= to; ++i) {
        if (QueueItemBoard(host_.QueueLine(i)) == b)
            return i;
    }
    return -1;
}

void ResultCycle::btnStartClick()
{
    const int count = host_.QueueCount();
    // An empty queue does not even enter the running state, so the controls stay enabled.
    if (count <= 0)
        return;
    // Clear the loss flag so a restart after a lost connection is not reported as another loss.
    stoppedByLoss_ = false;
    host_.SetCycleRunning(true);
    host_.RereadHost();
    for (int i = 0; i < count; ++i)
        host_.SetQueueLineSelected(i, false);
    // NeedLoad makes the first tick build a screen; CurrentItem equals NextItem, so that tick
    // deselects and reselects the same line and searches onward from it. A board with no lines
    // gets -1 and is skipped for the whole run.
    for (int b = 1; b <= BoardCount; ++b) {
        BoardState& s = state_[idx(b)];
        s.NeedLoad = true;
        s.LinePos = 0;
        s.NextItem = firstItemOf(b, 0, count - 1);
        s.CurrentItem = s.NextItem;
    }
    // For example, 3 becomes 5 and 120 becomes 99.
    const int seconds = std::clamp(host_.IntervalSeconds(), MinIntervalSeconds, MaxIntervalSeconds);
    timer_.setInterval(seconds * 1000);
    // Set before the timer starts because Timer1Timer restarts the timer only while running_
    // holds.
    running_ = true;
    timer_.start();
}

void ResultCycle::btnStopClick()
{
    // An operator stop is not a lost connection; Timer1Timer sets the flag again after calling
    // this, when that applies.
    stoppedByLoss_ = false;
    timer_.stop();
    running_ = false;
    host_.SetCycleRunning(false);
}

void ResultCycle::Timer1Timer()
{
    // Off for the whole step, so no step starts while a message box of a
    // sender or a loader is open; an exception leaves it off.
    timer_.stop();
    try {
        // Boards are stepped in order, so an exception on board 2 leaves boards 3 and 4 unstepped
        // on that tick.
        for (int b = 1; b <= BoardCount; ++b)
            stepBoard(b);
    } catch (...) {
        // A screen that cannot be built (a database error, an item field
        // that is not a number) stops the cycle as "Stop" does: the queue is
        // editable again and "Start" begins anew.
        btnStopClick();
        // Set after btnStopClick, because btnStopClick clears it.
        stoppedByLoss_ = IsConnectionLost(std::current_exception());
        throw;
    }
    // A "Stop" that came while the step ran (a message box lets events
    // through) must not be undone.
    if (running_)
        timer_.start();
}

// Example: board 1's lines are at queue indices 0 and 3 out of 5. The first advance keeps 0 and
// finds 3 as next. The advance after that makes 3 current, finds nothing in 4..4, then wraps to
// 0..3 and finds 0. A board with one line wraps back to that same line, so it is rebuilt on each
// advance.
void ResultCycle::stepBoard(int b)
{
    BoardState& s = state_[idx(b)];
    if (s.NextItem == -1)
        return;

    // Taken before NeedLoad is cleared: the screen is built only on the tick that moves to a new
    // item, and later ticks page through the lines already built.
    const bool advance = s.NeedLoad;
    if (advance) {
        s.LinePos = 0;
        host_.SetQueueLineSelected(s.CurrentItem, false);
        s.CurrentItem = s.NextItem;
        host_.SetQueueLineSelected(s.CurrentItem, true);
        // Searched over the whole queue, so lines added while running join in.
        int next = firstItemOf(b, s.CurrentItem + 1, host_.QueueCount() - 1);
        if (next == -1)
            next = firstItemOf(b, 0, s.CurrentItem);
        s.NextItem = next;
        s.NeedLoad = false;
    }

    const QString item = host_.QueueLine(s.CurrentItem);
    // Field 2 is the title, field 3 the kind, and field 4 the label. For a team line the label
    // must be the event group number, which showNcaaMatrix uses to read the headers.
    const QString title = GetItemField(item, 2);
    const bool team = GetItemField(item, 3) == QLatin1String("Team");
    const QString label = GetItemField(item, 4);
    int eventGroup = 0;
    bool ncaaGrid = false;
    if (team) {
        eventGroup = StrictItemInt(label);
        // The NCAA grid needs both fields 14 and 18 set.
        ncaaGrid = ItemFlag(GetItemField(item, 14)) && ItemFlag(GetItemField(item, 18));
    }

    if (advance) {
        // The builders write into the ResultLines entry of the item's own board field, which
        // matched b in firstItemOf.
        if (team)
            engine_.BuildTeamResults(item);
        else
            engine_.LoadResultScreen(item);
    }

    if (team && ncaaGrid)
        showNcaaMatrix(eventGroup);
    else if (b <= layout::LeaderBoardCount) {
        if (team) {
            // Without a title a team screen shows "Team Results" over a blank second title; with
            // one, it shows the title over "TEAM RANK".
            if (title.isEmpty())
                showLeaderBoard(b, QStringLiteral("Team Results"), QString(), true);
            else
                showLeaderBoard(b, title, QStringLiteral("TEAM RANK"), true);
        } else {
            showLeaderBoard(
                b, title.isEmpty() ? QStringLiteral("Event Results for:") : title, EventScreenTitle2(label), false);
        }
    } else {
        // Board 4 has no leader board: a screen other than the NCAA grid
        // there is passed over.
        s.LinePos = int(engine_.ResultLines[idx(b)].size());
    }

    if (s.LinePos >= engine_.ResultLines[idx(b)].size())
        s.NeedLoad = true;
}

void ResultCycle::showLeaderBoard(int b, const QString& title1, const QString& title2, bool teamScreen)
{
    BoardState& s = state_[idx(b)];
    const QList<TResData>& lines = engine_.ResultLines[idx(b)];
    PutLeaderBoardTitles(display_.image, b, title1, title2);
    const int n = leaderLines();
    // LinePos advances only as lines are written, so it carries the page position into the next
    // tick.
    for (int k = 1; k <= n; ++k) {
        if (s.LinePos < lines.size())
            PutLeaderBoardLine(display_.image, b, k, &lines[s.LinePos++], teamScreen);
        else
            PutLeaderBoardLine(display_.image, b, k, nullptr, teamScreen);
    }
    sendLeaderBoard(b);
}

void ResultCycle::showNcaaMatrix(int eventGroup)
{
    BoardState& s = state_[idx(MatrixBoard)];
    const QList<TResData>& lines = engine_.ResultLines[idx(MatrixBoard)];
    // The headers are read on every page, not only when a screen is built, so each tick costs one
    // database read here; a failed query throws into Timer1Timer.
    const std::optional<EventsLookRecord> group = ReadEventsLook(context_.MeetDatabase(), eventGroup);
    // An event group that is gone has no headers.
    const int numEvents = group ? group->NumEvents : 0;
    for (int i = 1; i <= 6; ++i) {
        if (i <= numEvents)
            PutNcaaMatrixHeader(display_.image,
                i, UpperAscii(group->Event[std::size_t(i - 1)]), UpperAscii(group->Short[std::size_t(i - 1)]));
        else
            PutNcaaMatrixHeader(display_.image, i, QString(), QString());
    }
    const int n = leaderLines();
    for (int k = 1; k <= n; ++k) {
        if (s.LinePos < lines.size())
            PutNcaaMatrixRow(display_.image, k, &lines[s.LinePos++]);
        else
            PutNcaaMatrixRow(display_.image, k, nullptr);
    }
    sendNcaaMatrix();
}

void ResultCycle::sendLeaderBoard(int b)
{
    // The output is fetched from the host on every send; a nonzero code shows an error, and the
    // cycle carries on.
    const std::int32_t code = host_.Output().SendLeaderBoard(b);
    if (code != 0)
        display_.link.ShowOutputError(QString::fromLatin1(SendErrorText), code);
}

void ResultCycle::sendNcaaMatrix()
{
    const std::int32_t code = host_.Output().SendNcaaMatrix();
    if (code != 0)
        display_.link.ShowOutputError(QString::fromLatin1(SendErrorText), code);
}

void ResultCycle::btnClearClick()
{
    // Only leader boards 1 to 3 are cleared, and board state is left alone, so a running cycle
    // rewrites them on its next tick.
    const int n = leaderLines();
    for (int b = 1; b <= layout::LeaderBoardCount; ++b) {
        PutLeaderBoardTitles(display_.image, b, QString(), QString());
        for (int k = 1; k <= n; ++k)
            PutLeaderBoardLine(display_.image, b, k, nullptr, false);
        const std::int32_t code = host_.Output().SendClearedLeaderBoard(b);
        if (code != 0)
            display_.link.ShowOutputError(QString::fromLatin1(SendErrorText), code);
    }
}

} // namespace orvane
