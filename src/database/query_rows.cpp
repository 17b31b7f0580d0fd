#include "database/query_rows.h"

#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <vector>

#ifdef ORVANE_HAVE_MARIADB
#include <mysql.h>
#endif
#ifdef ORVANE_HAVE_SQLITE3
#include <sqlite3.h>
#endif
#include "platform/errors.h"
#include "platform/meet_client.h"

namespace orvane {

class QueryRows::Source {
public:
    virtual ~Source() = default;
    virtual bool next() = 0;
    virtual bool isNull(int i) const = 0;
    virtual double real(int i) const = 0;
    virtual qint64 integer(int i) const = 0;
    virtual QString text(int i) const = 0;
    virtual QVariant value(int i) const = 0;
    virtual bool utf8(int, const char*&, qsizetype&) const { return false; }
    virtual bool binaryInteger(int) const { return false; }
    virtual bool binaryReal(int) const { return false; }
};

namespace {

bool throughQtAlways = false;

class QtSource : public QueryRows::Source {
public:
    QtSource(const QSqlDatabase& db, const SqlText& sql, const QString& what)
        : query_(db)
        , what_(what)
    {
        RunSql(query_, sql.text(), sql.binds, what_);
    }
    bool next() override
    {
        if (query_.next())
            return true;
        if (query_.lastError().isValid())
            ThrowSqlError(query_, what_);
        return false;
    }
    bool isNull(int i) const override { return query_.isNull(i); }
    double real(int i) const override { return FloatValue(query_.value(i)); }
    qint64 integer(int i) const override
    {
        const QVariant v = query_.value(i);
        return v.isNull() ? 0 : v.toLongLong();
    }
    QString text(int i) const override { return query_.value(i).toString(); }
    QVariant value(int i) const override { return query_.value(i); }

private:
    QSqlQuery query_;
    QString what_;
};

#ifdef ORVANE_HAVE_MARIADB
MYSQL* MariaDbHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0))
        return nullptr;
    MYSQL* mysql = *static_cast<MYSQL* const*>(h.constData());
    // Texts are handed on as the connection's UTF-8.
    if (!mysql || !QByteArray(mysql_character_set_name(mysql)).startsWith("utf8"))
        return nullptr;
    return mysql;
}

class MariaDbSource : public QueryRows::Source {
public:
    MariaDbSource(MYSQL* mysql, const SqlText& sql, const QString& what)
        : mysql_(mysql)
        , what_(what)
    {
        stmt_ = mysql_stmt_init(mysql_);
        if (!stmt_)
            fail();
        try {
            start(sql);
        } catch (...) {
            close();
            throw;
        }
    }
    ~MariaDbSource() override { close(); }
    MariaDbSource(const MariaDbSource&) = delete;
    MariaDbSource& operator=(const MariaDbSource&) = delete;

