#include "database/background_statement.h"

#include <QSqlError>
#include <QSqlQuery>

#ifdef ORVANE_HAVE_MARIADB
#include "database/mariadb_rows.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#endif

namespace orvane {

#ifdef ORVANE_HAVE_MARIADB

namespace {
constexpr my_socket NoSocket = -1; // what the library gives while it has no socket
constexpr int SendWaitMs = 1000; // how long start waits to connect and prepare
} // namespace

struct BackgroundStatement::Impl {
    enum class Phase { Idle, Connect, Prepare, Execute, Store, Done };

    // Where and as whom to connect.
    QByteArray host;
    unsigned port = 0;
    QByteArray unixSocket;
    QByteArray user;
    QByteArray password;
    QByteArray database;
    int lockWaitSeconds = 1;

    MYSQL* mysql = nullptr;
    std::map<QByteArray, MYSQL_STMT*> prepared; // by SQL text
    MYSQL_STMT* stmt = nullptr; // the statement of the present run
    Phase phase = Phase::Idle;
    bool resuming = false; // the phase's call waits: it goes on with its _cont
    int waitFor = 0; // what the library waits for (MYSQL_WAIT_*)
    QElapsedTimer waitingSince;
    unsigned libraryTimeoutMs = 0; // with MYSQL_WAIT_TIMEOUT: when the library's own wait ends
    QByteArray sql;
    MariaDbParams params;
    std::vector<long long> columnValues;
    std::vector<my_bool> columnNulls;
    std::vector<MYSQL_BIND> columnBinds;
    QString failure;
    std::vector<std::vector<std::int64_t>> rows;

    ~Impl() { close(); }

