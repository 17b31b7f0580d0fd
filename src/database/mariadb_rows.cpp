/*
 * Runs statements through the MariaDB client library behind Qt's driver and keeps a call from
 * waiting on the server without bound. MariaDbHandle finds the library handle, and
 * MariaDbAccess::Of records where that connection reaches its server. RunBounded drives a
 * non-blocking start/cont pair through DriveUntil and AwaitMariaDb, which poll the connection's
 * socket against a deadline. When the limit passes, RunBounded asks the server through
 * StopStatement, on a second connection, to kill the statement, and EndWaitingCall shuts the
 * socket if even that gets no answer. MariaDbStatement owns the parameter binds and the column
 * buffers it fills on fetch; their MYSQL_BIND entries point into its own vectors, so each set or
 * describe rebuilds them whole.
 */
#include "database/mariadb_rows.h"

#ifdef ORVANE_HAVE_MARIADB
#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include "database/sql_errors.h"

namespace orvane {

// Returns null unless the driver's handle is a MYSQL pointer under either accepted type name and
// the connection's character set name starts with "utf8".
MYSQL* MariaDbHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0))
        return nullptr;
    // The variant stores the pointer itself, so constData() points at a MYSQL*.
    MYSQL* mysql = *static_cast<MYSQL* const*>(h.constData());
    if (!mysql || !QByteArray(mysql_character_set_name(mysql)).startsWith("utf8"))
        return nullptr;
    return mysql;
}

void ThrowMariaDbError(MYSQL* mysql, MYSQL_STMT* stmt, const QString& what)
{
    // A statement's own error comes before the connection's; the numeric code travels as the
    // native error code text of the QSqlError handed to ThrowDatabaseError.
    const unsigned code = stmt ? mysql_stmt_errno(stmt) : mysql_errno(mysql);
    const QString text = QString::fromUtf8(stmt ? mysql_stmt_error(stmt) : mysql_error(mysql));
    ThrowDatabaseError(QSqlError(QString(), text, QSqlError::StatementError, QString::number(code)), what);
}

namespace {

constexpr my_socket NoSocket = -1; // what the library gives while it has no socket

// Where `mysql` is connected to: the address and port of its TCP peer, or
// the path of its local socket.
void PeerOf(MYSQL* mysql, QByteArray& host, unsigned& port, QByteArray& unixSocket)
{
    // Leaves all three outputs untouched when there is no socket or getpeername fails, so the
    // caller falls back to the configured host.
    const my_socket fd = mysql_get_socket(mysql);
    sockaddr_storage peer {};
    socklen_t length = sizeof peer;
    if (fd == NoSocket || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return;
    // For a local socket the library connects through `unixSocket` when the host is "localhost".
    if (peer.ss_family == AF_UNIX) {
        const auto* local = reinterpret_cast<const sockaddr_un*>(&peer);
        unixSocket = QByteArray(local->sun_path);
        host = "localhost";
        return;
    }
    char name[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    // Numeric flags keep this a pure conversion with no name lookup; the service text is then read
    // as the port number.
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&peer), length, name, sizeof name, service, sizeof service,
            NI_NUMERICHOST | NI_NUMERICSERV)
        != 0)
        return;
    host = name;
    port = QByteArray(service).toUInt();
}

// Ends a non-blocking call that is still waiting, without waiting any
// longer: its socket is shut, so the call fails at once (as a lost
// connection) and the library closes its side.
void EndWaitingCall(MYSQL* mysql, int wait, const std::function<int(int)>& cont)
{
    // After shutdown the library's next read or write fails at once, so each cont call below
    // should end the call rather than wait.
    const my_socket fd = mysql_get_socket(mysql);
    if (fd != NoSocket)
        ::shutdown(fd, SHUT_RDWR);
    // At most 100 rounds, in case the library keeps asking to wait. A pending time-out is reported
    // as such; otherwise the read and write flags are handed back, or the whole status when it
    // holds neither.
    for (int round = 0; wait != 0 && round < 100; ++round) {
        int events = (wait & MYSQL_WAIT_TIMEOUT) ? MYSQL_WAIT_TIMEOUT : wait & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE);
        if (events == 0)
            events = wait;
        wait = cont(events);
    }
}

