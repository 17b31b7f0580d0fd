/*
 * Runs one SQL text through one of three cores behind Statement::Core. MariaDbCore talks to the
 * MariaDB client library under Qt's driver, with binary results and an optional time limit.
 * SqliteCore calls the sqlite3 API directly, and QtCore goes through QSqlQuery. The Statement
 * constructor picks the core from the RowPath and from which native handle the connection has, and
 * every failure becomes a DatabaseError. StatementCache keeps one statement per lock-wait setting
 * and text, all sharing the connection's time limit.
 */
#include "database/statement.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#ifdef ORVANE_HAVE_MARIADB
#include "database/mariadb_rows.h"
#endif
#ifdef ORVANE_HAVE_SQLITE3
#include <sqlite3.h>
#endif
#include "platform/errors.h"
#include "database/sql_errors.h"

namespace orvane {

// exec must come before next and the column readers. The three optional queries (utf8,
// binaryInteger, binaryReal) answer false unless a core overrides them; only MariaDbCore does, so
// callers must fall back to text, real or integer.
class Statement::Core {
public:
    virtual ~Core() = default;
    virtual void exec(const QVariantList& values) = 0;
    virtual bool next() = 0;
    virtual bool isNull(int i) const = 0;
    virtual double real(int i) const = 0;
    virtual qint64 integer(int i) const = 0;
    virtual QString text(int i) const = 0;
    virtual QVariant value(int i) const = 0;
    virtual int column(const QString& name) const = 0;
    virtual QSqlRecord record() const = 0;
    virtual bool utf8(int, const char*&, qsizetype&) const { return false; }
    virtual bool binaryInteger(int) const { return false; }
    virtual bool binaryReal(int) const { return false; }
    virtual qint64 rowsAffected() const = 0;
    virtual QVariant lastInsertId() const = 0;
};

namespace {

// Through Qt's driver, which the connections of every other driver take.
// Through Qt's driver: failures carry the driver's error, a lost
// connection the code the program acts on.
[[noreturn]] void ThrowSqlError(const QSqlQuery& query, const QString& what)
{
    ThrowDatabaseError(query.lastError(), what);
}

void PrepareSql(QSqlQuery& query, const QString& text, const QString& what)
{
    // Forward-only has to be set before the query runs. It lets Qt's driver hand out rows without
    // keeping earlier ones for scrolling back.
    query.setForwardOnly(true);
    if (!query.prepare(text))
        ThrowSqlError(query, what);
}

void ExecPrepared(QSqlQuery& query, const QVariantList& values, const QString& what)
{
    // Qt's positional binding is zero-based, one value for each "?" in order.
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values.at(i));
    if (!query.exec())
        ThrowSqlError(query, what);
}

// The current row by column name, for cores whose driver keeps no record.
QSqlRecord NamedValues(const QStringList& names, const Statement::Core& core)
{
    // Each field is named from names and valued from core.value of the same index, so names must
    // list the columns in result order.
    QSqlRecord record;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QSqlField field(names.at(i));
        field.setValue(core.value(int(i)));
        record.append(field);
    }
    return record;
}

class QtCore : public Statement::Core {
public:
    QtCore(const QSqlDatabase& db, const QString& sql, const QString& what, RowPath path)
        : query_(db)
        , what_(what)
        , path_(path)
    {
        // Plain text is never prepared; it is sent whole at exec and therefore cannot take bound
        // values.
        if (path_ == RowPath::PlainText)
            sql_ = sql;
        else
            PrepareSql(query_, sql, what_);
    }

