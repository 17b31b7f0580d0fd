// The checked combo's drop-down on a real X server, where a popup grabs the
// mouse and keyboard: every way of closing it must close it, hand the input
// back and keep the checks. Input goes in through the window system as an
// operator's does, so the popup gets it as it would from the X server.
#include "results/ui/hlv_checked_combo.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace orvane {
namespace {

// Every wait in this file uses this limit; a wait ends as soon as its condition holds.
constexpr int Patience = 20000; // milliseconds; a busy machine may be slow

// Three fixed names; any field name reads the name, and moving does nothing.
class Names : public ComboRecords {
public:
    bool Active() const override { return true; }
    int RecordCount() const override { return int(names.size()); }
    void MoveTo(int) override { }
    QVariant Value(int index, const QString&) const override { return names.at(index); }
    QStringList names {"Ash", "Birch", "Cedar"};
};

QString Checks(const THLVcxCheckedCombo& combo)
{
    QString s;
    for (int i = 0; i < combo.Model().ItemCount(); ++i)
        s += combo.Model().IsItemChecked(i) ? QLatin1Char('x') : QLatin1Char('.');
    return s;
}

// A left click at `pos` of `widget`, delivered to the window under it.
void Click(QWidget* widget, QPoint pos)
{
    QWidget* top = widget->window();
    // QTest takes window coordinates for a QWindow, so the point is first mapped from the widget
    // into its top-level window.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, pos));
}
void Click(QWidget* widget)
{
    Click(widget, widget->rect().center());
}

// A key as the keyboard gives it: to the window that has the focus.
void Key(QWidget* fallback, Qt::Key key)
{
    // While the drop-down is open its popup window may hold the focus; when no window has the
    // focus, the key goes to the given widget's window.
    QWindow* target = QGuiApplication::focusWindow();
    if (!target)
        target = fallback->window()->windowHandle();
    QTest::keyClick(target, key);
}

class DropDownOnX11 : public ::testing::Test {
public:
    void SetUp() override
    {
        // The popup grab under test exists only on the xcb platform, so other platforms skip.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a real X server (run through tests/support/x11-run.sh)";
        auto* layout = new QVBoxLayout(&window);
        combo = new THLVcxCheckedCombo(&window);
        // The field is found below as "chkcboTreesEdit", which is this name with Edit appended.
        combo->setObjectName("chkcboTrees");
        other = new QPushButton(QStringLiteral("Other"), &window);
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
        // The other control sits where the three-row list does not reach.
        layout->addWidget(combo);
        layout->addStretch(1);
        layout->addWidget(other);
        combo->Model().SetRecords(&names);
        combo->Model().SetDataField("Name");
        combo->Model().RefreshItems(true);
        // The window is 300 by 200 at 100,100, so the point (295, 150) clicked below lies inside
        // it but away from the list.
        window.setGeometry(100, 100, 300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, Patience));
        // The wait's result is ignored, so a window manager that does not activate the window does
        // not fail the setup here.
        window.activateWindow();
        (void)QTest::qWaitFor([this] { return window.isActiveWindow(); }, Patience);
    }

    QWidget* field() { return combo->findChild<QPushButton*>("chkcboTreesEdit"); }
    void open()
    {
        Click(field());
        ASSERT_TRUE(QTest::qWaitFor([this] { return combo->DroppedDown(); }, Patience));
        ASSERT_EQ(QApplication::activePopupWidget(), combo->DropDown());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(combo->DropDown(), Patience));
    }
    void clickItem(int row)
    {
        QListWidget* list = combo->List();
        // Row centres are in viewport coordinates, so the click goes to the viewport.
        Click(list->viewport(), list->visualItemRect(list->item(row)).center());
    }
    // The drop-down is gone and the window takes input again.
    void expectClosedAndFree()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !combo->DroppedDown(); }, Patience));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // A click on the other button must register, which shows that no grab is left.
        const int before = otherClicks;
        Click(other);
        EXPECT_TRUE(QTest::qWaitFor([&] { return otherClicks > before; }, Patience))
            << "a click on another control after the drop-down closed did nothing";
    }

    Names names;
    QWidget window;
    THLVcxCheckedCombo* combo = nullptr;
    QPushButton* other = nullptr;
    int otherClicks = 0;
};

