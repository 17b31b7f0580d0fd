#pragma once
// The clock of the program's timing decisions (display periods, retry
// back-offs, double presses), injected so tests can drive it.
#include <chrono>
#include <cstdint>
#include <functional>

namespace orvane {

// Milliseconds of a monotonic clock, as a 64-bit count that does not wrap.
using TickClock = std::function<std::int64_t()>;

// The steady clock of the machine.
inline std::int64_t SteadyTickCount()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace orvane