    void exec(const QVariantList& values) override
    {
        // finish releases the previous result before the query runs again.
        query_.finish();
        if (path_ == RowPath::PlainText) {
            if (!values.isEmpty())
                throw DatabaseError(what_ + QStringLiteral(": values for a statement sent as text"));
            if (!query_.exec(sql_))
                ThrowSqlError(query_, what_);
            return;
        }
        ExecPrepared(query_, values, what_);
    }
    bool next() override
    {
        if (query_.next())
            return true;
        // QSqlQuery::next also returns false on a failed fetch; only lastError tells that apart
        // from the end of the rows.
        if (query_.lastError().isValid())
            ThrowSqlError(query_, what_);
        // A statement run again and again lets go of its rows at once.
        if (path_ == RowPath::PreparedOnce)
            query_.finish();
        return false;
    }
    bool isNull(int i) const override { return query_.isNull(i); }
    double real(int i) const override { return FloatValue(query_.value(i)); }
    qint64 integer(int i) const override
    {
        // A null integer reads as 0, the same as FloatValue does for real.
        const QVariant v = query_.value(i);
        return v.isNull() ? 0 : v.toLongLong();
    }
    QString text(int i) const override { return query_.value(i).toString(); }
    QVariant value(int i) const override { return query_.value(i); }
    int column(const QString& name) const override { return query_.record().indexOf(name); }
    QSqlRecord record() const override { return query_.record(); }
    qint64 rowsAffected() const override { return query_.numRowsAffected(); }
    QVariant lastInsertId() const override { return query_.lastInsertId(); }

private:
    QSqlQuery query_;
    QString what_;
    RowPath path_;
    QString sql_; // sent as text
};

#ifdef ORVANE_HAVE_MARIADB
// Run before a statement that must not wait for another connection's
// lock (metadata locks: tables and the server's read lock; InnoDB's: rows).
QString WithLockWaits(LockWaits waits, const QString& sql)
{
    // MariaDB's SET STATEMENT ... FOR applies the variables to this one statement only. RowsOnly
    // zeroes just lock_wait_timeout, so only waits for metadata locks end at once, while None also
    // zeroes InnoDB's row-lock wait.
    switch (waits) {
    case LockWaits::All:
        break;
    case LockWaits::RowsOnly:
        return QStringLiteral("SET STATEMENT lock_wait_timeout = 0 FOR ") + sql;
    case LockWaits::None:
        return QStringLiteral("SET STATEMENT lock_wait_timeout = 0, innodb_lock_wait_timeout = 0 FOR ") + sql;
    }
    // Reached only by LockWaits::All, which sends the text unchanged.
    return sql;
}
#endif

} // namespace

#ifdef ORVANE_HAVE_MARIADB
// How long a statement waits for the server's answer, and where to ask the
// server to stop it after that.
struct StatementLimit {
    // Milliseconds, filled in as seconds * 1000 by LimitStatements.
    int ms = 0;
    MariaDbAccess access;
    MYSQL* mysql = nullptr; // the connection set for the non-blocking calls
};

namespace {

// Through the MariaDB client library on the connection behind Qt's driver,
// with binary results.
class MariaDbCore : public Statement::Core {
public:
    // The text is converted to UTF-8 once and reused on every exec. Only PreparedOnce keeps a
    // limit, and only when it was made for this same connection; otherwise limit_ stays null and
    // every call blocks. A PreparedOnce statement is prepared here, so a bad text throws from the
    // constructor.
    MariaDbCore(MYSQL* mysql, const QString& sql, const QString& what, RowPath path,
        std::shared_ptr<const StatementLimit> limit)
        : mysql_(mysql)
        , what_(what)
        , text_(sql.toUtf8())
        , once_(path == RowPath::PreparedOnce)
        , st_(mysql)
    {
        // Only the calls that are prepared apart have non-blocking forms.
        if (once_ && limit && limit->mysql == mysql_)
            limit_ = std::move(limit);
        if (once_)
            prepare();
    }
    // A statement run once may have rows still to come on the connection.
    ~MariaDbCore() override { st_.close(!once_); }
    MariaDbCore(const MariaDbCore&) = delete;
    MariaDbCore& operator=(const MariaDbCore&) = delete;

