/*
 * Passes one whole-image tick on to the board output the context selects now.
 */
#include "display/whole_image.h"

#include "display/board_output.h"
#include "display/display_context.h"

namespace orvane {

std::optional<QString> Timer2Timer(DisplayContext& ctx)
{
    return ctx.Board().WholeImageTick();
}

} // namespace orvane
