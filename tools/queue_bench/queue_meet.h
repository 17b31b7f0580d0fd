#pragma once
// A scratch meet database on a MariaDB server for the queue benchmarks: one
// meet with an event group of six events, 600 gymnasts in 40 gyms and a
// score queue of a given length, all of it consumed by this program but the
// last two rows of every event (as late in a long meet).
//
// The server is the one of the MySQL option file named by --defaults-file=FILE
// or by ORVANE_BENCH_CNF (tools/testdb/testdb.sh start DIR writes DIR/client.cnf).
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <cstdio>
#include <cstdlib>

#include "../bench_args.h"
#include "database/database_version.h"
#include "database/meet_schema.h"
#include "database/statement.h"
#include "platform/errors.h"
#include "display/score_poller.h"

namespace orvane::bench {

// The option file given on the command line (taken out of it) or in
// ORVANE_BENCH_CNF; the program ends with its usage when neither names one.
inline QString OptionFileArgument(CommandLine& args)
{
    const std::optional<QByteArray> given = args.Value("defaults-file");
    const QString file = given ? QString::fromLocal8Bit(*given) : qEnvironmentVariable("ORVANE_BENCH_CNF");
    if (file.isEmpty())
        args.Refuse(QStringLiteral("--defaults-file=FILE is needed (a MariaDB server to fill)"));
    return file;
}

inline void Exec(const QSqlDatabase& db, const QString& sql)
{
    try {
        orvane::Statement(db, sql, QString(), orvane::RowPath::PlainText).exec();
    } catch (const orvane::DatabaseError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(160)), qPrintable(e.message()));
        std::exit(1);
    }
}

inline QSqlDatabase Connect(const ServerAccount& a, const QString& connection, const QString& database = {})
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), connection);
    db.setHostName(a.host);
    db.setPort(a.port);
    db.setUserName(a.user);
    db.setPassword(a.password);
    if (!database.isEmpty())
        db.setDatabaseName(database);
    if (!db.open()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(db.lastError().text()));
        std::exit(1);
    }
    return db;
}

// A new database `name` on the server, opened under the connection `name`.
inline QSqlDatabase CreateScratch(const ServerAccount& a, const QString& name)
{
    {
        QSqlDatabase admin = Connect(a, name + QStringLiteral("_admin"));
        Exec(admin, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
        Exec(admin, QStringLiteral("CREATE DATABASE `%1` CHARACTER SET latin1").arg(name));
    }
    QSqlDatabase::removeDatabase(name + QStringLiteral("_admin"));
    return Connect(a, name, name);
}

inline constexpr int BenchMeet = 1;
inline constexpr int BenchGroup = 1;
inline constexpr int BenchGymnasts = 600;
inline constexpr int UnconsumedPerEvent = 2;

// The meet, its gymnasts and a queue of `rows` rows over the six events and
// four sessions, every row but the last two of each event consumed. With
// `halfOtherGroup`, every other row belongs to another event group (whose
// scores another display generator shows): this program consumed only its
// own group's rows.
inline void FillQueueMeet(QSqlDatabase& db, int rows, bool halfOtherGroup = false)
{
    CreateMeetTables(db, DatabaseVersion);
    Exec(db,
        QStringLiteral("INSERT INTO Events (EventID, `Group`, NumEvents) VALUES (%1, 'Women', 6)").arg(BenchGroup));
    Exec(db, QStringLiteral("INSERT INTO Levels (EventID, Level) VALUES (%1, '4')").arg(BenchGroup));
    Exec(db,
        QStringLiteral("INSERT INTO Meets (MeetID, Name, Def_EventID, ScoreMethod, UseDBonus, UseJNBonus)"
                       " VALUES (%1, 'Bench Open', %2, 0, 0, 0)")
            .arg(BenchMeet)
            .arg(BenchGroup));
    Exec(db, QStringLiteral("INSERT INTO ScoreApps (AppID, AppName) VALUES (4, 'Orvane')"));
    Exec(db,
        QStringLiteral("INSERT INTO Gyms (GymID, `Official Name`, `Short Name`)"
                       " SELECT seq, CONCAT('Gym Club ', seq), CONCAT('Gym ', seq) FROM seq_1_to_40"));
    Exec(db,
        QStringLiteral("INSERT INTO Gymnasts (MeetID, Num, First_Name, Last_Name, Level, Session, Gym, Events,"
                       " Scratched, USCitizen)"
                       " SELECT %1, seq, CONCAT('First', seq), CONCAT('Last', seq), '4', 1 + seq MOD 4,"
                       " 1 + seq MOD 40, %2, 0, 1 FROM seq_1_to_%3")
            .arg(BenchMeet)
            .arg(BenchGroup)
            .arg(BenchGymnasts));
    // Row n: event 1 + n % 6, gymnast 1 + (n / 6) % 600 (whose session is
    // 1 + gymnast % 4), stamped n seconds into the meet.
    Exec(db,
        QStringLiteral(
            "INSERT INTO ScoreQueue (MeetID, EventID, Event, Session, DT, Num, Level, Score, Changed, FName, LName,"
            " Judge1, Judge2, Judge3, Judge4, Adjust, Start, BScore, DBonus, EBonus)"
            " SELECT %1, IF(%5 AND seq MOD 12 >= 6, %2 + 1, %2), 1 + seq MOD 6, 1 + (1 + (seq DIV 6) MOD %3) MOD 4,"
            " TIMESTAMP '2026-03-01 08:00:00' + INTERVAL seq SECOND, 1 + (seq DIV 6) MOD %3, '4',"
            " 8.5 + (seq MOD 1000) / 1000, 0, CONCAT('First', 1 + (seq DIV 6) MOD %3),"
            " CONCAT('Last', 1 + (seq DIV 6) MOD %3), 8.5, 8.6, 8.55, 8.45, 0, 5.4, 8.5, -99, -99"
            " FROM seq_0_to_%4")
            .arg(BenchMeet)
            .arg(BenchGroup)
            .arg(BenchGymnasts)
            .arg(rows - 1)
            .arg(halfOtherGroup ? 1 : 0));
    // Of this program's group, all but the newest rows of each event.
    const int unconsumed = 6 * UnconsumedPerEvent * (halfOtherGroup ? 2 : 1);
    Exec(db,
        QStringLiteral("INSERT INTO QueueDone (AppID, DataID) SELECT 4, DataID FROM ScoreQueue"
                       " WHERE DataID <= %1 AND EventID = %2")
            .arg(rows - unconsumed)
            .arg(BenchGroup));
    Exec(db, QStringLiteral("ANALYZE TABLE ScoreQueue, QueueDone, Gymnasts, Gyms"));
}

// Side 1 on the bench meet's event group, all six events shown and held
// (paused): every tick queries all six and takes nothing, as a side whose
// events wait for their next score does.
inline void SetUpSide1(GeneratorState& g, ScoringChoices& choices, const QString& session)
{
    g.EventDisp1.EventID = BenchGroup;
    g.EventDisp1.NumEvents = 6;
    const char* names[] = {"Vault", "Bars", "Beam", "Floor", "Pommel", "Rings"};
    for (int i = 0; i < 6; ++i)
        g.EventDisp1.Event[std::size_t(i)] = names[i];
    for (int e = 1; e <= 6; ++e)
        g.setChkEvent(e, 1, true);
    choices.meetSelected = true;
    choices.MeetID = BenchMeet;
    choices.side(1).sessions = {session, QString(), QString(), QString()};
    choices.side(1).paused.fill(true);
}

} // namespace orvane::bench
