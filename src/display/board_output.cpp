#include "display/board_output.h"

#include "display/display_context.h"
#include "display/display_image.h"
#include "display/output_types.h"

namespace orvane {

std::int32_t BoardOutput::SendEventScore(int, int)
{
    return 0;
}

std::int32_t BoardOutput::SendNowUp(int, int)
{
    return 0;
}

std::int32_t BoardOutput::SendLeaderBoard(int)
{
    return 0;
}

void BoardOutput::SendLeaderBoards()
{
    for (int b = 1; b <= layout::LeaderBoardCount; ++b)
        SendLeaderBoard(b);
}

std::int32_t BoardOutput::SendClearedLeaderBoard(int board)
{
    return SendLeaderBoard(board);
}

std::int32_t BoardOutput::SendNcaaLineups()
{
    return 0;
}

std::int32_t BoardOutput::SendNcaaMatrix()
{
    return 0;
}

std::optional<QString> BoardOutput::SendWholeImage()
{
    return std::nullopt;
}

std::optional<QString> BoardOutput::WholeImageTick()
{
    return SendWholeImage();
}

std::int32_t AreaOutput::SendEventScore(int slot, int)
{
    return senders_.eventScore(ctx_, slot);
}

std::int32_t AreaOutput::SendNowUp(int slot, int)
{
    return senders_.nowUp(ctx_, slot);
}

std::int32_t AreaOutput::SendLeaderBoard(int board)
{
    return senders_.leaderBoard(ctx_, board);
}

std::int32_t AreaOutput::SendNcaaLineups()
{
    return senders_.ncaaLineups(ctx_);
}

std::int32_t AreaOutput::SendNcaaMatrix()
{
    return senders_.ncaaMatrix(ctx_);
}

std::unique_ptr<BoardOutput> MakeBoardOutput(OutputType type, DisplayContext& ctx)
{
    const OutputDescriptor* d = FindOutputType(type);
    return d ? d->make(ctx) : nullptr;
}

void ChooseOutput(DisplayContext& ctx, OutputType type)
{
    GeneratorState& state = ctx.generator;
    state.output = type;
    if (!state.board || state.board->Type() != type)
        state.board = MakeBoardOutput(type, ctx);
}

void ResendDisplay(DisplayContext& ctx)
{
    BoardOutput& output = ctx.generator.Board();
    if (!SendsOverDeviceLink(output.Type()))
        return;
    for (int slot = 1; slot <= layout::EventSlotCount; ++slot) {
        output.SendEventScore(slot, 1);
        output.SendNowUp(slot, 1);
    }
    output.SendLeaderBoards();
    output.SendNcaaLineups();
    output.SendNcaaMatrix();
    output.SendWholeImage();
}

namespace {
class NoOutput : public BoardOutput {
public:
    OutputType Type() const override { return OutputType::None; }
};
} // namespace

BoardOutput& NoBoardOutput()
{
    // Holds nothing: every call is a default that sends nothing.
    static NoOutput none;
    return none;
}

} // namespace orvane
