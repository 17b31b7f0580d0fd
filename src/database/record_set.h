#pragma once
// Rows held as records with a current record: what the main window's
// datasets, the results window's lists and the server's version table have in
// common. Moving, locating and reading fields by name are here; how the rows
// are read (a table, a table under a master's record, one bound SELECT) is
// left to the holder that fills them.
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>

namespace orvane {

class RecordSet {
public:
    // `name` (a table's) starts the message for a field the rows do not have;
    // without one the message names the field alone.
    explicit RecordSet(QString name = {});
    virtual ~RecordSet();
    RecordSet(const RecordSet&) = delete;
    RecordSet& operator=(const RecordSet&) = delete;

    bool Active() const { return active_; }
    int RecordCount() const { return int(rows_.size()); }
    bool IsEmpty() const { return rows_.isEmpty(); }
    // Index of the current record; -1 when there is none.
    int RecNo() const { return current_; }
    bool Eof() const { return current_ < 0 || current_ >= rows_.size(); }
    bool HasRecord() const { return !Eof(); }
    void First();
    // Past the last record Eof() holds.
    void Next();
    // Moves to record `index` (0-based); false (and no move) when out of range.
    bool MoveTo(int index);

    // Moves to the first record whose fields equal `values` (numbers by
    // value, text exactly); false and no move when there is none. Raises
    // DatabaseError for a field the rows do not have.
    bool Locate(const QStringList& fields, const QVariantList& values);
    bool Locate(const QString& field, const QVariant& value) { return Locate(QStringList {field}, {value}); }

    // The current record's field; null when there is no current record.
    // Raises DatabaseError for a field the rows do not have.
    QVariant FieldByName(const QString& field) const;
    int IntField(const QString& field) const { return FieldByName(field).toInt(); }
    bool BoolField(const QString& field) const { return FieldByName(field).toBool(); }
    // Field `field` of record `index`; DatabaseError as FieldByName.
    QVariant Value(int index, const QString& field) const;
    const QSqlRecord& Record(int index) const { return rows_.at(index); }

    // Called after the current record changed (also on open, refresh and
    // close).
    std::function<void()> afterScroll;

protected:
    // Holds `rows` and stands on the first (on none when there are none);
    // the set is active from then on. No notice: the holder gives it.
    void SetRows(QList<QSqlRecord> rows);
    // Holds no rows and stands on none; active or not as before.
    void DropRows();
    // Holds no rows and is no longer active. No notice.
    void ClearRows();
    // The notice after the current record changed; a holder that has to
    // act first (details following their master) adds to it.
    virtual void Scrolled();

private:
    int fieldIndex(const QSqlRecord& record, const QString& field) const;

    QString name_;
    QList<QSqlRecord> rows_;
    int current_ = -1;
    bool active_ = false;
};

} // namespace orvane
