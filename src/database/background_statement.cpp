#include "database/background_statement.h"

#include "database/statement.h"
#include "platform/errors.h"

#ifdef ORVANE_HAVE_MARIADB
#include "database/mariadb_rows.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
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
    // The statement core every statement through the client library uses.
    std::map<QByteArray, std::unique_ptr<MariaDbStatement>> prepared; // by SQL text
    std::unique_ptr<MariaDbStatement> preparing; // until its prepare succeeds
    MariaDbStatement* stmt = nullptr; // the statement of the present run
    Phase phase = Phase::Idle;
    bool resuming = false; // the phase's call waits: it goes on with its _cont
    int waitFor = 0; // what the library waits for (MYSQL_WAIT_*)
    QElapsedTimer waitingSince;
    unsigned libraryTimeoutMs = 0; // with MYSQL_WAIT_TIMEOUT: when the library's own wait ends
    QByteArray sql;
    QVariantList values;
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
    const unsigned code = stmt ? stmt->errorCode() : mysql_errno(mysql);
    const QString text = stmt ? stmt->errorText() : QString::fromUtf8(mysql_error(mysql));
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
        prepared.clear();
        preparing.reset();
        mysql_close(mysql);
    }
    mysql = nullptr;
    prepared.clear();
    preparing.reset();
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
                preparing = std::make_unique<MariaDbStatement>(mysql);
                stmt = preparing.get();
                if (!stmt->init()) {
                    failStatement("preparing");
                    return;
                }
                wait = stmt->prepareStart(rc, sql);
            } else {
                wait = stmt->prepareCont(rc, events);
            }
            if (wait)
                break;
            resuming = false;
            if (rc != 0 || !stmt->describe()) {
                failStatement("preparing");
                return;
            }
            prepared[sql] = std::move(preparing);
            phase = Phase::Execute;
            continue;
        }
        case Phase::Execute: {
            int rc = 0;
            if (!resuming) {
                stmt = prepared.at(sql).get();
                if (stmt->paramCount() != unsigned(values.size())) {
                    fail(QStringLiteral("wrong number of values"));
                    return;
                }
                if (!stmt->bindValues(values)) {
                    failStatement("binding");
                    return;
                }
                wait = stmt->executeStart(rc);
            } else {
                wait = stmt->executeCont(rc, events);
            }
            if (wait)
                break;
            resuming = false;
            if (rc != 0) {
                failStatement("executing");
                return;
            }
            if (stmt->hasColumns() && !stmt->bindColumns()) {
                failStatement("reading");
                return;
            }
            phase = stmt->hasColumns() ? Phase::Store : Phase::Done;
            continue;
        }
        case Phase::Store: {
            int rc = 0;
            wait = resuming ? stmt->storeResultCont(rc, events) : stmt->storeResultStart(rc);
            if (wait)
                break;
            resuming = false;
            if (rc != 0) {
                failStatement("reading");
                return;
            }
            // The rows are with the client now: fetching them does not wait.
            try {
                while (stmt->fetch(QString())) {
                    std::vector<std::int64_t> row(std::size_t(stmt->names().size()));
                    for (std::size_t k = 0; k < row.size(); ++k)
                        row[k] = stmt->columns().integer(int(k)); // null reads as 0
                    rows.push_back(std::move(row));
                }
            } catch (const DatabaseError&) {
                failStatement("reading");
                return;
            }
            stmt->freeResult();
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
    try {
        // Sent as text, as this look has always been; without an answer the
        // connection uses no database.
        Statement q(db, QStringLiteral("select database()"), QString(), RowPath::PlainText);
        q.exec();
        if (q.next())
            d_->database = q.text(0).toUtf8();
    } catch (const DatabaseError&) {
    }
}

BackgroundStatement::~BackgroundStatement() = default;

void BackgroundStatement::start(const QString& sql, const QVariantList& values)
{
    if (d_->running())
        return;
    d_->sql = sql.toUtf8();
    d_->values = values;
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
