/*
 * Checks how the Vireon output turns ranges of the display image into framed packets: the checksum
 * rule, the exact bytes of a packet, which image ranges each sender sends for the meet's bonus
 * flags, and the order of debug copy first, network send second. The fixture points the link's
 * debug file at a temporary folder, and UdpFrameCapture gathers what the link sends so each packet
 * can be compared with the image. Out-of-range numbers, a missing port and an unwritable debug
 * folder are each checked for what they send, log and return.
 */
#include "display/board_output.h"
#include "display/output_types.h"
#include "display/device_link.h"
#include "display/display_context.h"
#include "display/display_image.h"
#include "display/scoring_controller.h"
#include "display/vireon.h"
#include "platform/errors.h"
#include "support/device_link_state.h"
#include "support/temp_env.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::readFileBytes;
using orvane::test::TestDisplayContext;
using orvane::test::UdpFrameCapture;

namespace {

class VireonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder must exist before any test turns debug copies on, since every debug write
        // lands in its DebugIOOutput.txt.
        ASSERT_TRUE(debugDir.isValid());
        dc.link.SetDebugFileFolder(debugDir.path());
    }

    void useMeetFlags(bool dBonus, bool jnBonus)
    {
        // Both flags are replaced at once, so each call sets the D and JN bonus choice together
        // rather than adding to the earlier one.
        dc.generator.meetFlags = SelectedMeetFlags {dBonus, jnBonus};
    }
    // Every image byte differs from its neighbours, so a packet carrying the
    // wrong range shows.
    void fillImageWithPattern()
    {
        // Values run from 33 to 121 and repeat every 89 bytes, so byte 0 and byte 89 hold the same
        // value but no two neighbours do.
        for (int i = 0; i < DisplayImageSize; ++i)
            dc.image[static_cast<std::size_t>(i)] = static_cast<char>(33 + i % 89);
    }
    QString debugFile() const { return debugDir.filePath("DebugIOOutput.txt"); }

    TestDisplayContext dc;
    QTemporaryDir debugDir;
};