// Drives a non-blocking call until it ends or `deadline` comes; the wait
// status it was left with (0: it ended).
int DriveUntil(MYSQL* mysql, int wait, const QDeadlineTimer& deadline, const std::function<int(int)>& cont)
{
    // AwaitMariaDb returns 0 only when `deadline` has passed; the loop then stops and hands back
    // the still nonzero status, so the caller knows the call is pending.
    while (wait != 0) {
        const int events = AwaitMariaDb(mysql, wait, deadline);
        if (events == 0)
            break;
        wait = cont(events);
    }
    return wait;
}

// Asks the server at `access`, on a connection of its own, to stop the
// statement its connection `threadId` runs; true once the server has done
// so before `deadline`.
bool StopStatement(const MariaDbAccess& access, unsigned long threadId, const QDeadlineTimer& deadline)
{
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql)
        return false;
    mysql_options(mysql, MYSQL_OPT_NONBLOCK, nullptr);
    // Whole seconds rounded up, at least 1: 1500 ms left gives 2, 1000 gives 1, and a forever
    // deadline (remainingTime -1) gives 1.
    const unsigned connectTimeout = unsigned(std::max<qint64>(1, (deadline.remainingTime() + 999) / 1000));
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    bool stopped = false;
    MYSQL* connected = nullptr;
    // Nonzero until a call's outcome writes 0, so a call that never ends counts as failed.
    int rc = 1;
    // The lambdas capture `connected`, `rc` and `stmt` by reference; all live until this function
    // returns.
    std::function<int(int)> cont
        = [&](int events) { return mysql_real_connect_cont(&connected, mysql, events); };
    // Empty host or socket path become null, so the library uses its defaults; no database is
    // selected.
    int wait = mysql_real_connect_start(&connected, mysql, access.host.isEmpty() ? nullptr : access.host.constData(),
        access.user.constData(), access.password.constData(), nullptr, access.port,
        access.unixSocket.isEmpty() ? nullptr : access.unixSocket.constData(), 0);
    wait = DriveUntil(mysql, wait, deadline, cont);
    MYSQL_STMT* stmt = nullptr;
    // Connecting succeeded only if the call ended and gave back a handle.
    if (wait == 0 && connected) {
        stmt = mysql_stmt_init(mysql);
        const QByteArray sql = "KILL QUERY ?";
        if (stmt) {
            cont = [&](int events) { return mysql_stmt_prepare_cont(&rc, stmt, events); };
            wait = DriveUntil(mysql,
                mysql_stmt_prepare_start(&rc, stmt, sql.constData(), static_cast<unsigned long>(sql.size())),
                deadline, cont);
        }
        // The thread id is widened to the 8-byte unsigned buffer that MYSQL_TYPE_LONGLONG reads.
        unsigned long long id = threadId;
        MYSQL_BIND param {};
        param.buffer_type = MYSQL_TYPE_LONGLONG;
        param.buffer = &id;
        param.is_unsigned = 1;
        if (stmt && wait == 0 && rc == 0 && mysql_stmt_bind_param(stmt, &param) == 0) {
            // Reset so only the execute's own outcome decides `stopped`.
            rc = 1;
            cont = [&](int events) { return mysql_stmt_execute_cont(&rc, stmt, events); };
            wait = DriveUntil(mysql, mysql_stmt_execute_start(&rc, stmt), deadline, cont);
            stopped = wait == 0 && rc == 0;
        }
    }
    // A server that did not answer in time is not waited for any longer.
    if (wait != 0)
        EndWaitingCall(mysql, wait, cont);
    if (stmt)
        mysql_stmt_close(stmt);
    // Closing the handle from mysql_init frees it whether or not the connection was made.
    mysql_close(mysql);
    return stopped;
}

} // namespace

MariaDbAccess MariaDbAccess::Of(const QSqlDatabase& db)
{
    MariaDbAccess access;
    access.user = db.userName().toUtf8();
    access.password = db.password().toUtf8();
    if (MYSQL* mysql = MariaDbHandle(db))
        PeerOf(mysql, access.host, access.port, access.unixSocket);
    // A negative Qt port (unset) becomes 0, which the library reads as its default port.
    if (access.host.isEmpty()) {
        access.host = db.hostName().toUtf8();
        access.port = unsigned(std::max(db.port(), 0));
    }
    return access;
}

