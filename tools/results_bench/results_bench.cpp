// Result screen builds for meets of 2,000 and of 8,000 gymnasts in 40 gyms:
// the local copy alone, an event screen, an all-around screen and a team
// screen (each with its copy), and a combined screen over two meets.
//
// --latency=D[,D...] (MariaDB only) times the four screens of the
// 2,000-gymnast meet over a link with D ms added in each direction (a relay
// on 127.0.0.1; 0 is the direct connection) and counts what each screen
// costs on the server: the Com_stmt_prepare, Com_stmt_execute,
// Com_stmt_reset and Questions deltas of the server's status. Each screen's
// lines are summed up in a checksum, so two builds can be compared.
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
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <concepts>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "database/database_version.h"
#include "database/table_builders.h"
#include "database/meet_schema.h"
#include "database/statement.h"
#include "platform/errors.h"
#include "../benchmark_args.h"
#include "results/local_copy.h"
#include "results/result_lines.h"

using namespace orvane;

namespace {

constexpr int Gyms = 40;
// Meets 1 and 2 hold 2,000 gymnasts each, meets 3 and 4 8,000.
constexpr int SmallMeetGymnasts = 2000;
constexpr int LargeMeetGymnasts = 8000;
// Meets 1 and 2 are small and 3 and 4 large, so GymnastsOf(2) is 2000 and GymnastsOf(3) is 8000;
// CreateMeet and the screen labels both size their loops with it.
int GymnastsOf(int meet)
{
    return meet <= 2 ? SmallMeetGymnasts : LargeMeetGymnasts;
}

// The engine reads Host.TieBreak itself in newer builds; older ones ask the
// context for it on every screen, which then reads it from the meet server
// as the results window did. Either way each screen reads it afresh.
template<class Base>
concept EngineReadsHost = requires(Base& b) { b.HostTieBreakOverride(); };

// The primary template is only declared. The defaulted bool picks one of the two specializations,
// depending on whether ResultsContext declares HostTieBreakOverride.
template<class Base, bool = EngineReadsHost<Base>> struct HostSource;
template<class Base> struct HostSource<Base, true> : Base {
    // Only SQLite gets a fixed "4". The SQLite meet has no Host table, while the MariaDB meet
    // holds a Host row with TieBreak '4', so both servers give the screens the same tie-break.
    std::optional<QString> HostTieBreakOverride() override
    {
        if (this->MeetDatabase().driverName() == QLatin1String("QMYSQL"))
            return std::nullopt;
        return QStringLiteral("4");
    }
};
template<class Base> struct HostSource<Base, false> : Base {
    // For engines that ask the context, MariaDB is read through ReadHostTieBreak on every call, so
    // each screen pays for that read just as it would against a real meet server.
    QString HostTieBreak() override
    {
        const QSqlDatabase meet = this->MeetDatabase();
        return meet.driverName() == QLatin1String("QMYSQL") ? ReadHostTieBreak(meet) : QStringLiteral("4");
    }
};

// The context handed to every ResultsEngine. Its two public connections must be set before an
// engine is built from it, and the name format is fixed at index 0.
class BenchContext : public HostSource<ResultsContext> {
public:
    QSqlDatabase meet, local;
    QSqlDatabase MeetDatabase() override { return meet; }
    QSqlDatabase LocalDatabase() override { return local; }
    int NameFormatIndex() override { return 0; }
};

// Google Benchmark calls the BM_ functions without arguments, so they reach the meet through this
// pointer. main sets it only after the meet is filled and clears it before teardown.
BenchContext* context = nullptr;
// This stays empty while the meet is in SQLite. main tests it both to report where the meet is
// held and to decide whether a scratch database must be dropped.
QString scratchName;

// Any failure prints the first 120 characters of the SQL with the error and exits with status 1,
// so no caller has to handle a failed statement.
void Exec(const QSqlDatabase& db, const QString& sql)
{
    try {
        orvane::Statement(db, sql, QString(), orvane::RowPath::PlainText).exec();
    } catch (const orvane::DatabaseError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(120)), qPrintable(e.message()));
        std::exit(1);
    }
}

