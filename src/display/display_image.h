#pragma once
// The display image: one fixed 5,699-byte character image of everything the
// boards show. Its byte offsets are board addresses on the wire (Vireon
// packets carry them), so every position below is fixed byte for byte.
//
// Slot, board, block, line, row and cell numbers are 1-based; offsets are
// 0-based. All positions are computed here and nowhere else.
#include <QByteArray>
#include <array>
#include <cstddef>
#include <string_view>

namespace orvane {

inline constexpr int DisplayImageSize = 5699;

// The bytes of one image (a display context holds it). Spaces from start-up;
// never holds a zero byte.
using DisplayImageBytes = std::array<char, DisplayImageSize>;

// An image of spaces (start-up state).
DisplayImageBytes BlankDisplayImage();
// Fills the whole image with spaces.
void ResetDisplayImage(DisplayImageBytes& image);

// Writes `text` left-aligned into the field whose first byte is `destination`
// and whose last byte is destination + W (W is the width minus one), padded
// with spaces or cut to the width. A negative W writes nothing. A zero byte in
// `text` is written as a space, so the image never holds one.
void PutDisplayField(char* destination, int W, std::string_view text);
void PutDisplayField(char* destination, int W, const QByteArray& text);
inline void PutDisplayField(char* destination, int W, const char* text)
{
    PutDisplayField(destination, W, std::string_view(text));
}

// A field of the image: absolute offset and width.
struct ImageField {
    int offset;
    int width;
};

// Writes into / reads from a field of `image`.
void PutImageField(DisplayImageBytes& image, ImageField field, std::string_view text);
void PutImageField(DisplayImageBytes& image, ImageField field, const QByteArray& text);
inline void PutImageField(DisplayImageBytes& image, ImageField field, const char* text)
{
    PutImageField(image, field, std::string_view(text));
}
QByteArray ImageBytes(const DisplayImageBytes& image, int offset, int length);
inline QByteArray ImageBytes(const DisplayImageBytes& image, ImageField field)
{
    return ImageBytes(image, field.offset, field.width);
}
// Fills `length` bytes from `offset` with spaces.
void BlankImageRange(DisplayImageBytes& image, int offset, int length);

// ---- Areas ---------------------------------------------------------------

namespace layout {

// Event slots 1..6, 81 bytes each.
inline constexpr int EventSlotBase = 0;
inline constexpr int EventSlotSize = 81;
inline constexpr int EventSlotCount = 6;
constexpr int EventSlot(int s) { return EventSlotBase + EventSlotSize * (s - 1); }

// Fields of an event slot, relative to EventSlot(s).
namespace slot {
inline constexpr ImageField Title{0, 6};
inline constexpr ImageField Number{6, 4};
inline constexpr ImageField Name{10, 40};
inline constexpr ImageField Final{50, 6};
inline constexpr ImageField D{56, 5};
inline constexpr ImageField E{61, 6};
inline constexpr ImageField ND{67, 4};
inline constexpr ImageField Spare{71, 10};
} // namespace slot

// Leader boards 1..3, 471 bytes each.
inline constexpr int LeaderBoardBase = 486;
inline constexpr int LeaderBoardSize = 471;
inline constexpr int LeaderBoardCount = 3;
inline constexpr int LeaderLineCount = 8;
inline constexpr int LeaderLineSize = 49;
constexpr int LeaderBoardBlock(int b) { return LeaderBoardBase + LeaderBoardSize * (b - 1); }

// Fields of a leader board, relative to LeaderBoardBlock(b).
namespace board {
inline constexpr ImageField Title1{0, 20};
inline constexpr ImageField Title2{20, 10};
constexpr int Line(int k) { return 30 + LeaderLineSize * (k - 1); }
// Relative to Line(k).
inline constexpr ImageField Place{0, 2};
inline constexpr ImageField Name{2, 40};
inline constexpr ImageField Score{42, 7};
// The ninth line position: travels with the block, never written.
inline constexpr ImageField NinthLine{422, 49};
} // namespace board

// NCAA team blocks 1..6, 316 bytes each; block 1 stands apart from 2..6 and
// is followed by a 46-byte tail that belongs to its area.
inline constexpr int NcaaTeamBlockSize = 316;
inline constexpr int NcaaTeamCount = 6;
inline constexpr int NcaaBlock1Base = 1899;
inline constexpr int NcaaBlock1TailSize = 46;
inline constexpr int NcaaBlock1AreaSize = NcaaTeamBlockSize + NcaaBlock1TailSize; // 362
inline constexpr int NcaaBlocks2To6Base = 3465;
constexpr int NcaaTeamBlock(int k)
{
    return k == 1 ? NcaaBlock1Base : NcaaBlocks2To6Base + NcaaTeamBlockSize * (k - 2);
}

// Fields of an NCAA team block, relative to NcaaTeamBlock(k).
namespace ncaa {
inline constexpr ImageField TeamName{0, 20};
inline constexpr ImageField Event{20, 6};
inline constexpr int LineupCount = 6;
constexpr int Lineup(int i) { return 26 + 46 * (i - 1); }
// Relative to Lineup(i).
inline constexpr ImageField LineupName{0, 40};
inline constexpr ImageField LineupScore{40, 6};
inline constexpr ImageField EventTotal{302, 7};
inline constexpr ImageField TeamTotal{309, 7};
} // namespace ncaa

// Team cells of the event slots, 20 bytes each.
inline constexpr int EventTeamCellBase = 2261;
inline constexpr int EventTeamCellSize = 20;
constexpr int EventTeamCell(int s) { return EventTeamCellBase + EventTeamCellSize * (s - 1); }

// Team columns of the leader boards, 8 cells of 20 bytes each.
inline constexpr int LeaderTeamColumnBase = 2381;
inline constexpr int LeaderTeamColumnSize = 160;
inline constexpr int LeaderTeamCellSize = 20;
constexpr int LeaderTeamColumn(int b) { return LeaderTeamColumnBase + LeaderTeamColumnSize * (b - 1); }
constexpr int LeaderTeamCell(int b, int k) { return LeaderTeamColumn(b) + LeaderTeamCellSize * (k - 1); }

// The NCAA matrix: six 8-byte headers, then 8 rows of 65 bytes.
inline constexpr int NcaaMatrixBase = 2861;
inline constexpr int NcaaMatrixSize = 568;
inline constexpr int NcaaMatrixRowCount = 8;
namespace matrix {
constexpr int Header(int i) { return 8 * (i - 1); }
// Relative to Header(i).
inline constexpr ImageField HeaderTitle{0, 6};
inline constexpr ImageField HeaderShortName{6, 2};
constexpr int Row(int k) { return 48 + 65 * (k - 1); }
// Relative to Row(k).
inline constexpr ImageField Place{0, 2};
inline constexpr ImageField Team{2, 20};
inline constexpr ImageField Total{22, 7};
constexpr ImageField EventScore(int i) { return {29 + 6 * (i - 1), 6}; }
} // namespace matrix

// Difficulty-bonus cells, 6 bytes each.
inline constexpr int DBonusCellBase = 3429;
inline constexpr int DBonusCellSize = 6;
constexpr int DBonusCell(int s) { return DBonusCellBase + DBonusCellSize * (s - 1); }

// NCAA event-score rows 1..6: six 6-byte cells each (team k's score on event i).
inline constexpr int NcaaEventScoreRowBase = 5045;
inline constexpr int NcaaEventScoreRowSize = 36;
inline constexpr int NcaaEventScoreCellSize = 6;
constexpr int NcaaEventScoreRow(int k) { return NcaaEventScoreRowBase + NcaaEventScoreRowSize * (k - 1); }
constexpr int NcaaEventScoreCell(int k, int i) { return NcaaEventScoreRow(k) + NcaaEventScoreCellSize * (i - 1); }

// Now-up slots 1..6, 70 bytes each.
inline constexpr int NowUpSlotBase = 5261;
inline constexpr int NowUpSlotSize = 70;
constexpr int NowUpSlot(int s) { return NowUpSlotBase + NowUpSlotSize * (s - 1); }
namespace nowup {
inline constexpr ImageField Title{0, 6};
inline constexpr ImageField Number{6, 4};
inline constexpr ImageField Name{10, 40};
inline constexpr ImageField Team{50, 20};
} // namespace nowup

// Execution-bonus cells, 3 bytes each.
inline constexpr int EBonusCellBase = 5681;
inline constexpr int EBonusCellSize = 3;
constexpr int EBonusCell(int s) { return EBonusCellBase + EBonusCellSize * (s - 1); }

// A field at `base` + the field's relative offset.
constexpr ImageField At(int base, ImageField relative) { return {base + relative.offset, relative.width}; }

// The 11 areas in the order of their offsets, for clearing and checks.
struct Area {
    const char* name;
    int offset;
    int size;
};
inline constexpr std::array<Area, 11> Areas{{
    {"EventSlot", EventSlotBase, EventSlotSize * 6},
    {"LeaderBoardBlock", LeaderBoardBase, LeaderBoardSize * 3},
    {"NcaaTeamBlock1", NcaaBlock1Base, NcaaBlock1AreaSize},
    {"EventTeamCell", EventTeamCellBase, EventTeamCellSize * 6},
    {"LeaderTeamColumn", LeaderTeamColumnBase, LeaderTeamColumnSize * 3},
    {"NcaaMatrix", NcaaMatrixBase, NcaaMatrixSize},
    {"DBonusCell", DBonusCellBase, DBonusCellSize * 6},
    {"NcaaTeamBlock2To6", NcaaBlocks2To6Base, NcaaTeamBlockSize * 5},
    {"NcaaEventScoreRow", NcaaEventScoreRowBase, NcaaEventScoreRowSize * 6},
    {"NowUpSlot", NowUpSlotBase, NowUpSlotSize * 6},
    {"EBonusCell", EBonusCellBase, EBonusCellSize * 6},
}};

} // namespace layout
} // namespace orvane
