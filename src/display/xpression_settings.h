#pragma once
// What the Xpression output's connection step reads: the account of the
// graphics system's MySQL server and the time-outs (a display context holds
// them; the output itself is xpression_output.h).
#include "platform/tick_clock.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace orvane {

// The account of the Xpression MySQL server.
struct XpressionAccount {
    // Host name or address, optionally "host:port" or "[IPv6]:port"; empty
    // leaves the driver's default (the local server).
    QString server;
    QString database; // empty: no default database
    QString user; // empty: the driver's default user
    QString password; // empty: none
};

// Every statement to the graphics server runs on the window's thread: a
// server that stops answering (stopped, or its cable pulled) holds the
// window, the pollers and the results window for one of these at most, and
// then not again until the senders try it again (retryAfterMs). Its writes
// are a few rows, answered within milliseconds on a meet's network.
inline constexpr int XpressionConnectTimeoutSeconds = 3;
// How long a connected graphics server may leave a read or write unanswered
// before the connection counts as lost; a stopped server (or a pulled cable)
// would otherwise hold the program inside the driver for good.
inline constexpr int XpressionReadTimeoutSeconds = 3;
// How long the program's senders wait before they try a graphics server
// that could not be reached again.
inline constexpr std::int64_t XpressionRetryMs = 10000;

// What the connection step reads (a display context holds it).
struct XpressionSettings {
    // Where the account is read, afresh at each connect (so a change of the
    // settings takes effect at the next connect, never on an open
    // connection). The window installs one; without one every value is
    // empty.
    std::function<XpressionAccount()> accountSource;
    int readTimeoutSeconds = XpressionReadTimeoutSeconds;
    // After a failed connect, or a server that stopped answering, the
    // senders do not try again for this many
    // milliseconds of `clock` (the machine's steady clock when empty): they
    // raise that failure again at once. A graphics server that does not
    // answer would otherwise hold the program for the connect time-out on
    // every slot of every tick. 0: every send tries. The connection step
    // itself (Start) always tries.
    std::int64_t retryAfterMs = 0;
    TickClock clock;

    // The read/write time-out of the next connect (seconds, at least 1); 0
    // puts back XpressionReadTimeoutSeconds. Tests shorten it.
    void SetReadTimeoutSeconds(int seconds) { readTimeoutSeconds = seconds > 0 ? seconds : XpressionReadTimeoutSeconds; }
};

} // namespace orvane