// Maps a dictionary field type to a column type for the SQLite Gymnasts table. Every integer kind,
// AutoInc included, becomes INT, and any type not listed, such as text, becomes VARCHAR(255).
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
    // bounded(spread) gives 0 to spread-1, so each value is low plus a multiple of 0.001. For
    // example, score(8.0, 2000) ranges from 8.000 to 9.999.
    const auto score = [&rng](double low, int spread) { return low + double(rng.bounded(spread)) / 1000.0; };
    if (n == QLatin1String("MeetID"))
        return meet;
    if (n == QLatin1String("Num"))
        return num;
    if (n == QLatin1String("First_Name"))
        return QStringLiteral("First%1").arg(num);
    if (n == QLatin1String("Last_Name"))
        return QStringLiteral("Last%1").arg(num);
    // Levels 4 to 9 match the Levels rows inserted on MariaDB; for example, num 7 gives "5".
    if (n == QLatin1String("Level"))
        return QString::number(4 + num % 6);
    // The day stays at 28 or below, so every month gives a valid date.
    if (n == QLatin1String("Birthday"))
        return QDate(2008 + num % 6, 1 + num % 12, 1 + num % 28);
    if (n == QLatin1String("Session"))
        return QString::number(1 + num % 4);
    if (n == QLatin1String("Gym"))
        return 1 + num % Gyms;
    // Gymnasts fall into teams A, B and C by num % 3, so each team field is the same letter.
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
    // Only the first four finals are summed, matching the four events of event group 1 (NumEvents
    // 4).
    if (n == QLatin1String("AA")) {
        double aa = 0;
        for (int e = 0; e < 4; ++e)
            aa += finals[std::size_t(e)];
        return aa;
    }
    if (n == QLatin1String("E7AAFinal"))
        return finals[6];
    // The static regex is compiled once. Only Single fields named E1 to E7 take the event branch;
    // any other E name falls through to the type switch below.
    static const QRegularExpression event(QStringLiteral("^E([1-7])(.*)$"));
    const QRegularExpressionMatch m = event.match(n);
    if (m.hasMatch() && f.type == FieldType::Single) {
        const QString what = m.captured(2);
        if (what == QLatin1String("Final"))
            return finals[std::size_t(m.captured(1).toInt() - 1)];
        // Every suffix starting with S is taken as a judge's score, from 8.000 to 9.999.
        if (what.startsWith(QLatin1Char('S')))
            return score(8.0, 2000);
        // Every tenth gymnast gets a -0.1 adjustment; the rest get 0.
        if (what == QLatin1String("Adj"))
            return num % 10 == 0 ? -0.1 : 0.0;
        if (what == QLatin1String("Start"))
            return score(5.0, 1000);
        if (what == QLatin1String("BScore"))
            return score(8.0, 1000);
        return 0.1; // bonuses
    }
    // Fields not matched by name get a value by type alone.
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
        // Text is "T" plus the number, cut to the field's length but kept to at least one
        // character. For example, num 1234 in a 3-unit field gives "T12".
        return QStringLiteral("T%1").arg(num).left(std::max(1, f.units));
    }
}

