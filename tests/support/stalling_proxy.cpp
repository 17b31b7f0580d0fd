/*
 * The constructor binds a loopback listener and starts run() on a thread of its own. run() is one
 * poll loop that accepts clients, opens a matching connection to the target for each, and relays
 * bytes for each Pair. Stall, FailStatement and the destructor reach that loop through atomics,
 * fields guarded by mutex_, and a byte on the wake pipe, which ends a poll that may otherwise wait
 * with no timeout. Client packets are forwarded only once whole, so prepares and executes can be
 * matched against the armed statement. Server bytes are passed on as read, after their packets are
 * scanned for prepare answers.
 */
#include "support/stalling_proxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace orvane::test {

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Writes everything; false when the peer is gone.
bool writeAll(int fd, const char* data, ssize_t size)
{
    // send may write less than asked, so the loop moves past each partial write. MSG_NOSIGNAL
    // makes a closed peer give an error instead of a SIGPIPE that would end the test program. A
    // result of 0 also counts as a lost peer.
    while (size > 0) {
        const ssize_t n = ::send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

StallingProxy::StallingProxy(int targetPort, int listenPort)
    : targetPort_(targetPort)
{
    // On this failure, and on a failed socket, bind or listen below, the constructor returns with
    // port_ 0 and no thread, which is how port() reports it.
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0)
        return;
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    // SO_REUSEADDR lets a relay bind a listenPort that an earlier one has just left.
    if (listenFd_ >= 0)
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in a = loopback(listenPort);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || ::listen(listenFd_, 16) != 0)
        return;
    // Reads back the port that bind chose, so port() is the real port when listenPort was 0.
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The thread starts last, once every field that run() reads has been set.
    thread_ = std::thread([this] { run(); });
}

StallingProxy::~StallingProxy()
{
    // stop_ is set before wake(), so the woken loop sees it at its next check and leaves. The
    // descriptors are closed only after the join, because run() polls them.
    stop_ = true;
    wake();
    if (thread_.joinable())
        thread_.join();
    for (int fd : {listenFd_, wakePipe_[0], wakePipe_[1]})
        if (fd >= 0)
            ::close(fd);
}

void StallingProxy::Stall(std::chrono::milliseconds watchdog)
{
    {
        std::lock_guard lock(mutex_);
        // watchdogAt_ is written under mutex_ because run() reads it under the same lock. stalled_
        // is set after it, so a loop that sees stalled_ finds the deadline already in place.
        watchdogAt_ = std::chrono::steady_clock::now() + watchdog;
    }
    stalled_ = true;
    // The byte ends a poll that may have no timeout, so the next pass stops polling the pairs at
    // once.
    wake();
}

void StallingProxy::wake()
{
    // Does nothing when pipe2 failed in the constructor.
    if (wakePipe_[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakePipe_[1], &c, 1);
    }
}

void StallingProxy::FailStatement(const std::string& sql, int nth, Fault fault, std::chrono::milliseconds delay)
{
    std::lock_guard lock(mutex_);
    // Resets the execution count and faultActed_, so a new arming counts from its first matching
    // execute.
    armed_ = {sql, nth, fault, delay, 0};
    faultActed_ = false;
}

namespace {

using Clock = std::chrono::steady_clock;

// One client's connection through the relay, made from its two sockets
// (every other member starts empty).
struct Pair {
    int client;
    int server;
    std::string fromClient {}; // the start of a client packet not yet whole
    std::string fromServer {}; // the start of a server packet not yet whole
    bool prepareAnswerDue = false; // the next server packet answers a prepare
    bool prepareArmed = false; // of the armed statement's text
    std::vector<std::uint32_t> armedIds {}; // the armed statement's ids on this connection
    // Pass forwards server bytes, Hold keeps them in held, and Drop discards them. Both Hold and
    // Drop end at until.
    enum class Answer { Pass, Hold, Drop } answer = Answer::Pass;
    Clock::time_point until {}; // the end of Hold or Drop
    // Server bytes collected during Hold, sent to the client in one write once until has passed.
    std::string held {};
};

// The whole packets at the start of `buffer`, taken off it.
std::vector<std::string> takePackets(std::string& buffer)
{
    std::vector<std::string> packets;
    std::size_t at = 0;
    // A packet is a 3-byte little-endian length, then a sequence byte, then the payload, so it
    // spans 4 + length bytes. For example, header 05 00 00 00 followed by only 3 bytes hits the
    // break, and those 7 bytes stay in buffer until 2 more arrive. A trailing header shorter than
    // 4 bytes stays as well.
    while (buffer.size() - at >= 4) {
        const auto* b = reinterpret_cast<const unsigned char*>(buffer.data() + at);
        const std::size_t length = b[0] | (std::size_t(b[1]) << 8) | (std::size_t(b[2]) << 16);
        if (buffer.size() - at < 4 + length)
            break;
        packets.push_back(buffer.substr(at, 4 + length));
        at += 4 + length;
    }
    // Only the complete packets are erased; what remains is the start of the next packet.
    buffer.erase(0, at);
    return packets;
}

// Reads four bytes at `at` as a little-endian unsigned value. The callers check beforehand that
// the string is long enough.
std::uint32_t little32(const std::string& s, std::size_t at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(s.data() + at);
    return b[0] | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
}

} // namespace