    void exec(const QVariantList& values) override
    {
        if (once_)
            execPrepared(values);
        else
            execDirect(values);
    }
    bool next() override
    {
        // A statement without a result set has no columns to fetch, so next reports no rows
        // without calling the library.
        if (!st_.hasColumns())
            return false;
        return st_.fetch(what_);
    }
    bool isNull(int i) const override { return st_.columns().isNull(i); }
    double real(int i) const override { return st_.columns().real(i); }
    qint64 integer(int i) const override { return st_.columns().integer(i); }
    QString text(int i) const override { return st_.columns().text(i); }
    QVariant value(int i) const override { return st_.columns().value(i); }
    QSqlRecord record() const override { return NamedValues(st_.names(), *this); }
    int column(const QString& name) const override
    {
        const QStringList& names = st_.names();
        for (qsizetype i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    bool utf8(int i, const char*& data, qsizetype& size) const override
    {
        return st_.columns().utf8(i, data, size);
    }
    bool binaryInteger(int i) const override { return st_.columns().binaryInteger(i); }
    bool binaryReal(int i) const override { return st_.columns().binaryReal(i); }
    qint64 rowsAffected() const override
    {
        if (!st_.open())
            return -1;
        // The library's all-ones value is passed on as -1, the same value returned when the
        // statement is not open.
        const my_ulonglong n = st_.affectedRows();
        return n == my_ulonglong(-1) ? -1 : qint64(n);
    }
    QVariant lastInsertId() const override
    {
        if (!st_.open())
            return {};
        const my_ulonglong id = st_.insertId();
        // An id of 0 comes back as a null QVariant, so callers can tell "no generated id" from a
        // value.
        return id == 0 ? QVariant() : QVariant(qulonglong(id));
    }

private:
    // Run once: prepare and execute go to the server together, one round
    // trip, and the rows are read as they come.
    void execDirect(const QVariantList& values)
    {
        // Any earlier statement is closed, together with its unread rows, before a new one is set
        // up. Each later step runs only if the one before succeeded, and any failure throws
        // through fail.
        st_.close(true);
        if (!st_.init() || !st_.bindValues(values, true) || !st_.executeDirect(text_) || !st_.describe())
            fail();
        if (st_.hasColumns() && !st_.bindColumns())
            fail();
    }

    void prepare()
    {
        // With no limit, limitMs is -1, which QDeadlineTimer treats as no deadline; run takes the
        // blocking form in that case anyway.
        if (!st_.init())
            fail();
        int rc = 0;
        run(
            QDeadlineTimer(limitMs()), rc, [&] { return st_.prepare(text_); },
            [&] { return st_.prepareStart(rc, text_); }, [&](int events) { return st_.prepareCont(rc, events); });
        if (!st_.describe())
            fail();
    }

    // Prepared once: every execute stores all its rows, so that the next
    // statement may run at any time, with no reset after it.
    void execPrepared(const QVariantList& values)
    {
        // The parameter count is checked before anything goes to the server. A text with three "?"
        // run with two values throws "wrong number of values" at once.
        st_.freeResult(); // the client's buffers only
        if (int(values.size()) != int(st_.paramCount()))
            throw DatabaseError(what_ + QStringLiteral(": wrong number of values"));
        if (!st_.bindValues(values))
            fail();
        // One deadline covers both execute and storing the rows, so the limit bounds the whole
        // exec rather than each step.
        const QDeadlineTimer limit(limitMs());
        int rc = 0;
        run(
            limit, rc, [&] { return st_.execute(); }, [&] { return st_.executeStart(rc); },
            [&](int events) { return st_.executeCont(rc, events); });
        if (st_.hasColumns()) {
            if (!st_.bindColumns())
                fail();
            run(
                limit, rc, [&] { return st_.storeResult(); }, [&] { return st_.storeResultStart(rc); },
                [&](int events) { return st_.storeResultCont(rc, events); });
        }
    }

    // -1 when the statement has no limit.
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
        // The start and continue callables write the library's result into rc, so it must begin at
        // 0 for each call.
        rc = 0;
        const BoundedCall ended = RunBounded(mysql_, limit_->access, limit, start, cont);
        // The time-out text uses seconds: for example, 2500 ms gives "2.5" and 30000 ms gives
        // "30".
        const QString seconds = QString::number(double(limit_->ms) / 1000);
        // Unanswered is reported as a lost connection with native code "2013", a code
        // IsConnectionLostError accepts, so callers treat it as they treat a dropped link.
        if (ended == BoundedCall::Unanswered)
            throw DatabaseError(
                what_ + QStringLiteral(": the server did not answer within %1 s, nor a new connection").arg(seconds),
                DatabaseError::ConnectionLost, QStringLiteral("2013"));
        if (rc == 0)
            return;
        const unsigned code = st_.errorCode();
        // When the call was stopped with an error code that does not mean a lost connection, the
        // message says it timed out and carries the server's own text. Any other failure goes to
        // fail with the library's error.
        if (ended == BoundedCall::Stopped
            && !IsConnectionLostError(QSqlError(QString(), QString(), QSqlError::StatementError, QString::number(code))))
            throw DatabaseError(what_
                    + QStringLiteral(": the server did not answer within %1 s and stopped the statement (%2)")
                          .arg(seconds, st_.errorText()),
                0, QString::number(code));
        fail();
    }

    [[noreturn]] void fail() const { st_.error(what_); }

    MYSQL* mysql_;
    QString what_;
    QByteArray text_;
    bool once_;
    std::shared_ptr<const StatementLimit> limit_; // null: none
    MariaDbStatement st_;
};

} // namespace
#else
struct StatementLimit {
};
#endif

namespace {

#ifdef ORVANE_HAVE_SQLITE3
sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    // Only a handle whose type name is "sqlite3*", which Qt's SQLite driver gives, is taken. Any
    // other connection gets null and falls back to QtCore.
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// Values come out as Qt's SQLite driver gives them: integers, doubles and
// texts by each value's own type.
class SqliteCore : public Statement::Core {
public:
    SqliteCore(sqlite3* db, const QString& sql, const QString& what)
        : db_(db)
        , what_(what)
    {
        const QByteArray text = sql.toUtf8();
        // The length is passed in bytes, taken from the UTF-8 text. With a null tail pointer,
        // SQLite compiles only the first statement in the text.
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK)
            fail();
    }
    ~SqliteCore() override { sqlite3_finalize(stmt_); }
    SqliteCore(const SqliteCore&) = delete;
    SqliteCore& operator=(const SqliteCore&) = delete;

