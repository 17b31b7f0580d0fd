#pragma once
// A small meet database for the selection tests: the full meet format
// (CreateMeetTables) in a scratch database, with three meets, two event
// groups, sessions on rotations with different byes and a host record.
//
//   Events    10 "Women" (4 events), 20 "Men" (6 events)
//   Rotations 10 (2 byes), 11 (1 bye), 12 (no byes)
//   Meets     1 "Spring Open" on 10: sessions "1" (rot 10), "2" (rot 11),
//               "3" (rot 12), "O'K" (rot 10)
//             2 "Winter Cup" on 20: session "A" (rot 11)
//             3 "Quiet Meet" on 10: no sessions
//   Host      LastMeet 2 (unless told otherwise)
//   Gyms      1 "Lakeview"; Gymnasts 201 Liam Vargas and 202 Noah Dunn of meet 2
#include "database/database_version.h"
#include "database/meet_schema.h"
#include "support/testdb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>
#include <gtest/gtest.h>
#include <optional>

namespace orvane::test {

inline void Exec(QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    for (const QVariant& v : values)
        q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
}

inline void FillSampleMeet(QSqlDatabase& db, std::optional<int> lastMeet = 2)
{
    const QString events = QStringLiteral("INSERT INTO Events (EventID, `Group`, NumEvents, Event1, Event2, Event3,"
                                          " Event4, Event5, Event6) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Exec(db, events, {10, "Women", 4, "Vault", "Bars", "Beam", "Floor", QVariant(), QVariant()});
    Exec(db, events, {20, "Men", 6, "Floor", "Pommel", "Rings", "Vault", "PBars", "HiBar"});
    const QString rotations = QStringLiteral(
        "INSERT INTO Rotations (RotationID, EventID, Name, NumSquads, NumByes) VALUES (?, ?, ?, ?, ?)");
    Exec(db, rotations, {10, 10, "Two byes", 4, 2});
    Exec(db, rotations, {11, 20, "One bye", 6, 1});
    Exec(db, rotations, {12, 10, "No byes", 4, 0});
    const QString meets = QStringLiteral(
        "INSERT INTO Meets (MeetID, Name, Def_EventID, ScoreMethod, UseDBonus, UseJNBonus) VALUES (?, ?, ?, ?, ?, ?)");
    Exec(db, meets, {1, "Spring Open", 10, 0, true, false});
    Exec(db, meets, {2, "Winter Cup", 20, 1, false, true});
    Exec(db, meets, {3, "Quiet Meet", 10, 0, false, false});
    const QString sessions
        = QStringLiteral("INSERT INTO Sessions (MeetID, Session, `Desc`, EventID, RotationID) VALUES (?, ?, ?, ?, ?)");
    Exec(db, sessions, {1, "2", "Afternoon", 10, 11});
    Exec(db, sessions, {1, "1", "Morning", 10, 10});
    Exec(db, sessions, {1, "3", "Evening", 10, 12});
    Exec(db, sessions, {1, "O'K", "Quoted", 10, 10});
    Exec(db, sessions, {2, "A", "Day", 20, 11});
    Exec(db, QStringLiteral("INSERT INTO Gyms (GymID, `Official Name`, `Short Name`) VALUES (?, ?, ?)"),
        {1, "Lakeview Gymnastics", "Lakeview"});
    const QString gymnasts = QStringLiteral(
        "INSERT INTO Gymnasts (MeetID, Num, First_Name, Last_Name, Session, Gym) VALUES (?, ?, ?, ?, ?, ?)");
    Exec(db, gymnasts, {2, 201, "Liam", "Vargas", "A", 1});
    Exec(db, gymnasts, {2, 202, "Noah", "Dunn", "A", 1});
    if (lastMeet)
        Exec(db, QStringLiteral("INSERT INTO Host (Name, LastMeet) VALUES (?, ?)"), {"Host club", *lastMeet});
}

// A scratch meet database holding the sample meet.
class SampleMeetDatabase {
public:
    explicit SampleMeetDatabase(std::optional<int> lastMeet = 2)
        : scratch(QStringLiteral("sel"))
    {
        db = scratch.connect();
        EXPECT_TRUE(db.isOpen());
        EXPECT_NO_THROW(CreateMeetTables(db, DatabaseVersion));
        FillSampleMeet(db, lastMeet);
    }
    ScratchDatabase scratch;
    QSqlDatabase db;
};

// The meet database "Tallyra", the name the program opens, with the sample
// meet, on the throwaway server through a connection named `connectionName`
// (`admin`). Tests that use it hold the CTest lock tallyra_db.
inline void OpenSampleTallyra(QSqlDatabase& admin, const QString& connectionName)
{
    admin = openTestConnection(connectionName);
    ASSERT_NO_THROW(CreateMeetDatabase(admin, QStringLiteral("Tallyra"), DatabaseVersion, true));
    FillSampleMeet(admin);
}

// Drops "Tallyra" again and closes `admin`.
inline void DropSampleTallyra(QSqlDatabase& admin)
{
    if (!admin.isValid())
        return;
    const QString name = admin.connectionName();
    if (admin.isOpen()) {
        EXPECT_NO_THROW(DropDatabaseIfExists(admin, QStringLiteral("Tallyra")));
        admin.close();
    }
    admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

} // namespace orvane::test
