#include "database/option_file.h"

#include "platform/errors.h"

#include <QFile>
#include <QSqlError>

namespace orvane {

namespace {

QString unquote(const QString& raw, bool* ok)
{
    *ok = true;
    const QString v = raw.trimmed();
    if (v.size() >= 1 && (v[0] == QLatin1Char('"') || v[0] == QLatin1Char('\''))) {
        const QChar quote = v[0];
        QString out;
        for (qsizetype i = 1; i < v.size(); ++i) {
            const QChar c = v[i];
            if (c == quote)
                return out; // anything after the closing quote is a comment
            if (c == QLatin1Char('\\') && i + 1 < v.size()) {
                const QChar n = v[++i];
                out += n == QLatin1Char('n') ? QChar(QLatin1Char('\n'))
                    : n == QLatin1Char('t')  ? QChar(QLatin1Char('\t'))
                                             : n;
                continue;
            }
            out += c;
        }
        *ok = false; // no closing quote
        return {};
    }
    // Unquoted: a '#' starts a comment.
    const qsizetype hash = v.indexOf(QLatin1Char('#'));
    return (hash >= 0 ? v.left(hash) : v).trimmed();
}

} // namespace

ClientOptions ReadClientOptions(const QString& path, const QStringList& groups)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw FileError(QStringLiteral("cannot read the option file %1: %2").arg(path, file.errorString()), path);

    QStringList wanted {QStringLiteral("client")};
    for (const QString& g : groups)
        wanted << g.toLower();

    // Values per wanted group, applied in the order of `wanted`.
    QList<QList<QPair<QString, QString>>> values(wanted.size());
    qsizetype current = -1;
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                throw AppError(QStringLiteral("%1 line %2: a group header without ']'").arg(path).arg(lineNumber));
            current = wanted.indexOf(line.mid(1, line.size() - 2).trimmed().toLower());
            continue;
        }
        if (line.startsWith(QLatin1Char('!')))
            throw AppError(
                QStringLiteral("%1 line %2: include directives are not supported").arg(path).arg(lineNumber));
        if (current < 0)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        QString key = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        key.replace(QLatin1Char('_'), QLatin1Char('-'));
        bool ok = true;
        const QString value = eq < 0 ? QString() : unquote(line.mid(eq + 1), &ok);
        if (!ok || key.isEmpty())
            throw AppError(QStringLiteral("%1 line %2: not an option").arg(path).arg(lineNumber));
        values[current].append({key, value});
    }

    ClientOptions o;
    for (const auto& group : values) {
        for (const auto& [key, value] : group) {
            if (key == QLatin1String("host"))
                o.host = value;
            else if (key == QLatin1String("port"))
                o.port = value.toInt();
            else if (key == QLatin1String("user"))
                o.user = value;
            else if (key == QLatin1String("password"))
                o.password = value;
            else if (key == QLatin1String("socket"))
                o.socket = value;
            else if (key == QLatin1String("database"))
                o.database = value;
        }
    }
    return o;
}

QSqlDatabase OpenClientConnection(const ClientOptions& options, const QString& connectionName, const QString& database)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connectionName);
    if (!db.isValid())
        throw DatabaseError(QStringLiteral("the MySQL driver of Qt is not installed (package libqt6sql6-mysql)"));
    const bool local = options.host.isEmpty() || options.host == QLatin1String("localhost");
    if (local && !options.socket.isEmpty())
        db.setConnectOptions(QStringLiteral("UNIX_SOCKET=") + options.socket);
    db.setHostName(options.host.isEmpty() ? QStringLiteral("localhost") : options.host);
    if (options.port > 0)
        db.setPort(options.port);
    db.setUserName(options.user);
    db.setPassword(options.password);
    const QString name = database.isEmpty() ? options.database : database;
    if (!name.isEmpty())
        db.setDatabaseName(name);
    if (!db.open()) {
        const QSqlError e = db.lastError();
        QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        throw DatabaseError(
            QStringLiteral("cannot connect to the server: %1").arg(text.trimmed()), 0, e.nativeErrorCode());
    }
    return db;
}

} // namespace orvane