    void exec(const QVariantList& values) override
    {
        // From the second exec on, the old run and its values are dropped, so the same compiled
        // statement can run again.
        if (ran_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
        ran_ = true;
        for (qsizetype k = 0; k < values.size(); ++k) {
            const QVariant& v = values.at(k);
            // SQLite numbers its parameters from 1, whereas values is indexed from 0.
            const int pos = int(k) + 1;
            int rc;
            if (v.isNull()) {
                rc = sqlite3_bind_null(stmt_, pos);
            } else {
                switch (v.typeId()) {
                // Bool binds as 0 or 1, through the same 64-bit integer path as the other integer
                // types.
                case QMetaType::Bool:
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                    rc = sqlite3_bind_int64(stmt_, pos, v.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(stmt_, pos, v.toDouble());
                    break;
                default: {
                    // Dates as the ISO text the copy keeps, as Qt binds them.
                    const QByteArray t = v.toString().toUtf8();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because t is
                    // destroyed at the end of this block.
                    rc = sqlite3_bind_text(stmt_, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                    break;
                }
                }
            }
            if (rc != SQLITE_OK)
                fail();
        }
        // The first step runs it (a write is done then), the first row
        // waits for next().
        first_ = step();
        // The row already stepped to is handed to the first next call. Without this, that first
        // row would be skipped.
        firstPending_ = true;
    }

    bool next() override
    {
        // If exec found a row, the first next returns true without stepping; the second next steps
        // to the following row.
        if (firstPending_) {
            firstPending_ = false;
            return first_;
        }
        return step();
    }
    bool isNull(int i) const override { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
    double real(int i) const override
    {
        // Integer and floating columns are read directly; text and blobs go through value and
        // QVariant's conversion.
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_NULL:
            return 0;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt_, i);
        default:
            return value(i).toDouble();
        }
    }
    qint64 integer(int i) const override
    {
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_NULL:
            return 0;
        case SQLITE_INTEGER:
            return sqlite3_column_int64(stmt_, i);
        default:
            return value(i).toLongLong();
        }
    }
    QString text(int i) const override
    {
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_TEXT:
            // The byte count is read after the text pointer, so a text with embedded zero bytes
            // keeps its full length.
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)), sqlite3_column_bytes(stmt_, i));
        default:
            return value(i).toString();
        }
    }
    QVariant value(int i) const override
    {
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, i));
        case SQLITE_TEXT:
            return QVariant(text(i));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)),
                sqlite3_column_bytes(stmt_, i)));
        default:
            return QVariant();
        }
    }
    QSqlRecord record() const override
    {
        QStringList names;
        for (int i = 0; i < sqlite3_column_count(stmt_); ++i)
            names << QString::fromUtf8(sqlite3_column_name(stmt_, i));
        return NamedValues(names, *this);
    }
    int column(const QString& name) const override
    {
        for (int i = 0; i < sqlite3_column_count(stmt_); ++i)
            if (QString::fromUtf8(sqlite3_column_name(stmt_, i)).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // sqlite3_changes and sqlite3_last_insert_rowid belong to the connection, not to this
    // statement. The insert id is 0 rather than null when no row was inserted.
    qint64 rowsAffected() const override { return sqlite3_changes(db_); }
    QVariant lastInsertId() const override { return QVariant(qlonglong(sqlite3_last_insert_rowid(db_))); }

private:
    bool step()
    {
        // Any result other than a row or the end is raised as an error.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail();
    }

    [[noreturn]] void fail() const
    {
        // SQLite's message and error code are wrapped as a QSqlError, so the exception is built
        // the same way as for the other cores.
        ThrowDatabaseError(
            QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db_)), QSqlError::StatementError,
                QString::number(sqlite3_errcode(db_))),
            what_);
    }

    sqlite3* db_;
    QString what_;
    sqlite3_stmt* stmt_ = nullptr;
    bool ran_ = false;
    bool first_ = false; // the first step found a row
    bool firstPending_ = false; // which next() has not given yet
};
#endif

} // namespace

