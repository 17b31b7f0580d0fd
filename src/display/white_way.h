#pragma once
// White Way records: one text record per area of the display image, naming
// the area by a record number and listing its fields, each after a
// backslash, at their full image width:
//   "w\99999\" number "\" field ... "\" field "\\" CR LF
// Field bytes are copied as they are; nothing is escaped or trimmed.
#include "display/board_output.h"

#include <QByteArray>
#include <cstdint>

namespace orvane {

struct DisplayContext;

// The records as the image holds them now. A slot outside 1..6 or a board
// outside 1..3 throws std::out_of_range. The event-score record carries
// the D+ field when `dBonusField` and then the E+ field when `eBonusField`.
QByteArray WhiteWayEventScoreRecord(DisplayContext& ctx, int slot, bool dBonusField, bool eBonusField); // 101..106
QByteArray WhiteWayNowUpRecord(DisplayContext& ctx, int slot); // 501..506
QByteArray WhiteWayLeaderBoardRecord(DisplayContext& ctx, int board); // 201..203
QByteArray WhiteWayNcaaLineupsRecord(DisplayContext& ctx); // 301
QByteArray WhiteWayNcaaMatrixRecord(DisplayContext& ctx); // 401

// The senders: build the record (the event score with D+ when the selected
// meet uses the D or the JN bonus, E+ when it uses the JN bonus), append it
// to the debug file when the debug copy is on, send it as one frame and
// return the device-link result code. A debug-file failure throws FileError
// before anything is sent.
std::int32_t WhiteWaySendEventScore(DisplayContext& ctx, int slot);
std::int32_t WhiteWaySendNowUp(DisplayContext& ctx, int slot);
std::int32_t WhiteWaySendLeaderBoard(DisplayContext& ctx, int board);
std::int32_t WhiteWaySendNcaaLineups(DisplayContext& ctx);
std::int32_t WhiteWaySendNcaaMatrix(DisplayContext& ctx);

// The White Way output: each changed area goes out as its record at once.
class WhiteWayOutput : public AreaOutput {
public:
    explicit WhiteWayOutput(DisplayContext& ctx);
};

} // namespace orvane
