// The checked combo widget: its list follows the model, clicks go through the
// model's rules with the keyboard state, and the two buttons.
#include "results/ui/hlv_checked_combo.h"

#include <QListWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace orvane {
namespace {

class Names : public ComboRecords {
public:
    bool Active() const override { return true; }
    int RecordCount() const override { return int(names.size()); }
    void MoveTo(int) override { }
    QVariant Value(int index, const QString&) const override { return names.at(index); }
    QStringList names {"Ash", "Birch", "Cedar"};
};

QString Checks(QListWidget* list)
{
    QString s;
    for (int i = 0; i < list->count(); ++i)
        s += list->item(i)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('.');
    return s;
}

TEST(CheckedComboWidget, ListTextAndButtonsFollowTheModel)
{
    Names names;
    THLVcxCheckedCombo combo;
    combo.setObjectName("chkcboTrees");
    combo.show();
    int changes = 0;
    QObject::connect(&combo, &THLVcxCheckedCombo::SelectChange, [&changes] { ++changes; });
    combo.Model().SetRecords(&names);
    combo.Model().SetDataField("Name");
    combo.Model().RefreshItems(true);
    QListWidget* list = combo.findChild<QListWidget*>("chkcboTreesList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "Birch");
    EXPECT_EQ(Checks(list), "xxx");
    EXPECT_EQ(combo.Text(), "All");
    EXPECT_GT(changes, 0);

    combo.ClickItem(1, Qt::NoModifier);
    EXPECT_EQ(Checks(list), ".x.");
    EXPECT_EQ(combo.Text(), "Birch");
    combo.ClickItem(2, Qt::ControlModifier);
    EXPECT_EQ(combo.Text(), "Multiple");
    combo.ClickItem(0, Qt::ShiftModifier);
    EXPECT_EQ(Checks(list), "xxx");

    auto* selectNone = combo.findChild<QToolButton*>("chkcboTreesSelectNone");
    auto* selectAll = combo.findChild<QToolButton*>("chkcboTreesSelectAll");
    ASSERT_NE(selectNone, nullptr);
    ASSERT_NE(selectAll, nullptr);
    EXPECT_TRUE(selectNone->isHidden());
    EXPECT_EQ(selectAll->toolTip(), "Select All");
    combo.SetAllowNone(true);
    EXPECT_FALSE(selectNone->isHidden());
    selectNone->click();
    EXPECT_EQ(Checks(list), "...");
    EXPECT_EQ(combo.Text(), "None");
    selectAll->click();
    EXPECT_EQ(combo.Text(), "All");

    // A click in the drop-down list toggles through the model only.
    combo.ShowDropDown();
    emit list->itemClicked(list->item(2));
    EXPECT_EQ(Checks(list), "..x");
    EXPECT_EQ(combo.Text(), "Cedar");

    names.names = {"Elm"};
    combo.Model().RefreshItems(false);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(combo.Text(), "None"); // none allowed: a rebuild without check-all leaves none
}

} // namespace
} // namespace orvane