std::shared_ptr<const StatementLimit> LimitStatements(const QSqlDatabase& db, int seconds)
{
#ifdef ORVANE_HAVE_MARIADB
    // The limit needs the library's non-blocking calls on the connection;
    // without them the connection's own read time-out holds.
    MYSQL* mysql = MariaDbHandle(db);
    // No limit is set when there is no MariaDB handle, when seconds is 0 or below, or when the
    // option is refused. For example, 30 seconds gives a limit of 30000 ms.
    if (mysql && seconds > 0 && mysql_options(mysql, MYSQL_OPT_NONBLOCK, nullptr) == 0)
        return std::make_shared<const StatementLimit>(StatementLimit {seconds * 1000, MariaDbAccess::Of(db), mysql});
#else
    Q_UNUSED(db);
    Q_UNUSED(seconds);
#endif
    return nullptr;
}

Statement::Statement(const QSqlDatabase& db, const QString& sql, const QString& what, const StatementOptions& options)
{
    const RowPath path = options.path;
#ifdef ORVANE_HAVE_MARIADB
    // MariaDbCore is chosen for Fastest and PreparedOnce on a MariaDB connection, SqliteCore only
    // for Fastest on SQLite, and QtCore otherwise. lockWaits changes the text only on the MariaDB
    // path.
    if (path == RowPath::Fastest || path == RowPath::PreparedOnce) {
        if (MYSQL* mysql = MariaDbHandle(db)) {
            core_ = std::make_unique<MariaDbCore>(
                mysql, WithLockWaits(options.lockWaits, sql), what, path, options.limit);
            return;
        }
    }
#endif
#ifdef ORVANE_HAVE_SQLITE3
    if (path == RowPath::Fastest) {
        if (sqlite3* sqlite = SqliteHandle(db)) {
            core_ = std::make_unique<SqliteCore>(sqlite, sql, what);
            return;
        }
    }
#endif
    core_ = std::make_unique<QtCore>(db, sql, what, path);
}

