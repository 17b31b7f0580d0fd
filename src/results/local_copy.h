#pragma once
// The local copy of one meet's gymnast rows, OVMRGymnasts, in the local
// in-memory SQLite database. The rankings run their queries on it. It lives
// for one build: created and filled (one transaction, one prepared insert)
// when the object is made, dropped when the object goes, on every path. It
// holds only the fields of Gymnasts the rankings and result lines read
// (about a third of them: every column costs on every insert), and scores
// hold the stored single-precision values. Values a screen reads from every
// row can be kept in memory instead, as they come from the meet server:
// inserting them and reading them back would cost more than the ranking.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

#include "database/statement.h"

namespace orvane {

// A column of the copy, in the order of the meet database's Gymnasts table.
struct CopyColumn {
    enum Kind { Integer, Boolean, Float, Date, DateTime, Time, Text, Blob };
    QString name;
    Kind kind;
};

// The columns of the copy: the fields of Gymnasts it holds, in the order of
// the table's dictionary.
const std::vector<CopyColumn>& GymnastsCopyColumns();

// The SQLite statement that creates the copy table.
QString LocalCopyDdl(const QString& table);

// Values of some columns of the copy's rows held in memory, by rowid (the
// copy's rows have rowids 1, 2, ... in the order they were copied). Each
// value reads as a statement on the copy would read it (Statement): a
// column's number here is its place in the list it was kept by.
class CopiedValues {
public:
    int column(const QString& name) const;
    bool isNull(qint64 rowid, int c) const { return col(c).nulls[std::size_t(rowid - 1)]; }
    // Null reads as 0, false and a null text.
    double real(qint64 rowid, int c) const;
    qint64 integer(qint64 rowid, int c) const;
    bool boolean(qint64 rowid, int c) const;
    QString text(qint64 rowid, int c) const;

    // One kept column's values, row by row (filled by the copy).
    struct Column {
        QString name;
        CopyColumn::Kind kind = CopyColumn::Integer;
        std::vector<bool> nulls;
        std::vector<double> reals;
        std::vector<qint64> integers;
        std::vector<QString> texts;
    };

private:
    friend class LocalGymnastsCopy;
    const Column& col(int c) const { return columns_[std::size_t(c)]; }
    std::vector<Column> columns_;
};

// How a screen's rows travel: read from the meet server and the copy, and
// inserted into the copy. Rows go in through SQLite's own API when the
// program is built with it (far faster), else through Qt's binding; both
// fill identical tables, and tests compare the two ways.
struct RowPaths {
    RowPath read = RowPath::Fastest;
    RowPath insert = RowPath::Fastest;
};

class LocalGymnastsCopy {
public:
    static constexpr const char* TableName = "OVMRGymnasts";

    // Copies the rows of meet `meetId` from the meet database's Gymnasts
    // table into OVMRGymnasts of `local`. With `readBy`, the SQL texts of the
    // statements that will read the copy, only the columns they name are
    // filled; the table has all its columns, the others null. The columns
    // named in `kept` (numbers, flags and texts) are read too and held in
    // memory (values()), in the table only where `readBy` names them.
    // `paths` says how the rows travel. Throws DatabaseError; nothing is left
    // behind then.
    LocalGymnastsCopy(const QSqlDatabase& meet, const QSqlDatabase& local, int meetId,
        const QStringList& readBy = {}, const QStringList& kept = {}, RowPaths paths = {});
    ~LocalGymnastsCopy();
    LocalGymnastsCopy(const LocalGymnastsCopy&) = delete;
    LocalGymnastsCopy& operator=(const LocalGymnastsCopy&) = delete;

    int rowCount() const { return rows_; }
    // The values of the columns named in `kept`, in that order.
    const CopiedValues& values() const { return values_; }

private:
    void drop();

    QSqlDatabase local_;
    int rows_ = 0;
    CopiedValues values_;
};

} // namespace orvane