short PollEventsFor(int wait)
{
    short events = 0;
    if (wait & MYSQL_WAIT_READ)
        events |= POLLIN;
    if (wait & MYSQL_WAIT_WRITE)
        events |= POLLOUT;
    if (wait & MYSQL_WAIT_EXCEPT)
        events |= POLLPRI;
    return events;
}

int WaitEventsOf(short revents, int wait)
{
    int events = 0;
    if (revents & POLLIN)
        events |= MYSQL_WAIT_READ;
    if (revents & POLLOUT)
        events |= MYSQL_WAIT_WRITE;
    if (revents & POLLPRI)
        events |= MYSQL_WAIT_EXCEPT;
    // A hang-up or socket error sets no read or write bit, so it is reported as the read and write
    // events the call waited for; with wait READ, POLLHUP gives READ and the cont call meets the
    // failure.
    if (revents & (POLLERR | POLLHUP | POLLNVAL))
        events |= wait & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE);
    return events;
}

int AwaitMariaDb(MYSQL* mysql, int wait, const QDeadlineTimer& deadline)
{
    // The library's own time-out (the connection's read time-out) counts
    // from when the call began to wait.
    const QDeadlineTimer libraryTimeout((wait & MYSQL_WAIT_TIMEOUT) ? qint64(mysql_get_timeout_value_ms(mysql)) : -1);
    const my_socket fd = mysql_get_socket(mysql);
    for (;;) {
        pollfd p {fd, PollEventsFor(wait), 0};
        // The earlier of the two deadlines bounds the poll. Against a forever caller deadline, any
        // library time-out comes first.
        const bool libraryFirst = !libraryTimeout.isForever() && libraryTimeout.deadline() <= deadline.deadline();
        const QDeadlineTimer until = libraryFirst ? libraryTimeout : deadline;
        const qint64 left = until.remainingTime(); // -1: forever
        // Without a socket the poll has no descriptors and only sleeps until the chosen deadline.
        // The wait is capped at 2^30 ms to fit in an int.
        const int ready = ::poll(&p, fd == NoSocket ? 0 : 1, left < 0 ? -1 : int(std::min<qint64>(left, 1 << 30)));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            // Nothing to wait with: the library finds out what is wrong by
            // trying.
            return wait & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_EXCEPT) ? wait : MYSQL_WAIT_TIMEOUT;
        }
        if (ready == 0) {
            if (libraryFirst)
                return MYSQL_WAIT_TIMEOUT;
            if (deadline.hasExpired())
                return 0;
            // An early wake before the caller's deadline polls again.
            continue;
        }
        // Poll results that map to no awaited event leave the loop running.
        if (const int events = WaitEventsOf(p.revents, wait); events != 0)
            return events;
    }
}

BoundedCall RunBounded(MYSQL* mysql, const MariaDbAccess& access, const QDeadlineTimer& limit,
    const std::function<int()>& start, const std::function<int(int)>& cont)
{
    // Read before the call starts; this id is what KILL QUERY names on the second connection.
    const unsigned long threadId = mysql_thread_id(mysql);
    int wait = DriveUntil(mysql, start(), limit, cont);
    if (wait == 0)
        return BoundedCall::Answered;
    // No answer in time: a server that is busy, not gone, stops the
    // statement when asked, and its answer (the statement's error, or its
    // result when it had just finished) then comes at once.
    const QDeadlineTimer stopBy(StopWaitMs);
    if (StopStatement(access, threadId, stopBy)) {
        // Continues the original call from the wait status it was left with.
        wait = DriveUntil(mysql, wait, stopBy, cont);
        if (wait == 0)
            return BoundedCall::Stopped;
    }
    // Either the kill failed or no answer followed it: the socket is shut and the library closes
    // the connection.
    EndWaitingCall(mysql, wait, cont);
    return BoundedCall::Unanswered;
}

