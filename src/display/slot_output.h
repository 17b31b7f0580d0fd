#pragma once
// The senders that carry one changed event slot or now-up slot to the chosen
// output at once. Vireon and White Way send over the device link; the
// Xpression (MySQL) writer plugs in here when it is set up. Barco, the text
// file and the XML file have none: the whole-image timer carries the change.
#include "display/generator_state.h"

#include <cstdint>
#include <memory>

namespace orvane {

struct DisplayContext;

class SlotOutputSink {
public:
    virtual ~SlotOutputSink() = default;
    // Each returns a device-link result code; 0 is success.
    virtual std::int32_t SendEventScore(DisplayContext& ctx, int slot, int side) = 0;
    virtual std::int32_t SendNowUp(DisplayContext& ctx, int slot, int side) = 0;
};

// The sink that serves `type`, or nullptr when a slot change sends nothing.
std::shared_ptr<SlotOutputSink> SlotOutputFor(OutputType type);
// Installs the sink of an output type (nullptr removes it).
void SetSlotOutput(OutputType type, std::shared_ptr<SlotOutputSink> sink);
// Back to the start-up sinks: the Vireon and White Way senders, nothing else.
void ResetSlotOutputs();

} // namespace orvane
