#pragma once
// The checked combo box behind the results window's multi-choice filters
// (sessions, levels, age groups, gyms, team ids): one item per record of a
// bound data set, the item's text being one field of the record. The
// operator ticks a subset with the click rules below; the choice reads as
// one word ("None", the one item's text, "Multiple", "All") and comes back
// as a comma list of any field of the checked records.
//
// This is the logic without widgets; the window's drop-down binds to it.
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace orvane {

class Dataset;

// The records a combo is built from: a data set with a current record.
class ComboRecords {
public:
    virtual ~ComboRecords() = default;
    virtual bool Active() const = 0;
    virtual int RecordCount() const = 0;
    // Makes record `index` the current one.
    virtual void MoveTo(int index) = 0;
    // Field `field` of record `index`. Raises DatabaseError for a field the
    // records do not have.
    virtual QVariant Value(int index, const QString& field) const = 0;
};

// A field of a record; DatabaseError when the record lacks it.
QVariant RecordValue(const QSqlRecord& record, const QString& field);

// The records of a Dataset.
class DatasetRecords : public ComboRecords {
public:
    explicit DatasetRecords(Dataset& dataset)
        : dataset_(dataset)
    {
    }
    bool Active() const override;
    int RecordCount() const override;
    void MoveTo(int index) override;
    QVariant Value(int index, const QString& field) const override;

private:
    Dataset& dataset_;
};

// GetCheckedList modes.
enum CheckedListMode : int { PlainList = 0, SingleQuoted = 1, DoubleQuoted = 2 };

class CheckedComboModel {
public:
    // SelState values.
    enum { SelNone = 0, SelOne = 1, SelSeveral = 2, SelAll = 3 };

    CheckedComboModel() = default;
    CheckedComboModel(const CheckedComboModel&) = delete;
    CheckedComboModel& operator=(const CheckedComboModel&) = delete;

    // Binding. No records (nullptr) unbinds the combo.
    void SetRecords(ComboRecords* records) { records_ = records; }
    ComboRecords* Records() const { return records_; }
    void SetDataField(const QString& field) { dataField_ = field; }
    const QString& DataField() const { return dataField_; }

    // Whether the operator may leave no item checked. Turning it off while
    // nothing is checked checks the first item.
    bool AllowNone() const { return allowNone_; }
    void SetAllowNone(bool value);

    // Rebuilds the items from the records when their values changed (order
    // counts), then checks all of them or leaves the first one checked. The
    // checks survive a rebuild with the same values. Raises OnSelectChange
    // whenever the records are usable, also when nothing changed.
    void RefreshItems(bool checkAll);
    // Moves the records to the first one whose data field equals item
    // `index`'s text.
    void LocateItemRecord(int index);
    // Field `fieldName` of each checked item's record, in item order, joined
    // by "," with no blanks; in mode 1 each in single quotes with quotes
    // inside doubled, in mode 2 in double quotes. Empty without records.
    QString GetCheckedList(const QString& fieldName, int mode);
    // The same values as a list, for binding as SQL parameters.
    QStringList GetCheckedValues(const QString& fieldName);
    bool IsItemChecked(int index) const;
    // The all-items mode: the combo reads "All" with SelState 3 whatever
    // its checks. Switching it on checks every item; off keeps the checks.
    void CheckAll(bool value);
    bool AllItemsMode() const { return allItemsMode_; }
    void SelectAll();
    void SelectNone();
    void SetItemChecked(int index, bool checked);
    // The operator toggles item `index` (a click or the space bar), with the
    // keyboard's Shift and Ctrl state at that moment.
    void ClickCheck(int index, bool shift, bool ctrl);

    int ItemCount() const { return int(items_.size()); }
    QString ItemText(int index) const { return items_.at(index).text; }
    const QStringList& ItemValues() const { return itemValues_; }
    int CheckedCount() const { return checkedCount_; }
    int ClickAnchor() const { return clickAnchor_; }
    bool Rebuilding() const { return rebuilding_; }

    // The edit's text ("None", the item, "Multiple", "All") and the state
    // behind it: 0 none checked, 1 one, 2 several, 3 all of two or more or
    // the all-items mode. With exactly one item checked, computing the text
    // leaves the records on that item's record.
    QString GetDisplayText();
    const QString& DisplayText() const { return text_; }
    int SelState() const { return selState_; }

    // Raised after every change of the checks and after every rebuild.
    std::function<void()> OnSelectChange;
    // Raised whenever the items themselves were replaced.
    std::function<void()> OnItemsChanged;

private:
    struct Item {
        QString text;
        bool checked = false;
    };
    bool usable() const;
    void changed();
    void setChecked(int index, bool checked);

    ComboRecords* records_ = nullptr;
    QString dataField_;
    bool allowNone_ = false;
    bool allItemsMode_ = false;
    bool rebuilding_ = false;
    QList<Item> items_;
    QStringList itemValues_;
    int checkedCount_ = 0;
    int clickAnchor_ = -1;
    int selState_ = SelNone;
    QString text_ = QStringLiteral("None");
};

} // namespace orvane
