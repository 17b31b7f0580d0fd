// The main window on a real X server: the window system's close request
// (what the close box sends) ends the program's event loop, also while the
// results window is open and cycles its screens.
#include "main_window_fixture.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>
#include <cstring>
#include <xcb/xcb.h>

namespace orvane::test {
namespace {

constexpr int Patience = 20000; // milliseconds; a busy machine may be slow

xcb_atom_t Atom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// What a window manager sends when the operator clicks a window's close box.
void WindowManagerClose(QWidget* window)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* connection = x11->connection();
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = Atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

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
    EXPECT_EQ(questions, QStringList {"Scoring is running. Stop it and close Orvane?"});
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(results.isNull());
}

} // namespace
} // namespace orvane::test