// On MariaDB the full schema is built and event group 1, meets 1 to 4, the Host row and levels 4
// to 9 are added. On SQLite only Gymnasts (from the dictionary), Gyms, Attend and Events are
// created. Both then receive the same rows.
void CreateMeet(const QSqlDatabase& db)
{
    // Identifiers are quoted with the driver's own escaping, which names with spaces such as
    // "Official Name" need.
    const auto q = [&db](const QString& n) { return db.driver()->escapeIdentifier(n, QSqlDriver::FieldName); };
    if (db.driverName() == QLatin1String("QMYSQL")) {
        // The real meet database, with its keys and references.
        QSqlDatabase target = db;
        CreateMeetTables(target, DatabaseVersion);
        Exec(db, "INSERT INTO Events (EventID, NumEvents, TwoScore) VALUES (1, 4, 0)");
        Exec(db, "INSERT INTO Meets (MeetID, Def_EventID) VALUES (1, 1), (2, 1), (3, 1), (4, 1)");
        Exec(db, "INSERT INTO Host (Name, TieBreak) VALUES ('Host club', '4')");
        for (int level = 4; level <= 9; ++level)
            Exec(db, QStringLiteral("INSERT INTO Levels (EventID, Level) VALUES (1, '%1')").arg(level));
    } else {
        QStringList cols;
        const DataDictionary gymnasts = BuildGymnastsDictionary();
        for (const FieldDesc& f : gymnasts.fields())
            cols << q(f.name) + QLatin1Char(' ') + ColumnType(f.type);
        // The key (MeetID, Num) keeps each gymnast number unique within a meet.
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

    // A fixed seed fills the same scores on every run, so the checksums of two builds can be
    // compared.
    QRandomGenerator rng(20261213);
    const auto score = [&rng]() { return 8.0 + double(rng.bounded(2000)) / 1000.0; };
    // All the inserts share one transaction, which is committed once at the end.
    db.driver()->beginTransaction();
    for (int g = 1; g <= Gyms; ++g) {
        Exec(db,
            QStringLiteral("INSERT INTO Gyms (GymID, %2, %3) VALUES (%1, 'Gym Club %1', 'Gym %1')")
                .arg(QString::number(g), q("Official Name"), q("Short Name")));
        // Each gym attends all four meets with a team deduction of -0.5.
        for (int meet = 1; meet <= 4; ++meet)
            Exec(db,
                QStringLiteral("INSERT INTO Attend (MeetID, GymID, TeamND) VALUES (%1, %2, -0.5)").arg(meet).arg(g));
    }
    const DataDictionary dictionary = BuildGymnastsDictionary();
    QStringList names;
    for (const FieldDesc& f : dictionary.fields())
        names << q(f.name);
    // One insert statement is prepared, with one ? per dictionary field; for example, three fields
    // give "?, ?, ?". The values below must follow the same dictionary order.
    orvane::Statement ins(db,
        QStringLiteral("INSERT INTO Gymnasts (%1) VALUES (%2)")
            .arg(names.join(", "), QStringLiteral("?, ").repeated(int(names.size()) - 1) + "?"),
        QStringLiteral("insert"), orvane::RowPath::ThroughQt);
    // This inserts 2000 + 2000 + 8000 + 8000 = 20,000 gymnast rows.
    for (int meet = 1; meet <= 4; ++meet) {
        for (int num = 1; num <= GymnastsOf(meet); ++num) {
            // All seven finals are drawn before any field, so AA and E1Final to E7Final come from
            // the same numbers.
            std::array<double, 7> finals {};
            for (double& f : finals)
                f = score();
            QVariantList values;
            // rng is shared by the finals and the per-field scores, so the order of the rows and
            // fields decides every value.
            for (const FieldDesc& f : dictionary.fields())
                values << FieldValue(f, meet, num, rng, finals);
            try {
                ins.exec(values);
            } catch (const orvane::DatabaseError& e) {
                std::fprintf(stderr, "%s\n", qPrintable(e.message()));
                std::exit(1);
            }
        }
    }
    db.driver()->commitTransaction();
}

// OpenMeet fills this from the option file; Connect and the relay use it later.
bench::ServerAccount account;

// This stays empty unless --latency is given. main tests whether it is empty to choose between
// RunLatency and Google Benchmark.
QList<int> latencyDelays;
int latencyRepeats = 3;

// The meet server's option file: --defaults-file=FILE or ORVANE_BENCH_CNF;
// empty for SQLite (--sqlite, or neither given). Takes --latency and
// --repeats too, and hands the rest to Google Benchmark unless --latency is
// given; anything else ends the program with its usage.
QString TakeArguments(int& argc, char** argv)
{
    bench::CommandLine args(
        argc, argv, "[--defaults-file=FILE | --sqlite] [--latency=D[,D...] [--repeats=N]] [--benchmark_* options]");
    const std::optional<QByteArray> given = args.Value("defaults-file");
    QString cnf = given ? QString::fromLocal8Bit(*given) : qEnvironmentVariable("ORVANE_BENCH_CNF");
    // --sqlite wins over both the option file and the environment variable.
    if (args.Switch("sqlite"))
        cnf.clear();
    // Each comma-separated delay must be 0 to 60000, and one bad entry refuses the whole option.
    // For example, "0,20,50" gives three runs.
    if (const std::optional<QByteArray> delays = args.Value("latency")) {
        for (const QByteArray& d : delays->split(',')) {
            const std::optional<int> ms = bench::CommandLine::WholeNumber(d, 0, 60000);
            if (!ms)
                args.Refuse(QStringLiteral("--latency takes delays in ms from 0 to 60000, not \"%1\"")
                                .arg(QString::fromLocal8Bit(*delays)));
            latencyDelays << *ms;
        }
    }
    latencyRepeats = args.Int("repeats", latencyRepeats);
    if (!latencyDelays.isEmpty()) {
        // In latency mode Google Benchmark never sees the arguments, so any that are left end the
        // program with its usage.
        args.RefuseTheRest();
        if (cnf.isEmpty())
            args.Refuse(QStringLiteral("--latency needs a MariaDB server (--defaults-file=FILE)"));
    } else {
        bench::InitializeBenchmark(args);
    }
    return cnf;
}

// Both branches open the connection "bench_meet", which RunLatency later looks up by name. SQLite
// lives in memory. MariaDB gets a new scratch database named after the process id, created over a
// separate admin connection.
QSqlDatabase OpenMeet(const QString& cnf)
{
    if (cnf.isEmpty()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_meet"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        return db;
    }
    account = bench::ReadOptionFile(cnf);
    // The process id keeps runs that share one server from using the same database name.
    scratchName = QStringLiteral("results_bench_%1").arg(QCoreApplication::applicationPid());
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench_admin"));
        admin.setHostName(account.host);
        admin.setPort(account.port);
        admin.setUserName(account.user);
        admin.setPassword(account.password);
        if (!admin.open()) {
            std::fprintf(stderr, "cannot connect: %s\n", qPrintable(admin.lastError().text()));
            std::exit(1);
        }
        Exec(admin, QStringLiteral("CREATE DATABASE `%1` CHARACTER SET latin1").arg(scratchName));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("bench_meet"));
    db.setHostName(account.host);
    db.setPort(account.port);
    db.setUserName(account.user);
    db.setPassword(account.password);
    db.setDatabaseName(scratchName);
    if (!db.open()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(db.lastError().text()));
        std::exit(1);
    }
    return db;
}

