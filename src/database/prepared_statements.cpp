/*
 * Keeps one prepared statement per SQL text on a connection and runs it either through the MariaDB
 * client library, when the build has it and MariaDbHandle finds a handle behind the Qt connection,
 * or through a QSqlQuery. get() may prefix the SQL with NoLockWait and keys the cache by the
 * resulting text, so the same SQL with and without the prefix makes two entries. With a positive
 * limit that the library accepts, every server wait on the MariaDB path goes through RunBounded
 * against one deadline. current() compares the connection's present handle with the one the
 * statements were made on.
 */
#include "database/prepared_statements.h"

#include "database/sql_text.h"
#include "platform/errors.h"
#include "database/meet_client.h"

#include <QSqlError>
#include <QSqlQuery>
#ifdef ORVANE_HAVE_MARIADB
#include "database/mariadb_rows.h"
#endif

namespace orvane {

namespace {

// Through Qt's driver, which the connection of any other driver takes.
class QtPreparedStatement : public PreparedStatement {
public:
    // The statement is prepared once here; every later exec reuses it with new values.
    QtPreparedStatement(const QSqlDatabase& db, const QString& sql, const QString& context)
        : q_(db)
        , context_(context)
    {
        PrepareSql(q_, sql, context);
    }
    void exec(const QVariantList& values) override
    {
        // finish() lets go of rows left unread by the previous exec before the query runs again.
        q_.finish();
        ExecPrepared(q_, values, context_);
    }
    bool next() override
    {
        // q_.next() returns false both at the end of the rows and on an error, so lastError
        // decides which one it was.
        if (q_.next())
            return true;
        if (q_.lastError().isValid())
            ThrowDatabaseError(q_.lastError(), context_);
        // After the last row the result is released at once rather than on the next exec.
        q_.finish();
        return false;
    }
    bool isNull(int i) const override { return q_.isNull(i); }
    std::int64_t integer(int i) const override { return q_.value(i).toLongLong(); }
    double real(int i) const override { return q_.value(i).toDouble(); }
    QString text(int i) const override { return q_.value(i).toString(); }

private:
    QSqlQuery q_;
    QString context_;
};

#ifdef ORVANE_HAVE_MARIADB
// Run before a statement that must not wait for another connection's lock.
const QString NoLockWait = QStringLiteral("SET STATEMENT lock_wait_timeout = 0, innodb_lock_wait_timeout = 0 FOR ");
#endif

} // namespace

#ifdef ORVANE_HAVE_MARIADB
// How long a statement waits for the server's answer, and where to ask the
// server to stop it after that.
struct StatementLimit {
    // The limit in milliseconds; the constructor sets limitSeconds * 1000, so 30 s gives 30000.
    int ms = 0;
    MariaDbAccess access;
};

namespace {

// Through the MariaDB client library on the connection behind Qt's driver,
// with binary results, and with no reset after each execute.
class MariaDbPreparedStatement : public PreparedStatement {
public:
    // Construction and prepare are two steps. If prepare throws, st is a fully built object, so
    // its destructor runs and closes stmt_.
    static std::unique_ptr<PreparedStatement> Make(
        MYSQL* mysql, const QString& sql, const QString& context, std::shared_ptr<const StatementLimit> limit)
    {
        std::unique_ptr<MariaDbPreparedStatement> st(new MariaDbPreparedStatement(mysql, context, std::move(limit)));
        st->prepare(sql);
        return st;
    }
    ~MariaDbPreparedStatement() override
    {
        // A connection closed meanwhile has let go of the statement; this
        // then only frees it.
        if (stmt_)
            mysql_stmt_close(stmt_);
    }
    MariaDbPreparedStatement(const MariaDbPreparedStatement&) = delete;
    MariaDbPreparedStatement& operator=(const MariaDbPreparedStatement&) = delete;