// Worked sums: "ab" is 0x61 + 0x62 = 0xC3; "\xFF\x01" adds up to 0x100, whose low byte gives "00";
// 257 bytes of 0xFF add up to 0xFFFF, giving "FF". The empty text still gives two digits, "00".
TEST_F(VireonTest, FrameChecksumIsTheLowByteOfTheSumInTwoUpperCaseHexDigits)
{
    const struct {
        QByteArray text;
        const char* checksum;
    } cases[] = {
        {"", "00"},
        {"\x0A", "0A"},
        {"\x0F", "0F"},
        {"ab", "C3"},
        {"\xFF", "FF"},
        {"\xFF\x01", "00"},
        {"\x80\x80\x05", "05"},
        {QByteArray(256, '\x01'), "00"},
        {QByteArray(257, '\xFF'), "FF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameChecksum(c.text), QByteArray(c.checksum)) << c.text.toHex().toStdString();
}

TEST_F(VireonTest, PacketsByteForByte)
{
    // Each packet is a 15-byte header, five offset digits, 0x02, the carried bytes, 0x04, two
    // checksum digits and 0x17, so its size is the carried length plus 25.
    const auto packet = [](const char* offsetDigits, const QByteArray& carried, const char* checksum) {
        return QByteArray("\x16"
                          "00000000\x01"
                          "00401")
            + offsetDigits + '\x02' + carried + '\x04' + checksum + '\x17';
    };
    // Blank event slot 1.
    const QByteArray blankSlot = VireonPacket(dc, layout::EventSlot(1), layout::EventSlotSize);
    EXPECT_EQ(blankSlot.size(), 106);
    // The checksum covers everything after the leading 0x16, up to and including 0x04: eight '0's
    // (0x180) + 0x01 + "00401" (0xF5) + "00000" (0xF0) + 0x02 + 81 spaces (0xA20) + 0x04 = 0xD8C,
    // so "8C".
    EXPECT_EQ(blankSlot, packet("00000", QByteArray(81, ' '), "8C"));
    // The E+ cell of slot 1 holding three spaces.
    const QByteArray blankCell = VireonPacket(dc, layout::EBonusCell(1), layout::EBonusCellSize);
    EXPECT_EQ(blankCell.size(), 28);
    // The offset digits "05681" add up to 0x104, and with three spaces the total is 0x3E0, giving
    // "E0".
    EXPECT_EQ(blankCell, packet("05681", "   ", "E0"));
    // A checksum below 16 keeps its leading zero.
    PutImageField(dc.image, {layout::EBonusCell(1), layout::EBonusCellSize}, std::string_view("..."));
    // Three dots add 0x8A where the spaces added 0x60, so the total is 0x40A, whose low byte is
    // written "0A".
    EXPECT_EQ(VireonPacket(dc, layout::EBonusCell(1), layout::EBonusCellSize), packet("05681", "...", "0A"));
}

TEST_F(VireonTest, SelectedMeetFlagsComeFromTheGeneratorState)
{
    // A fresh context selects neither bonus.
    EXPECT_FALSE(dc.generator.MeetUsesDBonus());
    EXPECT_FALSE(dc.generator.MeetUsesJNBonus());
    useMeetFlags(true, false);
    EXPECT_TRUE(dc.generator.MeetUsesDBonus());
    EXPECT_FALSE(dc.generator.MeetUsesJNBonus());
    useMeetFlags(false, true);
    EXPECT_FALSE(dc.generator.MeetUsesDBonus());
    EXPECT_TRUE(dc.generator.MeetUsesJNBonus());
}

// A context set up only by selecting a meet and choosing the output sends
// the bonus cells that meet shows: nothing else has to be wired first.
TEST(VireonMeetFlags, APlainContextSendsTheBonusCellsOfTheSelectedMeet)
{
    // The event slot and its team cell are always sent. D bonus adds the D bonus cell, and with
    // both flags on the E bonus cell follows as well.
    const struct {
        const char* label;
        bool useDBonus, useJNBonus;
        qsizetype packets;
    } cases[] = {
        {"no bonus", false, false, 2},
        {"D bonus", true, false, 3},
        {"both bonuses", true, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DisplayContext ctx;
        ScoringChoices choices;
        SelectedMeet meet;
        meet.MeetID = 1;
        meet.UseDBonus = c.useDBonus;
        meet.UseJNBonus = c.useJNBonus;
        ApplySelectedMeet(ctx.generator, choices, meet);
        ChooseOutput(ctx, OutputType::Vireon);
        UdpFrameCapture capture(ctx.link);

        // With the output chosen and the capture in place, the send reports 0. The failing cases
        // below return the link's codes 7 and 8 instead.
        EXPECT_EQ(ctx.Board().SendEventScore(1, 1), 0);
        EXPECT_EQ(capture.receive(c.packets).size(), c.packets);
    }
}

// One sender call and the image ranges it must send, in order.
struct SenderCase {
    const char* label;
    bool dBonus;
    bool jnBonus;
    std::function<std::int32_t(DisplayContext&)> send;
    std::vector<std::pair<int, int>> packets; // image offset, bytes carried
};

// Lets gtest name each parameter by its label in failure output.
void PrintTo(const SenderCase& c, std::ostream* os)
{
    *os << c.label;
}

class VireonSenderTest : public VireonTest, public ::testing::WithParamInterface<SenderCase> { };

TEST_P(VireonSenderTest, SendsItsPacketsInOrderAfterTheDebugCopy)
{
    const SenderCase& c = GetParam();
    fillImageWithPattern();
    useMeetFlags(c.dBonus, c.jnBonus);
    // Debug copies are turned on so that each sent packet can be matched against the file, line by
    // line.
    dc.link.SetDebugIOEnabledSource([&] { return true; });
    UdpFrameCapture capture(dc.link);

    EXPECT_EQ(c.send(dc), 0);

    const QList<QByteArray> sent = capture.receive(static_cast<int>(c.packets.size()));
    ASSERT_EQ(sent.size(), static_cast<qsizetype>(c.packets.size()));
    QByteArray expectedDebug;
    for (std::size_t i = 0; i < c.packets.size(); ++i) {
        const auto [offset, length] = c.packets[i];
        const QByteArray& p = sent[static_cast<qsizetype>(i)];
        SCOPED_TRACE(testing::Message() << "packet " << i + 1);
        // Bytes 0 to 20 are fixed header positions. The data sits at 21 to 20 + length, and the
        // 4-byte trailer follows, hence length + 25.
        ASSERT_EQ(p.size(), length + 25);
        EXPECT_EQ(p.left(15),
            QByteArray("\x16"
                       "00000000\x01"
                       "00401"));
        EXPECT_EQ(p.mid(15, 5), QByteArray::number(offset).rightJustified(5, '0'));
        EXPECT_EQ(p.at(20), '\x02');
        EXPECT_EQ(p.mid(21, length), ImageBytes(dc.image, offset, length));
        EXPECT_EQ(p.at(21 + length), '\x04');
        // The checksum spans byte 1 through the 0x04 at 21 + length, which is length + 21 bytes,
        // leaving out the leading 0x16.
        EXPECT_EQ(p.mid(22 + length, 2), FrameChecksum(p.mid(1, length + 21)));
        EXPECT_EQ(p.at(24 + length), '\x17');
        // Each packet goes into the debug file followed by CR LF, in the order it was sent.
        expectedDebug += p + "\r\n";
    }
    EXPECT_EQ(readFileBytes(debugFile()), expectedDebug);
}

// Offsets follow each area's stride. Event slot n starts at (n-1)*81, its team cell at
// 2261+(n-1)*20, its D bonus cell at 3429+(n-1)*6 and its E bonus cell at 5681+(n-1)*3. Leader
// board n starts at 486+(n-1)*471, with its team cells at 2381+(n-1)*160. With JN bonus alone, the
// D bonus cell is still sent.
INSTANTIATE_TEST_SUITE_P(Senders, VireonSenderTest,
    ::testing::Values(SenderCase {"event score, neither bonus", false, false, [](DisplayContext& dc) { return VireonSendEventScore(dc, 1); },
                          {{0, 81}, {2261, 20}}},
        SenderCase {"event score, D bonus", true, false, [](DisplayContext& dc) { return VireonSendEventScore(dc, 3); },
            {{162, 81}, {2301, 20}, {3441, 6}}},
        SenderCase {"event score, JN bonus", false, true, [](DisplayContext& dc) { return VireonSendEventScore(dc, 6); },
            {{405, 81}, {2361, 20}, {3459, 6}, {5696, 3}}},
        SenderCase {"event score, both bonuses", true, true, [](DisplayContext& dc) { return VireonSendEventScore(dc, 2); },
            {{81, 81}, {2281, 20}, {3435, 6}, {5684, 3}}},
        SenderCase {"now up", true, true, [](DisplayContext& dc) { return VireonSendNowUp(dc, 4); }, {{5471, 70}}},
        SenderCase {"leader board 1", false, false, [](DisplayContext& dc) { return VireonSendLeaderBoard(dc, 1); }, {{486, 471}, {2381, 160}}},
        SenderCase {
            "leader board 3", false, false, [](DisplayContext& dc) { return VireonSendLeaderBoard(dc, 3); }, {{1428, 471}, {2701, 160}}},
        SenderCase {"NCAA lineups", false, false, [](DisplayContext& dc) { return VireonSendNcaaLineups(dc); },
            {{1899, 362}, {3465, 316}, {3781, 316}, {4097, 316}, {4413, 316}, {4729, 316}, {5045, 216}}},
        SenderCase {"NCAA matrix", false, false, [](DisplayContext& dc) { return VireonSendNcaaMatrix(dc); }, {{2861, 308}, {3169, 260}}}));

TEST_F(VireonTest, LeaderBoardPacketCarriesTheNinthLinePosition)
{
    // Board 2 starts at 486 + 471 = 957, which the offset digits below show.
    const int block = layout::LeaderBoardBlock(2);
    PutImageField(dc.image, layout::At(block, layout::board::Title1), std::string_view("TITLE"));
    PutImageField(dc.image, layout::At(block + layout::board::Line(8), layout::board::Name), std::string_view("EIGHTH"));
    UdpFrameCapture capture(dc.link);

    EXPECT_EQ(VireonSendLeaderBoard(dc, 2), 0);
    const QList<QByteArray> sent = capture.receive(2);
    ASSERT_EQ(sent.size(), 2);
    const QByteArray& p = sent[0];
    // 471 carried bytes plus 25.
    ASSERT_EQ(p.size(), 496);
    EXPECT_EQ(p.mid(15, 5), "00957");
    EXPECT_EQ(p.mid(21, 20), QByteArray("TITLE").leftJustified(20));
    EXPECT_EQ(p.mid(21 + layout::board::Line(8), 49), QByteArray("  EIGHTH").leftJustified(49));
    // The ninth line lies inside the 471 bytes that are sent. Nothing was written there, so it
    // stays blank.
    EXPECT_EQ(p.mid(21 + layout::board::NinthLine.offset, 49), QByteArray(49, ' '));
    // After the data come 0x04, the checksum of bytes 1 to 492 (471 + 21), and 0x17.
    EXPECT_EQ(p.mid(21 + 471), QByteArray("\x04") + FrameChecksum(p.mid(1, 492)) + '\x17');
}

TEST_F(VireonTest, WithoutAPortEveryPacketFailsAndTheDebugFileStillGetsThemAll)
{
    dc.link.SetDebugIOEnabledSource([&] { return true; });
    // With no port set, each packet send fails and the sender returns the link's code 7, yet the
    // debug copy still holds all seven packets.
    EXPECT_EQ(VireonSendNcaaLineups(dc), 7);
    const QList<QByteArray> lines = readFileBytes(debugFile()).split('\n');
    ASSERT_EQ(lines.size(), 8); // seven lines and what follows the last LF
    const char* offsets[] = {"01899", "03465", "03781", "04097", "04413", "04729", "05045"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(lines[i].mid(15, 5), QByteArray(offsets[i])) << i;
    EXPECT_EQ(lines[7], QByteArray());

    dc.link.ComPortName = "COM2"; // base address still 0
    // A port name without a base address gives code 8 instead.
    EXPECT_EQ(VireonSendNcaaMatrix(dc), 8);
}

TEST_F(VireonTest, ADebugFileErrorSendsNothing)
{
    UdpFrameCapture capture(dc.link);
    dc.link.SetDebugIOEnabledSource([&] { return true; });
    dc.link.SetDebugFileFolder(debugDir.filePath("missing"));
    // The debug copy is written before sending, so the FileError from the missing folder ends the
    // call before any packet goes out.
    EXPECT_THROW(VireonSendEventScore(dc, 1), FileError);
    EXPECT_EQ(capture.receiveAll(), QList<QByteArray>());
}

TEST_F(VireonTest, NumbersOutsideTheirAreaAreRefused)
{
    UdpFrameCapture capture(dc.link);
    // Event slots run 1 to 6, now-up slots stop before 7 and leader boards before 4. The range
    // check comes before any packet is sent.
    EXPECT_THROW(VireonSendEventScore(dc, 0), std::out_of_range);
    EXPECT_THROW(VireonSendEventScore(dc, 7), std::out_of_range);
    EXPECT_THROW(VireonSendNowUp(dc, 7), std::out_of_range);
    EXPECT_THROW(VireonSendLeaderBoard(dc, 4), std::out_of_range);
    EXPECT_EQ(capture.receiveAll(), QList<QByteArray>());
}

} // namespace
