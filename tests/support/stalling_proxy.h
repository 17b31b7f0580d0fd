#pragma once
// A TCP relay on 127.0.0.1 that can stop answering: it forwards every
// connection made to its own port to a target port, and on Stall() stops
// moving bytes in either direction while keeping the connections open, as a
// server that was stopped (or a cable that was pulled) looks to its client.
//
// It runs on a thread of its own, so a client that blocks on it does not
// block the relay. A watchdog bounds every test that uses it: once armed and
// expired while stalled, the relay closes all connections (the blocked client
// then gets an error and returns) and reports that it had to.
//
// It also reads the client protocol of the meet server (packets of a 3-byte
// length and a sequence byte; COM_STMT_PREPARE 0x16 carries a statement's
// text, COM_STMT_EXECUTE 0x17 the statement id the server gave it) and can
// fail one chosen execution of a prepared statement: the outcomes a client
// cannot tell apart from the server's side.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::test {

class StallingProxy {
public:
    // `listenPort` 0: a free port of its own; another: that port (a relay
    // started again where an earlier one listened, as a server restarted).
    explicit StallingProxy(int targetPort, int listenPort = 0);
    ~StallingProxy();
    StallingProxy(const StallingProxy&) = delete;
    StallingProxy& operator=(const StallingProxy&) = delete;

    // The relay's own port on 127.0.0.1 (0 when it could not listen).
    int port() const { return port_; }

    // Stops forwarding; connections stay open. `watchdog` is how long the
    // relay waits before it closes them to free a client that never gives up.
    void Stall(std::chrono::milliseconds watchdog = std::chrono::seconds(60));
    // True when the watchdog had to close the connections.
    bool WatchdogFired() const { return watchdogFired_; }
    // Connections accepted so far.
    int Accepted() const { return accepted_; }

    enum class Fault {
        DropBefore, // the connection is closed instead of passing the statement on
        DropAfter, // passed on; the server's answer is dropped, the connection closed `delay` later
        HoldAnswer, // passed on; the server's answer reaches the client `delay` later
    };
    // Arms `fault` for the `nth` execution (from 1, counted over every
    // connection) of a statement prepared with exactly the text `sql`. It
    // acts once; the relay then goes on as before.
    void FailStatement(const std::string& sql, int nth, Fault fault,
        std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    // True once the armed fault has acted.
    bool FaultActed() const { return faultActed_; }

private:
    void run();
    void wake();

    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    int targetPort_;
    int port_ = 0;
    std::atomic<bool> stop_ {false};
    std::atomic<bool> stalled_ {false};
    std::atomic<bool> watchdogFired_ {false};
    std::atomic<int> accepted_ {0};
    std::atomic<bool> faultActed_ {false};
    struct Armed {
        std::string sql;
        int nth = 0;
        Fault fault = Fault::DropBefore;
        std::chrono::milliseconds delay {0};
        int executions = 0;
    };
    Armed armed_; // guarded by mutex_; nth 0: none
    std::mutex mutex_;
    std::chrono::steady_clock::time_point watchdogAt_;
    std::thread thread_;
};

} // namespace orvane::test
