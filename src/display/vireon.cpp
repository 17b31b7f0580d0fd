/*
 * Builds Vireon packets that each carry one contiguous range of the display image, and sends
 * groups of them over the device link in a single SendFrames call. VireonPacket wraps the bytes in
 * a fixed header, the offset, a checksum and end markers. The per-area senders choose which ranges
 * of a slot, leader board or NCAA block go out, and VireonOutput hands them to AreaOutput.
 */
#include "display/vireon.h"

#include "display/display_context.h"
#include "display/device_link.h"
#include "display/display_image.h"

#include <stdexcept>
#include <string>

namespace orvane {

namespace {

constexpr char SYN = 0x16;
constexpr char SOH = 0x01;
constexpr char STX = 0x02;
constexpr char EOT = 0x04;
constexpr char ETB = 0x17;

// Bytes 1 to 14 of every packet.
constexpr char PacketHeader[] = "00000000\x01"
                                "00401";
static_assert(sizeof PacketHeader - 1 == 14 && PacketHeader[8] == SOH);

// Packet overhead around the carried bytes.
constexpr int PacketOverhead = 25;

// The NCAA matrix goes out split before its fifth row.
constexpr int MatrixSplit = layout::matrix::Row(5);
static_assert(MatrixSplit == 308 && layout::NcaaMatrixSize - MatrixSplit == 260);

// A slot or board number outside its range throws std::out_of_range instead of returning a result
// code.
void checkNumber(std::int32_t value, int count, const char* what)
{
    // Callers pass only valid numbers; anything else would read outside the
    // area it names.
    if (value < 1 || value > count)
        throw std::out_of_range(std::string("Vireon packet: no ") + what + " " + std::to_string(value));
}

struct Range {
    int offset;
    int length;
};

std::int32_t sendRanges(DisplayContext& ctx, std::initializer_list<Range> ranges)
{
    QList<QByteArray> packets;
    packets.reserve(static_cast<qsizetype>(ranges.size()));
    for (const Range& range : ranges)
        packets.append(VireonPacket(ctx, range.offset, range.length));
    return ctx.link.SendFrames(packets);
}

} // namespace

// Adds all bytes as unsigned values and keeps the low eight bits as two upper-case hex digits; for
// example, a sum of 0x1A3 gives "A3".
QByteArray FrameChecksum(const QByteArray& text)
{
    unsigned sum = 0;
    for (const char byte : text)
        sum += static_cast<unsigned char>(byte);
    static const char digits[] = "0123456789ABCDEF";
    const char result[2] = {digits[(sum >> 4) & 0xF], digits[sum & 0xF]};
    return QByteArray(result, 2);
}

QByteArray VireonPacket(DisplayContext& ctx, int offset, int length)
{
    // This check runs before any read, so the appended image bytes lie inside DisplayImageSize.
    if (offset < 0 || length < 0 || offset + length > DisplayImageSize)
        throw std::out_of_range("Vireon packet: range outside the display image");
    QByteArray body;
    body.reserve(length + PacketOverhead - 1);
    body.append(PacketHeader, sizeof PacketHeader - 1);
    // The offset is zero-padded to five digits; for example, 308 becomes "00308".
    body.append(QByteArray::number(offset).rightJustified(5, '0'));
    body.append(STX);
    body.append(ctx.image.data() + offset, length);
    body.append(EOT);

    QByteArray packet;
    packet.reserve(length + PacketOverhead);
    packet.append(SYN);
    packet.append(body);
    // The checksum covers the body only, from the header through EOT, and excludes SYN and ETB.
    packet.append(FrameChecksum(body));
    packet.append(ETB);
    return packet;
}

std::int32_t VireonSendEventScore(DisplayContext& ctx, std::int32_t slot)
{
    checkNumber(slot, layout::EventSlotCount, "event slot");
    const bool jnBonus = ctx.generator.MeetUsesJNBonus();
    // A meet with the JN bonus sends the D-bonus cell as well as the E-bonus cell.
    const bool dBonus = ctx.generator.MeetUsesDBonus() || jnBonus;
    QList<QByteArray> packets {
        VireonPacket(ctx, layout::EventSlot(slot), layout::EventSlotSize),
        VireonPacket(ctx, layout::EventTeamCell(slot), layout::EventTeamCellSize),
    };
    if (dBonus)
        packets.append(VireonPacket(ctx, layout::DBonusCell(slot), layout::DBonusCellSize));
    if (jnBonus)
        packets.append(VireonPacket(ctx, layout::EBonusCell(slot), layout::EBonusCellSize));
    return ctx.link.SendFrames(packets);
}

std::int32_t VireonSendNowUp(DisplayContext& ctx, std::int32_t slot)
{
    checkNumber(slot, layout::EventSlotCount, "now-up slot");
    return sendRanges(ctx, {{layout::NowUpSlot(slot), layout::NowUpSlotSize}});
}

std::int32_t VireonSendLeaderBoard(DisplayContext& ctx, std::int32_t board)
{
    checkNumber(board, layout::LeaderBoardCount, "leader board");
    return sendRanges(ctx, {
        {layout::LeaderBoardBlock(board), layout::LeaderBoardSize},
        {layout::LeaderTeamColumn(board), layout::LeaderTeamColumnSize},
    });
}

std::int32_t VireonSendNcaaLineups(DisplayContext& ctx)
{
    // Team 1's packet uses NcaaBlock1AreaSize and the other teams use NcaaTeamBlockSize; the event
    // score rows of all teams then follow as one range.
    QList<QByteArray> packets {VireonPacket(ctx, layout::NcaaTeamBlock(1), layout::NcaaBlock1AreaSize)};
    for (int k = 2; k <= layout::NcaaTeamCount; ++k)
        packets.append(VireonPacket(ctx, layout::NcaaTeamBlock(k), layout::NcaaTeamBlockSize));
    packets.append(VireonPacket(ctx, layout::NcaaEventScoreRowBase, layout::NcaaEventScoreRowSize * layout::NcaaTeamCount));
    return ctx.link.SendFrames(packets);
}

std::int32_t VireonSendNcaaMatrix(DisplayContext& ctx)
{
    // The matrix goes out in two packets, split at MatrixSplit, which together cover the matrix
    // once.
    return sendRanges(ctx, {
        {layout::NcaaMatrixBase, MatrixSplit},
        {layout::NcaaMatrixBase + MatrixSplit, layout::NcaaMatrixSize - MatrixSplit},
    });
}

// ---- The Vireon output ----------------------------------------------------------

VireonOutput::VireonOutput(DisplayContext& ctx)
    : AreaOutput(ctx, OutputType::Vireon,
        {VireonSendEventScore, VireonSendNowUp, VireonSendLeaderBoard, VireonSendNcaaLineups, VireonSendNcaaMatrix})
{
}

} // namespace orvane