// The screens, for meet 1 (2,000 gymnasts, with meet 2 for the combined
// screen) or meet 3 (8,000, with meet 4).
QString EventScreen(int meet)
{
    return QStringLiteral("[1][][Events][V][1][1][][][][][][0][0][0][%1][-1][-1][-1][1.00][0.00][0.00][0.00][0]"
                          "[0][1][0][1]")
        .arg(meet);
}
QString AllAroundScreen(int meet)
{
    return QStringLiteral("[2][][Events][AA][-1][1][][][][][][0][0][0][%1][-1][-1][-1][1.00][0.00][0.00][0.00][0]"
                          "[0][1][0][1]")
        .arg(meet);
}
QString TeamScreen(int meet)
{
    return QStringLiteral("[3][][Team][1][][][][][3][-1][][0][0][0][][0][0][0][%1][0][4][1][0]").arg(meet);
}
QString TwoMeetScreen(int meet)
{
    // The substituted numbers are meet and meet + 1, so meet 1 pairs with 2 and meet 3 with 4.
    return QStringLiteral("[1][][Events][V][1][1][][][][][][0][0][0][%1][%2][-1][-1][1.00][0.50][0.00][0.00][0]"
                          "[0][1][0][1]")
        .arg(meet)
        .arg(meet + 1);
}

