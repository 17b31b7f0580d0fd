#pragma once
// Statements through the MariaDB client library, with binary results: the
// parameter values as the library reads them, the columns of a row decoded,
// and the statement itself (MariaDbStatement), for Statement on the
// connection behind Qt's driver and for BackgroundStatement on a connection
// of its own alike.
//
// Only in a build with the server's client library.
#ifdef ORVANE_HAVE_MARIADB
#include <QByteArray>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <mysql.h>
#include <vector>

namespace orvane {

// The connection's client library handle behind Qt's driver, or null when
// `db` is not such a connection or does not talk UTF-8 (texts go both ways
// as the connection's UTF-8, as Qt's driver sets the connection up).
MYSQL* MariaDbHandle(const QSqlDatabase& db);

// Throws the DatabaseError for the last failure on `stmt` (on `mysql` while
// there is no statement), reported as Qt's driver reports its errors, so a
// lost connection reads as one.
[[noreturn]] void ThrowMariaDbError(MYSQL* mysql, MYSQL_STMT* stmt, const QString& what);

// Where and as whom a connection behind Qt's driver reaches its server: the
// address and port of its TCP peer (the path of its local socket), or else
// the host and port it was given, with its account.
struct MariaDbAccess {
    QByteArray host;
    unsigned port = 0;
    QByteArray unixSocket;
    QByteArray user;
    QByteArray password;

    static MariaDbAccess Of(const QSqlDatabase& db);
};

// The poll events a non-blocking call's MYSQL_WAIT_* flags ask for, and the
// flags to go on with for what poll found; a closed or broken socket wakes
// the waits for reading and writing, so that the library finds out by trying.
short PollEventsFor(int wait);
int WaitEventsOf(short revents, int wait);

// Waits for what a non-blocking call of the client library on `mysql` waits
// for (`wait`, the MYSQL_WAIT_* flags it returned), or for its own time-out,
// until `deadline` at most. Returns the events to go on with (for its
// _cont call), or 0 when the deadline came first.
int AwaitMariaDb(MYSQL* mysql, int wait, const QDeadlineTimer& deadline);

// How a call bounded in time ended.
enum class BoundedCall {
    Answered, // the server's answer came in time (a success or an error)
    Stopped, // the server, asked on a connection of its own, stopped the
             // statement, and the call ended: the connection goes on
    Unanswered, // the server did not answer: the call was ended on the
                // client, and the connection is closed
};

// Milliseconds a call that passed its limit may still take: to ask the
// server on a connection of its own to stop the statement (KILL QUERY), and
// for the stopped statement's answer.
inline constexpr int StopWaitMs = 1000;

// Runs one of the client library's non-blocking calls on `mysql` (which is
// set for them, MYSQL_OPT_NONBLOCK): `start` begins it and `cont` goes on
// with it, each returning the library's wait status (0 once the call has
// ended, its outcome then in the caller's variables). A call still without
// an answer at `limit` does not hold its caller: the server, reached at
// `access`, is asked to stop the statement, which a server that is busy
// but alive does at once; a server that does not answer within StopWaitMs
// has its connection closed here.
BoundedCall RunBounded(MYSQL* mysql, const MariaDbAccess& access, const QDeadlineTimer& limit,
    const std::function<int()>& start, const std::function<int(int)>& cont);

// Parameter values bound in order: null, integers (and Booleans), doubles,
// dates, and anything else as its text.
class MariaDbParams {
public:
    void set(const QVariantList& values);
    unsigned count() const { return unsigned(binds_.size()); }
    MYSQL_BIND* binds() { return binds_.data(); }

private:
    struct Param {
        long long integer = 0;
        double real = 0;
        QByteArray text;
        MYSQL_TIME date = {};
    };
    std::vector<Param> params_;
    std::vector<MYSQL_BIND> binds_;
};

// The columns of a statement's rows: integers as 64-bit values, FLOAT as
// the stored single itself, DOUBLE, and everything else as the text the
// server writes (a value longer than its buffer widens it when it comes).
class MariaDbColumns {
public:
    // Buffers for the result set `meta` describes.
    void describe(MYSQL_RES* meta);
    bool empty() const { return columns_.empty(); }
    // Binds the buffers to `stmt` (after each execute); false on failure.
    bool bind(MYSQL_STMT* stmt) { return mysql_stmt_bind_result(stmt, binds_.data()) == 0; }
    // The next row of `stmt` into the buffers; false after the last.
    // Throws DatabaseError, `what` saying what failed.
    bool fetch(MYSQL* mysql, MYSQL_STMT* stmt, const QString& what);

    // Null reads as 0 and an empty text.
    bool isNull(int i) const { return col(i).isNull; }
    double real(int i) const;
    qint64 integer(int i) const;
    QString text(int i) const;
    // As Qt's driver gives values: integers, doubles, texts (bytes for a
    // binary string).
    QVariant value(int i) const;
    bool utf8(int i, const char*& data, qsizetype& size) const;
    bool binaryInteger(int i) const { return !col(i).isNull && col(i).kind == Column::Signed; }
    bool binaryReal(int i) const
    {
        const Column& c = col(i);
        return !c.isNull && (c.kind == Column::Real || c.kind == Column::Single);
    }

private:
    struct Column {
        enum Kind { Signed, Unsigned, Single, Real, String } kind = Signed;
        long long integer = 0;
        float single = 0;
        double real = 0;
        QByteArray text;
        unsigned long length = 0;
        bool binary = false;
        my_bool isNull = 0;
        my_bool error = 0;
    };

