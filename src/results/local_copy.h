#pragma once
// The local copy of one meet's gymnast rows, OVMRGymnasts, in the local
// in-memory SQLite database. The rankings run their queries on it. It lives
// for one build: created and filled (one transaction, one prepared insert)
// when the object is made, dropped when the object goes, on every path. It
// holds only the fields of Gymnasts the rankings and result lines read
// (about a third of them: every column costs on every insert), and scores
// hold the stored single-precision values.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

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

class LocalGymnastsCopy {
public:
    static constexpr const char* TableName = "OVMRGymnasts";

    // Copies the rows of meet `meetId` from the meet database's Gymnasts
    // table into OVMRGymnasts of `local`. With `readBy`, the SQL texts of the
    // statements that will read the copy, only the columns they name are
    // filled; the table has all its columns, the others null. Throws
    // DatabaseError; nothing is left behind then.
    LocalGymnastsCopy(
        const QSqlDatabase& meet, const QSqlDatabase& local, int meetId, const QStringList& readBy = {});
    ~LocalGymnastsCopy();
    LocalGymnastsCopy(const LocalGymnastsCopy&) = delete;
    LocalGymnastsCopy& operator=(const LocalGymnastsCopy&) = delete;

    int rowCount() const { return rows_; }

    // Rows go in through SQLite's own API when the program is built with it
    // (far faster), else through Qt's binding. Both fill identical tables;
    // SetInsertThroughQt(true) takes Qt's binding in any build, so tests can
    // compare the two.
    static void SetInsertThroughQt(bool throughQt);
    // Likewise rows are read from a MariaDB server through its client
    // library when the program is built with it (QueryRows);
    // SetReadThroughQt(true) runs every statement of a screen, on the meet
    // database and on the copy, through Qt's driver in any build.
    static void SetReadThroughQt(bool throughQt);

private:
    void drop();

    QSqlDatabase local_;
    int rows_ = 0;
};

} // namespace orvane