// item builds a screen's description for one meet, and team selects BuildTeamResults. board is the
// index into engine.ResultLines where that screen's lines are read back.
struct Screen {
    const char* name;
    QString (*item)(int meet);
    bool team;
    int board;
};
// BM_Screen's first argument indexes this array, so its order fixes the numbers 0 to 3.
const Screen screens[] = {
    {"event", EventScreen, false, 0},
    {"all-around", AllAroundScreen, false, 1},
    {"team", TeamScreen, true, 2},
    {"two-meet", TwoMeetScreen, false, 0},
};

void Build(ResultsEngine& engine, const Screen& screen, int meet)
{
    if (screen.team)
        engine.BuildTeamResults(screen.item(meet));
    else
        engine.LoadResultScreen(screen.item(meet));
}

// A checksum of a board's lines, to compare the screens of two builds.
quint32 Checksum(const QList<TResData>& lines)
{
    QString all;
    for (const TResData& l : lines) {
        all += l.Place + u'|' + l.Name + u'|' + l.Team + u'|' + l.Score;
        for (const QString& e : l.Events)
            all += u'|' + e;
        all += u'\n';
    }
    return qChecksum(all.toUtf8());
}

void BM_LocalCopy(benchmark::State& state)
{
    // range(0) is meet 1 or 3. Each iteration builds a fresh copy of that meet into the local
    // database.
    const int meet = int(state.range(0));
    for (auto _ : state) {
        LocalGymnastsCopy copy(context->meet, context->local, meet);
        benchmark::DoNotOptimize(copy.rowCount());
    }
}

void BM_Screen(benchmark::State& state)
{
    const Screen& screen = screens[state.range(0)];
    const int meet = int(state.range(1));
    // One engine is reused across all iterations, so any state it keeps between builds is part of
    // what is timed.
    ResultsEngine engine(*context);
    for (auto _ : state)
        Build(engine, screen, meet);
    // The lines and checksum are those of the last iteration's build.
    const QList<TResData>& lines = engine.ResultLines[std::size_t(screen.board)];
    state.counters["lines"] = double(lines.size());
    state.counters["checksum"] = double(Checksum(lines));
    state.SetLabel(QStringLiteral("%1, %2 gymnasts").arg(QLatin1String(screen.name)).arg(GymnastsOf(meet)).toStdString());
}

// A link to the meet server with `delayMs` added in each direction: every
// chunk read from one side is written to the other `delayMs` later, in
// order.
class Relay {
public:
    // Binding to port 0 on loopback lets the system pick a free port, which getsockname reads back
    // into port_. host must be a numeric IPv4 address for inet_pton.
    Relay(const QString& host, int port, int delayMs)
        : delay_(delayMs)
    {
        target_.sin_family = AF_INET;
        target_.sin_port = htons(quint16(port));
        inet_pton(AF_INET, host.toLatin1().constData(), &target_.sin_addr);
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 8) != 0) {
            std::perror("relay");
            std::exit(1);
        }
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    // Shutting the listener wakes the blocked accept so acceptLoop returns and can be joined. Each
    // pipe is then stopped, which shuts its sockets so its threads return.
    ~Relay()
    {
        stop_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        acceptor_.join();
        for (auto& p : pipes_)
            p->stop();
    }
    int port() const { return port_; }

