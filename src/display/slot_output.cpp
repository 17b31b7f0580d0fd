/*
 * Keeps one process-wide table from output type to the sink that sends a single changed slot. The
 * table starts with Vireon and White Way adapters, which ignore side. SetSlotOutput replaces or
 * removes an entry, and ResetSlotOutputs restores the start-up pair.
 */
#include "display/slot_output.h"

#include "display/vireon.h"
#include "display/white_way.h"

#include <map>

namespace orvane {

namespace {

class VireonSlotOutput : public SlotOutputSink {
public:
    std::int32_t SendEventScore(DisplayContext& ctx, int slot, int) override { return VireonSendEventScore(ctx, slot); }
    std::int32_t SendNowUp(DisplayContext& ctx, int slot, int) override { return VireonSendNowUp(ctx, slot); }
};

class WhiteWaySlotOutput : public SlotOutputSink {
public:
    std::int32_t SendEventScore(DisplayContext& ctx, int slot, int) override { return WhiteWaySendEventScore(ctx, slot); }
    std::int32_t SendNowUp(DisplayContext& ctx, int slot, int) override { return WhiteWaySendNowUp(ctx, slot); }
};

std::map<OutputType, std::shared_ptr<SlotOutputSink>> startUpSinks()
{
    return {
        {OutputType::Vireon, std::make_shared<VireonSlotOutput>()},
        {OutputType::WhiteWay, std::make_shared<WhiteWaySlotOutput>()},
    };
}

std::map<OutputType, std::shared_ptr<SlotOutputSink>>& sinks()
{
    // Because the table is a function-local static, it is built on the first lookup, whatever the
    // order of static initialisation.
    static std::map<OutputType, std::shared_ptr<SlotOutputSink>> table = startUpSinks();
    return table;
}

} // namespace

std::shared_ptr<SlotOutputSink> SlotOutputFor(OutputType type)
{
    const auto it = sinks().find(type);
    // The shared_ptr is returned by value, so a caller keeps its sink alive even if SetSlotOutput
    // replaces that sink meanwhile.
    return it == sinks().end() ? nullptr : it->second;
}

void SetSlotOutput(OutputType type, std::shared_ptr<SlotOutputSink> sink)
{
    if (sink)
        sinks()[type] = std::move(sink);
    else
        sinks().erase(type);
}

void ResetSlotOutputs()
{
    sinks() = startUpSinks();
}

} // namespace orvane