    const Column& col(int i) const { return columns_[std::size_t(i)]; }

    std::vector<Column> columns_;
    std::vector<MYSQL_BIND> binds_;
};

inline double MariaDbColumns::real(int i) const
{
    const Column& c = col(i);
    if (c.isNull)
        return 0;
    switch (c.kind) {
    case Column::Signed:
        return double(c.integer);
    case Column::Unsigned:
        return double(static_cast<unsigned long long>(c.integer));
    case Column::Single:
        return double(c.single);
    case Column::Real:
        return c.real;
    case Column::String:
        return QByteArray::fromRawData(c.text.constData(), qsizetype(c.length)).toDouble();
    }
    return 0;
}

inline qint64 MariaDbColumns::integer(int i) const
{
    const Column& c = col(i);
    if (c.isNull)
        return 0;
    switch (c.kind) {
    case Column::Signed:
    case Column::Unsigned:
        return c.integer;
    case Column::Single:
        return qint64(c.single);
    case Column::Real:
        return qint64(c.real);
    case Column::String:
        return QByteArray::fromRawData(c.text.constData(), qsizetype(c.length)).toLongLong();
    }
    return 0;
}

inline QString MariaDbColumns::text(int i) const
{
    const Column& c = col(i);
    if (c.isNull)
        return QString();
    if (c.kind == Column::String)
        return QString::fromUtf8(c.text.constData(), qsizetype(c.length));
    return value(i).toString();
}

inline bool MariaDbColumns::utf8(int i, const char*& data, qsizetype& size) const
{
    const Column& c = col(i);
    if (c.isNull || c.kind != Column::String || c.binary)
        return false;
    data = c.text.constData();
    size = qsizetype(c.length);
    return true;
}

// One statement through the client library on `mysql`: prepared once and
// executed as often as needed, or run once with prepare and execute in one
// round trip. The calls that wait for the server come in their blocking
// form and as the non-blocking start/cont pairs (on a connection set for
// them, MYSQL_OPT_NONBLOCK), which return the library's wait status and
// leave their outcome in `rc`, so that the caller bounds them or drives them
// from its own loop. A false or nonzero outcome is a failure, which
// errorCode() and errorText() tell (or error() throws); only fetch throws.
class MariaDbStatement {
public:
    explicit MariaDbStatement(MYSQL* mysql)
        : mysql_(mysql)
    {
    }
    ~MariaDbStatement() { close(); }
    MariaDbStatement(const MariaDbStatement&) = delete;
    MariaDbStatement& operator=(const MariaDbStatement&) = delete;

    // A new statement handle (the one before closed).
    bool init();
    // Lets go of the handle; with `rowsLeft`, rows of a run once that were
    // not read are taken off the connection first. A connection closed
    // meanwhile has let go of a prepared statement; closing it then only
    // frees it.
    void close(bool rowsLeft = false);
    bool open() const { return stmt_ != nullptr; }

    int prepare(const QByteArray& sql);
    int prepareStart(int& rc, const QByteArray& sql);
    int prepareCont(int& rc, int events);
    // After a prepare or a run once: the columns of its rows. False on
    // failure; a statement without rows (an insert) has no columns.
    bool describe();
    bool hasColumns() const { return !columns_.empty(); }

    unsigned paramCount() const { return unsigned(mysql_stmt_param_count(stmt_)); }
    // Binds `values` in order; with `withStatement`, for a run once, which
    // sends them together with its text.
    bool bindValues(const QVariantList& values, bool withStatement = false);
    // Prepares and executes `sql` in one round trip (values bound before).
    bool executeDirect(const QByteArray& sql);
    int execute();
    int executeStart(int& rc);
    int executeCont(int& rc, int events);
    // After an execute of a statement with rows: the buffers bound to them.
    bool bindColumns() { return columns_.bind(stmt_); }
    // All rows to the client at once: the connection is then free for the
    // next statement.
    int storeResult();
    int storeResultStart(int& rc);
    int storeResultCont(int& rc, int events);
    // The client's buffers of the rows (nothing goes to the server).
    void freeResult() { mysql_stmt_free_result(stmt_); }

    // The next row into columns(); false after the last. Throws
    // DatabaseError, `what` saying what failed.
    bool fetch(const QString& what) { return columns_.fetch(mysql_, stmt_, what); }
    const MariaDbColumns& columns() const { return columns_; }
    const QStringList& names() const { return names_; }
    my_ulonglong affectedRows() const { return mysql_stmt_affected_rows(stmt_); }
    my_ulonglong insertId() const { return mysql_stmt_insert_id(stmt_); }

    unsigned errorCode() const { return stmt_ ? mysql_stmt_errno(stmt_) : mysql_errno(mysql_); }
    QString errorText() const { return QString::fromUtf8(stmt_ ? mysql_stmt_error(stmt_) : mysql_error(mysql_)); }
    [[noreturn]] void error(const QString& what) const { ThrowMariaDbError(mysql_, stmt_, what); }

private:
    MYSQL* mysql_;
    MYSQL_STMT* stmt_ = nullptr;
    MariaDbParams params_;
    MariaDbColumns columns_;
    QStringList names_;
};

} // namespace orvane
#endif