Statement::Statement(const QSqlDatabase& db, const SqlText& sql, const QString& what, RowPath path)
    : Statement(db, sql.text(), what, StatementOptions(path))
{
    // This constructor runs the statement at once with the binds gathered in the SqlText.
    exec(sql.binds);
}

Statement::~Statement() = default;

void Statement::exec(const QVariantList& values)
{
    core_->exec(values);
}

bool Statement::BinaryResults(const QSqlDatabase& db, RowPath path)
{
#ifdef ORVANE_HAVE_MARIADB
    // Gives the same answer as the constructor's choice of MariaDbCore, so callers can shape their
    // SQL to match the core they will get.
    return (path == RowPath::Fastest || path == RowPath::PreparedOnce) && MariaDbHandle(db) != nullptr;
#else
    Q_UNUSED(db);
    Q_UNUSED(path);
    return false;
#endif
}

QString Statement::StoredFloat(const QSqlDatabase& db, const QString& column, RowPath path)
{
    // On the other paths the column is wrapped: "price" becomes "cast(price as double)".
    if (BinaryResults(db, path))
        return column;
    return QStringLiteral("cast(%1 as double)").arg(column);
}

bool Statement::next()
{
    return core_->next();
}

bool Statement::isNull(int i) const
{
    return core_->isNull(i);
}

double Statement::real(int i) const
{
    return core_->real(i);
}

qint64 Statement::integer(int i) const
{
    return core_->integer(i);
}

bool Statement::boolean(int i) const
{
    // Read through BoolValue, so null is false and a text value counts as true only for "1" or
    // "true".
    return BoolValue(core_->value(i));
}

QString Statement::text(int i) const
{
    return core_->text(i);
}

QVariant Statement::value(int i) const
{
    return core_->value(i);
}

int Statement::column(const QString& name) const
{
    return core_->column(name);
}

QSqlRecord Statement::record() const
{
    return core_->record();
}

bool Statement::utf8(int i, const char*& data, qsizetype& size) const
{
    return core_->utf8(i, data, size);
}

bool Statement::binaryInteger(int i) const
{
    return core_->binaryInteger(i);
}

bool Statement::binaryReal(int i) const
{
    return core_->binaryReal(i);
}

qint64 Statement::rowsAffected() const
{
    return core_->rowsAffected();
}

QVariant Statement::lastInsertId() const
{
    return core_->lastInsertId();
}

StatementCache::StatementCache(const QSqlDatabase& db, int limitSeconds)
    : db_(db)
    , limit_(LimitStatements(db, limitSeconds))
#ifdef ORVANE_HAVE_MARIADB
    , handle_(MariaDbHandle(db))
#endif
{
}

StatementCache::~StatementCache() = default;

Statement& StatementCache::get(const QString& sql, const QString& what)
{
    // Only the client library's statements can leave lock waits off; any
    // other connection keeps one statement per text.
    auto key = std::make_pair(handle_ ? lockWaits_ : LockWaits::All, sql);
    // A statement is built, and so prepared, on its first request only; later calls return the
    // same object. unique_ptr keeps its address fixed while the cache holds it.
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        StatementOptions options(RowPath::PreparedOnce);
        options.limit = limit_;
        options.lockWaits = lockWaits_;
        auto st = std::make_unique<Statement>(db_, sql, what, options);
        it = cache_.emplace(std::move(key), std::move(st)).first;
    }
    return *it->second;
}

bool StatementCache::current() const
{
#ifdef ORVANE_HAVE_MARIADB
    // False once the native handle behind db_ is no longer the one recorded at construction, which
    // means the cached statements belong to another handle. Without MariaDB this always returns
    // true.
    return MariaDbHandle(db_) == handle_;
#else
    return true;
#endif
}

} // namespace orvane