private:
    using Clock = std::chrono::steady_clock;
    // One direction of one connection.
    struct Pipe {
        int from, to;
        int delayMs;
        std::mutex m;
        std::condition_variable cv;
        std::deque<std::pair<Clock::time_point, QByteArray>> queue;
        bool done = false;
        std::thread reader, writer;
        Pipe(int f, int t, int d)
            : from(f)
            , to(t)
            , delayMs(d)
        {
            reader = std::thread([this] {
                char buf[65536];
                for (;;) {
                    const ssize_t n = ::read(from, buf, sizeof buf);
                    std::lock_guard lock(m);
                    // On end of stream or a read error the reader marks the pipe done, and the
                    // writer still drains what is queued.
                    if (n <= 0) {
                        done = true;
                        cv.notify_all();
                        return;
                    }
                    queue.emplace_back(Clock::now() + std::chrono::milliseconds(delayMs), QByteArray(buf, n));
                    cv.notify_all();
                }
            });
            writer = std::thread([this] {
                for (;;) {
                    std::unique_lock lock(m);
                    cv.wait(lock, [this] { return done || !queue.empty(); });
                    // The queue can be empty here only once done is set. The end of stream is
                    // passed on with a half-close after all the data has been written.
                    if (queue.empty()) {
                        ::shutdown(to, SHUT_WR);
                        return;
                    }
                    // The front is copied before it is popped, and the lock is released before
                    // sleeping, so the reader keeps queueing while the writer waits.
                    auto [due, data] = queue.front();
                    queue.pop_front();
                    lock.unlock();
                    std::this_thread::sleep_until(due);
                    const char* p = data.constData();
                    qsizetype left = data.size();
                    while (left > 0) {
                        const ssize_t w = ::write(to, p, std::size_t(left));
                        // A failed write ends only this writer thread.
                        if (w <= 0)
                            return;
                        p += w;
                        left -= w;
                    }
                }
            });
        }
        void stop()
        {
            ::shutdown(from, SHUT_RDWR);
            ::shutdown(to, SHUT_RDWR);
            reader.join();
            writer.join();
        }
    };

    // Each accepted client gets its own connection to the server and two pipes, one per direction,
    // so a round trip gains twice the delay.
    void acceptLoop()
    {
        for (;;) {
            const int client = accept(listener_, nullptr, nullptr);
            // accept fails once the destructor has shut the listener, and that ends the loop.
            if (client < 0 || stop_)
                return;
            const int server = socket(AF_INET, SOCK_STREAM, 0);
            // If the server refuses, only this client is dropped and the relay keeps accepting.
            if (connect(server, reinterpret_cast<const sockaddr*>(&target_), sizeof target_) != 0) {
                close(client);
                close(server);
                continue;
            }
            const int one = 1;
            // TCP_NODELAY keeps Nagle's algorithm from holding back small protocol packets, which
            // would add waits of its own to the added delay.
            setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            pipes_.push_back(std::make_unique<Pipe>(client, server, delay_));
            pipes_.push_back(std::make_unique<Pipe>(server, client, delay_));
        }
    }

    int delay_;
    sockaddr_in target_ {};
    int listener_ = -1;
    int port_ = 0;
    bool stop_ = false;
    std::thread acceptor_;
    std::vector<std::unique_ptr<Pipe>> pipes_;
};

// Opens a named MariaDB connection to the scratch database on the given port, which is the relay's
// port or the server's own.
QSqlDatabase Connect(const QString& name, int port)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setHostName(account.host);
    db.setPort(port);
    db.setUserName(account.user);
    db.setPassword(account.password);
    db.setDatabaseName(scratchName);
    if (!db.open()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(db.lastError().text()));
        std::exit(1);
    }
    return db;
}

// Reads the four counters in the order of names. Matching ignores case, and a counter that is not
// found stays 0. GLOBAL status counts statements from every session on the server.
std::array<qint64, 4> Counters(const QSqlDatabase& admin)
{
    static const char* names[] = {"Com_stmt_prepare", "Com_stmt_execute", "Com_stmt_reset", "Questions"};
    std::array<qint64, 4> values {};
    // As text, so that reading the counters adds no prepared statement.
    orvane::Statement q(admin, QStringLiteral("SHOW GLOBAL STATUS"), QStringLiteral("status"), orvane::RowPath::PlainText);
    try {
        q.exec();
    } catch (const orvane::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        std::exit(1);
    }
    while (q.next()) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (q.text(0).compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
                values[i] = q.value(1).toLongLong();
        }
    }
    return values;
}

