#include "fixtures.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "results/local_copy.h"

namespace orvane::test {

QSqlDatabase OpenMemoryDb(const QString& name)
{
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
        names << db.driver()->escapeIdentifier(it.key(), QSqlDriver::FieldName);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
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
    for (auto it = fields.begin(); it != fields.end(); ++it)
        m.insert(it.key(), it.value());
    return m;
}

namespace {

QString MariaType(CopyColumn::Kind kind)
{
    switch (kind) {
    case CopyColumn::Integer:
        return "INT";
    case CopyColumn::Boolean:
        return "BOOLEAN";
    case CopyColumn::Float:
        return "FLOAT";
    case CopyColumn::Date:
        return "DATE";
    case CopyColumn::DateTime:
        return "DATETIME";
    case CopyColumn::Time:
        return "TIME";
    case CopyColumn::Blob:
        return "BLOB";
    case CopyColumn::Text:
        return "VARCHAR(255)";
    }
    return "TEXT";
}

void Exec(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        ADD_FAILURE() << sql.left(200).toStdString() << ": " << q.lastError().text().toStdString();
}

} // namespace

void CreateMeetTables(const QSqlDatabase& db)
{
    QStringList cols;
    for (const CopyColumn& c : GymnastsCopyColumns())
        cols << QStringLiteral("`%1` %2").arg(c.name, MariaType(c.kind));
    Exec(db, QStringLiteral("CREATE TABLE Gymnasts (%1, PRIMARY KEY (MeetID, Num))").arg(cols.join(", ")));
    Exec(db,
        "CREATE TABLE Gyms (GymID INT NOT NULL PRIMARY KEY, `Official Name` VARCHAR(40), `Short Name` "
        "VARCHAR(20))");
    Exec(db,
        "CREATE TABLE Attend (MeetID INT NOT NULL, GymID INT NOT NULL, Short_Name VARCHAR(20), TeamND FLOAT, "
        "PRIMARY KEY (MeetID, GymID))");
    Exec(db,
        "CREATE TABLE Events (EventID INT NOT NULL PRIMARY KEY, `Group` VARCHAR(10), NumEvents SMALLINT, "
        "TwoScore SMALLINT)");
    Exec(db, "CREATE TABLE Host (Name VARCHAR(40), TieBreak VARCHAR(1))");
    Exec(db,
        "CREATE TABLE AgeDate (EventID INT NOT NULL, Level VARCHAR(3) NOT NULL, MeetID INT NOT NULL, Age_Date "
        "DATE, PRIMARY KEY (EventID, Level, MeetID))");
}

} // namespace orvane::test
