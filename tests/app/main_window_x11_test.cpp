// The main window on a real X server: the window system's close request
// (what the close box sends) ends the program's event loop, also while the
// results window is open and cycles its screens.
#include "main_window_fixture.h"
#include "support/window_manager.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

namespace orvane::test {
namespace {

constexpr int Patience = 20000; // milliseconds; a busy machine may be slow

void Click(QWidget* widget)
{
    QWidget* top = widget->window();
    QTest::mouseClick(
        top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, widget->rect().center()));
}

TEST_F(MainWindowTest, TheCloseBoxEndsTheProgramWithTheCyclingResultsWindow)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs a real X server (run through tests/support/x11-run.sh)";
    // The program's own way to end: the event loop's quit.
    adjustOptions = [](MainWindowOptions& options) { options.requestTermination = {}; };
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), Patience));
    Click(control<QPushButton>("dxbtnLocateServer")->parentWidget()->findChild<QPushButton*>("dxbtnDisplayResults"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->ResultsWindow() != nullptr; }, Patience));
    QPointer<TfrmResultsGraphic> results = window->ResultsWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(results.data(), Patience));
    Click(results->findChild<QPushButton*>(QStringLiteral("btnAdd")));
    Click(results->findChild<QPushButton*>(QStringLiteral("btnStart")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return results->Cycle().Running(); }, Patience));

    QStringList questions;
    SetMessageBoxHook([&](const MessageBoxRequest& r) {
        if (r.buttons == QMessageBox::Ok)
            return QMessageBox::Ok;
        questions << r.text;
        return QMessageBox::Yes;
    });
    bool gaveUp = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        gaveUp = true;
        QCoreApplication::exit(1); // not quit(): a window that refuses to close would hold that

    });
    watchdog.start(Patience);
    WindowManagerClose(window.get());
    QApplication::exec();

    EXPECT_FALSE(gaveUp) << "the event loop went on after the main window was closed";
    EXPECT_EQ(questions, QStringList {"The results cycle is running. Stop it and close Orvane?"});
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(results.isNull());
}

} // namespace
} // namespace orvane::test
