/*
 * Reads an option file line by line into per-group name/value lists, then folds the wanted groups
 * into one ClientOptions. OptionValue strips quotes, comments and escapes from each value, and
 * Escaped with AppendEscape resolves one backslash sequence. ReadMySqlOptionFile returns only the
 * account.
 */
#include "platform/mysql_option_file.h"

#include "platform/errors.h"

#include <QFile>
#include <QList>
#include <QPair>

namespace orvane {

namespace {

// Maps the character after a backslash, with \s standing for a space. Any other character sets
// *known to false and comes back unchanged, so AppendEscape keeps its backslash: \x stays the two
// characters \x.
QChar Escaped(QChar c, bool* known)
{
    *known = true;
    switch (c.unicode()) {
    case 'n':
        return QLatin1Char('\n');
    case 't':
        return QLatin1Char('\t');
    case 'r':
        return QLatin1Char('\r');
    case 'b':
        return QLatin1Char('\b');
    case 's':
        return QLatin1Char(' ');
    case '\\':
    case '"':
    case '\'':
        return c;
    default:
        *known = false;
        return c;
    }
}

// Appends `c` escaped by a backslash; an unknown escape keeps its backslash,
// as the MySQL tools do.
void AppendEscape(QString& out, QChar c)
{
    bool known = false;
    const QChar e = Escaped(c, &known);
    if (!known)
        out += QLatin1Char('\\');
    out += e;
}

// Sets *ok to false only for a quoted value with no closing quote. For example, "a\tb" # note
// (quotes included) yields a, a tab, b; unquoted abc # note yields abc.
QString OptionValue(const QString& raw, bool* ok)
{
    *ok = true;
    const QString v = raw.trimmed();
    QString out;
    if (!v.isEmpty() && (v[0] == QLatin1Char('"') || v[0] == QLatin1Char('\''))) {
        const QChar quote = v[0];
        for (qsizetype i = 1; i < v.size(); ++i) {
            const QChar c = v[i];
            if (c == quote)
                return out; // anything after the closing quote is a comment
            // A backslash as the last character has nothing to escape and is kept as itself; the
            // unquoted loop below does the same.
            if (c == QLatin1Char('\\') && i + 1 < v.size()) {
                AppendEscape(out, v[++i]);
                continue;
            }
            out += c;
        }
        *ok = false; // no closing quote
        return {};
    }
    // Unquoted: a '#' starts a comment.
    const qsizetype hash = v.indexOf(QLatin1Char('#'));
    const QString text = (hash >= 0 ? v.left(hash) : v).trimmed();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
            AppendEscape(out, text[++i]);
        else
            out += text[i];
    }
    return out;
}

} // namespace

ClientOptions ReadClientOptions(const QString& path, const QStringList& groups)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw FileError(QStringLiteral("cannot read the option file %1: %2").arg(path, file.errorString()), path);

    // [client] always comes first; names are compared in lower case and each is kept once, so its
    // position decides which group wins.
    QStringList wanted{QStringLiteral("client")};
    for (const QString& g : groups) {
        if (!wanted.contains(g.toLower()))
            wanted << g.toLower();
    }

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
            // The header of a group that is not wanted gives -1, so its lines are skipped until
            // the next wanted header.
            current = wanted.indexOf(line.mid(1, line.size() - 2).trimmed().toLower());
            continue;
        }
        // This is checked before the group test, so an include line fails the whole read even
        // inside a skipped group.
        if (line.startsWith(QLatin1Char('!')))
            throw AppError(
                QStringLiteral("%1 line %2: include directives are not supported").arg(path).arg(lineNumber));
        if (current < 0)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        QString key = (eq < 0 ? line : line.left(eq)).trimmed().toLower();
        // User and USER are one key, and ssl_ca reads as ssl-ca.
        key.replace(QLatin1Char('_'), QLatin1Char('-'));
        bool ok = true;
        // A name with no '=' is still stored, with a null value.
        const QString value = eq < 0 ? QString() : OptionValue(line.mid(eq + 1), &ok);
        if (!ok || key.isEmpty())
            throw AppError(QStringLiteral("%1 line %2: not an option").arg(path).arg(lineNumber));
        values[current].append({key, value});
    }

    ClientOptions o;
    // Groups are applied in the order of wanted and lines in file order, so a later assignment
    // overwrites an earlier one. Names other than the six known ones are ignored, and a port that
    // is not a number reads as 0.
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

MySqlAccount ReadMySqlOptionFile(const QString& path, const QString& group)
{
    // Only a missing file gives the empty account; a file that exists but cannot be opened still
    // throws FileError from ReadClientOptions.
    if (!QFile::exists(path))
        return {};
    const ClientOptions o = ReadClientOptions(path, {group});
    return {o.user, o.password};
}

} // namespace orvane
