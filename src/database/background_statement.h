#pragma once
// A read-only statement run on a connection of its own without holding its
// caller: it is started, the server works on it while the caller goes on,
// and its rows are taken once it has finished. Everything happens on the
// caller's thread; the client library's non-blocking calls do the waiting
// in its place.
//
// The pollers sweep the score queue this way: that read grows with the
// queue, and the window's thread should not wait for it on every tick.
//
// Only on a MariaDB connection in a build with the server's client library
// (Available); elsewhere the caller runs the statement itself.
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvane {

class BackgroundStatement {
public:
    // True where a statement can run this way next to `db`.
    static bool Available(const QSqlDatabase& db);

    // Connects as `db` does (server, account, and the database it uses now,
    // which is read from it here), its lock waits limited to
    // `lockWaitSeconds`. Nothing is sent until the first start.
    BackgroundStatement(const QSqlDatabase& db, int lockWaitSeconds);
    ~BackgroundStatement();
    BackgroundStatement(const BackgroundStatement&) = delete;
    BackgroundStatement& operator=(const BackgroundStatement&) = delete;

    // Starts `sql` with `values` bound in order (integers and texts),
    // connecting first when the connection is not open, and returns once it
    // is sent, without waiting for its answer: connecting and a first
    // prepare of `sql` are waited for (up to a second), not the statement's
    // work. Not while running().
    void start(const QString& sql, const QVariantList& values);
    // Started and not finished yet.
    bool running() const;
    // Drives the statement on, waiting up to `waitMs` for it to finish; true
    // when it has finished (also when nothing was started).
    bool finish(int waitMs);
    // Ends a running statement and closes the connection; the next start
    // connects again.
    void abandon();

    // Once finished: why it failed (empty when it did not); a failure
    // closes the connection.
    const QString& failure() const;
    // Once finished: its rows, every column read as an integer (null as 0).
    const std::vector<std::vector<std::int64_t>>& rows() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace orvane