void StallingProxy::run()
{
    std::vector<Pair> pairs;
    const auto closeAll = [&pairs] {
        for (const Pair& p : pairs) {
            ::close(p.client);
            ::close(p.server);
        }
        pairs.clear();
    };
    // Client packets go on whole, each looked at first; false when the pair
    // is to be closed.
    const auto fromClient = [this](Pair& p, const char* data, ssize_t n) {
        p.fromClient.append(data, static_cast<size_t>(n));
        for (const std::string& packet : takePackets(p.fromClient)) {
            // Sequence byte 0 marks the first packet of a command, whose fifth byte is the command
            // kind. Any other packet gets kind 0 and is only forwarded.
            const bool command = packet.size() >= 5 && packet[3] == 0;
            const auto kind = command ? static_cast<unsigned char>(packet[4]) : 0;
            std::optional<Fault> act;
            std::chrono::milliseconds delay {0};
            // A prepare marks the next server packet as its answer. The text after the command
            // byte must equal armed_.sql exactly, and nth 0 (nothing armed) never matches.
            if (kind == 0x16) {
                std::lock_guard lock(mutex_);
                p.prepareAnswerDue = true;
                p.prepareArmed = armed_.nth > 0 && packet.compare(5, std::string::npos, armed_.sql) == 0;
            } else if (kind == 0x17 && packet.size() >= 9) {
                const std::uint32_t id = little32(packet, 5);
                std::lock_guard lock(mutex_);
                if (std::find(p.armedIds.begin(), p.armedIds.end(), id) != p.armedIds.end() && !faultActed_
                    && ++armed_.executions == armed_.nth) {
                    act = armed_.fault;
                    delay = armed_.delay;
                    faultActed_ = true;
                }
            }
            // Returning before the write means the server never sees the statement, and the pair
            // is closed.
            if (act == Fault::DropBefore)
                return false;
            if (!writeAll(p.server, packet.data(), static_cast<ssize_t>(packet.size())))
                return false;
            // The answer state starts after the execute has been sent, so every server byte read
            // from now until `until` is held or dropped.
            if (act) {
                p.answer = *act == Fault::HoldAnswer ? Pair::Answer::Hold : Pair::Answer::Drop;
                p.until = Clock::now() + delay;
            }
        }
        return true;
    };
    // Packets are scanned only to spot a prepare's answer. The id is recorded when that answer is
    // OK (0x00) for the armed text. The flag is cleared after the first whole server packet,
    // whatever it holds.
    const auto fromServer = [](Pair& p, const char* data, ssize_t n) {
        p.fromServer.append(data, static_cast<size_t>(n));
        for (const std::string& packet : takePackets(p.fromServer)) {
            // COM_STMT_PREPARE_OK: 0x00, then the statement id.
            if (p.prepareAnswerDue && p.prepareArmed && packet.size() >= 9 && packet[4] == 0)
                p.armedIds.push_back(little32(packet, 5));
            p.prepareAnswerDue = false;
        }
        // Forwarding uses the raw chunk rather than the packets, so partial packets reach the
        // client as they arrive.
        if (p.answer == Pair::Answer::Drop)
            return true;
        if (p.answer == Pair::Answer::Hold) {
            p.held.append(data, static_cast<size_t>(n));
            return true;
        }
        return writeAll(p.client, data, n);
    };
    while (!stop_) {
        // Held answers whose time came go on; dropped ones end their
        // connection.
        const Clock::time_point now = Clock::now();
        std::vector<Pair> going;
        for (Pair& p : pairs) {
            bool alive = true;
            // A pair whose Hold has ended gets its held bytes in one write and goes back to Pass.
            // A pair whose Drop has ended, or whose held write failed, is closed.
            if (p.answer != Pair::Answer::Pass && now >= p.until) {
                alive = p.answer == Pair::Answer::Hold
                    && writeAll(p.client, p.held.data(), static_cast<ssize_t>(p.held.size()));
                p.held.clear();
                p.answer = Pair::Answer::Pass;
            }
            if (alive) {
                going.push_back(std::move(p));
            } else {
                ::close(p.client);
                ::close(p.server);
            }
        }
        pairs = std::move(going);

        // The first two entries are the wake pipe and the listener. Pair sockets follow, two per
        // pair in list order, and only while not stalled. A stalled relay therefore reads nothing,
        // and the bytes wait in the kernel.
        std::vector<pollfd> fds {{wakePipe_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        const bool stalled = stalled_;
        if (!stalled)
            for (const Pair& p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
        // The poll timeout is the earliest until of any pair still holding or dropping. While
        // stalled with open pairs, the watchdog deadline also counts.
        std::optional<Clock::time_point> wakeAt;
        for (const Pair& p : pairs)
            if (p.answer != Pair::Answer::Pass && (!wakeAt || p.until < *wakeAt))
                wakeAt = p.until;
        if (stalled && !pairs.empty()) {
            Clock::time_point at;
            {
                std::lock_guard lock(mutex_);
                at = watchdogAt_;
            }
            // An expired watchdog closes every connection, which frees a client blocked on one of
            // them. The continue starts a fresh pass with no pairs.
            if (at <= now) {
                watchdogFired_ = true;
                closeAll();
                continue;
            }
            if (!wakeAt || at < *wakeAt)
                wakeAt = at;
        }
        // A value of -1 makes poll wait with no timeout. The time left is rounded up to whole
        // milliseconds, so poll does not wake just before the deadline and spin. For example, 2.3
        // ms left gives 3, and an overdue deadline gives 0.
        int timeoutMs = -1;
        if (wakeAt)
            timeoutMs = static_cast<int>(
                std::max<std::int64_t>(std::chrono::ceil<std::chrono::milliseconds>(*wakeAt - now).count(), 0));
        // EINTR only starts another pass. Any other poll error ends the loop, which then closes
        // every pair.
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR)
            break;
        // Draining the pipe keeps its bytes from waking every later poll.
        if (fds[0].revents & POLLIN) {
            char buffer[64];
            [[maybe_unused]] const ssize_t n = ::read(wakePipe_[0], buffer, sizeof buffer);
        }
        if (fds[1].revents & POLLIN) {
            // Each accepted client gets its own connection to the target, made with a blocking
            // connect on this thread. When that connect fails, the client is closed at once, so it
            // sees its connection end.
            const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in a = loopback(targetPort_);
                if (server >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                    pairs.push_back({client, server});
                    ++accepted_;
                } else {
                    ::close(client);
                    if (server >= 0)
                        ::close(server);
                }
            }
        }
        // While stalled, the pair sockets were not polled, so there is nothing to read.
        if (stalled)
            continue;
        std::vector<Pair> kept;
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            // The pairs polled are the ones at the start of the list.
            const pollfd* pc = 2 + 2 * i < fds.size() ? &fds[2 + 2 * i] : nullptr;
            const pollfd* ps = pc ? &fds[3 + 2 * i] : nullptr;
            bool alive = true;
            char buffer[16384];
            // POLLHUP and POLLERR also lead to recv, which then returns 0 or an error and so
            // closes the pair. Each side gets one recv of at most 16 KiB per pass.
            if (pc && (pc->revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(p.client, buffer, sizeof buffer, 0);
                alive = n > 0 && fromClient(p, buffer, n);
            }
            if (alive && ps && (ps->revents & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(p.server, buffer, sizeof buffer, 0);
                alive = n > 0 && fromServer(p, buffer, n);
            }
            if (alive) {
                kept.push_back(std::move(p));
            } else {
                ::close(p.client);
                ::close(p.server);
            }
        }
        pairs = std::move(kept);
    }
    closeAll();
}

} // namespace orvane::test
