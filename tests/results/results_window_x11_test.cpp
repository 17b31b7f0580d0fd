// The "Display Results" window on a real X server: each of its five checked
// combos drops down with a mouse click and closes again with Escape or a
// click outside, after which the window takes clicks as before; the keyboard
// (Tab, F4, Alt+Down, Up and Down, Return, Escape) and the window system's
// close request do what an operator expects of them.
#include "database/database_version.h"
#include "database/meet_schema.h"
#include "database/sample_meet.h"
#include "platform/ui/message_box.h"
#include "results/ui/hlv_checked_combo.h"
#include "display/display_context.h"
#include "results/ui/results_graphic.h"
#include "support/meet_db.h"
#include "support/temp_env.h"
#include "support/testdb.h"
#include "support/window_manager.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace orvane {
namespace {

constexpr int Patience = 20000; // milliseconds; a busy machine may be slow

void Click(QWidget* widget, QPoint pos)
{
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, pos));
}

void Key(QWidget* fallback, Qt::Key key)
{
    QWindow* target = QGuiApplication::focusWindow();
    if (!target)
        target = fallback->window()->windowHandle();
    QTest::keyClick(target, key);
}

void Key(QWidget* fallback, char letter)
{
    QWindow* target = QGuiApplication::focusWindow();
    if (!target)
        target = fallback->window()->windowHandle();
    QTest::keyClick(target, letter);
}

void Key(QWidget* fallback, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow* target = QGuiApplication::focusWindow();
    if (!target)
        target = fallback->window()->windowHandle();
    QTest::keyClick(target, key, modifiers);
}

class ResultsWindowOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a real X server (run through tests/support/x11-run.sh)";
        ORVANE_REQUIRE_TESTDB();
        test::OpenMeetScratch(QStringLiteral("rwx"), scratch, db);
        if (HasFatalFailure())
            return;
        ASSERT_NO_THROW(LoadSampleMeet(db));
        previousHook = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes << r.caption + ": " + r.text;
            return answer;
        });
        ResultsWindowEnv env;
        env.meetDatabase = db;
        env.display = &dc;
        env.mainMeet = [] { return ResultsMainMeet {sample::MeetID, false, true, sample::WomenEventID}; };
        window = new TfrmResultsGraphic(env);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data(), Patience));
        window->activateWindow();
        (void)QTest::qWaitFor([this] { return window->isActiveWindow(); }, Patience);
    }
    void TearDown() override
    {
        if (window)
            delete window.data();
        if (previousHook)
            SetMessageBoxHook(previousHook);
    }
    template<typename W = QWidget> W* c(const char* name)
    {
        W* w = window->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Drops the combo down with a click on its field, then closes it with
    // `close`; the window must take a click again afterwards.
    void dropAndClose(const char* name, const char* way, const std::function<void()>& close)
    {
        SCOPED_TRACE(std::string(name) + ", " + way);
        auto* combo = c<THLVcxCheckedCombo>(name);
        ASSERT_TRUE(combo->isEnabled());
        QWidget* field = combo->findChild<QPushButton*>(QLatin1String(name) + "Edit");
        ASSERT_NE(field, nullptr);
        Click(field, field->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return combo->DroppedDown(); }, Patience));
        EXPECT_EQ(QApplication::activePopupWidget(), combo->DropDown());
        close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !combo->DroppedDown(); }, Patience));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        auto* ncaa = c<QCheckBox>("chkNCAA");
        const bool before = ncaa->isChecked();
        Click(ncaa, QPoint(8, ncaa->height() / 2)); // on its box
        EXPECT_TRUE(QTest::qWaitFor([&] { return ncaa->isChecked() != before; }, Patience))
            << "the window took no click after the drop-down closed";
    }
    void everyWay(const char* name)
    {
        dropAndClose(name, "Escape", [this] { Key(window.data(), Qt::Key_Escape); });
        dropAndClose(name, "a click outside", [this] { Click(window.data(), QPoint(4, 4)); });
    }

    test::ScopedConfigHome home;
    std::unique_ptr<test::ScratchDatabase> scratch;
    QSqlDatabase db;
    DisplayContext dc;
    QPointer<TfrmResultsGraphic> window;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    MessageBoxHook previousHook;
};

// The whole window is on the screen as it opens, its bottom row too (on a
// 1280x720 screen the window is lower than designed).
TEST_F(ResultsWindowOnX11, TheWholeWindowIsOnTheScreen)
{
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().height() << " high at " << window->frameGeometry().top() << " on "
        << screen.height();
    auto* close = c<QPushButton>("btnClose");
    const QRect onScreen(close->mapToGlobal(QPoint(0, 0)), close->size());
    EXPECT_TRUE(screen.contains(onScreen)) << onScreen.bottom() << " on " << screen.height();
    EXPECT_TRUE(window->rect().contains(QRect(close->mapTo(window.data(), QPoint(0, 0)), close->size())));
}

