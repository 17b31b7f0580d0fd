#pragma once
// Reads the account (user and password) from a MySQL option file such as
// ~/.my.cnf, in the way the MySQL client tools read it: "[group]" headers,
// "name=value" lines, '#' and ';' comments, quoted values with backslash
// escapes. The password stays in memory only.
#include <QString>

namespace orvane {

struct MySqlAccount {
    QString user; // null when the file does not name one
    QString password; // null when the file does not give one
};

// Reads `group` of `path`; a missing or unreadable file gives an empty account.
// A value given twice in the group: the last one counts.
MySqlAccount ReadMySqlOptionFile(const QString& path, const QString& group);

} // namespace orvane
