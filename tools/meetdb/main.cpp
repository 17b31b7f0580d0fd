// meetdb: the meet database on a MariaDB server, from the command line.
// See usage() or run `meetdb --help`.
#include "database/database_version.h"
#include "database/meet_schema.h"
#include "database/option_file.h"
#include "database/sample_meet.h"
#include "database/table_builders.h"
#include "platform/errors.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTextStream>
#include <cstdio>

using namespace orvane;

namespace {

// Printed whole for --help and nowhere else; every usage error only points to it with "see meetdb
// --help", so option and command changes in run() must be mirrored here by hand.
const char* const usageText = R"(Usage: meetdb --defaults-file=FILE [--database=NAME] COMMAND [OPTIONS]

Creates and fills meet databases on a MariaDB server. The server and the
account come from FILE, a MySQL option file (groups [client] and [meetdb]:
host, port, user, password, socket, database); never from the command line.

Commands:
  create [--version=V] [--replace]
      Create the meet database with all 38 tables and one DBVersion row
      holding the expected version 5.10.5.0 (or V: hex as 0x050A0500, or
      dotted as 5.10.5.0). An existing database is refused unless --replace,
      which drops it first.
  sample
      Load the sample meet into the (new, empty) meet database: the host,
      two meets, a women's event group of 4 events and a men's of 6, levels,
      five clubs attending, two sessions with rotations, age groups and 44
      gymnasts, partly scored.
  score --meet=N --group=N --event=N --session=S [score options]
      Queue one score as a scoring station does (a ScoreQueue row); prints
      its DataID. Score options: --num=N --first=NAME --last=NAME --level=L
      --score=X --judges=X,X,... (up to 7) --adjust=X --start=X --bscore=X
      --dbonus=X --ebonus=X --time=YYYY-MM-DDTHH:MM:SS[.zzz] (default now)
      --changed.
  tables
      List the 38 tables in the order they are created.
  schema
      Print the statements that create the tables and triggers, in a form
      the mariadb client reads (statements end with a line "//" after
      "DELIMITER //").

Options:
  --defaults-file=FILE  the MySQL option file (not needed by tables, schema)
  --database=NAME       the meet database (default: the option file's
                        database, else "Tallyra")
  -h, --help            show this text

Errors print one line and exit with 1 (server or database) or 2 (usage).
)";

// A usage error: exit code 2.
struct UsageError {
    // The text of one problem, printed by main() after "meetdb: " on a single line (see oneLine).
    QString message;
};

// Throws instead of exiting so main() alone maps errors to exit codes; UsageError is caught first
// and gives 2.
[[noreturn]] void usage(const QString& message)
{
    throw UsageError {message};
}

double number(const QCommandLineParser& p, const QString& name)
{
    bool ok = false;
    const double v = p.value(name).toDouble(&ok);
    if (!ok)
        usage(QStringLiteral("--%1 needs a number, not \"%2\"").arg(name, p.value(name)));
    return v;
}

// Same rule as number(): the value must parse whole, so "3.5" or "" for an integer option is a
// usage error.
int integer(const QCommandLineParser& p, const QString& name)
{
    bool ok = false;
    const int v = p.value(name).toInt(&ok);
    if (!ok)
        usage(QStringLiteral("--%1 needs a whole number, not \"%2\"").arg(name, p.value(name)));
    return v;
}

std::optional<double> optionalNumber(const QCommandLineParser& p, const QString& name)
{
    if (!p.isSet(name))
        return std::nullopt;
    return number(p, name);
}

std::uint32_t parseVersion(const QString& text)
{
    bool ok = false;
    if (text.count(QLatin1Char('.')) == 3) {
        std::uint32_t v = 0;
        for (const QString& part : text.split(QLatin1Char('.'))) {
            const uint b = part.toUInt(&ok);
            if (!ok || b > 255)
                usage(QStringLiteral("\"%1\" is not a version (a.b.c.d, each 0 to 255)").arg(text));
            v = (v << 8) | b;
        }
        return v;
    }
    QString hex = text;
    if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = hex.mid(2);
    const uint v = hex.toUInt(&ok, 16);
    // A bare "0x" leaves nothing to parse and is refused; hex too large for a uint fails toUInt.
    if (!ok || hex.isEmpty())
        usage(QStringLiteral("\"%1\" is not a version (hex such as 0x050A0500, or 5.10.5.0)").arg(text));
    return v;
}

