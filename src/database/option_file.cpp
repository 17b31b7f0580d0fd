/*
 * Opens a QMYSQL connection under the given connection name from the client options, and turns a
 * missing driver or a failed connect into a DatabaseError.
 */
#include "database/option_file.h"

#include "platform/errors.h"

#include <QFile>
#include <QSqlError>

namespace orvane {

QSqlDatabase OpenClientConnection(const ClientOptions& options, const QString& connectionName, const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    if (!db.isValid())
        throw DatabaseError(QStringLiteral("the MySQL driver of Qt is not installed (package libqt6sql6-mysql)"));
    // An empty host counts as localhost, and only then is the socket used, since a Unix socket
    // reaches only the local server.
    const bool local = options.host.isEmpty() || options.host == QLatin1String("localhost");
    if (local && !options.socket.isEmpty())
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + options.socket);
    db.setHostName(options.host.isEmpty() ? QStringLiteral("localhost") : options.host);
    if (options.port > 0)
        db.setPort(options.port);
    db.setUserName(options.user);
    db.setPassword(options.password);
    // The database argument wins over the options' database; when both are empty, no default
    // database is set.
    const QString name = database.isEmpty() ? options.database : database;
    if (!name.isEmpty())
        db.setDatabaseName(name);
    if (!db.open()) {
        const QSqlError e = db.lastError();
        // Prefers the server's own message over the driver's text and turns newlines into spaces,
        // so the error stays on one line.
        QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        throw DatabaseError(
            QStringLiteral("cannot connect to the server: %1").arg(text.trimmed()), 0, e.nativeErrorCode());
    }
    return db;
}

} // namespace orvane