    void exec(const QVariantList& values) override
    {
        // Frees the rows stored by the previous exec. There is no reset round trip before the
        // statement runs again.
        mysql_stmt_free_result(stmt_); // the client's buffers only
        // The count is checked first, so a wrong number of values gives a readable message before
        // anything is bound.
        if (int(values.size()) != int(mysql_stmt_param_count(stmt_)))
            throw DatabaseError(context_ + QStringLiteral(": wrong number of values"));
        params_.set(values);
        if (params_.count() > 0 && mysql_stmt_bind_param(stmt_, params_.binds()) != 0)
            fail();
        // One deadline covers both execute and store_result, so the limit bounds the whole exec
        // rather than each call. Without a limit run() ignores it.
        const QDeadlineTimer limit(limitMs());
        int rc = 0;
        run(
            limit, rc, [&] { return mysql_stmt_execute(stmt_); },
            [&] { return mysql_stmt_execute_start(&rc, stmt_); },
            [&](int events) { return mysql_stmt_execute_cont(&rc, stmt_, events); });
        // columns_ stays empty when prepare found no result metadata, so an insert skips binding
        // and storing rows.
        if (!columns_.empty()) {
            if (!columns_.bind(stmt_))
                fail();
            // All rows at once: the next statement may then run at any time.
            run(
                limit, rc, [&] { return mysql_stmt_store_result(stmt_); },
                [&] { return mysql_stmt_store_result_start(&rc, stmt_); },
                [&](int events) { return mysql_stmt_store_result_cont(&rc, stmt_, events); });
        }
    }
    bool next() override
    {
        // A statement without result columns has no rows to read.
        if (columns_.empty())
            return false;
        return columns_.fetch(mysql_, stmt_, context_);
    }
    bool isNull(int i) const override { return columns_.isNull(i); }
    std::int64_t integer(int i) const override { return columns_.integer(i); }
    double real(int i) const override { return columns_.real(i); }
    QString text(int i) const override { return columns_.text(i); }

private:
    MariaDbPreparedStatement(MYSQL* mysql, const QString& context, std::shared_ptr<const StatementLimit> limit)
        : mysql_(mysql)
        , context_(context)
        , limit_(std::move(limit))
    {
    }

    void prepare(const QString& sql)
    {
        // stmt_ is set before any failure can be thrown, so the destructor frees a statement whose
        // prepare failed.
        stmt_ = mysql_stmt_init(mysql_);
        if (!stmt_)
            fail();
        const QByteArray text = sql.toUtf8();
        const unsigned long length = static_cast<unsigned long>(text.size());
        int rc = 0;
        run(
            QDeadlineTimer(limitMs()), rc, [&] { return mysql_stmt_prepare(stmt_, text.constData(), length); },
            [&] { return mysql_stmt_prepare_start(&rc, stmt_, text.constData(), length); },
            [&](int events) { return mysql_stmt_prepare_cont(&rc, stmt_, events); });
        // A null result with errno 0 means the statement returns no rows. A null result with an
        // error set is a failure.
        MYSQL_RES* meta = mysql_stmt_result_metadata(stmt_);
        if (!meta) {
            if (mysql_stmt_errno(stmt_) != 0)
                fail();
            return; // no rows (an insert)
        }
        columns_.describe(meta);
        mysql_free_result(meta);
    }

    // -1 when there is no limit; QDeadlineTimer treats -1 as never expiring.
    qint64 limitMs() const { return limit_ ? limit_->ms : -1; }

