#pragma once
// Composing one competitor's score, or the competitor up next, into the event
// slots and now-up slots of the display image, and handing the changed slot
// to the chosen output. Also the best-scores helpers of the NCAA team scores.
//
// Everything reads ctx.generator at the moment of the call.
#include "display/generator_state.h"

#include <QByteArray>
#include <array>
#include <cstdint>

namespace orvane {

struct DisplayContext;

// The display slot (1..6) of event `event` of generator side `side`: the
// checked events of side 1 take the first slots in event order, those of
// side 2 follow in dual-session mode. 0 when the event has no slot (not
// checked, side 2 outside dual mode, or past the sixth slot).
int DisplaySlot(DisplayContext& ctx, int event, int side);
int DisplaySlot(const GeneratorState& g, int event, int side);

// The upper-cased name of event `event` of the side's event group (a to z
// become A to Z; nothing else changes).
QByteArray EventTitle(DisplayContext& ctx, int event, int side);

// Texts passed to ShowOutputError when an output reports a failure.
inline constexpr const char* ErrorSendingEventScore = "Error sending event score";
inline constexpr const char* ErrorBlankingEventScore = "Error blanking event score";

// Writes the record's score into the slot of its event and sends the slot.
void SendEventScore(DisplayContext& ctx, const TDisplay_Data& record, int side);
// Blanks the event's slot (keeping the event title) and sends it.
void BlankEventScore(DisplayContext& ctx, int event, int side);
// Empties display slot `slot` (1..6) as the image has it at start-up: the
// event slot with its title and cells, and the now-up slot. For a slot that
// no event shown now has. Only a part that is not empty already is sent (the
// event slot as side `side`'s).
void EmptyDisplaySlot(DisplayContext& ctx, int slot, int side);
// Writes the competitor up next into the event's now-up slot and sends it,
// unless the slot already shows exactly that (compared trimmed).
void SendNowUpLine(DisplayContext& ctx, int event, int side, const QByteArray& number, const QByteArray& name, const QByteArray& team);

// Six best scores in descending order, entry 0 the highest.
using BestScores = std::array<double, 6>;
// Puts `value` before the first entry strictly smaller than it; the last
// entry drops out. A value no entry is smaller than leaves the list as is.
void InsertTopScore(BestScores& list, double value);
// The sum of the first `count` entries (all six when count is 0 or above 6,
// none when negative), rounded to three decimals after every addition.
double SumTopScores(int count, const BestScores& list);

} // namespace orvane
