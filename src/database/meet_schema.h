#pragma once
// The meet database on MariaDB: turns the table dictionaries into DDL and
// creates a meet database from it.
//
// How the dictionary maps onto MariaDB:
// - Tables are InnoDB in latin1 (the single-byte Windows-1252 text of the
//   meet database).
// - Types: Boolean BOOLEAN, Int8 TINYINT, Int16 SMALLINT, Int32 INT, Word32
//   INT UNSIGNED, AutoInc INT NOT NULL AUTO_INCREMENT (signed, because every
//   field that refers to an auto-increment number is a signed Int32 and
//   InnoDB refuses foreign keys across signedness), Single FLOAT, Currency
//   DECIMAL(19,4), Date DATE, Time TIME, DateTime DATETIME(3), ShortString and
//   NullString VARCHAR(n), Blob LONGBLOB, BlobMemo LONGTEXT. Required fields
//   are NOT NULL.
// - Every listed index keeps its name, its key fields and its uniqueness
//   ("Unique" and "Unique (ignore nulls)" become UNIQUE keys, "Allow Dups"
//   plain keys; the primary key is the unique key `$SQL$PRIMARYKEY$INDEX#0`),
//   with its description as the index comment.
// - Case: a text field takes the case-insensitive collation
//   latin1_general_ci when it appears only in keys that ignore case, and the
//   exact collation latin1_bin otherwise (in a key that keeps case, in a
//   foreign key, which needs the same collation on both sides, or in no key
//   at all). A unique key that ignores case on a latin1_bin field keeps its
//   rule through insert and update triggers (the session of JudgePanels).
//   Generated columns are not used: this server crashes when a foreign-key
//   cascade reaches a table with an indexed virtual column.
// - A link between two tables (the detail's "target required" reference and
//   the master's reference back) becomes a foreign key with the master's
//   modify and delete actions as ON UPDATE / ON DELETE (CASCADE or RESTRICT).
//   InnoDB cannot cascade a change into a row through two paths in one
//   statement (it checks the first path's parent before the second path has
//   caught up), so where a detail has a wider link to a table that itself
//   links to the same master on the same fields (Gymnasts.Events next to
//   Gymnasts.(Events, Level) and Levels.EventID), the narrower link is kept
//   by triggers instead, as is a master reference without a detail side (the
//   level sort of Levels carried into AgeDate). Trigger checks refuse with
//   the server's own foreign-key error numbers (1452 for a missing target,
//   1451 for a blocked delete).
// - The auto-increment seed becomes the table's AUTO_INCREMENT start. The
//   block size has no per-table counterpart and is not carried over.
#include "database/dictionary.h"
#include "database/meet_client.h" // QuoteIdentifier, for the names the DDL is built from

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace orvane {

struct SchemaTable {
    QString name;
    DataDictionary dictionary;
};

class MeetSchema {
public:
    // A schema over these tables, in the order in which they are created
    // (a table after the tables its foreign keys point to).
    explicit MeetSchema(std::vector<SchemaTable> tables);

    // The 38 tables of the meet database.
    static MeetSchema standard();

    const std::vector<SchemaTable>& tables() const { return tables_; }

    // CREATE TABLE for one table (with its foreign keys).
    QString createTableSql(const QString& table) const;
    // The collation of a text field: latin1_bin or latin1_general_ci.
    QString collation(const QString& table, const QString& field) const;
    // CREATE TRIGGER statements for the links kept by triggers.
    QStringList triggerSql() const;
    // Everything, in order: the tables, then the triggers.
    QStringList statements() const;

    // How one link is kept; exposed for tests and listings.
    struct Link {
        QString detail; // table holding the "target required" side (may be empty)
        QStringList detailFields; // its fields
        QString master; // table holding the modify/delete side
        QStringList masterFields; // its fields
        bool required = false; // the detail needs a matching master row
        bool cascadeModify = false;
        bool cascadeDelete = false;
        bool blockDelete = false;
        bool byTriggers = false;
        int detailReference = -1; // position in the detail's references, or -1
        QString constraintName; // foreign key name when not by triggers
    };
    const std::vector<Link>& links() const { return links_; }

private:
    const SchemaTable& table(const QString& name) const;
    void buildLinks();

    std::vector<SchemaTable> tables_;
    std::vector<Link> links_;
};

// Runs the schema's statements on `db`, whose default database is the empty
// meet database, and stores one DBVersion row holding `version`. Throws
// DatabaseError naming the statement that failed.
void CreateMeetTables(QSqlDatabase& db, std::uint32_t version, const MeetSchema& schema = MeetSchema::standard());

// Creates the database `name` on the server behind `db` with all tables and
// the version row, and makes it the connection's default database. An
// existing database is refused unless `replace`, which drops it first. When
// creation fails part way, the new database is dropped again.
void CreateMeetDatabase(QSqlDatabase& db, const QString& name, std::uint32_t version, bool replace);

// Drops the database `name` when it exists; raises DatabaseError when the
// server refuses.
void DropDatabaseIfExists(QSqlDatabase& db, const QString& name);

// True when `name` is acceptable as a meet database name (letters, digits,
// '_' and '$', at most 64 characters).
bool IsValidDatabaseName(const QString& name);

} // namespace orvane