TEST_F(ResultsWindowOnX11, EveryCheckedComboDropsDownAndClosesAgain)
{
    for (const char* name : {"chkcboSession", "chkcboLevels", "chkcboGyms"})
        everyWay(name);
    // Age groups are offered for one level of a meet with age divisions.
    c<THLVcxCheckedCombo>("chkcboLevels")->ClickItem(0, Qt::NoModifier);
    everyWay("chkcboAges");
    // Team ids, for a team screen with a team column.
    auto* events = c<QComboBox>("cboEvents");
    events->setCurrentIndex(events->findText("Team"));
    c<QRadioButton>("rgrpDesignateItem0")->click();
    c<QRadioButton>("rgrpTeamItem0")->click();
    everyWay("chkcboTeamID");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
}

TEST_F(ResultsWindowOnX11, TheKeyboardReachesAndWorksTheFilters)
{
    auto* events = c<QComboBox>("cboEvents");
    auto* session = c<THLVcxCheckedCombo>("chkcboSession");
    auto* levels = c<THLVcxCheckedCombo>("chkcboLevels");
    QWidget* sessionField = session->findChild<QPushButton*>("chkcboSessionEdit");
    QWidget* levelsField = levels->findChild<QPushButton*>("chkcboLevelsEdit");
    ASSERT_NE(sessionField, nullptr);
    ASSERT_NE(levelsField, nullptr);
    // Tab from the event goes on to the filters below it.
    events->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events->hasFocus(); }, Patience));
    Key(window.data(), Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sessionField->hasFocus(); }, Patience))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");

    // F4 opens the list, Down and Up move between its rows, Space ticks.
    Key(window.data(), Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->DroppedDown(); }, Patience));
    EXPECT_EQ(QApplication::activePopupWidget(), session->DropDown());
    Key(window.data(), Qt::Key_Down);
    EXPECT_TRUE(QTest::qWaitFor([&] { return session->List()->currentRow() == 1; }, Patience));
    Key(window.data(), Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return session->Text() == "2"; }, Patience)) << session->Text().toStdString();
    Key(window.data(), Qt::Key_Up);
    EXPECT_TRUE(QTest::qWaitFor([&] { return session->List()->currentRow() == 0; }, Patience));
    Key(window.data(), Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return session->Text() == "1"; }, Patience)) << session->Text().toStdString();
    Key(window.data(), Qt::Key_F4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !session->DroppedDown(); }, Patience));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sessionField->hasFocus(); }, Patience));

    // Tab past the session filter's "Select All" to the level filter;
    // Alt+Down opens it, Escape closes it.
    Key(window.data(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return c<QWidget>("chkcboSessionSelectAll")->hasFocus(); }, Patience));
    Key(window.data(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return levelsField->hasFocus(); }, Patience))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    Key(window.data(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return levels->DroppedDown(); }, Patience));
    Key(window.data(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !levels->DroppedDown(); }, Patience));

    // Return on a field, or in the title, opens no filter and adds nothing.
    Key(window.data(), Qt::Key_Return);
    auto* title = c<QLineEdit>("EditTitle");
    title->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return title->hasFocus(); }, Patience));
    for (char letter : std::string("Finals"))
        Key(window.data(), letter);
    Key(window.data(), Qt::Key_Return);
    // One more key behind the Return: once the title has it, the Return has
    // been handled, and a popup it opened would have taken this key instead.
    Key(window.data(), '!');
    EXPECT_TRUE(QTest::qWaitFor([&] { return title->text() == QStringLiteral("Finals!"); }, Patience));
    for (THLVcxCheckedCombo* f : window->findChildren<THLVcxCheckedCombo*>())
        EXPECT_FALSE(f->DroppedDown()) << f->objectName().toStdString();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(window->QueueLines().isEmpty());
    EXPECT_EQ(title->text(), "Finals!");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
}

TEST_F(ResultsWindowOnX11, AStrayEscapeOrTheCloseBoxKeepsTheQueue)
{
    for (int i = 0; i < 7; ++i)
        c<QPushButton>("btnAdd")->click();
    ASSERT_EQ(window->QueueLines().size(), 7);
    // The second Escape of two, meant for a list already closed.
    auto* gyms = c<THLVcxCheckedCombo>("chkcboGyms");
    gyms->ShowDropDown();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gyms->DroppedDown(); }, Patience));
    Key(window.data(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gyms->DroppedDown(); }, Patience));
    answer = QMessageBox::No;
    Key(window.data(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() == 1; }, Patience));
    EXPECT_TRUE(boxes[0].contains("7 result screens")) << boxes[0].toStdString();
    test::WindowManagerClose(window.data());
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.size() == 2; }, Patience));
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->QueueLines().size(), 7);

    // While the screens cycle, the close box and Escape say Stop comes first.
    c<QPushButton>("btnStart")->click();
    ASSERT_TRUE(window->Timer1()->isActive());
    auto* status = c<QLabel>("lblStatus");
    test::WindowManagerClose(window.data());
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == TfrmResultsGraphic::StopFirstText(); }, Patience));
    c<QPushButton>("btnStop")->click();
    EXPECT_TRUE(status->text().isEmpty());
    c<QPushButton>("btnStart")->click();
    Key(window.data(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text() == TfrmResultsGraphic::StopFirstText(); }, Patience));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(boxes.size(), 2) << boxes.join(" / ").toStdString();
    c<QPushButton>("btnStop")->click();

    // Answered yes, the close box closes it.
    answer = QMessageBox::Yes;
    test::WindowManagerClose(window.data());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); }, Patience));
}

} // namespace
} // namespace orvane
