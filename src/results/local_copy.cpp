#include "results/local_copy.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QDate>
#include <algorithm>
#include <memory>
#include <optional>

#include "database/table_builders.h"
#ifdef ORVANE_HAVE_SQLITE3
#include <sqlite3.h>
#endif
#include "platform/errors.h"
#include "platform/log_categories.h"
#include "database/meet_client.h"
#include "database/statement.h"

namespace orvane {

namespace {

CopyColumn::Kind KindOf(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
        return CopyColumn::Boolean;
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Word32:
    case FieldType::AutoInc:
        return CopyColumn::Integer;
    case FieldType::Single:
    case FieldType::Currency:
        return CopyColumn::Float;
    case FieldType::Date:
        return CopyColumn::Date;
    case FieldType::Time:
        return CopyColumn::Time;
    case FieldType::DateTime:
        return CopyColumn::DateTime;
    case FieldType::Blob:
        return CopyColumn::Blob;
    case FieldType::ShortString:
    case FieldType::NullString:
    case FieldType::BlobMemo:
        return CopyColumn::Text;
    }
    return CopyColumn::Text;
}

// The fields the rankings and the result lines read: keys and filters,
// names, gym and citizenship, the events' finals, B scores, start values,
// adjustments, first judges' scores (a score's presence), flags and
// competition orders, the two-attempt and all-around fields.
bool IsCopied(const QString& name)
{
    static const QSet<QString> names = [] {
        QSet<QString> n;
        for (const char* f : {"MeetID", "Num", "First_Name", "Last_Name", "Level", "Birthday", "Session", "Gym",
                 "Team1", "Team2", "Team3", "Scratched", "Events", "USCitizen", "Country", "Order", "E7BScore",
                 "E7Start", "E7Adj", "E7S1", "E7AAFinal", "AA", "AAFlag"})
            n.insert(QString::fromLatin1(f));
        for (int e = 1; e <= 6; ++e)
            for (const char* f : {"Final", "BScore", "Start", "Adj", "S1", "Flag", "Order"})
                n.insert(QStringLiteral("E%1%2").arg(e).arg(QLatin1String(f)));
        return n;
    }();
    return names.contains(name);
}

std::vector<CopyColumn> BuildColumns()
{
    std::vector<CopyColumn> columns;
    const DataDictionary gymnasts = BuildGymnastsDictionary();
    for (const FieldDesc& f : gymnasts.fields()) {
        if (IsCopied(f.name))
            columns.push_back({f.name, KindOf(f.type)});
    }
    return columns;
}

const char* SqliteType(CopyColumn::Kind kind)
{
    switch (kind) {
    case CopyColumn::Integer:
    case CopyColumn::Boolean:
        return "INTEGER";
    case CopyColumn::Float:
        return "REAL";
    case CopyColumn::Blob:
        return "BLOB";
    default:
        return "TEXT";
    }
}

// A meet database value as the copy stores it: numbers as numbers, dates as
// ISO text (so date ranges compare as text), Booleans as 0 and 1. A date the
// server cannot express as one (a zero date) is stored as null, and a text is
// never null unless the source is: both insert paths then store the same.
QVariant CopyValue(const QVariant& v, CopyColumn::Kind kind)
{
    if (v.isNull())
        return QVariant();
    switch (kind) {
    case CopyColumn::Integer:
        return v.toLongLong();
    case CopyColumn::Boolean:
        return BoolValue(v) ? 1 : 0;
    case CopyColumn::Float:
        return v.toDouble();
    case CopyColumn::Date: {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
    }
    case CopyColumn::DateTime: {
        const QDateTime d = v.toDateTime();
        return d.isValid() ? QVariant(d.toString(Qt::ISODateWithMs)) : QVariant();
    }
    case CopyColumn::Time: {
        const QTime t = v.toTime();
        return t.isValid() ? QVariant(t.toString(Qt::ISODateWithMs)) : QVariant();
    }
    case CopyColumn::Blob: {
        const QByteArray b = v.toByteArray();
        return b.isNull() ? QByteArray("") : b;
    }
    case CopyColumn::Text: {
        const QString t = v.toString();
        return t.isNull() ? QString(QLatin1String("")) : t;
    }
    }
    return v;
}

QString Quoted(const QSqlDatabase& db, const QString& name)
{
    return db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
}

// Inserts the rows of the copy with one prepared statement.
class RowInserter {
public:
    virtual ~RowInserter() = default;
    virtual void bind(int i, const QVariant& v) = 0;
    // Values already in the copy's form, for readers that have them as
    // plain numbers and UTF-8 bytes; a text's bytes must stay valid until
    // exec().
    virtual void bindNull(int i) { bind(i, QVariant()); }
    virtual void bindInteger(int i, qint64 v) { bind(i, QVariant(qlonglong(v))); }
    virtual void bindReal(int i, double v) { bind(i, QVariant(v)); }
    virtual void bindUtf8(int i, const char* text, qsizetype size) { bind(i, QString::fromUtf8(text, size)); }
    virtual void exec() = 0;
    virtual void finish() = 0;
};

class QtRowInserter : public RowInserter {
public:
    QtRowInserter(const QSqlDatabase& db, const QString& sql, int parameters)
        : values_(parameters)
    {
        StatementOptions throughQt;
        throughQt.path = RowPath::ThroughQt;
        insert_.emplace(db, sql, QStringLiteral("Local copy failed"), throughQt);
    }
    void bind(int i, const QVariant& v) override { values_[i] = v; }
    void exec() override { insert_->exec(values_); }
    // Lets go of the statement before the copy's transaction commits.
    void finish() override { insert_.reset(); }

private:
    std::optional<Statement> insert_;
    QVariantList values_;
};

#ifdef ORVANE_HAVE_SQLITE3
// Inserts rows through SQLite's own API on the connection behind the Qt
// driver: Qt's positional binding costs far more than the insert itself.
// Not a Statement: it binds each value as it is read, without a QVariant.
class SqliteRowInserter : public RowInserter {
public:
    SqliteRowInserter(const QSqlDatabase& db, const QString& sql)
    {
        const QVariant h = db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
            handle_ = *static_cast<sqlite3* const*>(h.constData());
        if (!handle_)
            throw DatabaseError(QStringLiteral("The local database is not SQLite"));
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(handle_, text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK)
            fail();
    }
    ~SqliteRowInserter() override { finish(); }
    SqliteRowInserter(const SqliteRowInserter&) = delete;
    SqliteRowInserter& operator=(const SqliteRowInserter&) = delete;

