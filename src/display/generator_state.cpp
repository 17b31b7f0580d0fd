/*
 * Bounds-checked access to the event check-box grid: only events 1..6 on side 1 or 2 are admitted,
 * so any other pair reads false and is never written.
 */
#include "display/generator_state.h"

namespace orvane {

namespace {
bool validRow(int event, int side)
{
    return event >= 1 && event <= 6 && (side == 1 || side == 2);
}
} // namespace

bool GeneratorState::chkEvent(int event, int side) const
{
    return validRow(event, side) && eventChecked[event - 1][side - 1];
}

void GeneratorState::setChkEvent(int event, int side, bool checked)
{
    if (validRow(event, side))
        eventChecked[event - 1][side - 1] = checked;
}

} // namespace orvane