    // One call that waits for the server: its blocking form without a
    // limit, else its non-blocking form bounded by `limit`. Throws
    // DatabaseError when it fails.
    template<typename Blocking, typename Start, typename Cont>
    void run(const QDeadlineTimer& limit, int& rc, Blocking&& blocking, Start&& start, Cont&& cont)
    {
        if (!limit_) {
            if (blocking() != 0)
                fail();
            return;
        }
        // The start and cont lambdas write rc, so it is cleared to keep an earlier call's code
        // from being read as this call's.
        rc = 0;
        const BoundedCall ended = RunBounded(mysql_, limit_->access, limit, start, cont);
        // For example, 2500 ms gives "2.5" in the messages.
        const QString seconds = QString::number(double(limit_->ms) / 1000);
        // No answer within the limit, even on a new connection: reported as a lost connection with
        // client error 2013.
        if (ended == BoundedCall::Unanswered)
            throw DatabaseError(
                context_ + QStringLiteral(": the server did not answer within %1 s, nor a new connection").arg(seconds),
                DatabaseError::ConnectionLost, QStringLiteral("2013"));
        if (rc == 0)
            return;
        const unsigned code = mysql_stmt_errno(stmt_);
        // The server stopped the statement after the limit and the error is not a lost connection:
        // the message names the limit and the server's text, with error kind 0. Other errors go to
        // fail().
        if (ended == BoundedCall::Stopped
            && !IsConnectionLostError(QSqlError(QString(), QString(), QSqlError::StatementError, QString::number(code))))
            throw DatabaseError(context_
                    + QStringLiteral(": the server did not answer within %1 s and stopped the statement (%2)")
                          .arg(seconds, QString::fromUtf8(mysql_stmt_error(stmt_))),
                0, QString::number(code));
        fail();
    }

    [[noreturn]] void fail() const { ThrowMariaDbError(mysql_, stmt_, context_); }

    MYSQL* mysql_;
    MYSQL_STMT* stmt_ = nullptr;
    QString context_;
    std::shared_ptr<const StatementLimit> limit_; // null: none
    MariaDbParams params_;
    MariaDbColumns columns_;
};

} // namespace
#endif

PreparedStatements::PreparedStatements(const QSqlDatabase& db, int limitSeconds)
    : db_(db)
#ifdef ORVANE_HAVE_MARIADB
    , mysql_(MariaDbHandle(db))
#endif
{
#ifdef ORVANE_HAVE_MARIADB
    // The limit needs the library's non-blocking calls on the connection;
    // without them the connection's own read time-out holds.
    if (mysql_ && limitSeconds > 0 && mysql_options(mysql_, MYSQL_OPT_NONBLOCK, nullptr) == 0)
        limit_ = std::make_shared<const StatementLimit>(StatementLimit {limitSeconds * 1000, MariaDbAccess::Of(db)});
#else
    (void)limitSeconds;
#endif
}

PreparedStatements::~PreparedStatements() = default;

PreparedStatement& PreparedStatements::get(const QString& sql, const QString& what)
{
    QString run = sql;
#ifdef ORVANE_HAVE_MARIADB
    // Unless lock waits are allowed, a MariaDB statement gets NoLockWait in front, so it fails at
    // once on a lock held elsewhere.
    if (mysql_ && !lockWaits_)
        run = NoLockWait + sql;
#endif
    // The cache key is the text actually sent, prefix included.
    auto it = cache_.find(run);
    if (it == cache_.end()) {
        std::unique_ptr<PreparedStatement> st;
#ifdef ORVANE_HAVE_MARIADB
        if (mysql_)
            st = MariaDbPreparedStatement::Make(mysql_, run, what, limit_);
#endif
        // The Qt path is taken when there is no MariaDB handle or the build lacks the library.
        if (!st)
            st = std::make_unique<QtPreparedStatement>(db_, run, what);
        it = cache_.emplace(run, std::move(st)).first;
    }
    // Each statement lives in its own unique_ptr, so the reference stays valid as long as its
    // cache entry is kept.
    return *it->second;
}

bool PreparedStatements::current() const
{
#ifdef ORVANE_HAVE_MARIADB
    // A reconnect gives the connection a new handle, and then this returns false for statements
    // made on the old one.
    return MariaDbHandle(db_) == mysql_;
#else
    return true;
#endif
}

} // namespace orvane
