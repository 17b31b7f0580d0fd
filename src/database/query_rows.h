#pragma once
// The rows of one statement, read forward only, by column number.
//
// On a MariaDB connection, in a build with the server's client library, the
// statement goes through that library on the connection behind Qt's driver:
// prepared and executed in one round trip, with no reset before it, and with
// binary results. Qt's driver costs three round trips per statement
// (prepare, reset, execute), which a slow link to the meet server turns into
// seconds per screen, and hands numbers over as text: a FLOAT column comes as
// its six-digit text (9.0875 for a stored 9.08749962), so it needs a cast on
// the server, while binary results carry the stored single itself.
//
// On the local SQLite database, in a build with SQLite's headers, the
// statement goes through SQLite's own API on the connection behind Qt's
// driver: the rankings read thousands of values per screen, and Qt wraps
// every one of them in a QVariant.
//
// Elsewhere the statement goes through Qt's driver, and StoredFloat() adds
// the cast.
#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>

#include "database/sql_text.h"

namespace orvane {

// How a statement's rows are read: the fastest way the build has (above), or
// through Qt's driver in any build (for statements that keep the driver's
// way with the server, and so tests can compare the two).
enum class RowPath { Fastest, ThroughQt };

class QueryRows {
public:
    // Runs `sql` on `db` (its values bound in order). Throws DatabaseError,
    // `what` saying what failed.
    QueryRows(const QSqlDatabase& db, const SqlText& sql, const QString& what, RowPath path = RowPath::Fastest);
    ~QueryRows();
    QueryRows(const QueryRows&) = delete;
    QueryRows& operator=(const QueryRows&) = delete;

    // True when statements on `db` read by `path` go through the client
    // library.
    static bool BinaryResults(const QSqlDatabase& db, RowPath path = RowPath::Fastest);
    // `column` (a FLOAT column or expression) read as the value the server
    // stores: as it is with binary results, else cast to DOUBLE.
    static QString StoredFloat(const QSqlDatabase& db, const QString& column, RowPath path = RowPath::Fastest);

    bool next();
    bool isNull(int i) const;
    // Null reads as 0, false and an empty text.
    double real(int i) const;
    qint64 integer(int i) const;
    bool boolean(int i) const;
    QString text(int i) const;
    // As Qt's driver gives values: integers, doubles, texts.
    QVariant value(int i) const;
    // The number of the column named `name` (in any case), or -1.
    int column(const QString& name) const;
    // The current row by column name, its values as value() gives them.
    QSqlRecord record() const;

    // A text column's value as UTF-8 bytes, valid until next(); false for a
    // null or for a value that is not such a text (a number, or the values
    // of Qt's driver).
    bool utf8(int i, const char*& data, qsizetype& size) const;
    // The column's value is a number that the client library gave as such.
    bool binaryInteger(int i) const;
    bool binaryReal(int i) const;

    class Source;

private:
    std::unique_ptr<Source> source_;
};

} // namespace orvane
