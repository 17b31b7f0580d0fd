#include "support/stalling_proxy.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <tuple>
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
    if (::pipe2(wakePipe_, O_CLOEXEC) != 0)
        return;
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    if (listenFd_ >= 0)
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in a = loopback(listenPort);
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
        || ::listen(listenFd_, 16) != 0)
        return;
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

StallingProxy::~StallingProxy()
{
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
        watchdogAt_ = std::chrono::steady_clock::now() + watchdog;
    }
    stalled_ = true;
    wake();
}

void StallingProxy::wake()
{
    if (wakePipe_[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakePipe_[1], &c, 1);
    }
}

void StallingProxy::run()
{
    struct Pair {
        int client;
        int server;
    };
    std::vector<Pair> pairs;
    const auto closeAll = [&pairs] {
        for (const Pair& p : pairs) {
            ::close(p.client);
            ::close(p.server);
        }
        pairs.clear();
    };
    while (!stop_) {
        std::vector<pollfd> fds {{wakePipe_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
        const bool stalled = stalled_;
        if (!stalled)
            for (const Pair& p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
        int timeoutMs = -1;
        if (stalled && !pairs.empty()) {
            std::chrono::steady_clock::time_point at;
            {
                std::lock_guard lock(mutex_);
                at = watchdogAt_;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                watchdogFired_ = true;
                closeAll();
                continue;
            }
            timeoutMs = static_cast<int>(left.count());
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            char buffer[64];
            [[maybe_unused]] const ssize_t n = ::read(wakePipe_[0], buffer, sizeof buffer);
        }
        if (fds[1].revents & POLLIN) {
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
        if (stalled)
            continue;
        std::vector<Pair> kept;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const Pair& p = pairs[i];
            // The pairs polled are the ones at the start of the list.
            const pollfd* pc = 2 + 2 * i < fds.size() ? &fds[2 + 2 * i] : nullptr;
            const pollfd* ps = pc ? &fds[3 + 2 * i] : nullptr;
            bool alive = true;
            char buffer[16384];
            for (auto [from, to, pfd] : {std::tuple {p.client, p.server, pc}, std::tuple {p.server, p.client, ps}}) {
                if (!alive || !pfd || !(pfd->revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
                if (n <= 0 || !writeAll(to, buffer, n))
                    alive = false;
            }
            if (alive) {
                kept.push_back(p);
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
