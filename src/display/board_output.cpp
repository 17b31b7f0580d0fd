/*
 * Supplies the BoardOutput defaults, which send nothing and report 0, and AreaOutput's forwarding
 * to its board's sender table. It also holds the shared no-output object that
 * DisplayContext::Board falls back to when no output is chosen.
 */
#include "display/board_output.h"

#include "display/display_context.h"
#include "display/display_image.h"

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
    // Goes through the virtual SendLeaderBoard, so a subclass that overrides only the single-board
    // send still gets boards 1 to LeaderBoardCount sent here.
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
    // Virtual call: an output that overrides only SendWholeImage sends the same thing on each
    // timer tick.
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

BoardOutput& DisplayContext::Board() const
{
    // Callers can call through the result without checking for null.
    return board ? *board : NoBoardOutput();
}

} // namespace orvane
