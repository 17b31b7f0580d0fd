// Result screen builds for a meet of 2,000 gymnasts in 40 gyms: the local
// copy alone, an event screen, an all-around screen and a team screen (each
// with its copy), and a combined screen over two meets.
//
// The meet is held on the MariaDB server of the option file named by
// ORVANE_BENCH_CNF (a scratch database, dropped at the end), else in SQLite.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

#include "database/database_version.h"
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
    QString HostTieBreak() override { return QStringLiteral("4"); }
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

QString ColumnType(CopyColumn::Kind kind)
{
    switch (kind) {
    case CopyColumn::Integer:
        return QStringLiteral("INT");
    case CopyColumn::Boolean:
        return QStringLiteral("BOOLEAN");
    case CopyColumn::Float:
        return QStringLiteral("FLOAT");
    case CopyColumn::Date:
        return QStringLiteral("DATE");
    case CopyColumn::DateTime:
        return QStringLiteral("DATETIME");
    case CopyColumn::Time:
        return QStringLiteral("TIME");
    case CopyColumn::Blob:
        return QStringLiteral("BLOB");
    case CopyColumn::Text:
        return QStringLiteral("VARCHAR(255)");
    }
    return QStringLiteral("TEXT");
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
        for (int level = 4; level <= 9; ++level)
            Exec(db, QStringLiteral("INSERT INTO Levels (EventID, Level) VALUES (1, '%1')").arg(level));
    } else {
        QStringList cols;
        for (const CopyColumn& c : GymnastsCopyColumns())
            cols << q(c.name) + QLatin1Char(' ') + ColumnType(c.kind);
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
    QStringList names;
    for (const char* n : {"MeetID", "Num", "First_Name", "Last_Name", "Level", "Birthday", "Session", "Gym", "Team1",
             "Scratched", "Events", "USCitizen", "Country", "E1S1", "E1Final", "E2S1", "E2Final", "E3S1", "E3Final",
             "E4S1", "E4Final", "AA", "E1BScore", "E1Start", "E2BScore", "E2Start", "E3BScore", "E3Start", "E4BScore",
             "E4Start"})
        names << q(QString::fromLatin1(n));
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO Gymnasts (%1) VALUES (%2)")
                    .arg(names.join(", "), QStringLiteral("?, ").repeated(int(names.size()) - 1) + "?"));
    for (int meet = 1; meet <= 2; ++meet) {
        for (int num = 1; num <= Gymnasts; ++num) {
            QVariantList v {meet, num, QStringLiteral("First%1").arg(num), QStringLiteral("Last%1").arg(num),
                QString::number(4 + num % 6), QDate(2008 + num % 6, 1 + num % 12, 1 + num % 28),
                QString::number(1 + num % 4), 1 + num % Gyms, QString(QChar(u'A' + num % 3)), false, 1, true,
                QStringLiteral("USA")};
            double aa = 0;
            QVariantList bs;
            for (int e = 1; e <= 4; ++e) {
                const double f = score();
                aa += f;
                v << f << f;
                bs << 4.0 + double(rng.bounded(1000)) / 1000.0 << 5.0;
            }
            v << aa;
            v << bs;
            for (const QVariant& x : v)
                ins.addBindValue(x);
            if (!ins.exec()) {
                std::fprintf(stderr, "insert: %s\n", qPrintable(ins.lastError().text()));
                std::exit(1);
            }
        }
    }
    db.driver()->commitTransaction();
}

QSqlDatabase OpenMeet()
{
    const QString cnf = qEnvironmentVariable("ORVANE_BENCH_CNF");
    if (cnf.isEmpty()) {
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
        ctx.meet = OpenMeet();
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
