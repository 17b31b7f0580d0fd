// The checked combo widget: its list follows the model, clicks go through the
// model's rules with the keyboard state, and the two buttons.
#include "results/ui/hlv_checked_combo.h"

#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace orvane {
namespace {

// A fixed record source for the combo's model. It is always active, its count follows `names`,
// MoveTo does nothing, and Value ignores the field name and returns the name at that index. Tests
// change `names` and then refresh the model to rebuild the list.
class Names : public ComboRecords {
public:
    bool Active() const override { return true; }
    int RecordCount() const override { return int(names.size()); }
    void MoveTo(int) override { }
    QVariant Value(int index, const QString&) const override { return names.at(index); }
    QStringList names {"Ash", "Birch", "Cedar"};
};

// Encodes the list's check states as one character per row: 'x' for checked and '.' for anything
// else. For example, only the middle row checked reads ".x.".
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
    // Counts SelectChange emissions. The test only requires that the first refresh emits at least
    // one.
    QObject::connect(&combo, &THLVcxCheckedCombo::SelectChange, [&changes] { ++changes; });
    combo.Model().SetRecords(&names);
    combo.Model().SetDataField("Name");
    combo.Model().RefreshItems(true);
    // The list is found by the combo's object name plus "List", so the setObjectName call above is
    // needed for the lookup to succeed.
    QListWidget* list = combo.findChild<QListWidget*>("chkcboTreesList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "Birch");
    EXPECT_EQ(Checks(list), "xxx");
    EXPECT_EQ(combo.Text(), "All");
    EXPECT_GT(changes, 0);

    // Starting from "All", a plain click leaves only the clicked row checked. A Ctrl click then
    // adds row 2, so the text becomes "Multiple", and the Shift click on row 0 ends with all three
    // rows checked.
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
    // The select-none button stays hidden until SetAllowNone(true). The select-all button is there
    // from the start.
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
    // The signal is emitted directly, as a mouse click in the open list would emit it. Starting
    // from "All", a click on row 2 leaves only that row checked, which matches a plain ClickItem.
    emit list->itemClicked(list->item(2));
    EXPECT_EQ(Checks(list), "..x");
    EXPECT_EQ(combo.Text(), "Cedar");

    // The records shrink to one name, and the rebuild runs without checking everything.
    names.names = {"Elm"};
    combo.Model().RefreshItems(false);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(combo.Text(), "None"); // none allowed: a rebuild without check-all leaves none
}

TEST(CheckedComboWidget, TheDropDownGoesWhereItFitsWithinTheScreen)
{
    // The screen is 1366 x 768, and the field covers rows 100 to 120. Below the field there are
    // 768 - 121 = 647 rows; above a field at 600 there are 600 rows, so a 500-row list sits at 100
    // to 599. When a list fits nowhere, it takes the larger side and is cut to it. The x position
    // is limited to 1366 - 200 = 1166, a 2000-wide list is cut to 1366 at x = 0, and a field at
    // 760 has no room below, so the list goes above it at 760 - 40 = 720.
    const QRect screen(0, 0, 1366, 768);
    const QRect field(100, 100, 200, 21); // rows 100..120
    struct Case {
        const char* what;
        QRect field;
        QSize wanted;
        QRect expected;
    };
    const Case cases[] = {
        {"fits below", field, {200, 300}, {100, 121, 200, 300}},
        {"fits below to the last pixel", field, {200, 647}, {100, 121, 200, 647}},
        {"fits only above", QRect(100, 600, 200, 21), {200, 500}, {100, 100, 200, 500}},
        {"fits nowhere: cut below", field, {200, 3600}, {100, 121, 200, 647}},
        {"fits nowhere: cut above", QRect(100, 600, 200, 21), {200, 3600}, {100, 0, 200, 600}},
        {"kept off the right edge", QRect(1300, 100, 200, 21), {200, 100}, {1166, 121, 200, 100}},
        {"never wider than the screen", field, {2000, 100}, {0, 121, 1366, 100}},
        {"a field at the bottom edge", QRect(100, 760, 200, 21), {200, 40}, {100, 720, 200, 40}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropDownGeometry(c.field, c.wanted, 20, screen), c.expected) << c.what;
    // 200 rows of 18 pixels show whole on a screen tall enough for them.
    EXPECT_EQ(DropDownGeometry(field, {200, 200 * 18 + 2}, 20, QRect(0, 0, 1366, 4000)).height(), 3602);
}

TEST(CheckedComboWidget, TheDropDownShowsUpToTwoHundredRows)
{
    Names names;
    names.names.clear();
    // There are 250 records, more than the 200 rows the test name allows.
    for (int i = 0; i < 250; ++i)
        names.names << QStringLiteral("Item %1").arg(i);
    THLVcxCheckedCombo combo;
    combo.Model().SetRecords(&names);
    combo.Model().SetDataField("Name");
    combo.Model().RefreshItems(true);
    combo.show();
    combo.ShowDropDown();
    const int row = combo.List()->sizeHintForRow(0);
    ASSERT_GT(row, 0);
    const int screenHeight = combo.screen()->availableGeometry().height();
    // The test requires a screen taller than 30 rows. That way the 21-row lower bound below can
    // only pass if the drop-down shows more than 20 rows, and the height is still capped by the
    // screen.
    ASSERT_GT(screenHeight, 30 * row);
    // As many rows as the screen holds (more than 20), never more than it.
    EXPECT_GT(combo.DropDown()->height(), 21 * row);
    EXPECT_LE(combo.DropDown()->height(), screenHeight);
    combo.CloseDropDown();
    EXPECT_FALSE(combo.DroppedDown());
}

TEST(CheckedComboWidget, TheKeysOfADropDownOpenAndCloseIt)
{
    // As on a combo box: F4 and Alt+Down (or Alt+Up) on the field open the
    // list, the same keys in the list close it; Return on the field opens
    // nothing, and the field is never a default button.
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    // Only the first three keys open the list. Return, keypad Enter, a bare Down and Ctrl+F4 must
    // leave it closed.
    const Case cases[] = {
        {"F4", Qt::Key_F4, Qt::NoModifier, true},
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier, true},
        {"Alt+Up", Qt::Key_Up, Qt::AltModifier, true},
        {"Return", Qt::Key_Return, Qt::NoModifier, false},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, false},
        {"Down alone", Qt::Key_Down, Qt::NoModifier, false},
        {"Ctrl+F4", Qt::Key_F4, Qt::ControlModifier, false},
    };
    Names names;
    THLVcxCheckedCombo combo;
    combo.setObjectName("chkcboTrees");
    combo.Model().SetRecords(&names);
    combo.Model().SetDataField("Name");
    combo.Model().RefreshItems(true);
    combo.show();
    auto* field = combo.findChild<QPushButton*>("chkcboTreesEdit");
    ASSERT_NE(field, nullptr);
    // These are checked before any key is sent, because a field that acted as a default button
    // would take Return.
    EXPECT_FALSE(field->autoDefault());
    EXPECT_FALSE(field->isDefault());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTest::keyClick(field, c.key, c.modifiers);
        EXPECT_EQ(combo.DroppedDown(), c.opens);
        // For keys that open the list, the same key sent to the list must close it again before
        // the next case runs.
        if (!combo.DroppedDown())
            continue;
        QTest::keyClick(combo.List(), c.key, c.modifiers);
        EXPECT_FALSE(combo.DroppedDown()) << "the key that opened the list closes it";
    }
    // No key in the table changed a check mark.
    EXPECT_EQ(combo.Text(), "All");
}

TEST(CheckedComboWidget, UpAndDownMoveBetweenTheRowsOfTheOpenList)
{
    Names names;
    THLVcxCheckedCombo combo;
    combo.Model().SetRecords(&names);
    combo.Model().SetDataField("Name");
    combo.Model().RefreshItems(true);
    combo.show();
    combo.ShowDropDown();
    QListWidget* list = combo.List();
    // Opening the list puts the current row at 0, so two Downs reach row 2, the last row.
    EXPECT_EQ(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Down); // the last row stays
    EXPECT_EQ(list->currentRow(), 2);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_TRUE(list->item(1)->isSelected()) << "the row the keys are on shows";
    // Space on row 1 checks only that row, the same result as a plain click from "All", and the
    // list stays open.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(Checks(list), ".x.");
    EXPECT_TRUE(combo.DroppedDown());
}

} // namespace
} // namespace orvane