TEST_F(DropDownOnX11, EveryWayOfClosingClosesItKeepsTheChecksAndFreesTheInput)
{
    struct Case {
        const char* way;
        std::function<void(DropDownOnX11&)> close;
    };
    const QList<Case> cases {
        {"Escape", [](DropDownOnX11& t) { Key(t.combo, Qt::Key_Escape); }},
        {"Return", [](DropDownOnX11& t) { Key(t.combo, Qt::Key_Return); }},
        {"a click outside", [](DropDownOnX11& t) { Click(&t.window, QPoint(295, 150)); }},
        {"a click on another control", [](DropDownOnX11& t) { Click(t.other); }},
        {"a click on the field", [](DropDownOnX11& t) { Click(t.field()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // Each round starts with all three checked, so a click on Birch leaves ".x." by the
        // plain-click rule.
        combo->Model().SelectAll();
        open();
        clickItem(1);
        EXPECT_TRUE(QTest::qWaitFor([this] { return Checks(*combo) == ".x."; }, Patience))
            << Checks(*combo).toStdString();
        EXPECT_TRUE(combo->DroppedDown()) << "a click on an item keeps the list open";
        // Escape, Return, a click outside, a click on another control and a click on the field
        // must each close the list.
        c.close(*this);
        expectClosedAndFree();
        EXPECT_EQ(Checks(*combo), ".x.");
        // With one item checked, the field shows that item's name.
        EXPECT_EQ(combo->Text(), "Birch");
    }
}

TEST_F(DropDownOnX11, TheKeyboardTicksItemsAndTheFieldGetsTheKeysBack)
{
    open();
    // Down moves to the second row and Space ticks it as a plain click would, turning all checked
    // into ".x.".
    Key(combo, Qt::Key_Down);
    Key(combo, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Checks(*combo) == ".x."; }, Patience)) << Checks(*combo).toStdString();
    Key(combo, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !combo->DroppedDown(); }, Patience));
    // Closing with Return gives the focus back to the field.
    EXPECT_TRUE(QTest::qWaitFor([this] { return field()->hasFocus(); }, Patience));
    // Space on the field opens the list again.
    Key(combo, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([this] { return combo->DroppedDown(); }, Patience));
    Key(combo, Qt::Key_Escape);
    expectClosedAndFree();
}

TEST_F(DropDownOnX11, TheListShowsAllOfThirtyItemsAndStaysOnTheScreen)
{
    // Thirty rows must fit without scrolling and 250 must scroll; either way the frame must lie
    // inside the screen's available area.
    for (int count : {30, 250}) {
        SCOPED_TRACE(count);
        names.names.clear();
        for (int i = 0; i < count; ++i)
            names.names << QStringLiteral("Item %1").arg(i + 1);
        combo->Model().RefreshItems(true);
        open();
        const QRect screen = combo->screen()->availableGeometry();
        const QRect shown = combo->DropDown()->frameGeometry();
        EXPECT_TRUE(screen.contains(shown)) << shown.y() << "+" << shown.height();
        QScrollBar* bar = combo->List()->verticalScrollBar();
        if (count == 30)
            EXPECT_EQ(bar->maximum(), 0) << "thirty rows fit on the screen: all of them show";
        else
            EXPECT_GT(bar->maximum(), 0);
        Key(combo, Qt::Key_Escape);
        expectClosedAndFree();
    }
}

TEST_F(DropDownOnX11, AWindowClosedWithTheListOpenTakesTheListAlong)
{
    // A second top-level window with no parent, so the test itself deletes it.
    auto* second = new QWidget;
    second->setGeometry(500, 100, 200, 100);
    auto* other = new THLVcxCheckedCombo(second);
    other->Model().SetRecords(&names);
    other->Model().SetDataField("Name");
    other->Model().RefreshItems(true);
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second, Patience));
    other->ShowDropDown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->DroppedDown(); }, Patience));
    // Deleting the window while its drop-down is open must also close the drop-down and release
    // the grab; the main window's button then shows that input is free.
    delete second;
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, Patience));
    expectClosedAndFree();
}

} // namespace
} // namespace orvane
