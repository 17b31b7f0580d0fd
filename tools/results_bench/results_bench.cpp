// Result screen builds for a meet of 2,000 gymnasts in 40 gyms: the local
// copy alone, an event screen, an all-around screen and a team screen (each
// with its copy), and a combined screen over two meets.
//
// The meet is held on the MariaDB server of the option file given with
// --defaults-file=FILE or ORVANE_BENCH_CNF (a scratch database, dropped at the
// end), as the program reads it; without a server, or with --sqlite, in SQLite.
// Every field of every gymnast row is filled, as a meet's rows are by the
// end of the meet.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <algorithm>

#include "database/database_version.h"
#include "database/table_builders.h"
#include "database/meet_schema.h"
#include "results/local_copy.h"
#include "results/result_lines.h"

using namespace orvane;

namespace {

constexpr int Gymnasts = 2000;
constexpr int Gyms = 40;

class BenchContext : public ResultsContext {
public:
    QSqlDatabase meet, local;
    QSqlDatabase MeetDatabase() override { return meet; }
    QSqlDatabase LocalDatabase() override { return local; }
    int NameFormatIndex() override { return 0; }
    // As the results window does: read on the meet server for every screen.
    QString HostTieBreak() override
    {
        return meet.driverName() == QLatin1String("QMYSQL") ? ReadHostTieBreak(meet) : QStringLiteral("4");
    }
};

BenchContext* context = nullptr;
QString scratchName;

void Exec(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(120)), qPrintable(q.lastError().text()));
        std::exit(1);
    }
}

QString ColumnType(FieldType type)
{
    switch (type) {
    case FieldType::Boolean:
        return QStringLiteral("BOOLEAN");
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Word32:
    case FieldType::AutoInc:
        return QStringLiteral("INT");
    case FieldType::Single:
    case FieldType::Currency:
        return QStringLiteral("FLOAT");
    case FieldType::Date:
        return QStringLiteral("DATE");
    case FieldType::DateTime:
        return QStringLiteral("DATETIME");
    case FieldType::Time:
        return QStringLiteral("TIME");
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    default:
        return QStringLiteral("VARCHAR(255)");
    }
}

// A plausible value for every field of a gymnast row: judges' scores,
// finals, start values and B scores in their ranges, flags, orders, times
// and short texts cut to the field's length.
QVariant FieldValue(const FieldDesc& f, int meet, int num, QRandomGenerator& rng, const std::array<double, 7>& finals)
{
    const QString& n = f.name;
    const auto score = [&rng](double low, int spread) { return low + double(rng.bounded(spread)) / 1000.0; };
    if (n == QLatin1String("MeetID"))
        return meet;
    if (n == QLatin1String("Num"))
        return num;
    if (n == QLatin1String("First_Name"))
        return QStringLiteral("First%1").arg(num);
    if (n == QLatin1String("Last_Name"))
        return QStringLiteral("Last%1").arg(num);
    if (n == QLatin1String("Level"))
        return QString::number(4 + num % 6);
    if (n == QLatin1String("Birthday"))
        return QDate(2008 + num % 6, 1 + num % 12, 1 + num % 28);
    if (n == QLatin1String("Session"))
        return QString::number(1 + num % 4);
    if (n == QLatin1String("Gym"))
        return 1 + num % Gyms;
    if (n == QLatin1String("Team1") || n == QLatin1String("Team2") || n == QLatin1String("Team3"))
        return QString(QChar(u'A' + num % 3));
    if (n == QLatin1String("Scratched"))
        return false;
    if (n == QLatin1String("Events"))
        return 1;
    if (n == QLatin1String("USCitizen"))
        return true;
    if (n == QLatin1String("Country"))
        return QStringLiteral("USA");
    if (n == QLatin1String("AA")) {
        double aa = 0;
        for (int e = 0; e < 4; ++e)
            aa += finals[std::size_t(e)];
        return aa;
    }
    if (n == QLatin1String("E7AAFinal"))
        return finals[6];
    static const QRegularExpression event(QStringLiteral("^E([1-7])(.*)$"));
    const QRegularExpressionMatch m = event.match(n);
    if (m.hasMatch() && f.type == FieldType::Single) {
        const QString what = m.captured(2);
        if (what == QLatin1String("Final"))
            return finals[std::size_t(m.captured(1).toInt() - 1)];
        if (what.startsWith(QLatin1Char('S')))
            return score(8.0, 2000);
        if (what == QLatin1String("Adj"))
            return num % 10 == 0 ? -0.1 : 0.0;
        if (what == QLatin1String("Start"))
            return score(5.0, 1000);
        if (what == QLatin1String("BScore"))
            return score(8.0, 1000);
        return 0.1; // bonuses
    }
    switch (f.type) {
    case FieldType::Boolean:
        return num % 2 == 0;
    case FieldType::Int8:
    case FieldType::Int16:
    case FieldType::Int32:
    case FieldType::Word32:
    case FieldType::AutoInc:
        return 1 + num % 6;
    case FieldType::Single:
    case FieldType::Currency:
        return score(0.0, 1000);
    case FieldType::Date:
        return QDate(2026, 3, 1);
    case FieldType::DateTime:
        return QDateTime(QDate(2026, 3, 1), QTime(10, num % 60, 0));
    case FieldType::Time:
        return QTime(10, num % 60, 0);
    case FieldType::Blob:
        return QByteArray("blob");
    default:
        return QStringLiteral("T%1").arg(num).left(std::max(1, f.units));
    }
}

