#include "display/whole_image.h"

#include "display/board_output.h"
#include "display/generator_state.h"

namespace orvane {

std::optional<QString> Timer2Timer()
{
    return Generator().Board().WholeImageTick();
}

} // namespace orvane
