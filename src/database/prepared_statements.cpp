#include "database/prepared_statements.h"

#include "database/sql_text.h"
#include "platform/errors.h"
#include "platform/meet_client.h"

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
    QtPreparedStatement(const QSqlDatabase& db, const QString& sql, const QString& context)
        : q_(db)
        , context_(context)
    {
        PrepareSql(q_, sql, context);
    }
    void exec(const QVariantList& values) override
    {
        q_.finish();
        ExecPrepared(q_, values, context_);
    }
    bool next() override
    {
        if (q_.next())
            return true;
        if (q_.lastError().isValid())
            ThrowDatabaseError(q_.lastError(), context_);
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
// Through the MariaDB client library on the connection behind Qt's driver,
// with binary results, and with no reset after each execute.
class MariaDbPreparedStatement : public PreparedStatement {
public:
    static std::unique_ptr<PreparedStatement> Make(
        MYSQL* mysql, const QString& sql, const QString& context, int readTimeoutSeconds)
    {
        std::unique_ptr<MariaDbPreparedStatement> st(new MariaDbPreparedStatement(mysql, context, readTimeoutSeconds));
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
        const ReadTimeoutLimit limit(mysql_, readTimeoutSeconds_);
        mysql_stmt_free_result(stmt_); // the client's buffers only
        if (int(values.size()) != int(mysql_stmt_param_count(stmt_)))
            throw DatabaseError(context_ + QStringLiteral(": wrong number of values"));
        params_.set(values);
        if (params_.count() > 0 && mysql_stmt_bind_param(stmt_, params_.binds()) != 0)
            fail();
        if (mysql_stmt_execute(stmt_) != 0)
            fail();
        if (!columns_.empty()) {
            if (!columns_.bind(stmt_))
                fail();
            // All rows at once: the next statement may then run at any time.
            if (mysql_stmt_store_result(stmt_) != 0)
                fail();
        }
    }
    bool next() override
    {
        if (columns_.empty())
            return false;
        return columns_.fetch(mysql_, stmt_, context_);
    }
    bool isNull(int i) const override { return columns_.isNull(i); }
    std::int64_t integer(int i) const override { return columns_.integer(i); }
    double real(int i) const override { return columns_.real(i); }
    QString text(int i) const override { return columns_.text(i); }

private:
    MariaDbPreparedStatement(MYSQL* mysql, const QString& context, int readTimeoutSeconds)
        : mysql_(mysql)
        , context_(context)
        , readTimeoutSeconds_(readTimeoutSeconds)
    {
    }

    void prepare(const QString& sql)
    {
        const ReadTimeoutLimit limit(mysql_, readTimeoutSeconds_);
        stmt_ = mysql_stmt_init(mysql_);
        if (!stmt_)
            fail();
        const QByteArray text = sql.toUtf8();
        if (mysql_stmt_prepare(stmt_, text.constData(), static_cast<unsigned long>(text.size())) != 0)
            fail();
        MYSQL_RES* meta = mysql_stmt_result_metadata(stmt_);
        if (!meta) {
            if (mysql_stmt_errno(stmt_) != 0)
                fail();
            return; // no rows (an insert)
        }
        columns_.describe(meta);
        mysql_free_result(meta);
    }

    [[noreturn]] void fail() const { ThrowMariaDbError(mysql_, stmt_, context_); }

    MYSQL* mysql_;
    MYSQL_STMT* stmt_ = nullptr;
    QString context_;
    int readTimeoutSeconds_;
    MariaDbParams params_;
    MariaDbColumns columns_;
};
#endif

} // namespace

PreparedStatements::PreparedStatements(const QSqlDatabase& db, int readTimeoutSeconds)
    : db_(db)
    , readTimeoutSeconds_(readTimeoutSeconds)
#ifdef ORVANE_HAVE_MARIADB
    , mysql_(MariaDbHandle(db))
#endif
{
}

PreparedStatements::~PreparedStatements() = default;

PreparedStatement& PreparedStatements::get(const QString& sql, const QString& what)
{
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        std::unique_ptr<PreparedStatement> st;
#ifdef ORVANE_HAVE_MARIADB
        if (mysql_)
            st = MariaDbPreparedStatement::Make(mysql_, sql, what, readTimeoutSeconds_);
#endif
        if (!st)
            st = std::make_unique<QtPreparedStatement>(db_, sql, what);
        it = cache_.emplace(sql, std::move(st)).first;
    }
    return *it->second;
}

bool PreparedStatements::current() const
{
#ifdef ORVANE_HAVE_MARIADB
    return MariaDbHandle(db_) == mysql_;
#else
    return true;
#endif
}

} // namespace orvane
