#pragma once
// Connecting with a MySQL option file, the standard client convention
// (`--defaults-file`): the account and password live in a file the user
// protects, never on a command line. Qt's MySQL driver cannot read such a
// file itself, so it is read here.
#include <QSqlDatabase>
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

// Reads the groups [client] and then each of `groups` (later values win) of
// the option file `path`. Keys are matched without regard to case, with '-'
// and '_' alike; values may be quoted; '#' and ';' start comments. Throws
// FileError when the file cannot be read and AppError for a line that is not
// an option.
ClientOptions ReadClientOptions(const QString& path, const QStringList& groups = {});

// Opens a QMYSQL connection named `connectionName` with `options` to
// `database` (empty: the option file's database, if any). Throws
// DatabaseError with the server's message and error number on failure. The
// password is never part of a message.
QSqlDatabase OpenClientConnection(
    const ClientOptions& options, const QString& connectionName, const QString& database = {});

} // namespace orvane
