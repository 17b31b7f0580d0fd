#include "display/board_output.h"

#include "display/barco.h"
#include "display/display_context.h"
#include "display/display_image.h"

#include "display/output_file.h"
#include "display/vireon.h"
#include "display/white_way.h"
#include "display/xml_output.h"
#include "display/xpression_output.h"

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
    switch (type) {
    case OutputType::Vireon:
        return std::make_unique<VireonOutput>(ctx);
    case OutputType::WhiteWay:
        return std::make_unique<WhiteWayOutput>(ctx);
    case OutputType::Barco:
        return std::make_unique<BarcoOutput>(ctx);
    case OutputType::File:
        return std::make_unique<TextFileOutput>(ctx);
    case OutputType::Xml:
        return std::make_unique<XmlFileOutput>(ctx);
    case OutputType::Xpression:
        return std::make_unique<XpressionOutput>(ctx);
    case OutputType::None:
        break;
    }
    return nullptr;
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
    switch (output.Type()) {
    case OutputType::Vireon:
    case OutputType::WhiteWay:
    case OutputType::Barco:
        break;
    default:
        return;
    }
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