void CreateMeet(const QSqlDatabase& db)
{
    const auto q = [&db](const QString& n) { return db.driver()->escapeIdentifier(n, QSqlDriver::FieldName); };
    if (db.driverName() == QLatin1String("QMYSQL")) {
        // The real meet database, with its keys and references.
        QSqlDatabase target = db;
        CreateMeetTables(target, DatabaseVersion);
        Exec(db, "INSERT INTO Events (EventID, NumEvents, TwoScore) VALUES (1, 4, 0)");
        Exec(db, "INSERT INTO Meets (MeetID, Def_EventID) VALUES (1, 1), (2, 1)");
        Exec(db, "INSERT INTO Host (Name, TieBreak) VALUES ('Host club', '4')");
        for (int level = 4; level <= 9; ++level)
            Exec(db, QStringLiteral("INSERT INTO Levels (EventID, Level) VALUES (1, '%1')").arg(level));
    } else {
        QStringList cols;
        const DataDictionary gymnasts = BuildGymnastsDictionary();
        for (const FieldDesc& f : gymnasts.fields())
            cols << q(f.name) + QLatin1Char(' ') + ColumnType(f.type);
        Exec(db, QStringLiteral("CREATE TABLE Gymnasts (%1, PRIMARY KEY (MeetID, Num))").arg(cols.join(", ")));
        Exec(db,
            QStringLiteral("CREATE TABLE Gyms (GymID INT NOT NULL PRIMARY KEY, %1 VARCHAR(40), %2 VARCHAR(20))")
                .arg(q("Official Name"), q("Short Name")));
        Exec(db,
            "CREATE TABLE Attend (MeetID INT NOT NULL, GymID INT NOT NULL, TeamND FLOAT, PRIMARY KEY (MeetID, "
            "GymID))");
        Exec(db, "CREATE TABLE Events (EventID INT NOT NULL PRIMARY KEY, NumEvents SMALLINT, TwoScore SMALLINT)");
        Exec(db, "INSERT INTO Events VALUES (1, 4, 0)");
    }

    QRandomGenerator rng(20261213);
    const auto score = [&rng]() { return 8.0 + double(rng.bounded(2000)) / 1000.0; };
    db.driver()->beginTransaction();
    for (int g = 1; g <= Gyms; ++g) {
        Exec(db,
            QStringLiteral("INSERT INTO Gyms (GymID, %2, %3) VALUES (%1, 'Gym Club %1', 'Gym %1')")
                .arg(QString::number(g), q("Official Name"), q("Short Name")));
        for (int meet = 1; meet <= 2; ++meet)
            Exec(db,
                QStringLiteral("INSERT INTO Attend (MeetID, GymID, TeamND) VALUES (%1, %2, -0.5)").arg(meet).arg(g));
    }
    const DataDictionary dictionary = BuildGymnastsDictionary();
    QStringList names;
    for (const FieldDesc& f : dictionary.fields())
        names << q(f.name);
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO Gymnasts (%1) VALUES (%2)")
                    .arg(names.join(", "), QStringLiteral("?, ").repeated(int(names.size()) - 1) + "?"));
    for (int meet = 1; meet <= 2; ++meet) {
        for (int num = 1; num <= Gymnasts; ++num) {
            std::array<double, 7> finals {};
            for (double& f : finals)
                f = score();
            int i = 0;
            for (const FieldDesc& f : dictionary.fields())
                ins.bindValue(i++, FieldValue(f, meet, num, rng, finals));
            if (!ins.exec()) {
                std::fprintf(stderr, "insert: %s\n", qPrintable(ins.lastError().text()));
                std::exit(1);
            }
        }
    }
    db.driver()->commitTransaction();
}

