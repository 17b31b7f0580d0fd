/*
 * Fills the display image with sample data or test patterns, or blanks it, and then pushes it to
 * the chosen board output. ShowSample and ClearDisplay hold an OutputOpenScope for their whole run
 * and blank every image area first. They then write or clear the slots and send all leader boards
 * and the NCAA areas (ShowSample only in NCAA mode). Last they return the whole-image send's
 * result, which is the XML status caption or nothing. Test mode writes patterns built from slot or
 * board numbers, so positions and widths can be checked on the board. Sample mode uses the fixed
 * tables below, and the NCAA cells come from random draws.
 */
#include "display/clear_sample.h"

#include "display/board_output.h"
#include "display/display_context.h"
#include "display/device_link.h"
#include "display/display_image.h"
#include "display/field_format.h"
#include "display/now_up_messages.h"
#include "display/slot_composition.h"

#include <algorithm>
#include <chrono>

namespace orvane {

// Indexed by sample number minus one. sampleName pairs the first and last name at the same index,
// so sample n has one whole identity.
const std::array<const char*, 8> SampleFirstNames
    = {"Emma", "Olivia", "Sophia", "Ava", "Mia", "Isabella", "Charlotte", "Amelia"};
const std::array<const char*, 8> SampleLastNames
    = {"Lopez", "Bennett", "Carter", "Hughes", "Morales", "Sullivan", "Fischer", "Nakamura"};
const std::array<const char*, 8> SampleTeamNames
    = {"Lakeview", "Riverside", "Summit", "Harbor", "Cedar", "Northstar", "Granite", "Willow"};
const std::array<const char*, 6> SampleNcaaTeamNames
    = {"State University", "Tech Institute", "Coastal College", "Valley State", "Mountain U", "Capital College"};

// Read through sample(index) with index 1..8. Event slot n and leader-board line k show rows n and
// k.
const std::array<SampleScore, 8> SampleScores {{
    {16.25, 63.225, 39.225, 6.5, 9.85, 0.1, 0.1, -0.1},
    {16.0, 63.15, 39.15, 6.6, 9.4, 0.2, 0.2, 0.0},
    {15.525, 62.875, 38.875, 5.8, 9.725, 0.3, 0.3, 0.0},
    {15.475, 61.95, 37.95, 6.1, 9.675, 0.4, 0.4, -0.3},
    {15.325, 61.3, 37.3, 5.9, 9.425, 0.5, 0.5, 0.0},
    {15.1, 61.0, 37.0, 5.7, 9.4, 0.6, 0.6, 0.0},
    {15.0, 60.645, 36.645, 5.6, 9.4, 0.7, 0.7, 0.0},
    {14.875, 60.15, 35.15, 5.5, 9.375, 0.8, 0.8, 0.0},
}};

namespace {

using namespace layout;

const char* const Pattern = "-AbCdEfGhIjKlMnOpQrStUvWxYzAbCdEfGhIjK";

QByteArray num(int n)
{
    return QByteArray::number(n);
}

// Precondition: index is 1-based, 1..8, and maps to SampleScores[index - 1].
const SampleScore& sample(int index)
{
    return SampleScores[static_cast<std::size_t>(index - 1)];
}

QByteArray sampleName(DisplayContext& ctx, int index)
{
    const std::size_t i = static_cast<std::size_t>(index - 1);
    return FormatNowUpName(ctx.generator.NameFormat, SampleFirstNames[i], SampleLastNames[i]);
}

// ASCII-only uppercase; bytes outside a..z, non-ASCII included, pass through unchanged.
QByteArray upper(QByteArray text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// "#0.000" then "%W.Ws".
QByteArray score(double value, int width)
{
    return RightAligned(FormatFixed(value, 3), width);
}

// Rounds to three decimals through the same text formatting the board shows, so sums built from
// these values match the digits displayed. Example: 62.8754 formats as 62.875 and reads back as
// 62.875.
double round3(double value)
{
    return FormatFixed(value, 3).toDouble();
}

// Blanks each area listed in Areas, so nothing from before survives where the sample or clear
// writes nothing.
void blankWholeImage(DisplayContext& ctx)
{
    for (const Area& area : Areas)
        BlankImageRange(ctx.image, area.offset, area.size);
}

// An output with a connection of its own (Xpression) is connected for the
// work when it is not, and left as it was found, also when the work fails.
class OutputOpenScope {
public:
    // Open runs in the member initializer, so opened_ records whether this scope opened the
    // connection. Only then does the destructor close it, leaving a connection opened elsewhere
    // open.
    explicit OutputOpenScope(BoardOutput& output)
        : output_(output)
        , opened_(output.Open())
    {
    }
    ~OutputOpenScope()
    {
        if (opened_)
            output_.Close();
    }
    OutputOpenScope(const OutputOpenScope&) = delete;
    OutputOpenScope& operator=(const OutputOpenScope&) = delete;

private:
    BoardOutput& output_;
    bool opened_;
};

void sendNcaaAreas(BoardOutput& output)
{
    output.SendNcaaLineups();
    output.SendNcaaMatrix();
}

// ---- Event and now-up slots -----------------------------------------------------

void ShowSampleEvents(DisplayContext& ctx, int event, int side, bool testMode)
{
    // A slot of 0 means the event has no place on this side, so nothing is written or sent.
    const int s = DisplaySlot(ctx, event, side);
    if (s == 0)
        return;
    const int slotBase = EventSlot(s);
    const int nowUpBase = NowUpSlot(s);
    const ImageField teamCell {EventTeamCell(s), EventTeamCellSize};
    const ImageField dBonusCell {DBonusCell(s), DBonusCellSize};
    const ImageField eBonusCell {EBonusCell(s), EBonusCellSize};

    // Test mode puts the event number d into every field behind a fixed prefix. Event 3 shows
    // NOWUP3, now-up number 3003, EVENT3, slot number 3000, D 30.00, E 30.000, ND -3.0, D bonus
    // 0.300 and E bonus 0.3.
    if (testMode) {
        const QByteArray d = num(event);
        PutImageField(ctx.image, At(nowUpBase, nowup::Title), "NOWUP" + d);
        PutImageField(ctx.image, At(nowUpBase, nowup::Number), d + "00" + d);
        PutImageField(ctx.image, At(nowUpBase, nowup::Name), "N" + d + Pattern);
        PutImageField(ctx.image, At(nowUpBase, nowup::Team), "GymN" + d + "-AbCdEfGhIjKlMn");
        PutImageField(ctx.image, At(slotBase, slot::Title), "EVENT" + d);
        PutImageField(ctx.image, At(slotBase, slot::Number), d + "000");
        PutImageField(ctx.image, At(slotBase, slot::Name), d + Pattern + "l");
        PutImageField(ctx.image, At(slotBase, slot::Final), RightAligned(d + "0.000", slot::Final.width));
        PutImageField(ctx.image, At(slotBase, slot::D), d + "0.00");
        PutImageField(ctx.image, At(slotBase, slot::E), d + "0.000");
        PutImageField(ctx.image, At(slotBase, slot::ND), "-" + d + ".0");
        PutImageField(ctx.image, teamCell, "Gym" + d + "-AbCdEfGhIjKlMnO");
        PutImageField(ctx.image, dBonusCell, "0." + d + "00");
        PutImageField(ctx.image, eBonusCell, "0." + d);
    } else {
        // Sample mode gives event n sample row n, name n and team n, numbered n*1000. Both the
        // now-up slot and the event slot get the same title, name, team and number.
        const SampleScore& v = sample(event);
        const QByteArray title = EventTitle(ctx, event, side);
        const QByteArray name = sampleName(ctx, event);
        const QByteArray team = SampleTeamNames[static_cast<std::size_t>(event - 1)];
        const QByteArray number = num(event * 1000);
        PutImageField(ctx.image, At(slotBase, slot::Title), title);
        PutImageField(ctx.image, At(nowUpBase, nowup::Title), title);
        PutImageField(ctx.image, At(nowUpBase, nowup::Name), name);
        PutImageField(ctx.image, At(slotBase, slot::Name), name);
        PutImageField(ctx.image, At(nowUpBase, nowup::Team), team);
        PutImageField(ctx.image, teamCell, team);
        PutImageField(ctx.image, At(nowUpBase, nowup::Number), number);
        PutImageField(ctx.image, At(slotBase, slot::Number), number);
        // Under score method one the slot shows final, D and E, plus bonuses only when the meet
        // uses D or JN bonuses. Otherwise the E value appears as the final score and the other
        // score cells are blanked.
        if (ctx.generator.scoreMethodIsOne) {
            PutImageField(ctx.image, At(slotBase, slot::Final), score(v.final1, slot::Final.width));
            PutImageField(ctx.image, At(slotBase, slot::D), FormatFixed(v.d, 2));
            PutImageField(ctx.image, At(slotBase, slot::E), FormatFixed(v.e, 3));
            const bool bonuses = ctx.generator.MeetUsesDBonus() || ctx.generator.MeetUsesJNBonus();
            PutImageField(ctx.image, dBonusCell, bonuses ? FormatFixed(v.dBonus, 3) : QByteArray());
            PutImageField(ctx.image, eBonusCell, bonuses ? FormatFixed(v.eBonus, 1) : QByteArray());
        } else {
            PutImageField(ctx.image, At(slotBase, slot::Final), score(v.e, slot::Final.width));
            PutImageField(ctx.image, At(slotBase, slot::D), QByteArray());
            PutImageField(ctx.image, At(slotBase, slot::E), QByteArray());
            PutImageField(ctx.image, dBonusCell, QByteArray());
            PutImageField(ctx.image, eBonusCell, QByteArray());
        }
        // An nd equal to TDisplay_Data::NoValue leaves ND blank; any other value shows with one
        // decimal, for example -0.3.
        PutImageField(ctx.image, At(slotBase, slot::ND), v.nd == TDisplay_Data::NoValue ? QByteArray() : FormatFixed(v.nd, 1));
    }

    // Sent only after every field of the slot is written, because the senders build their frames
    // from the image as it is now.
    BoardOutput& output = ctx.Board();
    output.SendEventScore(s, side);
    output.SendNowUp(s, side);
}

// ---- Leader boards ------------------------------------------------------------------

void putLeaderLine(DisplayContext& ctx,
    int b, int k, const QByteArray& place, const QByteArray& name, const QByteArray& team, const QByteArray& scoreText)
{
    // Line k of board b sits at its block start plus the line offset. The team cell lies elsewhere
    // in the image and is addressed by LeaderTeamCell.
    const int line = LeaderBoardBlock(b) + board::Line(k);
    PutImageField(ctx.image, At(line, board::Place), place);
    PutImageField(ctx.image, At(line, board::Name), name);
    PutImageField(ctx.image, At(line, board::Score), scoreText);
    PutImageField(ctx.image, {LeaderTeamCell(b, k), LeaderTeamCellSize}, team);
}

void sampleLeaderBoards(DisplayContext& ctx, bool testMode)
{
    const bool methodOne = ctx.generator.scoreMethodIsOne;
    for (int b = 1; b <= LeaderBoardCount; ++b) {
        const int base = LeaderBoardBlock(b);
        if (testMode) {
            PutImageField(ctx.image, At(base, board::Title1), "L" + num(b) + "-T1-AbCdEfGhIjKlMn");
            PutImageField(ctx.image, At(base, board::Title2), "LEADER" + num(b) + "-T2");
            for (int k = 1; k <= LeaderLineCount; ++k) {
                const QByteArray n = num(10 * b + k);
                putLeaderLine(ctx,
                    b, k, n, n + Pattern, "Gym" + n + "-AbCdEfGhIjKlMn", score(100 * b + k, board::Score.width));
            }
            continue;
        }
        PutImageField(ctx.image, At(base, board::Title1), "Leader " + num(b));
        // Board 2 is titled ALL-AROUND and shows all-around totals; the other boards are titled
        // FLOOR and show the sample event score.
        PutImageField(ctx.image, At(base, board::Title2), b == 2 ? "ALL-AROUND" : "FLOOR");
        for (int k = 1; k <= LeaderLineCount; ++k) {
            const SampleScore& v = sample(k);
            // The all-around total depends on the method: allAround1 under method one,
            // allAroundOther otherwise.
            const double value
                = b == 2 ? (methodOne ? v.allAround1 : v.allAroundOther) : SampleEventScore(k, methodOne);
            putLeaderLine(ctx, b, k, num(k), sampleName(ctx, k), SampleTeamNames[static_cast<std::size_t>(k - 1)],
                score(value, board::Score.width));
        }
    }
}

// ---- NCAA areas ---------------------------------------------------------------------

unsigned clockSeed()
{
    // Clock ticks truncated to unsigned. They are used when the caller gives no seed, so each Show
    // Sample draws new NCAA scores.
    return static_cast<unsigned>(std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

void putNcaaBlock(DisplayContext& ctx, int t, const QByteArray& team, const QByteArray& event, const std::array<QByteArray, 6>& lineupNames,
    const std::array<QByteArray, 6>& lineupScores, const std::array<QByteArray, 6>& rowCells,
    const QByteArray& eventTotal, const QByteArray& teamTotal)
{
    const int base = NcaaTeamBlock(t);
    PutImageField(ctx.image, At(base, ncaa::TeamName), team);
    PutImageField(ctx.image, At(base, ncaa::Event), event);
    for (int k = 1; k <= ncaa::LineupCount; ++k) {
        const std::size_t i = static_cast<std::size_t>(k - 1);
        const int line = base + ncaa::Lineup(k);
        PutImageField(ctx.image, At(line, ncaa::LineupName), lineupNames[i]);
        PutImageField(ctx.image, At(line, ncaa::LineupScore), lineupScores[i]);
        PutImageField(ctx.image, {NcaaEventScoreCell(t, k), NcaaEventScoreCellSize}, rowCells[i]);
    }
    PutImageField(ctx.image, At(base, ncaa::EventTotal), eventTotal);
    PutImageField(ctx.image, At(base, ncaa::TeamTotal), teamTotal);
}

void putMatrixHeader(DisplayContext& ctx, int i, const QByteArray& title, const QByteArray& shortName)
{
    const int header = NcaaMatrixBase + matrix::Header(i);
    PutImageField(ctx.image, At(header, matrix::HeaderTitle), title);
    PutImageField(ctx.image, At(header, matrix::HeaderShortName), shortName);
}

void sampleNcaaAreas(DisplayContext& ctx, bool testMode, std::optional<unsigned> seed)
{
    BlankImageRange(ctx.image, NcaaBlock1Base, NcaaBlock1AreaSize);
    // Blocks 2 onward are blanked as one range of NcaaTeamCount - 1 team blocks, after block 1's
    // own area.
    BlankImageRange(ctx.image, NcaaBlocks2To6Base, NcaaTeamBlockSize * (NcaaTeamCount - 1));
    BlankImageRange(ctx.image, NcaaMatrixBase, NcaaMatrixSize);
    BlankImageRange(ctx.image, NcaaEventScoreRowBase, NcaaEventScoreRowSize * NcaaTeamCount);

    const GeneratorState& g = ctx.generator;
    // The matrix columns follow the first side's event count, clamped to 0..6 to match the six
    // event names and columns.
    const int numEvents = std::clamp(g.EventDisp1.NumEvents, 0, 6);
    const bool methodOne = ctx.generator.scoreMethodIsOne;

    if (testMode) {
        for (int t = 1; t <= NcaaTeamCount; ++t) {
            std::array<QByteArray, 6> names;
            std::array<QByteArray, 6> scores;
            // In test mode, lineup k of team t is named t then k plus the pattern and scores
            // 10t+k. The same scores fill the row cells. Team 2 lineup 3 reads 23 and 23.000, with
            // totals 802.000 and 902.000.
            for (int k = 1; k <= 6; ++k) {
                names[static_cast<std::size_t>(k - 1)] = num(t) + num(k) + Pattern;
                scores[static_cast<std::size_t>(k - 1)] = score(10 * t + k, ncaa::LineupScore.width);
            }
            putNcaaBlock(ctx, t, "NCAA" + num(t) + "-TEAM-AbCdEfGhI", "EVENT" + num(t), names, scores, scores,
                score(t + 800, ncaa::EventTotal.width), score(t + 900, ncaa::TeamTotal.width));
        }
        for (int i = 1; i <= numEvents; ++i)
            putMatrixHeader(ctx, i, "EVENT" + num(i), "E" + num(i));
        for (int r = 1; r <= NcaaMatrixRowCount; ++r) {
            const int row = NcaaMatrixBase + matrix::Row(r);
            PutImageField(ctx.image, At(row, matrix::Place), num(r + 40));
            PutImageField(ctx.image, At(row, matrix::Team), "Matrix" + num(r) + "-AbCdEfGhIjKl");
            PutImageField(ctx.image, At(row, matrix::Total), score(r + 400, matrix::Total.width));
            for (int i = 1; i <= numEvents; ++i)
                PutImageField(ctx.image, At(row, matrix::EventScore(i)), score((r + 40) + i / 1000.0, 6));
        }
        return;
    }

    // Team t's block is labeled with the t-th name here. With SampleNcaaTeamNames this needs
    // NcaaTeamCount of at most six.
    static const char* const blockEvents[] = {"FLOOR", "POMMEL", "RINGS", "VAULT", "P BARS", "H BAR"};
    std::array<QByteArray, 6> names;
    std::array<QByteArray, 6> scores;
    // Every team block shows the same six lineup names and scores, samples 1..6. Only the row
    // cells and totals differ per team.
    for (int k = 1; k <= 6; ++k) {
        names[static_cast<std::size_t>(k - 1)] = sampleName(ctx, k);
        scores[static_cast<std::size_t>(k - 1)] = score(SampleEventScore(k, methodOne), ncaa::LineupScore.width);
    }
    // One generator serves all team blocks in turn, so the teams' cells differ from each other
    // even with a fixed seed.
    std::mt19937 random(seed ? *seed : clockSeed());
    for (int t = 1; t <= NcaaTeamCount; ++t) {
        std::array<QByteArray, 6> cells;
        double last = 0;
        for (QByteArray& cell : cells) {
            last = SampleDraw(random, methodOne);
            cell = score(last, NcaaEventScoreCellSize);
        }
        // Both totals come from the last cell alone. The event total is that draw rounded, and the
        // team total is four times it, rounded. Example: a last draw of 55.45 gives 55.450 and
        // 221.800.
        const double x = round3(last);
        putNcaaBlock(ctx, t, SampleNcaaTeamNames[static_cast<std::size_t>(t - 1)], blockEvents[t - 1], names, scores, cells,
            score(x, ncaa::EventTotal.width), score(round3(4 * x), ncaa::TeamTotal.width));
    }

    for (int i = 1; i <= numEvents; ++i)
        putMatrixHeader(ctx, i, upper(g.EventDisp1.Event[static_cast<std::size_t>(i - 1)]),
            upper(g.EventDisp1.EvShort[static_cast<std::size_t>(i - 1)]));
    // Reseeded before the matrix. With a given seed the matrix repeats the draw sequence the team
    // blocks started with; without one it takes the clock again.
    random.seed(seed ? *seed : clockSeed());
    for (int r = 1; r <= NcaaMatrixRowCount; ++r) {
        const int row = NcaaMatrixBase + matrix::Row(r);
        PutImageField(ctx.image, At(row, matrix::Place), num(r));
        PutImageField(ctx.image, At(row, matrix::Team), "Matrix Team " + num(r));
        double total = 0;
        // Each value and the running total are rounded to three decimals. The row total then
        // equals the sum of the column values shown, not of the unrounded draws.
        for (int i = 1; i <= numEvents; ++i) {
            const double v = round3(SampleDraw(random, methodOne));
            total = round3(total + v);
            PutImageField(ctx.image, At(row, matrix::EventScore(i)), score(v, 6));
        }
        PutImageField(ctx.image, At(row, matrix::Total), score(total, matrix::Total.width));
    }
}

} // namespace

// Under method one this is the final score, otherwise the E value; index runs 1..8.
double SampleEventScore(int index, bool scoreMethodOne)
{
    const SampleScore& v = sample(index);
    return scoreMethodOne ? v.final1 : v.e;
}

// Adds six scores, picked from samples 1..6 with replacement, to a BestScores list. It returns
// SumTopScores over five of them.
double SampleDraw(std::mt19937& random, bool scoreMethodOne)
{
    std::uniform_int_distribution<int> index(1, 6);
    BestScores list {};
    for (int i = 0; i < 6; ++i)
        InsertTopScore(list, SampleEventScore(index(random), scoreMethodOne));
    return SumTopScores(5, list);
}

// Blanks the image, then each of the six event slots and now-up lines on both sides through
// BlankEventScore and SendNowUpLine with empty text. Whatever the mode, it then sends the leader
// boards and NCAA areas as the image now holds them. Finally it clears sampleShown and returns the
// whole-image result.
std::optional<QString> ClearDisplay(DisplayContext& ctx)
{
    BoardOutput& output = ctx.Board();
    const OutputOpenScope open(output);
    blankWholeImage(ctx);
    for (int side = 1; side <= 2; ++side)
        for (int e = 1; e <= 6; ++e)
            BlankEventScore(ctx, e, side);
    for (int side = 1; side <= 2; ++side)
        for (int e = 1; e <= 6; ++e)
            SendNowUpLine(ctx, e, side, {}, {}, {});
    output.SendLeaderBoards();
    sendNcaaAreas(output);
    ctx.sampleShown = false;
    return output.SendWholeImage();
}

std::optional<QString> ShowSample(DisplayContext& ctx, bool testMode, bool ncaaMode, std::optional<unsigned> seed)
{
    BoardOutput& output = ctx.Board();
    const OutputOpenScope open(output);
    ctx.sampleShown = true;
    blankWholeImage(ctx);
    const GeneratorState& g = ctx.generator;
    for (int e = 1; e <= std::clamp(g.EventDisp1.NumEvents, 0, 6); ++e)
        ShowSampleEvents(ctx, e, 1, testMode);
    // Side 2 is filled only when dual display is on, using its own event count.
    if (g.chkDual)
        for (int e = 1; e <= std::clamp(g.EventDisp2.NumEvents, 0, 6); ++e)
            ShowSampleEvents(ctx, e, 2, testMode);
    sampleLeaderBoards(ctx, testMode);
    output.SendLeaderBoards();
    // NCAA areas are written and sent only in NCAA mode.
    if (ncaaMode) {
        sampleNcaaAreas(ctx, testMode, seed);
        sendNcaaAreas(output);
    }
    // The whole image goes last, after every area send, so outputs that take only whole images get
    // the finished sample. For area outputs the default sends nothing and returns no caption.
    return output.SendWholeImage();
}

} // namespace orvane
