#include "platform/mysql_option_file.h"

#include <QFile>

namespace orvane {

namespace {

QString OptionValue(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const QChar e = value.at(++i);
        switch (e.unicode()) {
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'b':
            out += QLatin1Char('\b');
            break;
        case 's':
            out += QLatin1Char(' ');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default: // an unknown escape keeps its backslash, as the MySQL tools do
            out += QLatin1Char('\\');
            out += e;
        }
    }
    return out;
}

} // namespace

MySqlAccount ReadMySqlOptionFile(const QString& path, const QString& group)
{
    MySqlAccount account;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return account;
    bool inGroup = false;
    const QString text = QString::fromUtf8(file.readAll());
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            inGroup = end > 0 && line.mid(1, end - 1).trimmed().compare(group, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed().replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
        if (name == QLatin1String("user"))
            account.user = OptionValue(line.mid(eq + 1));
        else if (name == QLatin1String("password"))
            account.password = OptionValue(line.mid(eq + 1));
    }
    return account;
}

} // namespace orvane
