#include "database/mariadb_rows.h"

#ifdef ORVANE_HAVE_MARIADB
#include <QDate>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>

#include "platform/meet_client.h"

#include <ma_pvio.h>

namespace orvane {

MYSQL* MariaDbHandle(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0))
        return nullptr;
    MYSQL* mysql = *static_cast<MYSQL* const*>(h.constData());
    if (!mysql || !QByteArray(mysql_character_set_name(mysql)).startsWith("utf8"))
        return nullptr;
    return mysql;
}

void ThrowMariaDbError(MYSQL* mysql, MYSQL_STMT* stmt, const QString& what)
{
    const unsigned code = stmt ? mysql_stmt_errno(stmt) : mysql_errno(mysql);
    const QString text = QString::fromUtf8(stmt ? mysql_stmt_error(stmt) : mysql_error(mysql));
    ThrowDatabaseError(QSqlError(QString(), text, QSqlError::StatementError, QString::number(code)), what);
}

ReadTimeoutLimit::ReadTimeoutLimit(MYSQL* mysql, int seconds)
{
    MARIADB_PVIO* pvio = mysql ? mysql->net.pvio : nullptr;
    if (!pvio || !pvio->methods || !pvio->methods->set_timeout || seconds <= 0)
        return;
    const int current = pvio->timeout[PVIO_READ_TIMEOUT]; // milliseconds; not positive: none
    if (current <= 0 || current <= seconds * 1000)
        return;
    // The option set on the handle applies at connect only; the live
    // connection's time-out is its transport's.
    if (pvio->methods->set_timeout(pvio, PVIO_READ_TIMEOUT, seconds) == 0) {
        mysql_ = mysql;
        savedSeconds_ = (current + 999) / 1000;
    }
}

ReadTimeoutLimit::~ReadTimeoutLimit()
{
    // A connection lost meanwhile has let go of its transport.
    if (!mysql_ || savedSeconds_ <= 0)
        return;
    MARIADB_PVIO* pvio = mysql_->net.pvio;
    if (pvio && pvio->methods && pvio->methods->set_timeout)
        pvio->methods->set_timeout(pvio, PVIO_READ_TIMEOUT, savedSeconds_);
}

void MariaDbParams::set(const QVariantList& values)
{
    const std::size_t n = std::size_t(values.size());
    params_.resize(n);
    binds_.assign(n, MYSQL_BIND {});
    for (std::size_t k = 0; k < n; ++k) {
        const QVariant& v = values.at(qsizetype(k));
        Param& p = params_[k];
        MYSQL_BIND& b = binds_[k];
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

void MariaDbColumns::describe(MYSQL_RES* meta)
{
    const unsigned n = mysql_num_fields(meta);
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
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
    if (rc != MYSQL_DATA_TRUNCATED)
        ThrowMariaDbError(mysql, stmt, what);
    // A text longer than its buffer: widen the buffer and fetch that value
    // again, whole.
    for (unsigned i = 0; i < columns_.size(); ++i) {
        Column& c = columns_[i];
        if (!c.error || c.kind != Column::String)
            continue;
        c.text.resize(qsizetype(c.length) + 1);
        MYSQL_BIND& b = binds_[i];
        b.buffer = c.text.data();
        b.buffer_length = static_cast<unsigned long>(c.text.size());
        if (mysql_stmt_fetch_column(stmt, &b, i, 0) != 0)
            ThrowMariaDbError(mysql, stmt, what);
        c.error = 0;
    }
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

} // namespace orvane
#endif
