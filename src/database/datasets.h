#pragma once
// Read-only datasets on the meet database: a table read whole (or the part
// that belongs to a master's current record) in a fixed order, with a
// current record, look-up by key, refresh and master-detail links. The main
// window keeps its meets, event groups, sessions, rotations and host record
// in them; a detail follows its master whenever the master moves.
//
// Every value that selects rows is bound as a parameter; table and field
// names come from the program only. A failed statement raises DatabaseError
// (code 11276 when the connection to the server was lost).
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <vector>

namespace orvane {

class Dataset {
public:
    // The table `tableName`, ordered by `orderFields` (none: the server's
    // record order).
    Dataset(QString tableName, QStringList orderFields = {});
    ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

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
    bool Active() const { return active_; }
    // Reads the rows again and stays on the record with the same key values
    // of the order fields when there still is one, else on the first.
    void Refresh();

    int RecordCount() const { return int(rows_.size()); }
    bool IsEmpty() const { return rows_.isEmpty(); }
    // Index of the current record; -1 when there is none.
    int RecNo() const { return current_; }
    bool Eof() const { return current_ < 0 || current_ >= rows_.size(); }
    bool HasRecord() const { return !Eof(); }
    void First();
    void Next();
    // Moves to record `index` (0-based); false (and no move) when out of range.
    bool MoveTo(int index);

    // Moves to the first record whose fields equal `values` (numbers by
    // value, text exactly); false and no move when there is none.
    bool Locate(const QStringList& fields, const QVariantList& values);
    bool Locate(const QString& field, const QVariant& value) { return Locate(QStringList {field}, {value}); }

    // The current record's field; null when there is no current record.
    // Raises DatabaseError for a field the table does not have.
    QVariant FieldByName(const QString& field) const;
    int IntField(const QString& field) const { return FieldByName(field).toInt(); }
    bool BoolField(const QString& field) const { return FieldByName(field).toBool(); }
    const QSqlRecord& Record(int index) const { return rows_.at(index); }

    // Called after the current record changed (also on open, refresh and
    // close). Details linked to this dataset follow first.
    std::function<void()> afterScroll;

private:
    void load();
    void scrolled();
    void followMaster();

    QString tableName_;
    QStringList orderFields_;
    QStringList fields_;
    QSqlDatabase db_;
    Dataset* master_ = nullptr;
    QStringList detailFields_;
    QStringList masterFields_;
    std::vector<Dataset*> details_;
    QList<QSqlRecord> rows_;
    int current_ = -1;
    bool active_ = false;
};

} // namespace orvane