// Times every screen of the 2,000-gymnast meet at each added delay.
void RunLatency(BenchContext& ctx, const QList<int>& delays, int repeats)
{
    // This is OpenMeet's direct connection, so the status reads never pass through the relay.
    QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("bench_meet"));
    std::printf("%-11s %6s %9s %9s %8s %8s %6s %9s %6s %10s\n", "screen", "delay", "min ms", "median ms", "prepare",
        "execute", "reset", "questions", "lines", "checksum");
    for (int d : delays) {
        std::unique_ptr<Relay> relay;
        // A delay of 0 uses no relay and connects directly to the server's port.
        if (d > 0)
            relay = std::make_unique<Relay>(account.host, account.port, d);
        // Each delay gets its own connection name. It is removed only after the block below has
        // destroyed the QSqlDatabase handles that use it.
        const QString name = QStringLiteral("bench_latency_%1").arg(d);
        {
            BenchContext slow;
            slow.meet = Connect(name, relay ? relay->port() : account.port);
            // All delays share the same local database.
            slow.local = ctx.local;
            ResultsEngine engine(slow);
            for (const Screen& screen : screens) {
                std::vector<double> ms;
                std::array<qint64, 4> total {};
                for (int r = 0; r < repeats; ++r) {
                    const std::array<qint64, 4> before = Counters(admin);
                    const auto start = std::chrono::steady_clock::now();
                    Build(engine, screen, 1);
                    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                                     .count());
                    const std::array<qint64, 4> after = Counters(admin);
                    for (std::size_t i = 0; i < total.size(); ++i)
                        total[i] += after[i] - before[i];
                    total[3] -= 1; // the status query itself
                }
                // After sorting, ms.front() is the minimum and ms[size / 2] the median; for 3
                // repeats that is index 1.
                std::sort(ms.begin(), ms.end());
                const QList<TResData>& lines = engine.ResultLines[std::size_t(screen.board)];
                // The counter totals are divided by repeats, so each column shows what one build
                // costs.
                std::printf("%-11s %6d %9.1f %9.1f %8.1f %8.1f %6.1f %9.1f %6lld %10u\n", screen.name, d, ms.front(),
                    ms[ms.size() / 2], double(total[0]) / repeats, double(total[1]) / repeats,
                    double(total[2]) / repeats, double(total[3]) / repeats, qlonglong(lines.size()), Checksum(lines));
                std::fflush(stdout);
            }
            slow.meet.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

} // namespace

// Returns the fastest repetition, or 0 when there are none. Google Benchmark applies it only when
// repetitions are requested.
double Smallest(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_LocalCopy)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Smallest);
// The product gives eight runs: each of the four screens on meet 1 and on meet 3.
BENCHMARK(BM_Screen)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 3}})
    ->ArgNames({"screen", "meet"})
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Smallest);

int main(int argc, char** argv)
{
    // The arguments are taken before QCoreApplication is built, so the application is given only
    // the arguments left over.
    const QString cnf = TakeArguments(argc, argv);
    QCoreApplication app(argc, argv);
    {
        BenchContext ctx;
        ctx.meet = OpenMeet(cnf);
        // The local database is a separate in-memory SQLite connection with its own name,
        // whichever server holds the meet.
        ctx.local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_local"));
        ctx.local.setDatabaseName(QStringLiteral(":memory:"));
        ctx.local.open();
        CreateMeet(ctx.meet);
        // The pointer is set only once the meet is filled, so no benchmark can run against an
        // empty database.
        context = &ctx;
        std::fprintf(stderr, "meet held in %s\n", scratchName.isEmpty() ? "SQLite" : "MariaDB");
        if (!latencyDelays.isEmpty()) {
            RunLatency(ctx, latencyDelays, latencyRepeats);
        } else {
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
        context = nullptr;
        // Only a MariaDB run has a scratch database to drop.
        if (!scratchName.isEmpty())
            Exec(ctx.meet, QStringLiteral("DROP DATABASE `%1`").arg(scratchName));
        ctx.meet.close();
        ctx.local.close();
    }
    return 0;
}
