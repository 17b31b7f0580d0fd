#pragma once
// Reads an SQL script of the project (such as the Xpression tables of
// tools/xpression) as the statements a test runs one by one.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace orvane::test {

// The statements of the script at `path`, trimmed, with its comment lines
// ("--") dropped; none when the file cannot be read.
inline QStringList SqlScriptStatements(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().startsWith("--"))
            text += QString::fromUtf8(line) + QLatin1Char('\n');
    QStringList statements;
    for (const QString& statement : text.split(QLatin1Char(';')))
        if (!statement.trimmed().isEmpty())
            statements.append(statement.trimmed());
    return statements;
}

} // namespace orvane::test
