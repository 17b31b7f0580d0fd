#pragma once
// MySQL option files (~/.my.cnf, --defaults-file), read the way the MySQL
// client tools read them: "[group]" headers, "name=value" lines, '#' and ';'
// comments, quoted values with backslash escapes, names without regard to
// case and with '-' and '_' alike. Qt's MySQL driver cannot read such a file
// itself. Passwords read here stay in memory only.
#include <QString>
#include <QStringList>

namespace orvane {

struct ClientOptions {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString socket;
    QString database;
};

// Reads the group [client] and then each of `groups`; a later group wins over
// an earlier one, and within a group the last value counts. Throws FileError
// when the file cannot be read and AppError for a line that is not an option.
ClientOptions ReadClientOptions(const QString& path, const QStringList& groups = {});

struct MySqlAccount {
    QString user; // null when the file does not name one
    QString password; // null when the file does not give one
};

// The account of `group` (after [client]) in `path`; a missing file gives an
// empty account, so the server decides what an anonymous login may do.
MySqlAccount ReadMySqlOptionFile(const QString& path, const QString& group);

} // namespace orvane