int run(const QStringList& arguments)
{
    QCommandLineParser p;
    // A single dash before a word, as in -help, names the long option instead of a run of
    // one-letter options.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    p.addOptions({
        {{"h", "help"}, "help"},
        {"defaults-file", "option file", "FILE"},
        {"database", "database", "NAME"},
        {"version", "version", "V"},
        {"replace", "replace"},
        {"meet", "meet", "N"},
        {"group", "event group", "N"},
        {"event", "event", "N"},
        {"session", "session", "S"},
        {"num", "number", "N"},
        {"first", "first name", "NAME"},
        {"last", "last name", "NAME"},
        {"level", "level", "L"},
        {"score", "score", "X"},
        {"judges", "judges", "X,X"},
        {"adjust", "adjust", "X"},
        {"start", "start", "X"},
        {"bscore", "B score", "X"},
        {"dbonus", "D bonus", "X"},
        {"ebonus", "E bonus", "X"},
        {"time", "time", "T"},
        {"changed", "changed"},
    });
    p.addPositionalArgument("command", "create, sample, score, tables or schema");
    // parse() rather than process(), so bad or unknown options become a UsageError with exit code
    // 2 instead of Qt printing and exiting on its own.
    if (!p.parse(arguments))
        usage(p.errorText());
    // Checked before the command count, so "meetdb --help" works with no command.
    if (p.isSet("help")) {
        QTextStream(stdout) << usageText;
        return 0;
    }
    const QStringList positional = p.positionalArguments();
    if (positional.size() != 1)
        usage(positional.isEmpty() ? QStringLiteral("no command given") : QStringLiteral("one command at a time"));
    const QString command = positional.first();

    // Options that belong to one command only.
    const QStringList scoreOptions {"meet", "group", "event", "session", "num", "first", "last", "level", "score",
        "judges", "adjust", "start", "bscore", "dbonus", "ebonus", "time", "changed"};
    // optionNames() holds only the options actually given, so "meetdb tables --meet=1" is refused
    // here, before any command runs; --defaults-file and --database pass with every command.
    for (const QString& o : p.optionNames()) {
        const bool forCreate = o == QLatin1String("version") || o == QLatin1String("replace");
        if ((forCreate && command != QLatin1String("create"))
            || (scoreOptions.contains(o) && command != QLatin1String("score")))
            usage(QStringLiteral("--%1 does not belong to \"%2\"").arg(o, command));
    }

    // tables and schema return before the option file is read, which is why they need no
    // --defaults-file.
    if (command == QLatin1String("tables")) {
        QTextStream out(stdout);
        for (const TableInfo& t : TableBuilders)
            out << QString(t.TableName) << '\n';
        return 0;
    }
    if (command == QLatin1String("schema")) {
        QTextStream out(stdout);
        // The client reads up to each "//", so a statement with semicolons inside, such as a
        // trigger body, reaches the server whole; "DELIMITER ;" restores the normal end.
        out << "DELIMITER //\n";
        for (const QString& statement : MeetSchema::standard().statements())
            out << statement << "\n//\n";
        out << "DELIMITER ;\n";
        return 0;
    }
    if (command != QLatin1String("create") && command != QLatin1String("sample") && command != QLatin1String("score"))
        usage(QStringLiteral("unknown command \"%1\"").arg(command));
    if (!p.isSet("defaults-file"))
        usage(QStringLiteral("--defaults-file=FILE is required (a MySQL option file with the account)"));

    const ClientOptions options = ReadClientOptions(p.value("defaults-file"), {QStringLiteral("meetdb")});
    // The order is --database, then the option file's database, then "Tallyra"; the name is
    // validated before any connection is opened.
    QString database = p.isSet("database") ? p.value("database") : options.database;
    if (database.isEmpty())
        database = QStringLiteral("Tallyra");
    if (!IsValidDatabaseName(database))
        usage(QStringLiteral("\"%1\" is not a valid database name").arg(database));

    if (command == QLatin1String("create")) {
        const std::uint32_t version = p.isSet("version") ? parseVersion(p.value("version")) : DatabaseVersion;
        // No database is named on the connection, because the one being created may not exist yet.
        QSqlDatabase db = OpenClientConnection(options, QStringLiteral("meetdb"), QStringLiteral(""));
        try {
            CreateMeetDatabase(db, database, version, p.isSet("replace"));
        } catch (const DatabaseError& e) {
            // Only without --replace and only for an "already exists" message is a hint appended;
            // every other error is rethrown unchanged by the bare throw.
            if (!p.isSet("replace") && e.message().contains(QLatin1String("already exists")))
                throw DatabaseError(e.message() + QStringLiteral(" (--replace drops it first)"));
            throw;
        }
        QTextStream(stdout)
            << QStringLiteral("created meet database %1 (version %2)\n").arg(database, VersionText(version));
        return 0;
    }

    if (command == QLatin1String("sample")) {
        QSqlDatabase db = OpenClientConnection(options, QStringLiteral("meetdb"), database);
        LoadSampleMeet(db);
        QTextStream(stdout) << QStringLiteral("loaded the sample meet into %1\n").arg(database);
        return 0;
    }

    // All four are checked before any value is parsed, so a missing one is reported before a
    // malformed one.
    for (const char* required : {"meet", "group", "event", "session"}) {
        if (!p.isSet(required))
            usage(QStringLiteral("score needs --%1").arg(required));
    }
    QueuedScore s;
    s.meetId = integer(p, "meet");
    // --group fills eventId and --event fills event, as the QueuedScore fields are named.
    s.eventId = integer(p, "group");
    s.event = integer(p, "event");
    s.session = p.value("session");
    if (s.session.isEmpty() || s.session.size() > 3)
        usage(QStringLiteral("--session takes 1 to 3 characters"));
    // Without --time the field is left as QueuedScore sets it; a given value that does not parse
    // is refused rather than sent as an invalid time.
    if (p.isSet("time")) {
        s.time = QDateTime::fromString(p.value("time"), Qt::ISODateWithMs);
        if (!s.time.isValid())
            usage(QStringLiteral("--time needs YYYY-MM-DDTHH:MM:SS, not \"%1\"").arg(p.value("time")));
    }
    if (p.isSet("num"))
        s.num = integer(p, "num");
    s.firstName = p.value("first");
    s.lastName = p.value("last");
    s.level = p.value("level");
    s.score = optionalNumber(p, "score");
    s.changed = p.isSet("changed");
    if (p.isSet("judges")) {
        const QStringList judges = p.value("judges").split(QLatin1Char(','));
        if (judges.size() > 7)
            usage(QStringLiteral("--judges takes at most 7 scores"));
        for (qsizetype j = 0; j < judges.size(); ++j) {
            bool ok = false;
            const double v = judges[j].trimmed().toDouble(&ok);
            if (!ok)
                usage(QStringLiteral("--judges needs numbers separated by commas, not \"%1\"").arg(judges[j]));
            s.judges[std::size_t(j)] = v;
        }
    }
    s.adjust = optionalNumber(p, "adjust");
    s.start = optionalNumber(p, "start");
    s.bScore = optionalNumber(p, "bscore");
    s.dBonus = optionalNumber(p, "dbonus");
    s.eBonus = optionalNumber(p, "ebonus");
    QSqlDatabase db = OpenClientConnection(options, QStringLiteral("meetdb"), database);
    // Prints the value QueueScore returns, which the usage text calls the row's DataID.
    QTextStream(stdout) << QueueScore(db, s) << '\n';
    return 0;
}

// Keeps each error on one line: newlines become spaces and simplified() collapses and trims the
// whitespace, so "a\n  b " becomes "a b".
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

} // namespace

// Exit codes are run()'s own result, 2 for a UsageError, and 1 for an AppError or any
// std::exception. UsageError is caught first.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int code = 0;
    try {
        code = run(app.arguments());
    } catch (const UsageError& e) {
        QTextStream(stderr) << "meetdb: " << oneLine(e.message) << " (see meetdb --help)\n";
        code = 2;
    } catch (const AppError& e) {
        QTextStream(stderr) << "meetdb: " << oneLine(e.message()) << '\n';
        code = 1;
    } catch (const std::exception& e) {
        QTextStream(stderr) << "meetdb: " << oneLine(QString::fromLocal8Bit(e.what())) << '\n';
        code = 1;
    }
    // Connections go before the application does.
    for (const QString& name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
    // By this point the QSqlDatabase handles, which were locals in run(), are gone, so removing
    // the connections above finds none still in use.
    return code;
}