    void bind(int i, const QVariant& v) override
    {
        int rc;
        const int pos = i + 1;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt_, pos);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
                rc = sqlite3_bind_int64(stmt_, pos, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(stmt_, pos, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(stmt_, pos, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString t = v.toString();
                rc = sqlite3_bind_text16(stmt_, pos, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail();
    }
    void bindNull(int i) override { check(sqlite3_bind_null(stmt_, i + 1)); }
    void bindInteger(int i, qint64 v) override { check(sqlite3_bind_int64(stmt_, i + 1, v)); }
    void bindReal(int i, double v) override { check(sqlite3_bind_double(stmt_, i + 1, v)); }
    void bindUtf8(int i, const char* text, qsizetype size) override
    {
        // The bytes outlive the step (see above): no copy needed.
        check(sqlite3_bind_text(stmt_, i + 1, text, int(size), SQLITE_STATIC));
    }
    void exec() override
    {
        if (sqlite3_step(stmt_) != SQLITE_DONE)
            fail();
        // Every row binds every parameter again: no need to clear them.
        sqlite3_reset(stmt_);
    }
    void finish() override
    {
        if (stmt_)
            sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            fail();
    }
    [[noreturn]] void fail()
    {
        throw DatabaseError(QStringLiteral("Local copy failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(handle_))));
    }

    sqlite3* handle_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};
#endif

std::unique_ptr<RowInserter> MakeRowInserter(
    const QSqlDatabase& db, const QString& sql, int parameters, bool throughQt)
{
#ifdef ORVANE_HAVE_SQLITE3
    if (!throughQt)
        return std::make_unique<SqliteRowInserter>(db, sql);
#endif
    return std::make_unique<QtRowInserter>(db, sql, parameters);
}

// True for "YYYY-MM-DD" naming a real day: the text the copy keeps for a
// date, as the server's date_format gives it. Zero and partial dates are not.
bool IsIsoDate(const char* s, qsizetype size)
{
    if (size != 10 || s[4] != '-' || s[7] != '-')
        return false;
    int v[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int part = 0; part < 3; ++part) {
        for (int k = 0; k < lengths[part]; ++k) {
            const char ch = s[starts[part] + k];
            if (ch < '0' || ch > '9')
                return false;
            v[part] = v[part] * 10 + (ch - '0');
        }
    }
    return QDate::isValid(v[0], v[1], v[2]);
}

// Where a column read from the meet server goes: a parameter of the insert
// and/or a kept column.
struct CopySlot {
    CopyColumn::Kind kind;
    int insert = -1;
    CopiedValues::Column* kept = nullptr;
};

// A kept value as the copy's table holds it and a statement on it reads it
// back: a text as a text, a number as a number. A zero score comes back
// without its sign, as the table stores an integral REAL as an integer.
void Keep(CopiedValues::Column& c, const QVariant& v)
{
    c.nulls.push_back(v.isNull());
    switch (c.kind) {
    case CopyColumn::Float:
        c.reals.push_back(v.isNull() ? 0.0 : v.toDouble() + 0.0);
        break;
    case CopyColumn::Text:
        c.texts.push_back(v.isNull() ? QString() : v.toString());
        break;
    default:
        c.integers.push_back(v.isNull() ? 0 : v.toLongLong());
        break;
    }
}

// Binds the current row's values, in the copy's form, to `out`, and keeps
// those of the kept columns. Values the copy stores as they come (integers,
// flags, scores, texts from the client library's binary results) go straight
// to the inserter; any other pairing of column and value takes the general
// conversion.
void CopyRow(const Statement& in, RowInserter& out, const std::vector<CopySlot>& targets)
{
    for (int i = 0; i < int(targets.size()); ++i) {
        const CopySlot& slot = targets[std::size_t(i)];
        const CopyColumn::Kind kind = slot.kind;
        const int at = slot.insert;
        CopiedValues::Column* kept = slot.kept;
        const char* text = nullptr;
        qsizetype size = 0;
        if (in.isNull(i)) {
            if (at >= 0)
                out.bindNull(at);
            if (kept)
                Keep(*kept, QVariant());
        } else if ((kind == CopyColumn::Integer || kind == CopyColumn::Boolean) && in.binaryInteger(i)) {
            const qint64 v = kind == CopyColumn::Boolean ? (in.integer(i) != 0 ? 1 : 0) : in.integer(i);
            if (at >= 0)
                out.bindInteger(at, v);
            if (kept) {
                kept->nulls.push_back(false);
                kept->integers.push_back(v);
            }
        } else if (kind == CopyColumn::Float && in.binaryReal(i)) {
            const double v = in.real(i);
            if (at >= 0)
                out.bindReal(at, v);
            if (kept) {
                kept->nulls.push_back(false);
                kept->reals.push_back(v + 0.0);
            }
        } else if ((kind == CopyColumn::Text || kind == CopyColumn::Date) && in.utf8(i, text, size)
            && (kind == CopyColumn::Text || IsIsoDate(text, size))) {
            if (at >= 0)
                out.bindUtf8(at, text, size);
            if (kept) {
                kept->nulls.push_back(false);
                kept->texts.push_back(QString::fromUtf8(text, size));
            }
        } else {
            const QVariant v = CopyValue(in.value(i), kind);
            if (at >= 0)
                out.bind(at, v);
            if (kept)
                Keep(*kept, v);
        }
    }
}

// Kept values read back as a Statement reads the copy's table: a value of
// another type than asked is converted as Qt converts it.
QVariant KeptVariant(const CopiedValues::Column& c, std::size_t row)
{
    if (c.nulls[row])
        return QVariant();
    switch (c.kind) {
    case CopyColumn::Float:
        return QVariant(c.reals[row]);
    case CopyColumn::Text:
        return QVariant(c.texts[row]);
    default:
        return QVariant(qlonglong(c.integers[row]));
    }
}

} // namespace

int CopiedValues::column(const QString& name) const
{
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    }
    return -1;
}

double CopiedValues::real(qint64 rowid, int c) const
{
    const Column& k = col(c);
    const std::size_t row = std::size_t(rowid - 1);
    if (k.nulls[row])
        return 0;
    switch (k.kind) {
    case CopyColumn::Float:
        return k.reals[row];
    case CopyColumn::Text:
        return QVariant(k.texts[row]).toDouble();
    default:
        return double(k.integers[row]);
    }
}

qint64 CopiedValues::integer(qint64 rowid, int c) const
{
    const Column& k = col(c);
    const std::size_t row = std::size_t(rowid - 1);
    if (k.nulls[row])
        return 0;
    if (k.kind == CopyColumn::Integer || k.kind == CopyColumn::Boolean)
        return k.integers[row];
    return KeptVariant(k, row).toLongLong();
}

bool CopiedValues::boolean(qint64 rowid, int c) const
{
    return BoolValue(KeptVariant(col(c), std::size_t(rowid - 1)));
}

QString CopiedValues::text(qint64 rowid, int c) const
{
    const Column& k = col(c);
    const std::size_t row = std::size_t(rowid - 1);
    if (k.kind == CopyColumn::Text)
        return k.texts[row];
    return KeptVariant(k, row).toString();
}

const std::vector<CopyColumn>& GymnastsCopyColumns()
{
    static const std::vector<CopyColumn> columns = BuildColumns();
    return columns;
}

QString LocalCopyDdl(const QString& table)
{
    QStringList cols;
    for (const CopyColumn& c : GymnastsCopyColumns())
        cols << QStringLiteral("\"%1\" %2").arg(c.name, QLatin1String(SqliteType(c.kind)));
    return QStringLiteral("create table \"%1\" (%2)").arg(table, cols.join(QStringLiteral(", ")));
}

LocalGymnastsCopy::LocalGymnastsCopy(const QSqlDatabase& meet, const QSqlDatabase& local, int meetId,
    const QStringList& readBy, const QStringList& kept, RowPaths paths)
    : local_(local)
{
    const QString table = QString::fromLatin1(TableName);
    // Every column of the copy exists; those no reading statement names stay
    // null, so the server sends less and the copy inserts less.
    QSet<QString> words;
    static const QRegularExpression nonWord(QStringLiteral("[^A-Za-z0-9_]+"));
    for (const QString& text : readBy) {
        for (const QString& w : text.split(nonWord, Qt::SkipEmptyParts))
            words.insert(w.toLower());
    }
    // Kept columns of other kinds would read back otherwise than from the
    // table; names that are no column of the copy are left out.
    for (const QString& name : kept) {
        for (const CopyColumn& c : GymnastsCopyColumns()) {
            if (c.name.compare(name, Qt::CaseInsensitive) == 0
                && (c.kind == CopyColumn::Integer || c.kind == CopyColumn::Boolean || c.kind == CopyColumn::Float
                    || c.kind == CopyColumn::Text)
                && values_.column(c.name) < 0)
                values_.columns_.push_back({c.name, c.kind, {}, {}, {}, {}});
        }
    }
    // The columns read from the meet server, in the table's order, and
    // where each goes.
    std::vector<CopyColumn> columns, filled;
    std::vector<CopySlot> targets;
    for (const CopyColumn& c : GymnastsCopyColumns()) {
        const bool fill = readBy.isEmpty() || words.contains(c.name.toLower()) || c.name == QLatin1String("MeetID")
            || c.name == QLatin1String("Num");
        const int k = values_.column(c.name);
        if (!fill && k < 0)
            continue;
        columns.push_back(c);
        CopySlot slot {c.kind};
        if (fill) {
            slot.insert = int(filled.size());
            filled.push_back(c);
        }
        if (k >= 0)
            slot.kept = &values_.columns_[std::size_t(k)];
        targets.push_back(slot);
    }
    try {
        // A copy left behind by a crashed build would block the new one.
        drop();
        const Statement ddl(local_, {{LocalCopyDdl(table)}, {}}, QStringLiteral("Query failed"), RowPath::ThroughQt);

        // FLOAT columns come over as the stored values: the driver's text of
        // them has six digits only (9.0875 for a stored 9.08749962), and the
        // rankings must order what the server stores and sums.
        QStringList select, target;
        for (const CopyColumn& c : filled)
            target << QStringLiteral("\"%1\"").arg(c.name);
        for (const CopyColumn& c : columns) {
            if (c.kind == CopyColumn::Float)
                select << Statement::StoredFloat(meet, Quoted(meet, c.name), paths.read);
            else if (c.kind == CopyColumn::Date && meet.driverName() == QLatin1String("QMYSQL"))
                // As the ISO text the copy keeps: the driver would make a
                // local date-time of every date on the way.
                select << QStringLiteral("date_format(%1, '%Y-%m-%d')").arg(Quoted(meet, c.name));
            else
                select << Quoted(meet, c.name);
        }
        // In the order of the meet's key: the copy keeps its rows in the order
        // they come, and the rankings read them in that order.
        SqlText sql;
        sql.add(QStringLiteral("select %1 from %2 where %3 = ? order by %4")
                    .arg(select.join(QStringLiteral(", ")),
                        meet.driver()->escapeIdentifier(QStringLiteral("Gymnasts"), QSqlDriver::TableName),
                        Quoted(meet, QStringLiteral("MeetID")), Quoted(meet, QStringLiteral("Num"))),
            {meetId});
        Statement source(meet, sql, QStringLiteral("Reading the meet's gymnasts failed"), paths.read);

        if (!local_.transaction())
            throw DatabaseError(QStringLiteral("Cannot start the local copy"));
        const std::unique_ptr<RowInserter> insert = MakeRowInserter(local_,
            QStringLiteral("insert into \"%1\" (%2) values (%3)")
                .arg(table, target.join(QStringLiteral(", ")), Placeholders(qsizetype(filled.size()))),
            int(filled.size()), paths.insert == RowPath::ThroughQt);
        while (source.next()) {
            CopyRow(source, *insert, targets);
            insert->exec();
            ++rows_;
        }
        insert->finish();
        // No index: the copy holds one meet, so every statement on it reads
        // the whole table anyway, and a scan in row order reads it fastest.
        if (!local_.commit())
            throw DatabaseError(QStringLiteral("Cannot commit the local copy"));
    } catch (...) {
        local_.rollback();
        drop();
        throw;
    }
}

LocalGymnastsCopy::~LocalGymnastsCopy()
{
    drop();
}

void LocalGymnastsCopy::drop()
{
    // Also on the way out of a failed copy, so it must not throw: a table
    // left behind is dropped again before the next copy is made.
    try {
        const Statement q(local_, {{QStringLiteral("drop table if exists \"%1\"").arg(QString::fromLatin1(TableName))}, {}},
            QStringLiteral("Cannot drop the local copy"), RowPath::PlainText);
    } catch (const DatabaseError& e) {
        qCWarning(lcResults).noquote() << e.message();
    }
}

} // namespace orvane