    bool running() const { return phase != Phase::Idle && phase != Phase::Done; }
    // Waits up to `waitMs` for the library's events and goes on with the
    // statement, until it has finished (or, with `untilSent`, until it is on
    // its way to the server); true when it has finished.
    bool drive(int waitMs, bool untilSent);
    void step(int events);
    void waiting(int wait);
    void fail(const QString& text);
    void failStatement(const char* what);
    void close();
};

void BackgroundStatement::Impl::waiting(int wait)
{
    resuming = true;
    waitFor = wait;
    libraryTimeoutMs = (wait & MYSQL_WAIT_TIMEOUT) ? mysql_get_timeout_value_ms(mysql) : 0;
    waitingSince.start();
}

void BackgroundStatement::Impl::fail(const QString& text)
{
    failure = text.isEmpty() ? QStringLiteral("unknown failure") : text;
    close();
    phase = Phase::Done;
}

void BackgroundStatement::Impl::failStatement(const char* what)
{
    const unsigned code = stmt ? mysql_stmt_errno(stmt) : mysql_errno(mysql);
    const QString text = QString::fromUtf8(stmt ? mysql_stmt_error(stmt) : mysql_error(mysql));
    fail(QStringLiteral("%1: %2 (%3)").arg(QLatin1String(what), text).arg(code));
}

void BackgroundStatement::Impl::close()
{
    if (mysql) {
        // Whatever is still under way ends at once instead of holding the
        // close.
        const my_socket fd = mysql_get_socket(mysql);
        if (running() && fd != NoSocket)
            ::shutdown(fd, SHUT_RDWR);
        bool kept = false;
        for (auto& entry : prepared) {
            kept = kept || entry.second == stmt;
            mysql_stmt_close(entry.second);
        }
        if (stmt && !kept)
            mysql_stmt_close(stmt);
        mysql_close(mysql);
    }
    mysql = nullptr;
    prepared.clear();
    stmt = nullptr;
    resuming = false;
    waitFor = 0;
}

// Runs the present phase and those after it as far as they go without
// waiting; `events` are what happened since the library last waited.
void BackgroundStatement::Impl::step(int events)
{
    while (running()) {
        int wait = 0;
        switch (phase) {
        case Phase::Connect: {
            MYSQL* connected = nullptr;
            if (!resuming) {
                mysql = mysql_init(nullptr);
                if (!mysql) {
                    fail(QStringLiteral("no memory for a connection"));
                    return;
                }
                mysql_options(mysql, MYSQL_OPT_NONBLOCK, nullptr);
                const unsigned connectTimeout = 5;
                mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
                mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
                const QByteArray init = QByteArray("SET SESSION lock_wait_timeout = ")
                    + QByteArray::number(lockWaitSeconds) + ", innodb_lock_wait_timeout = "
                    + QByteArray::number(lockWaitSeconds);
                mysql_options(mysql, MYSQL_INIT_COMMAND, init.constData());
                wait = mysql_real_connect_start(&connected, mysql, host.isEmpty() ? nullptr : host.constData(),
                    user.constData(), password.constData(), database.isEmpty() ? nullptr : database.constData(), port,
                    unixSocket.isEmpty() ? nullptr : unixSocket.constData(), 0);
            } else {
                wait = mysql_real_connect_cont(&connected, mysql, events);
            }
            if (wait)
                break;
            resuming = false;
            if (!connected) {
                failStatement("connecting");
                return;
            }
            phase = Phase::Prepare; // a new connection has no statements yet
            continue;
        }
        case Phase::Prepare: {
            int rc = 0;
            if (!resuming) {
                stmt = mysql_stmt_init(mysql);
                if (!stmt) {
                    failStatement("preparing");
                    return;
                }
                wait = mysql_stmt_prepare_start(&rc, stmt, sql.constData(), static_cast<unsigned long>(sql.size()));
            } else {
                wait = mysql_stmt_prepare_cont(&rc, stmt, events);
            }
            if (wait)
                break;
            resuming = false;
            if (rc != 0) {
                failStatement("preparing");
                return;
            }
            prepared[sql] = stmt;
            phase = Phase::Execute;
            continue;
        }
        case Phase::Execute: {
            int rc = 0;
            if (!resuming) {
                stmt = prepared.at(sql);
                if (mysql_stmt_param_count(stmt) != params.count()) {
                    fail(QStringLiteral("wrong number of values"));
                    return;
                }
                if (params.count() > 0 && mysql_stmt_bind_param(stmt, params.binds()) != 0) {
                    failStatement("binding");
                    return;
                }
                wait = mysql_stmt_execute_start(&rc, stmt);
            } else {
                wait = mysql_stmt_execute_cont(&rc, stmt, events);
            }
            if (wait)
                break;
            resuming = false;
            if (rc != 0) {
                failStatement("executing");
                return;
            }
            const unsigned columns = mysql_stmt_field_count(stmt);
            columnValues.assign(columns, 0);
            columnNulls.assign(columns, 0);
            columnBinds.assign(columns, MYSQL_BIND {});
            for (unsigned k = 0; k < columns; ++k) {
                columnBinds[k].buffer_type = MYSQL_TYPE_LONGLONG;
                columnBinds[k].buffer = &columnValues[k];
                columnBinds[k].is_null = &columnNulls[k];
            }
            if (columns > 0 && mysql_stmt_bind_result(stmt, columnBinds.data()) != 0) {
                failStatement("reading");
                return;
            }
            phase = columns > 0 ? Phase::Store : Phase::Done;
            continue;
        }
        case Phase::Store: {
            int rc = 0;
            wait = resuming ? mysql_stmt_store_result_cont(&rc, stmt, events) : mysql_stmt_store_result_start(&rc, stmt);
            if (wait)
                break;
            resuming = false;
            if (rc != 0) {
                failStatement("reading");
                return;
            }
            // The rows are with the client now: fetching them does not wait.
            for (;;) {
                const int fetched = mysql_stmt_fetch(stmt);
                if (fetched == MYSQL_NO_DATA)
                    break;
                if (fetched != 0) {
                    failStatement("reading");
                    return;
                }
                std::vector<std::int64_t> row(columnValues.size());
                for (std::size_t k = 0; k < row.size(); ++k)
                    row[k] = columnNulls[k] ? 0 : columnValues[k];
                rows.push_back(std::move(row));
            }
            mysql_stmt_free_result(stmt);
            phase = Phase::Done;
            continue;
        }
        case Phase::Idle:
        case Phase::Done:
            return;
        }
        waiting(wait);
        return;
    }
}

bool BackgroundStatement::Available(const QSqlDatabase& db)
{
    return MariaDbHandle(db) != nullptr;
}

BackgroundStatement::BackgroundStatement(const QSqlDatabase& db, int lockWaitSeconds)
    : d_(std::make_unique<Impl>())
{
    d_->lockWaitSeconds = lockWaitSeconds;
    const MariaDbAccess access = MariaDbAccess::Of(db);
    d_->host = access.host;
    d_->port = access.port;
    d_->unixSocket = access.unixSocket;
    d_->user = access.user;
    d_->password = access.password;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("select database()")) && q.next())
        d_->database = q.value(0).toString().toUtf8();
}

