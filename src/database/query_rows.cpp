/*
 * Reads one statement's rows forward through one of three sources, chosen once in the constructor:
 * MariaDB's client statements on the handle behind Qt's connection, SQLite's C API on its handle,
 * or a QSqlQuery. Each QueryRows read is passed straight to source_, and RowPath::ThroughQt forces
 * the QSqlQuery source. The non-Qt sources build their QSqlRecord with NamedValues from their own
 * column names. BinaryResults and StoredFloat let callers write SQL whose FLOAT columns read as
 * stored, whichever source will run it.
 */
#include "database/query_rows.h"

#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <vector>

#ifdef ORVANE_HAVE_MARIADB
#include "database/mariadb_rows.h"
#endif
#ifdef ORVANE_HAVE_SQLITE3
#include <sqlite3.h>
#endif
#include "platform/errors.h"
#include "database/meet_client.h"

namespace orvane {

// The last three reads default to false, so only a source that overrides them reports raw UTF-8 or
// numbers that arrived as binary.
class QueryRows::Source {
public:
    virtual ~Source() = default;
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
};

namespace {

// Field i gets names[i] and the current row's value of column i, so names must follow column
// order.
QSqlRecord NamedValues(const QStringList& names, const QueryRows::Source& source)
{
    QSqlRecord record;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QSqlField field(names.at(i));
        field.setValue(source.value(int(i)));
        record.append(field);
    }
    return record;
}

class QtSource : public QueryRows::Source {
public:
    QtSource(const QSqlDatabase& db, const SqlText& sql, const QString& what)
        : query_(db)
        , what_(what)
    {
        // The statement runs at construction; next() then walks its rows.
        RunSql(query_, sql.text(), sql.binds, what_);
    }
    bool next() override
    {
        if (query_.next())
            return true;
        // End of rows and an error both make next() false, so lastError separates them.
        if (query_.lastError().isValid())
            ThrowSqlError(query_, what_);
        return false;
    }
    bool isNull(int i) const override { return query_.isNull(i); }
    double real(int i) const override { return FloatValue(query_.value(i)); }
    qint64 integer(int i) const override
    {
        const QVariant v = query_.value(i);
        // A null reads as 0 here, whatever the driver's null QVariant would convert to.
        return v.isNull() ? 0 : v.toLongLong();
    }
    QString text(int i) const override { return query_.value(i).toString(); }
    QVariant value(int i) const override { return query_.value(i); }
    int column(const QString& name) const override { return query_.record().indexOf(name); }
    QSqlRecord record() const override { return query_.record(); }

private:
    QSqlQuery query_;
    QString what_;
};

#ifdef ORVANE_HAVE_MARIADB
class MariaDbSource : public QueryRows::Source {
public:
    MariaDbSource(MYSQL* mysql, const SqlText& sql, const QString& what)
        : mysql_(mysql)
        , what_(what)
    {
        // A throwing constructor runs no destructor, so start() is wrapped and close() frees stmt_
        // before the exception goes on.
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

    // Fetches into the buffers columns_ bound in start(), so values read before this call no
    // longer hold.
    bool next() override { return columns_.fetch(mysql_, stmt_, what_); }
    bool isNull(int i) const override { return columns_.isNull(i); }
    double real(int i) const override { return columns_.real(i); }
    qint64 integer(int i) const override { return columns_.integer(i); }
    QString text(int i) const override { return columns_.text(i); }
    QVariant value(int i) const override { return columns_.value(i); }
    int column(const QString& name) const override
    {
        // A linear, case-insensitive search; with duplicate names the first column wins.
        for (qsizetype i = 0; i < names_.size(); ++i)
            if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    QSqlRecord record() const override { return NamedValues(names_, *this); }
    bool utf8(int i, const char*& data, qsizetype& size) const override { return columns_.utf8(i, data, size); }
    bool binaryInteger(int i) const override { return columns_.binaryInteger(i); }
    bool binaryReal(int i) const override { return columns_.binaryReal(i); }

private:
    void start(const SqlText& sql)
    {
        params_.set(sql.binds);
        const QByteArray text = sql.text().toUtf8();
        // Prepare and execute go to the server together: one round trip.
        unsigned int count = params_.count();
        // The parameter count is handed over before the statement is prepared, because
        // execute_direct sends prepare and execute together.
        if (mysql_stmt_attr_set(stmt_, STMT_ATTR_PREBIND_PARAMS, &count) != 0)
            fail();
        if (count > 0 && mysql_stmt_bind_param(stmt_, params_.binds()) != 0)
            fail();
        if (mariadb_stmt_execute_direct(stmt_, text.constData(), std::size_t(text.size())) != 0)
            fail();
        MYSQL_RES* meta = mysql_stmt_result_metadata(stmt_);
        // This source takes only statements that return a result set; without metadata it ends in
        // fail().
        if (!meta)
            fail();
        columns_.describe(meta);
        const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
        // Names are taken in field order, so column() numbers match those of columns_.
        for (unsigned k = 0; k < mysql_num_fields(meta); ++k)
            names_ << QString::fromUtf8(fields[k].name, fields[k].name_length);
        // The metadata can be freed here because the names were copied into QStrings.
        mysql_free_result(meta);
        if (!columns_.bind(stmt_))
            fail();
    }

    void close()
    {
        if (stmt_) {
            mysql_stmt_free_result(stmt_);
            mysql_stmt_close(stmt_);
            // Cleared so that further calls do nothing.
            stmt_ = nullptr;
        }
    }

    [[noreturn]] void fail() const { ThrowMariaDbError(mysql_, stmt_, what_); }

    MYSQL* mysql_;
    QString what_;
    MYSQL_STMT* stmt_ = nullptr;
    MariaDbParams params_;
    MariaDbColumns columns_;
    QStringList names_;
};
#endif

#ifdef ORVANE_HAVE_SQLITE3
// Returns null unless the driver's handle is a QVariant of type "sqlite3*", so other drivers fall
// through to the Qt source.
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
            // SQLite parameters count from 1: binds[0] goes to position 1.
            const int pos = int(k) + 1;
            int rc;
            if (v.isNull()) {
                rc = sqlite3_bind_null(stmt_, pos);
            } else {
                switch (v.typeId()) {
                // Booleans and integer types bind as 64-bit integers, so true binds as 1.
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
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, since t is destroyed at the
                    // end of this block.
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
        // Any result other than a row or done is an error and is thrown.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail();
    }
    bool isNull(int i) const override { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }
    // Integers and floats convert inside SQLite. A text such as "2.5" goes through value() and
    // QVariant's conversion, giving 2.5.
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
    // A float or text value goes through value() and QVariant's conversion to an integer.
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
            // Read with its byte length, so the text is not cut short at an embedded zero byte.
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)), sqlite3_column_bytes(stmt_, i));
        default:
            return value(i).toString();
        }
    }
    QVariant value(int i) const override
    {
        // The type comes from this row's stored value, so one column can give an integer in one
        // row and a text in the next.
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
    int column(const QString& name) const override
    {
        // Case-insensitive, first match wins, -1 when no column has the name.
        for (int i = 0; i < sqlite3_column_count(stmt_); ++i)
            if (QString::fromUtf8(sqlite3_column_name(stmt_, i)).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QSqlRecord record() const override
    {
        QStringList names;
        for (int i = 0; i < sqlite3_column_count(stmt_); ++i)
            names << QString::fromUtf8(sqlite3_column_name(stmt_, i));
        return NamedValues(names, *this);
    }

private:
    [[noreturn]] void fail() const
    {
        // The connection's last message and code are reported as a statement error.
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

// MariaDB is tried first, then SQLite, then Qt's driver. A source whose handle is missing, or
// which the build lacks, is skipped.
QueryRows::QueryRows(const QSqlDatabase& db, const SqlText& sql, const QString& what, RowPath path)
{
    const bool throughQt = path == RowPath::ThroughQt;
#ifdef ORVANE_HAVE_MARIADB
    if (!throughQt) {
        if (MYSQL* mysql = MariaDbHandle(db)) {
            source_ = std::make_unique<MariaDbSource>(mysql, sql, what);
            return;
        }
    }
#endif
#ifdef ORVANE_HAVE_SQLITE3
    // ThroughQt skips SQLite too, so such statements always use the QSqlQuery source.
    sqlite3* sqlite = throughQt ? nullptr : SqliteHandle(db);
    if (sqlite) {
        source_ = std::make_unique<SqliteSource>(sqlite, sql, what);
        return;
    }
#endif
    source_ = std::make_unique<QtSource>(db, sql, what);
}

QueryRows::~QueryRows() = default;

bool QueryRows::BinaryResults(const QSqlDatabase& db, RowPath path)
{
#ifdef ORVANE_HAVE_MARIADB
    // True only on the MariaDB path; SQLite and Qt's driver count as text results here.
    return path != RowPath::ThroughQt && MariaDbHandle(db) != nullptr;
#else
    Q_UNUSED(db);
    Q_UNUSED(path);
    return false;
#endif
}

QString QueryRows::StoredFloat(const QSqlDatabase& db, const QString& column, RowPath path)
{
    if (BinaryResults(db, path))
        return column;
    // For example, "score" becomes "cast(score as double)" on every path but MariaDB's binary one.
    return QStringLiteral("cast(%1 as double)").arg(column);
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
    // Goes through value(), so every source gives booleans by the same BoolValue rule.
    return BoolValue(source_->value(i));
}

QString QueryRows::text(int i) const
{
    return source_->text(i);
}

int QueryRows::column(const QString& name) const
{
    return source_->column(name);
}

QSqlRecord QueryRows::record() const
{
    return source_->record();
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