QSqlDatabase OpenMeet(int& argc, char** argv)
{
    QString cnf = qEnvironmentVariable("ORVANE_BENCH_CNF");
    bool sqlite = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        bool ours = true;
        if (arg.startsWith("--defaults-file="))
            cnf = QString::fromLocal8Bit(arg.mid(16));
        else if (arg == "--sqlite")
            sqlite = true;
        else
            ours = false;
        if (ours) {
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    }
    if (cnf.isEmpty() || sqlite) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_meet"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        return db;
    }
    QFile f(cnf);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(cnf));
        std::exit(1);
    }
    QString host = QStringLiteral("127.0.0.1"), user, password;
    int port = 3306;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("port"))
            port = value.toInt();
        else if (key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("password"))
            password = value;
    }
    scratchName = QStringLiteral("results_bench_%1").arg(QCoreApplication::applicationPid());
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench_admin"));
        admin.setHostName(host);
        admin.setPort(port);
        admin.setUserName(user);
        admin.setPassword(password);
        if (!admin.open()) {
            std::fprintf(stderr, "cannot connect: %s\n", qPrintable(admin.lastError().text()));
            std::exit(1);
        }
        Exec(admin, QStringLiteral("CREATE DATABASE `%1` CHARACTER SET latin1").arg(scratchName));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench_meet"));
    db.setHostName(host);
    db.setPort(port);
    db.setUserName(user);
    db.setPassword(password);
    db.setDatabaseName(scratchName);
    if (!db.open()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(db.lastError().text()));
        std::exit(1);
    }
    return db;
}

void BM_LocalCopy(benchmark::State& state)
{
    for (auto _ : state) {
        LocalGymnastsCopy copy(context->meet, context->local, 1);
        benchmark::DoNotOptimize(copy.rowCount());
    }
}

void BM_EventScreen(benchmark::State& state)
{
    ResultsEngine engine(*context);
    for (auto _ : state)
        engine.LoadResultScreen("[1][][Events][V][1][1][][][][][][0][0][0][1][-1][-1][-1][1.00][0.00][0.00][0.00][0]"
                                "[0][1][0][1]");
    state.counters["lines"] = double(engine.ResultLines[0].size());
}

void BM_AllAroundScreen(benchmark::State& state)
{
    ResultsEngine engine(*context);
    for (auto _ : state)
        engine.LoadResultScreen("[2][][Events][AA][-1][1][][][][][][0][0][0][1][-1][-1][-1][1.00][0.00][0.00][0.00][0]"
                                "[0][1][0][1]");
    state.counters["lines"] = double(engine.ResultLines[1].size());
}

void BM_TeamScreen(benchmark::State& state)
{
    ResultsEngine engine(*context);
    for (auto _ : state)
        engine.BuildTeamResults("[3][][Team][1][][][][][3][-1][][0][0][0][][0][0][0][1][0][4][1][0]");
    state.counters["lines"] = double(engine.ResultLines[2].size());
}

void BM_TwoMeetScreen(benchmark::State& state)
{
    ResultsEngine engine(*context);
    for (auto _ : state)
        engine.LoadResultScreen("[1][][Events][V][1][1][][][][][][0][0][0][1][2][-1][-1][1.00][0.50][0.00][0.00][0]"
                                "[0][1][0][1]");
    state.counters["lines"] = double(engine.ResultLines[0].size());
}

} // namespace

BENCHMARK(BM_LocalCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EventScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllAroundScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeamScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoMeetScreen)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    {
        BenchContext ctx;
        ctx.meet = OpenMeet(argc, argv);
        ctx.local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_local"));
        ctx.local.setDatabaseName(QStringLiteral(":memory:"));
        ctx.local.open();
        CreateMeet(ctx.meet);
        context = &ctx;
        std::fprintf(stderr, "meet held in %s\n", scratchName.isEmpty() ? "SQLite" : "MariaDB");
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        context = nullptr;
        if (!scratchName.isEmpty())
            Exec(ctx.meet, QStringLiteral("DROP DATABASE `%1`").arg(scratchName));
        ctx.meet.close();
        ctx.local.close();
    }
    return 0;
}
