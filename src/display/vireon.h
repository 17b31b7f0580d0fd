#pragma once
// Vireon scoreboard packets. A packet carries one contiguous range of the
// display image together with the image offset of its first byte, which the
// controller uses as the board address:
//
//   SYN "00000000" SOH "00401" ooooo STX <image bytes> EOT cc ETB
//
// ooooo: the offset in five decimal digits; cc: FrameChecksum of everything
// from the first "0" through the EOT.
//
// Each sender builds all its packets from the image as it is, writes the
// debug copy first when it is enabled (a FileError then leaves before any
// packet is sent), sends each packet as one frame even after a failure, and
// returns the result code of the last one.
#include "display/board_output.h"

#include <QByteArray>
#include <QList>
#include <cstdint>

namespace orvane {

struct DisplayContext;

// The low 8 bits of the sum of all bytes (unsigned), as two upper-case
// hexadecimal digits.
QByteArray FrameChecksum(const QByteArray& text);

// The packet carrying `length` image bytes from `offset`.
QByteArray VireonPacket(DisplayContext& ctx, int offset, int length);

// Event slot s (1..6): the slot, its team cell, the D+ cell when the selected
// meet uses the D or the JN bonus, the E+ cell when it uses the JN bonus.
std::int32_t VireonSendEventScore(DisplayContext& ctx, std::int32_t slot);
// Now-up slot s (1..6).
std::int32_t VireonSendNowUp(DisplayContext& ctx, std::int32_t slot);
// Leader board b (1..3): the whole block, then its team column.
std::int32_t VireonSendLeaderBoard(DisplayContext& ctx, std::int32_t board);
// The six NCAA team blocks (block 1 with its tail) and the event-score rows.
std::int32_t VireonSendNcaaLineups(DisplayContext& ctx);
// The NCAA matrix, in two packets: header and rows 1 to 4, then rows 5 to 8.
std::int32_t VireonSendNcaaMatrix(DisplayContext& ctx);

// The Vireon output: each changed area goes out as its packets at once.
class VireonOutput : public AreaOutput {
public:
    explicit VireonOutput(DisplayContext& ctx);
};

} // namespace orvane