void MariaDbParams::set(const QVariantList& values)
{
    const std::size_t n = std::size_t(values.size());
    // Both vectors are sized before any bind takes an address, because each MYSQL_BIND points into
    // the matching Param; any later resize would leave them dangling.
    params_.resize(n);
    binds_.assign(n, MYSQL_BIND {});
    for (std::size_t k = 0; k < n; ++k) {
        const QVariant& v = values.at(qsizetype(k));
        Param& p = params_[k];
        MYSQL_BIND& b = binds_[k];
        if (v.isNull()) {
            // A null needs no buffer; the type alone tells the library.
            b.buffer_type = MYSQL_TYPE_NULL;
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            // Booleans, ints and unsigned ints all fit a signed 64-bit value. Other integer types,
            // unsigned 64-bit among them, fall to the text case.
            p.integer = v.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &p.integer;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            p.real = v.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &p.real;
            break;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            p.date.year = unsigned(d.year());
            p.date.month = unsigned(d.month());
            p.date.day = unsigned(d.day());
            p.date.time_type = MYSQL_TIMESTAMP_DATE;
            b.buffer_type = MYSQL_TYPE_DATE;
            b.buffer = &p.date;
            break;
        }
        default:
            // The bind points into this QByteArray's data, which must not change until the
            // statement has used it.
            p.text = v.toString().toUtf8();
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = p.text.data();
            b.buffer_length = static_cast<unsigned long>(p.text.size());
            break;
        }
    }
}

void MariaDbColumns::describe(MYSQL_RES* meta)
{
    const unsigned n = mysql_num_fields(meta);
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    // Sized once, because is_null, error, length and buffer in each bind point into the Column at
    // the same position.
    columns_.assign(n, Column {});
    binds_.assign(n, MYSQL_BIND {});
    for (unsigned i = 0; i < n; ++i) {
        Column& c = columns_[i];
        MYSQL_BIND& b = binds_[i];
        const MYSQL_FIELD& f = fields[i];
        b.is_null = &c.isNull;
        b.error = &c.error;
        b.length = &c.length;
        switch (f.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_YEAR:
            // Every integer width lands in one 64-bit buffer; the unsigned flag keeps large
            // unsigned values from being read as negative.
            c.kind = (f.flags & UNSIGNED_FLAG) ? Column::Unsigned : Column::Signed;
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &c.integer;
            b.is_unsigned = c.kind == Column::Unsigned;
            break;
        case MYSQL_TYPE_FLOAT:
            // The stored single itself; widening it to a double is exact.
            c.kind = Column::Single;
            b.buffer_type = MYSQL_TYPE_FLOAT;
            b.buffer = &c.single;
            break;
        case MYSQL_TYPE_DOUBLE:
            c.kind = Column::Real;
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &c.real;
            break;
        default:
            // Texts, and everything else as the server writes it.
            c.kind = Column::String;
            // Character set number 63 is the binary set. Decimal, null and temporal columns also
            // carry it but hold text, so only the rest come back as bytes.
            c.binary = f.charsetnr == 63 && f.type != MYSQL_TYPE_NEWDECIMAL && f.type != MYSQL_TYPE_DECIMAL
                && f.type != MYSQL_TYPE_NULL && !(f.type >= MYSQL_TYPE_TIMESTAMP && f.type <= MYSQL_TYPE_DATETIME)
                && f.type != MYSQL_TYPE_NEWDATE;
            // Room for the declared length (in bytes); a longer value (a
            // long text type) widens it when it comes.
            c.text.resize(qsizetype(std::min<unsigned long>(std::max<unsigned long>(f.length, 32), 4096)) + 1);
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = c.text.data();
            b.buffer_length = static_cast<unsigned long>(c.text.size());
            break;
        }
    }
}

bool MariaDbColumns::fetch(MYSQL* mysql, MYSQL_STMT* stmt, const QString& what)
{
    const int rc = mysql_stmt_fetch(stmt);
    if (rc == 0)
        return true;
    if (rc == MYSQL_NO_DATA)
        return false;
    // Any failure other than truncation throws; truncation falls through to the widening below.
    if (rc != MYSQL_DATA_TRUNCATED)
        ThrowMariaDbError(mysql, stmt, what);
    // A text longer than its buffer: widen the buffer and fetch that value
    // again, whole.
    for (unsigned i = 0; i < columns_.size(); ++i) {
        Column& c = columns_[i];
        // Only text columns are widened; the library's error flag marks which were cut short.
        if (!c.error || c.kind != Column::String)
            continue;
        // `length` holds the value's full size in bytes, so the refetch gets it whole.
        c.text.resize(qsizetype(c.length) + 1);
        MYSQL_BIND& b = binds_[i];
        b.buffer = c.text.data();
        b.buffer_length = static_cast<unsigned long>(c.text.size());
        if (mysql_stmt_fetch_column(stmt, &b, i, 0) != 0)
            ThrowMariaDbError(mysql, stmt, what);
        c.error = 0;
    }
    // The buffers moved, so they are bound again for the next fetch to write into them.
    if (!bind(stmt))
        ThrowMariaDbError(mysql, stmt, what);
    return true;
}

