#pragma once
// Read-only datasets on the meet database: a table read whole (or the part
// that belongs to a master's current record) in a fixed order into a record
// set, with refresh and master-detail links. The main window keeps its
// meets, event groups, sessions, rotations and host record in them; a detail
// follows its master whenever the master moves.
//
// Every value that selects rows is bound as a parameter; table and field
// names come from the program only. A failed statement raises DatabaseError
// (code 11276 when the connection to the server was lost).
#include "database/record_set.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace orvane {

class Dataset : public RecordSet {
public:
    // The table `tableName`, ordered by `orderFields` (none: the server's
    // record order).
    Dataset(QString tableName, QStringList orderFields = {});
    ~Dataset() override;

    const QString& TableName() const { return tableName_; }

    // The connection (with the meet database as its default database).
    void SetConnection(QSqlDatabase db) { db_ = db; }

    // Makes this dataset a detail of `master`: it holds the rows whose
    // `detailFields` equal the master's current `masterFields`, and none
    // while the master is closed or has no current record.
    void SetMasterLink(Dataset* master, QStringList detailFields, QStringList masterFields);

    // Reads only these fields (default: every field of the table). A field
    // left out reads as "not found".
    void SetFields(QStringList fields) { fields_ = std::move(fields); }

    void Open();
    void Close();
    // Reads the rows again and stays on the record with the same key values
    // of the order fields when there still is one, else on the first.
    void Refresh();

protected:
    // Details linked to this dataset follow before the notice.
    void Scrolled() override;

private:
    void load();
    QList<QSqlRecord> read() const;
    void followMaster();

    QString tableName_;
    QStringList orderFields_;
    QStringList fields_;
    QSqlDatabase db_;
    Dataset* master_ = nullptr;
    QStringList detailFields_;
    QStringList masterFields_;
    std::vector<Dataset*> details_;
};

} // namespace orvane