BackgroundStatement::~BackgroundStatement() = default;

void BackgroundStatement::start(const QString& sql, const QVariantList& values)
{
    if (d_->running())
        return;
    d_->sql = sql.toUtf8();
    d_->params.set(values);
    d_->failure.clear();
    d_->rows.clear();
    d_->phase = !d_->mysql ? Impl::Phase::Connect
        : d_->prepared.count(d_->sql) ? Impl::Phase::Execute
                                      : Impl::Phase::Prepare;
    d_->step(0);
    // A new connection's handshake and a statement's first prepare are a
    // few quick round trips (the server gives up on a handshake left
    // waiting past its connect_timeout): they are not left until the caller
    // comes back, so the statement itself is on its way when start returns.
    if (d_->phase == Impl::Phase::Connect || d_->phase == Impl::Phase::Prepare)
        d_->drive(SendWaitMs, true);
}

bool BackgroundStatement::running() const
{
    return d_->running();
}

bool BackgroundStatement::Impl::drive(int waitMs, bool untilSent)
{
    QElapsedTimer waited;
    waited.start();
    while (running() && !(untilSent && phase != Phase::Connect && phase != Phase::Prepare)) {
        const my_socket fd = mysql_get_socket(mysql);
        pollfd p {fd, PollEventsFor(waitFor), 0};
        qint64 timeout = std::max<qint64>(0, waitMs - waited.elapsed());
        bool libraryTimeout = false;
        if (waitFor & MYSQL_WAIT_TIMEOUT) {
            const qint64 left = std::max<qint64>(0, qint64(libraryTimeoutMs) - waitingSince.elapsed());
            if (left <= timeout) {
                timeout = left;
                libraryTimeout = true;
            }
        }
        const int ready = ::poll(&p, fd == NoSocket ? 0 : 1, int(timeout));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("waiting for the server: %1").arg(QString::fromLocal8Bit(strerror(errno))));
            break;
        }
        int events = 0;
        if (ready == 0) {
            if (!libraryTimeout)
                return false;
            events = MYSQL_WAIT_TIMEOUT;
        } else {
            events = WaitEventsOf(p.revents, waitFor);
        }
        step(events);
    }
    return !running();
}

bool BackgroundStatement::finish(int waitMs)
{
    return d_->drive(waitMs, false);
}

void BackgroundStatement::abandon()
{
    d_->close();
    d_->phase = Impl::Phase::Idle;
}

const QString& BackgroundStatement::failure() const
{
    return d_->failure;
}

const std::vector<std::vector<std::int64_t>>& BackgroundStatement::rows() const
{
    return d_->rows;
}

#else // without the client library the caller runs its statements itself

struct BackgroundStatement::Impl {
    QString failure = QStringLiteral("not available");
    std::vector<std::vector<std::int64_t>> rows;
};

bool BackgroundStatement::Available(const QSqlDatabase&)
{
    return false;
}

BackgroundStatement::BackgroundStatement(const QSqlDatabase&, int)
    : d_(std::make_unique<Impl>())
{
}

BackgroundStatement::~BackgroundStatement() = default;

void BackgroundStatement::start(const QString&, const QVariantList&) { }

bool BackgroundStatement::running() const
{
    return false;
}

bool BackgroundStatement::finish(int)
{
    return true;
}

void BackgroundStatement::abandon() { }

const QString& BackgroundStatement::failure() const
{
    return d_->failure;
}

const std::vector<std::vector<std::int64_t>>& BackgroundStatement::rows() const
{
    return d_->rows;
}

#endif

} // namespace orvane