QVariant MariaDbColumns::value(int i) const
{
    const Column& c = col(i);
    if (c.isNull)
        return QVariant();
    switch (c.kind) {
    case Column::Signed:
        return QVariant(qlonglong(c.integer));
    case Column::Unsigned:
        // Reinterprets the stored 64 bits as unsigned.
        return QVariant(qulonglong(c.integer));
    case Column::Single:
        return QVariant(double(c.single));
    case Column::Real:
        return QVariant(c.real);
    case Column::String:
        if (c.binary)
            return QVariant(QByteArray(c.text.constData(), qsizetype(c.length)));
        return QVariant(QString::fromUtf8(c.text.constData(), qsizetype(c.length)));
    }
    return QVariant();
}

bool MariaDbStatement::init()
{
    // A fresh handle starts with no columns or names left from the statement before.
    close();
    columns_ = MariaDbColumns();
    names_.clear();
    stmt_ = mysql_stmt_init(mysql_);
    return stmt_ != nullptr;
}

void MariaDbStatement::close(bool rowsLeft)
{
    if (!stmt_)
        return;
    // Unread rows are taken off the connection before the handle goes, so the connection is free
    // for the next statement.
    if (rowsLeft)
        mysql_stmt_free_result(stmt_);
    mysql_stmt_close(stmt_);
    stmt_ = nullptr;
}

int MariaDbStatement::prepare(const QByteArray& sql)
{
    return mysql_stmt_prepare(stmt_, sql.constData(), static_cast<unsigned long>(sql.size()));
}

int MariaDbStatement::prepareStart(int& rc, const QByteArray& sql)
{
    return mysql_stmt_prepare_start(&rc, stmt_, sql.constData(), static_cast<unsigned long>(sql.size()));
}

int MariaDbStatement::prepareCont(int& rc, int events)
{
    return mysql_stmt_prepare_cont(&rc, stmt_, events);
}

bool MariaDbStatement::describe()
{
    MYSQL_RES* meta = mysql_stmt_result_metadata(stmt_);
    // No metadata and no error means a statement without rows; the columns stay empty, as init
    // left them.
    if (!meta)
        return mysql_stmt_errno(stmt_) == 0;
    columns_.describe(meta);
    names_.clear();
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    for (unsigned k = 0; k < mysql_num_fields(meta); ++k)
        names_ << QString::fromUtf8(fields[k].name, fields[k].name_length);
    // The names are copied first, since the metadata's strings go with it.
    mysql_free_result(meta);
    return true;
}

bool MariaDbStatement::bindValues(const QVariantList& values, bool withStatement)
{
    params_.set(values);
    unsigned int count = params_.count();
    // For a run once, no prepare has told the library how many parameters there are; this
    // attribute does.
    if (withStatement && mysql_stmt_attr_set(stmt_, STMT_ATTR_PREBIND_PARAMS, &count) != 0)
        return false;
    // With no values there is nothing to bind.
    return count == 0 || mysql_stmt_bind_param(stmt_, params_.binds()) == 0;
}

bool MariaDbStatement::executeDirect(const QByteArray& sql)
{
    // Zero from the library means success; the outcome comes back as true or false.
    return mariadb_stmt_execute_direct(stmt_, sql.constData(), std::size_t(sql.size())) == 0;
}

int MariaDbStatement::execute()
{
    return mysql_stmt_execute(stmt_);
}

int MariaDbStatement::executeStart(int& rc)
{
    return mysql_stmt_execute_start(&rc, stmt_);
}

int MariaDbStatement::executeCont(int& rc, int events)
{
    return mysql_stmt_execute_cont(&rc, stmt_, events);
}

int MariaDbStatement::storeResult()
{
    return mysql_stmt_store_result(stmt_);
}

int MariaDbStatement::storeResultStart(int& rc)
{
    return mysql_stmt_store_result_start(&rc, stmt_);
}

int MariaDbStatement::storeResultCont(int& rc, int events)
{
    return mysql_stmt_store_result_cont(&rc, stmt_, events);
}

} // namespace orvane
#endif
