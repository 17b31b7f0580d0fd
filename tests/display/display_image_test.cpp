/*
 * Tests the display image, a fixed-size byte buffer that starts as all spaces. Each test gets a
 * fresh blank image from the fixture, and `bytes` reads any range of it back as a std::string. The
 * tests check three things: PutDisplayField writes exactly W + 1 bytes, padded or cut; the layout
 * offsets place every area of the image end to end; and writes through named fields never reach
 * the spare bytes between them.
 */
#include "display/display_image.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

class DisplayImageTest : public ::testing::Test {
protected:
    std::string bytes(int offset, int length) const { return ImageBytes(image, offset, length).toStdString(); }

    DisplayImageBytes image = BlankDisplayImage();
};

TEST_F(DisplayImageTest, StartsAsSpaces)
{
    EXPECT_EQ(bytes(0, DisplayImageSize), std::string(DisplayImageSize, ' '));
}

struct PutCase {
    const char* label;
    // One less than the field's width: the field covers w + 1 bytes, so w = 0 still writes one
    // byte.
    int w;
    std::string text;
    std::string expectedField; // the W + 1 bytes from the destination
};

void PrintTo(const PutCase& c, std::ostream* os)
{
    *os << c.label;
}

class PutDisplayFieldTest : public DisplayImageTest, public ::testing::WithParamInterface<PutCase> {};

TEST_P(PutDisplayFieldTest, WritesExactlyTheFieldAndNothingAround)
{
    const PutCase& c = GetParam();
    // Neighbours hold a marker so any spill shows.
    std::fill(image.begin() + 90, image.begin() + 200, '#');
    PutDisplayField(image.data() + 100, c.w, c.text);
    // A negative w writes nothing, so the expected field is empty and all of 90..200 must keep its
    // marker; for w = -100, max(-99, 0) gives 0.
    const int width = std::max(c.w + 1, 0);
    EXPECT_EQ(bytes(100, width), c.expectedField);
    EXPECT_EQ(bytes(90, 10), std::string(10, '#')) << "bytes before the field changed";
    // Checks from the field's end up to byte 200, the end of the marked range.
    EXPECT_EQ(bytes(100 + width, 100 - width), std::string(100 - width, '#')) << "bytes after the field changed";
}

// "cut" keeps 40 of 45 bytes for w = 39. A zero byte is written as a space, while bytes above 0x7F
// pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, PutDisplayFieldTest,
    ::testing::Values(
        PutCase{"padding", 5, "AB", "AB    "},
        PutCase{"cut", 39, std::string(45, 'x') + "", std::string(40, 'x')},
        PutCase{"exactFit", 5, "ABCDEF", "ABCDEF"},
        PutCase{"empty", 19, "", std::string(20, ' ')},
        PutCase{"negativeW", -1, "ABC", ""},
        PutCase{"veryNegativeW", -100, "ABC", ""},
        PutCase{"singleByte", 0, "XYZ", "X"},
        PutCase{"zeroByteBecomesSpace", 4, std::string("A\0B", 3), "A B  "},
        PutCase{"highBytesKept", 3, "\xE9\x80\xFF", "\xE9\x80\xFF "}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DisplayImageTest, AreasTileTheImageAtTheirOffsets)
{
    using namespace layout;
    // The six event slots are 81 bytes apart (405 / 5), so the first leader board starts at 6 × 81
    // = 486.
    EXPECT_EQ(EventSlot(1), 0);
    EXPECT_EQ(EventSlot(6), 405);
    EXPECT_EQ(LeaderBoardBlock(1), 486);
    EXPECT_EQ(LeaderBoardBlock(3), 1428);
    // Leader blocks are 471 apart ((1428 - 486) / 2), so NCAA block 1 follows the third one at 486
    // + 3 × 471 = 1899. Blocks 2 to 6 step by 316 from 3465 ((4729 - 3781) / 3 = 316).
    EXPECT_EQ(NcaaTeamBlock(1), 1899);
    EXPECT_EQ(NcaaTeamBlock(2), 3465);
    EXPECT_EQ(NcaaTeamBlock(3), 3781);
    EXPECT_EQ(NcaaTeamBlock(6), 4729);
    EXPECT_EQ(EventTeamCell(1), 2261);
    EXPECT_EQ(LeaderTeamColumn(2), 2541);
    EXPECT_EQ(LeaderTeamCell(1, 8), 2521);
    EXPECT_EQ(NcaaMatrixBase, 2861);
    EXPECT_EQ(NcaaMatrixBase + matrix::Row(5), 3169);
    EXPECT_EQ(DBonusCell(1), 3429);
    EXPECT_EQ(NcaaEventScoreRow(1), 5045);
    EXPECT_EQ(NowUpSlot(1), 5261);
    EXPECT_EQ(EBonusCell(1), 5681);
    // E bonus cells step by 3 bytes ((5696 - 5681) / 5), and the last one ends exactly at the
    // image's size.
    EXPECT_EQ(EBonusCell(6), 5696);
    EXPECT_EQ(EBonusCell(6) + EBonusCellSize, DisplayImageSize);
    // Inner fields end where the next begins.
    EXPECT_EQ(slot::ND.offset + slot::ND.width, slot::Spare.offset);
    EXPECT_EQ(board::Line(8) + LeaderLineSize, board::NinthLine.offset);
    EXPECT_EQ(ncaa::Lineup(6) + 46, ncaa::EventTotal.offset);
    EXPECT_EQ(ncaa::TeamTotal.offset + ncaa::TeamTotal.width, NcaaTeamBlockSize);
    EXPECT_EQ(matrix::Row(8) + 65, NcaaMatrixSize);
}

TEST_F(DisplayImageTest, FieldWritesLeaveSpareBytesAlone)
{
    using namespace layout;
    for (int s = 1; s <= 6; ++s) {
        const int base = EventSlot(s);
        // Each field gets 80 bytes, more than it can hold, so any write that isn't cut at the
        // field's width would reach Spare.
        for (ImageField f : {slot::Title, slot::Number, slot::Name, slot::Final, slot::D, slot::E, slot::ND})
            PutImageField(image, At(base, f), std::string(80, 'Z'));
    }
    for (int s = 1; s <= 6; ++s)
        EXPECT_EQ(ImageBytes(image, At(EventSlot(s), slot::Spare)).toStdString(), std::string(10, ' '));
}

} // namespace
