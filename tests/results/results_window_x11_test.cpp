// The "Display Results" window on a real X server: each of its five checked
// combos drops down with a mouse click and closes again with Escape or a
// click outside, after which the window takes clicks as before.
#include "database/database_version.h"
#include "database/meet_schema.h"
#include "database/sample_meet.h"
#include "platform/ui/message_box.h"
#include "results/ui/hlv_checked_combo.h"
#include "results/ui/results_graphic.h"
#include "support/temp_env.h"
#include "support/testdb.h"

#include <QApplication>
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

class ResultsWindowOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a real X server (run through tests/support/x11-run.sh)";
        ORVANE_REQUIRE_TESTDB();
        scratch = std::make_unique<test::ScratchDatabase>(QStringLiteral("rwx"));
        db = scratch->connect();
        ASSERT_NO_THROW(CreateMeetTables(db, DatabaseVersion));
        ASSERT_NO_THROW(LoadSampleMeet(db));
        previousHook = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes << r.caption + ": " + r.text;
            return QMessageBox::Ok;
        });
        ResultsWindowEnv env;
        env.meetDatabase = db;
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
    QPointer<TfrmResultsGraphic> window;
    QStringList boxes;
    MessageBoxHook previousHook;
};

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

} // namespace
} // namespace orvane
