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

// A meet database (every table) holding event group 1 with four events and
// level "4", meets 1 to 3 and gyms 10 ("Ten") and 20 ("Twenty").
void CreateMeetFixture(QSqlDatabase& db);
// Empties what the tests fill: gymnasts, attendance, host, age dates and any
// gym but 10 and 20.
void ResetMeetFixture(const QSqlDatabase& db);

} // namespace orvane::test