    bool next() override
    {
        const int rc = mysql_stmt_fetch(stmt_);
        if (rc == 0)
            return true;
        if (rc == MYSQL_NO_DATA)
            return false;
        if (rc == MYSQL_DATA_TRUNCATED) {
            // A text longer than its buffer: widen the buffer and fetch
            // that value again, whole.
            for (unsigned i = 0; i < columns_.size(); ++i) {
                Column& c = columns_[i];
                if (!c.error || c.kind != Column::String)
                    continue;
                c.text.resize(qsizetype(c.length) + 1);
                MYSQL_BIND& b = binds_[i];
                b.buffer = c.text.data();
                b.buffer_length = static_cast<unsigned long>(c.text.size());
                if (mysql_stmt_fetch_column(stmt_, &b, i, 0) != 0)
                    fail();
                c.error = 0;
            }
            if (mysql_stmt_bind_result(stmt_, binds_.data()) != 0)
                fail();
            return true;
        }
        fail();
    }
    bool isNull(int i) const override { return col(i).isNull; }
    double real(int i) const override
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
    qint64 integer(int i) const override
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
    QString text(int i) const override
    {
        const Column& c = col(i);
        if (c.isNull)
            return QString();
        if (c.kind == Column::String)
            return QString::fromUtf8(c.text.constData(), qsizetype(c.length));
        return value(i).toString();
    }
    QVariant value(int i) const override
    {
        const Column& c = col(i);
        if (c.isNull)
            return QVariant();
        switch (c.kind) {
        case Column::Signed:
            return QVariant(qlonglong(c.integer));
        case Column::Unsigned:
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
    bool utf8(int i, const char*& data, qsizetype& size) const override
    {
        const Column& c = col(i);
        if (c.isNull || c.kind != Column::String || c.binary)
            return false;
        data = c.text.constData();
        size = qsizetype(c.length);
        return true;
    }
    bool binaryInteger(int i) const override { return !col(i).isNull && col(i).kind == Column::Signed; }
    bool binaryReal(int i) const override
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
        unsigned long declared = 0; // a text column's length in bytes
        bool binary = false;
        my_bool isNull = 0;
        my_bool error = 0;
    };
    struct Param {
        long long integer = 0;
        double real = 0;
        QByteArray text;
        MYSQL_TIME date = {};
    };

    const Column& col(int i) const { return columns_[std::size_t(i)]; }

    void bindParams(const QVariantList& values)
    {
        const std::size_t n = std::size_t(values.size());
        params_.resize(n);
        paramBinds_.assign(n, MYSQL_BIND {});
        for (std::size_t k = 0; k < n; ++k) {
            const QVariant& v = values.at(qsizetype(k));
            Param& p = params_[k];
            MYSQL_BIND& b = paramBinds_[k];
            if (v.isNull()) {
                b.buffer_type = MYSQL_TYPE_NULL;
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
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
                p.text = v.toString().toUtf8();
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = p.text.data();
                b.buffer_length = static_cast<unsigned long>(p.text.size());
                break;
            }
        }
    }

    void start(const SqlText& sql)
    {
        bindParams(sql.binds);
        const QByteArray text = sql.text().toUtf8();
        // Prepare and execute go to the server together: one round trip.
        unsigned int count = unsigned(paramBinds_.size());
        if (mysql_stmt_attr_set(stmt_, STMT_ATTR_PREBIND_PARAMS, &count) != 0)
            fail();
        if (count > 0 && mysql_stmt_bind_param(stmt_, paramBinds_.data()) != 0)
            fail();
        if (mariadb_stmt_execute_direct(stmt_, text.constData(), std::size_t(text.size())) != 0)
            fail();
        MYSQL_RES* meta = mysql_stmt_result_metadata(stmt_);
        if (!meta)
            fail();
        const unsigned n = mysql_num_fields(meta);
        const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
        columns_.resize(n);
        binds_.assign(n, MYSQL_BIND {});
        for (unsigned i = 0; i < n; ++i) {
            Column& c = columns_[i];
            MYSQL_BIND& b = binds_[i];
            b.is_null = &c.isNull;
            b.error = &c.error;
            b.length = &c.length;
            switch (fields[i].type) {
            case MYSQL_TYPE_TINY:
            case MYSQL_TYPE_SHORT:
            case MYSQL_TYPE_INT24:
            case MYSQL_TYPE_LONG:
            case MYSQL_TYPE_LONGLONG:
            case MYSQL_TYPE_YEAR:
                c.kind = (fields[i].flags & UNSIGNED_FLAG) ? Column::Unsigned : Column::Signed;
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
                c.binary = fields[i].charsetnr == 63 && fields[i].type != MYSQL_TYPE_NEWDECIMAL
                    && fields[i].type != MYSQL_TYPE_DECIMAL && fields[i].type != MYSQL_TYPE_NULL
                    && !(fields[i].type >= MYSQL_TYPE_TIMESTAMP && fields[i].type <= MYSQL_TYPE_DATETIME)
                    && fields[i].type != MYSQL_TYPE_NEWDATE;
                c.declared = fields[i].length;
                // Room for the declared length; a longer value (a long text
                // type) widens it when it comes.
                c.text.resize(qsizetype(std::min<unsigned long>(c.declared, 4096)) + 1);
                b.buffer_type = MYSQL_TYPE_STRING;
                b.buffer = c.text.data();
                b.buffer_length = static_cast<unsigned long>(c.text.size());
                break;
            }
        }
        mysql_free_result(meta);
        if (mysql_stmt_bind_result(stmt_, binds_.data()) != 0)
            fail();
    }

    void close()
    {
        if (stmt_) {
            mysql_stmt_free_result(stmt_);
            mysql_stmt_close(stmt_);
            stmt_ = nullptr;
        }
    }

    // Reported as the Qt driver's errors are, so a lost connection reads
    // as one.
    [[noreturn]] void fail() const
    {
        const unsigned code = stmt_ ? mysql_stmt_errno(stmt_) : mysql_errno(mysql_);
        const QString text = QString::fromUtf8(stmt_ ? mysql_stmt_error(stmt_) : mysql_error(mysql_));
        ThrowDatabaseError(QSqlError(QString(), text, QSqlError::StatementError, QString::number(code)), what_);
    }

    MYSQL* mysql_;
    QString what_;
    MYSQL_STMT* stmt_ = nullptr;
    std::vector<Param> params_;
    std::vector<MYSQL_BIND> paramBinds_;
    std::vector<Column> columns_;
    std::vector<MYSQL_BIND> binds_;
};
#endif

#ifdef ORVANE_HAVE_SQLITE3
sqlite3* SqliteHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// Values come out as Qt's SQLite driver gives them: integers, doubles and
// texts by each value's own type.
class SqliteSource : public QueryRows::Source {
public:
    SqliteSource(sqlite3* db, const SqlText& sql, const QString& what)
        : db_(db)
        , what_(what)
    {
        const QByteArray text = sql.text().toUtf8();
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK)
            fail();
        for (qsizetype k = 0; k < sql.binds.size(); ++k) {
            const QVariant& v = sql.binds.at(k);
            const int pos = int(k) + 1;
            int rc;
            if (v.isNull()) {
                rc = sqlite3_bind_null(stmt_, pos);
            } else {
                switch (v.typeId()) {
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
                    rc = sqlite3_bind_text(stmt_, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                    break;
                }
                }
            }
            if (rc != SQLITE_OK)
                fail();
        }
    }
    ~SqliteSource() override { sqlite3_finalize(stmt_); }
    SqliteSource(const SqliteSource&) = delete;
    SqliteSource& operator=(const SqliteSource&) = delete;

