/*
 * Keeps a combo's items as text and a checked flag, built from bound records through ComboRecords,
 * with checkedCount_ tracking how many are checked. setChecked is the single-item path that keeps
 * that count exact; the bulk loops set it directly. The mutators finish in changed(), which
 * recomputes the display text and then raises OnSelectChange. rebuilding_, held by FlagScope,
 * keeps RefreshItems and LocateItemRecord from running inside each other while the records'
 * current position is being moved.
 */
#include "results/checked_combo.h"

#include "database/datasets.h"
#include "platform/errors.h"

#include <algorithm>

namespace orvane {

// Looks the field up by name first, so an unknown field raises DatabaseError instead of yielding
// an invalid QVariant.
QVariant RecordValue(const QSqlRecord& record, const QString& field)
{
    const int i = record.indexOf(field);
    if (i < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    return record.value(i);
}

bool DatasetRecords::Active() const
{
    return dataset_.Active();
}

int DatasetRecords::RecordCount() const
{
    return dataset_.RecordCount();
}

void DatasetRecords::MoveTo(int index)
{
    dataset_.MoveTo(index);
}

QVariant DatasetRecords::Value(int index, const QString& field) const
{
    return RecordValue(dataset_.Record(index), field);
}

namespace {

// Clears a flag on every path out of a scope.
class FlagScope {
public:
    // Sets the flag for the scope's life; the destructor writes false rather than the earlier
    // value, so both callers enter only after checking that the flag is clear.
    explicit FlagScope(bool& flag)
        : flag_(flag)
    {
        flag_ = true;
    }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

// Without a data field, bound records or an active data set, the rebuild, lookup and value methods
// do nothing.
bool CheckedComboModel::usable() const
{
    return !dataField_.isEmpty() && records_ && records_->Active();
}

// The text is recomputed first, so an OnSelectChange handler reads the new DisplayText and
// SelState.
void CheckedComboModel::changed()
{
    GetDisplayText();
    if (OnSelectChange)
        OnSelectChange();
}

// Does no bounds check; callers check the index. Returning early on an unchanged flag keeps
// checkedCount_ from drifting.
void CheckedComboModel::setChecked(int index, bool checked)
{
    Item& item = items_[index];
    if (item.checked == checked)
        return;
    item.checked = checked;
    checkedCount_ += checked ? 1 : -1;
}

void CheckedComboModel::SetAllowNone(bool value)
{
    if (value == allowNone_)
        return;
    allowNone_ = value;
    // Goes through SetItemChecked, so the change is announced.
    if (!allowNone_ && checkedCount_ == 0 && !items_.isEmpty())
        SetItemChecked(0, true);
}

void CheckedComboModel::SetItemChecked(int index, bool checked)
{
    if (index < 0 || index >= items_.size())
        return;
    setChecked(index, checked);
    // Unchecking the only checked item with AllowNone off checks item 0 instead: with A and B and
    // only B checked, unchecking B leaves A checked.
    if (!allowNone_ && checkedCount_ == 0 && !items_.isEmpty())
        setChecked(0, true);
    changed();
}

void CheckedComboModel::ClickCheck(int index, bool shift, bool ctrl)
{
    if (index < 0 || index >= items_.size())
        return;
    if (shift) {
        // A rebuild may have shortened the list: the range stays inside it.
        const int anchor = std::clamp(clickAnchor_ < 0 ? 0 : clickAnchor_, 0, int(items_.size()) - 1);
        const int from = std::min(anchor, index);
        const int to = std::max(anchor, index);
        // Shift only adds checks; items outside the range keep their state.
        for (int i = from; i <= to; ++i)
            setChecked(i, true);
    } else {
        // Ctrl toggles the clicked item alone; a plain click clears the others and checks it.
        bool state = !items_[index].checked;
        if (!ctrl) {
            for (Item& item : items_)
                item.checked = false;
            checkedCount_ = 0;
            state = true;
        }
        setChecked(index, state);
        if (!state && !allowNone_ && checkedCount_ == 0) {
            // The last checked item cannot be unchecked.
            setChecked(index, true);
        }
    }
    // Both kinds of click move the anchor for the next Shift-click.
    clickAnchor_ = index;
    changed();
}

void CheckedComboModel::SelectAll()
{
    for (Item& item : items_)
        item.checked = true;
    checkedCount_ = int(items_.size());
    changed();
}

void CheckedComboModel::SelectNone()
{
    for (Item& item : items_)
        item.checked = false;
    checkedCount_ = 0;
    if (!allowNone_ && !items_.isEmpty())
        SetItemChecked(0, true);
    changed();
}

void CheckedComboModel::CheckAll(bool value)
{
    if (value == allItemsMode_)
        return;
    // Switching off only refreshes the text; the checks stay as they were.
    allItemsMode_ = value;
    if (allItemsMode_)
        SelectAll();
    else
        changed();
}

bool CheckedComboModel::IsItemChecked(int index) const
{
    return index >= 0 && index < items_.size() && items_[index].checked;
}

void CheckedComboModel::RefreshItems(bool checkAll)
{
    // A handler reached from inside a rebuild returns here.
    if (rebuilding_ || !usable())
        return;
    {
        // OnItemsChanged and the SelectAll or SelectNone calls run under the flag, so
        // LocateItemRecord does nothing until the block ends.
        FlagScope rebuilding(rebuilding_);
        QStringList values;
        const int n = records_->RecordCount();
        for (int i = 0; i < n; ++i) {
            records_->MoveTo(i);
            values << records_->Value(i, dataField_).toString();
        }
        // Every record was visited to read its text; the cursor goes back to the first.
        if (n > 0)
            records_->MoveTo(0);
        // Compared in order: the same texts in another order still rebuild and reset the checks.
        if (values != itemValues_) {
            itemValues_ = values;
            items_.clear();
            for (const QString& v : values)
                items_.append(Item {v, false});
            checkedCount_ = 0;
            if (OnItemsChanged)
                OnItemsChanged();
            if (checkAll)
                SelectAll();
            else
                SelectNone();
        }
    }
    // Outside the block, so with one item checked the display text can move the records to its
    // record.
    changed();
}

void CheckedComboModel::LocateItemRecord(int index)
{
    if (rebuilding_ || !usable() || index < 0 || index >= items_.size())
        return;
    FlagScope rebuilding(rebuilding_);
    const int n = records_->RecordCount();
    // When no record matches, the records are left on the last one.
    for (int i = 0; i < n; ++i) {
        records_->MoveTo(i);
        if (records_->Value(i, dataField_).toString() == items_[index].text)
            return;
    }
}

QStringList CheckedComboModel::GetCheckedValues(const QString& fieldName)
{
    QStringList values;
    if (!usable())
        return values;
    const int n = records_->RecordCount();
    for (int item = 0; item < items_.size(); ++item) {
        if (!items_[item].checked)
            continue;
        // Moves the cursor as a side effect; the scan below reads by index instead.
        LocateItemRecord(item);
        // The item's record: the first one with the item's text. An item
        // whose record has gone since the last rebuild gives nothing.
        for (int i = 0; i < n; ++i) {
            // Items with the same text all map to the first matching record.
            if (records_->Value(i, dataField_).toString() == items_[item].text) {
                values << records_->Value(i, fieldName).toString();
                break;
            }
        }
    }
    return values;
}

QString CheckedComboModel::GetCheckedList(const QString& fieldName, int mode)
{
    QStringList parts;
    // Each value is a copy, so replace() does not touch the list. In mode 1, O'Neil becomes
    // 'O''Neil'; mode 2 adds quotes without escaping.
    for (QString v : GetCheckedValues(fieldName)) {
        if (mode == SingleQuoted)
            parts << QLatin1Char('\'') + v.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        else if (mode == DoubleQuoted)
            parts << QLatin1Char('"') + v + QLatin1Char('"');
        else
            parts << v;
    }
    return parts.join(QLatin1Char(','));
}

QString CheckedComboModel::GetDisplayText()
{
    int count = 0;
    int last = -1;
    // Counts from the flags rather than trusting checkedCount_.
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].checked) {
            ++count;
            last = i;
        }
    if (count == 0) {
        text_ = QStringLiteral("None");
        selState_ = SelNone;
    } else if (count == 1) {
        text_ = items_[last].text;
        selState_ = SelOne;
        LocateItemRecord(last);
    } else if (count == items_.size()) {
        text_ = QStringLiteral("All");
        selState_ = SelAll;
    } else {
        text_ = QStringLiteral("Multiple");
        selState_ = SelSeveral;
    }
    // The all-items mode overrides whatever the checks gave.
    if (allItemsMode_) {
        text_ = QStringLiteral("All");
        selState_ = SelAll;
    }
    return text_;
}

} // namespace orvane
