#include "display/leader_board_output.h"

#include "display/vireon.h"
#include "display/white_way.h"
#include "display/xpression_output.h"

#include <map>

namespace orvane {

namespace {

class VireonLeaderBoardOutput : public LeaderBoardOutputSink {
public:
    std::int32_t SendLeaderBoard(int board) override { return VireonSendLeaderBoard(board); }
    std::int32_t SendNcaaMatrix() override { return VireonSendNcaaMatrix(); }
};

class WhiteWayLeaderBoardOutput : public LeaderBoardOutputSink {
public:
    std::int32_t SendLeaderBoard(int board) override { return WhiteWaySendLeaderBoard(board); }
    std::int32_t SendNcaaMatrix() override { return WhiteWaySendNcaaMatrix(); }
};

// The MySQL leaderboard rows hold all three boards; there is no matrix.
class XpressionLeaderBoardOutput : public LeaderBoardOutputSink {
public:
    std::int32_t SendLeaderBoard(int) override { return XpressionSendLeaderBoard(); }
    std::int32_t SendNcaaMatrix() override { return 0; }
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
    static SinkTable table = startUpSinks();
    return table;
}

} // namespace

std::shared_ptr<LeaderBoardOutputSink> LeaderBoardOutputFor(OutputType type)
{
    const auto it = sinks().find(type);
    return it == sinks().end() ? nullptr : it->second;
}

void SetLeaderBoardOutput(OutputType type, std::shared_ptr<LeaderBoardOutputSink> sink)
{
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
