#pragma once
// Connecting with a MySQL option file, the standard client convention
// (`--defaults-file`): the account and password live in a file the user
// protects, never on a command line. Qt's MySQL driver cannot read such a
// file itself, so platform/mysql_option_file.h reads it.
#include "platform/mysql_option_file.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace orvane {

// Opens a QMYSQL connection named `connectionName` with `options` to
// `database` (empty: the option file's database, if any). Throws
// DatabaseError with the server's message and error number on failure. The
// password is never part of a message.
QSqlDatabase OpenClientConnection(
    const ClientOptions& options, const QString& connectionName, const QString& database = {});

} // namespace orvane
