#pragma once
// Small meet fixtures for the results tests: gymnast rows given by the fields
// that matter, every other field null.
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

namespace orvane::test {

// A fresh SQLite ":memory:" connection under `name`.
QSqlDatabase OpenMemoryDb(const QString& name);

// Inserts one row; field names are quoted for the database's driver.
void InsertRow(const QSqlDatabase& db, const QString& table, const QVariantMap& values);

// A gymnast of meet 1, event group 1, gym 10, not scratched, US citizen,
// with the given fields on top.
QVariantMap Gymnast(int num, const QVariantMap& fields = {});

// The meet tables the results read, created on a MariaDB database: Gymnasts,
// Gyms, Attend, Events, Host, AgeDate.
void CreateMeetTables(const QSqlDatabase& db);

} // namespace orvane::test
