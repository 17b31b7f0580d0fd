#pragma once
// How a failed statement becomes the program's exception, whichever way the
// statement went to the server.
#include <QSqlError>
#include <QString>

namespace orvane {

// The driver's own message: the client library's text when there is one.
QString DriverMessage(const QSqlError& error);

// True for the driver errors of a connection that was established and then
// lost (server gone away, connection lost during a query).
bool IsConnectionLostError(const QSqlError& error);

// Raises the exception for a failed statement: DatabaseError with code 11276
// when the connection was lost, otherwise DatabaseError with code 0. The
// message is the driver's, preceded by `context` when given.
[[noreturn]] void ThrowDatabaseError(const QSqlError& error, const QString& context = {});

} // namespace orvane