    bool next() override
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail();
    }
    bool isNull(int i) const override { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
    double real(int i) const override
    {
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

private:
    [[noreturn]] void fail() const
    {
        ThrowDatabaseError(
            QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db_)), QSqlError::StatementError,
                QString::number(sqlite3_errcode(db_))),
            what_);
    }

    sqlite3* db_;
    QString what_;
    sqlite3_stmt* stmt_ = nullptr;
};
#endif

} // namespace

QueryRows::QueryRows(const QSqlDatabase& db, const SqlText& sql, const QString& what)
{
#ifdef ORVANE_HAVE_MARIADB
    if (!throughQtAlways) {
        if (MYSQL* mysql = MariaDbHandle(db)) {
            source_ = std::make_unique<MariaDbSource>(mysql, sql, what);
            return;
        }
    }
#endif
#ifdef ORVANE_HAVE_SQLITE3
    sqlite3* sqlite = throughQtAlways ? nullptr : SqliteHandle(db);
    if (sqlite) {
        source_ = std::make_unique<SqliteSource>(sqlite, sql, what);
        return;
    }
#endif
    source_ = std::make_unique<QtSource>(db, sql, what);
}

QueryRows::~QueryRows() = default;

bool QueryRows::BinaryResults(const QSqlDatabase& db)
{
#ifdef ORVANE_HAVE_MARIADB
    return !throughQtAlways && MariaDbHandle(db) != nullptr;
#else
    Q_UNUSED(db);
    return false;
#endif
}

QString QueryRows::StoredFloat(const QSqlDatabase& db, const QString& column)
{
    if (BinaryResults(db))
        return column;
    return QStringLiteral("cast(%1 as double)").arg(column);
}

void QueryRows::SetThroughQt(bool throughQt)
{
    throughQtAlways = throughQt;
}

bool QueryRows::next()
{
    return source_->next();
}

bool QueryRows::isNull(int i) const
{
    return source_->isNull(i);
}

double QueryRows::real(int i) const
{
    return source_->real(i);
}

qint64 QueryRows::integer(int i) const
{
    return source_->integer(i);
}

bool QueryRows::boolean(int i) const
{
    return BoolValue(source_->value(i));
}

QString QueryRows::text(int i) const
{
    return source_->text(i);
}

QVariant QueryRows::value(int i) const
{
    return source_->value(i);
}

bool QueryRows::utf8(int i, const char*& data, qsizetype& size) const
{
    return source_->utf8(i, data, size);
}

bool QueryRows::binaryInteger(int i) const
{
    return source_->binaryInteger(i);
}

bool QueryRows::binaryReal(int i) const
{
    return source_->binaryReal(i);
}

} // namespace orvane
