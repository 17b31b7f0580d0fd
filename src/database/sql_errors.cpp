#include "database/sql_errors.h"

#include "platform/errors.h"

namespace orvane {

QString DriverMessage(const QSqlError& error)
{
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}

bool IsConnectionLostError(const QSqlError& error)
{
    // CR_SERVER_GONE_ERROR, CR_SERVER_LOST, CR_SERVER_LOST_EXTENDED, and the
    // client library's own read and write failures on the socket
    // (CR_ERR_NET_READ, CR_ERR_NET_WRITE: "Write error: Connection reset by
    // peer"), which a statement on the library's own path meets when the
    // server went away between two statements.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("2006") || code == QLatin1String("2013") || code == QLatin1String("2055")
        || code == QLatin1String("5013") || code == QLatin1String("5014");
}

void ThrowDatabaseError(const QSqlError& error, const QString& context)
{
    QString message = DriverMessage(error);
    if (!context.isEmpty())
        message = context + QStringLiteral(": ") + message;
    if (IsConnectionLostError(error))
        throw DatabaseError(message, DatabaseError::ConnectionLost, error.nativeErrorCode());
    throw DatabaseError(message, 0, error.nativeErrorCode());
}

} // namespace orvane
