#pragma once
// The senders that carry a leader board or the NCAA matrix of the results
// cycle to the chosen output. Vireon and White Way send over the device link,
// Xpression rewrites its MySQL leaderboard rows. Barco, the text file and the
// XML file have none: the whole-image timer carries the change.
#include "display/generator_state.h"

#include <cstdint>
#include <memory>

namespace orvane {

struct DisplayContext;

class LeaderBoardOutputSink {
public:
    virtual ~LeaderBoardOutputSink() = default;
    // Leader board b (1..3) as the image holds it now. The Xpression writer
    // rewrites the rows of all three boards whichever board changed.
    virtual std::int32_t SendLeaderBoard(DisplayContext& ctx, int board) = 0;
    // The NCAA matrix; an output without one returns 0 and sends nothing.
    virtual std::int32_t SendNcaaMatrix(DisplayContext& ctx) = 0;
};

// The sink that serves `type`, or nullptr when the cycle sends nothing.
std::shared_ptr<LeaderBoardOutputSink> LeaderBoardOutputFor(OutputType type);
// Installs the sink of an output type (nullptr removes it).
void SetLeaderBoardOutput(OutputType type, std::shared_ptr<LeaderBoardOutputSink> sink);
// Back to the start-up sinks: the Vireon, White Way and Xpression senders.
void ResetLeaderBoardOutputs();

} // namespace orvane
