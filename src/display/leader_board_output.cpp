/*
 * Keeps one table from output type to leader-board sink, built on first use with three start-up
 * sinks, each forwarding to its output's send functions. LeaderBoardOutputFor looks up a type and
 * yields nullptr for any type without an entry. SetLeaderBoardOutput replaces or removes an entry.
 * ResetLeaderBoardOutputs rebuilds the start-up table, dropping any sink installed since.
 */
#include "display/leader_board_output.h"

#include "display/vireon.h"
#include "display/white_way.h"
#include "display/xpression_output.h"

#include <map>

namespace orvane {

namespace {

class VireonLeaderBoardOutput : public LeaderBoardOutputSink {
public:
    std::int32_t SendLeaderBoard(DisplayContext& ctx, int board) override { return VireonSendLeaderBoard(ctx, board); }
    std::int32_t SendNcaaMatrix(DisplayContext& ctx) override { return VireonSendNcaaMatrix(ctx); }
};

class WhiteWayLeaderBoardOutput : public LeaderBoardOutputSink {
public:
    std::int32_t SendLeaderBoard(DisplayContext& ctx, int board) override { return WhiteWaySendLeaderBoard(ctx, board); }
    std::int32_t SendNcaaMatrix(DisplayContext& ctx) override { return WhiteWaySendNcaaMatrix(ctx); }
};

// The MySQL leaderboard rows hold all three boards; there is no matrix.
class XpressionLeaderBoardOutput : public LeaderBoardOutputSink {
public:
    std::int32_t SendLeaderBoard(DisplayContext& ctx, int) override { return XpressionSendLeaderBoard(ctx); }
    std::int32_t SendNcaaMatrix(DisplayContext&) override { return 0; }
};

using SinkTable = std::map<OutputType, std::shared_ptr<LeaderBoardOutputSink>>;

SinkTable startUpSinks()
{
    return {
        {OutputType::Vireon, std::make_shared<VireonLeaderBoardOutput>()},
        {OutputType::WhiteWay, std::make_shared<WhiteWayLeaderBoardOutput>()},
        {OutputType::Xpression, std::make_shared<XpressionLeaderBoardOutput>()},
    };
}

SinkTable& sinks()
{
    // A function-local static, so the table is built by the first call of any of the three public
    // functions rather than at program start.
    static SinkTable table = startUpSinks();
    return table;
}

} // namespace

std::shared_ptr<LeaderBoardOutputSink> LeaderBoardOutputFor(OutputType type)
{
    const auto it = sinks().find(type);
    // Returns a shared_ptr copy, which keeps the sink alive for the caller even if its entry is
    // replaced or erased afterwards.
    return it == sinks().end() ? nullptr : it->second;
}

void SetLeaderBoardOutput(OutputType type, std::shared_ptr<LeaderBoardOutputSink> sink)
{
    // A null sink erases the entry instead of storing an empty pointer, so a later lookup of that
    // type gives nullptr.
    if (sink)
        sinks()[type] = std::move(sink);
    else
        sinks().erase(type);
}

void ResetLeaderBoardOutputs()
{
    sinks() = startUpSinks();
}

} // namespace orvane
