/*
 * Builds named in-memory SQLite connections and a small meet database for the results tests, one
 * row at a time from field maps. A gymnast row starts from defaults that match the fixture's meet
 * 1, event group 1, level "4" and gym 10, and the caller's fields go on top. The fixture is
 * created once and then reset between tests, which keeps its reference rows. Errors are reported
 * through ADD_FAILURE instead of being thrown, so a test keeps running and reports each statement
 * that failed.
 */
#include "fixtures.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "database/database_version.h"
#include "database/meet_schema.h"

namespace orvane::test {

QSqlDatabase OpenMemoryDb(const QString& name)
{
    // Each name registers its own connection, so every independent database needs a distinct name.
    // An in-memory database lasts only as long as its connection stays open.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        ADD_FAILURE() << "cannot open SQLite: " << db.lastError().text().toStdString();
    return db;
}

void InsertRow(const QSqlDatabase& db, const QString& table, const QVariantMap& values)
{
    QStringList names, marks;
    for (auto it = values.begin(); it != values.end(); ++it) {
        // The driver quotes each key, so column names with spaces such as "Official Name", and
        // names such as "Group", work as written.
        names << db.driver()->escapeIdentifier(it.key(), QSqlDriver::FieldName);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    // The table name is used exactly as given, and each value gets one "?" placeholder. Column
    // names and bound values both come from iterating the same QVariantMap, whose keys are sorted,
    // so the n-th bound value belongs to the n-th column.
    q.prepare(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, names.join(", "), marks.join(", ")));
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        ADD_FAILURE() << "insert into " << table.toStdString() << ": " << q.lastError().text().toStdString();
}

QVariantMap Gymnast(int num, const QVariantMap& fields)
{
    QVariantMap m {{"MeetID", 1}, {"Num", num}, {"First_Name", QStringLiteral("F%1").arg(num)},
        {"Last_Name", QStringLiteral("L%1").arg(num)}, {"Level", "4"}, {"Session", "A"}, {"Gym", 10},
        {"Scratched", false}, {"Events", 1}, {"USCitizen", true}, {"Country", "USA"}};
    // insert replaces a default that has the same key and adds any other field. For example,
    // {"Gym", 20} moves the gymnast to gym 20.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

void CreateMeetFixture(QSqlDatabase& db)
{
    CreateMeetTables(db, DatabaseVersion);
    InsertRow(db, "Events", {{"EventID", 1}, {"Group", "W"}, {"NumEvents", 4}, {"TwoScore", 0}});
    for (int meet = 1; meet <= 3; ++meet)
        InsertRow(db, "Meets", {{"MeetID", meet}, {"Name", QStringLiteral("Meet %1").arg(meet)}, {"Def_EventID", 1}});
    InsertRow(db, "Levels", {{"EventID", 1}, {"Level", "4"}});
    InsertRow(db, "Gyms", {{"GymID", 10}, {"Official Name", "Tenth Gym Club"}, {"Short Name", "Ten"}});
    InsertRow(db, "Gyms", {{"GymID", 20}, {"Official Name", "Twentieth Club"}, {"Short Name", "Twenty"}});
}

void ResetMeetFixture(const QSqlDatabase& db)
{
    // Only the rows that tests add are removed. Events, Meets, Levels and gyms 10 and 20 stay, so
    // the fixture is not rebuilt between tests.
    for (const char* sql : {"DELETE FROM Gymnasts", "DELETE FROM Attend", "DELETE FROM Host", "DELETE FROM AgeDate",
             "DELETE FROM Gyms WHERE GymID NOT IN (10, 20)"}) {
        QSqlQuery q(db);
        if (!q.exec(QString::fromLatin1(sql)))
            ADD_FAILURE() << sql << ": " << q.lastError().text().toStdString();
    }
}

} // namespace orvane::test
