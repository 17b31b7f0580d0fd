// The real program, twice, on one X server and one settings folder: the
// second copy says that Orvane is already running, brings the first to the
// front and ends; the first copy runs on, and ends when its window closes.
// The first copy has no server chosen yet, so it stands at "Manage Servers".
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <xcb/xcb.h>

namespace {

constexpr int Patience = 30000; // milliseconds; a busy machine may be slow

xcb_connection_t* Connection()
{
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_atom_t Atom(const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(Connection(), 0, std::uint16_t(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(Connection(), cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

std::optional<std::uint32_t> WindowPid(xcb_window_t window)
{
    const xcb_get_property_cookie_t cookie
        = xcb_get_property(Connection(), 0, window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(Connection(), cookie, nullptr);
    std::optional<std::uint32_t> pid;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<std::uint32_t*>(xcb_get_property_value(reply));
    free(reply);
    return pid;
}

// On the screen, and more than one of the toolkit's 1x1 helper windows.
bool Viewable(xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* reply
        = xcb_get_window_attributes_reply(Connection(), xcb_get_window_attributes(Connection(), window), nullptr);
    bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    free(reply);
    xcb_get_geometry_reply_t* geometry
        = xcb_get_geometry_reply(Connection(), xcb_get_geometry(Connection(), window), nullptr);
    viewable = viewable && geometry && geometry->width > 8 && geometry->height > 8;
    free(geometry);
    return viewable;
}

// The top-level windows on the screen, bottom first (the stacking order).
QList<xcb_window_t> Stack()
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(Connection())).data->root;
    xcb_query_tree_reply_t* reply = xcb_query_tree_reply(Connection(), xcb_query_tree(Connection(), root), nullptr);
    QList<xcb_window_t> windows;
    if (reply) {
        const xcb_window_t* children = xcb_query_tree_children(reply);
        for (int i = 0; i < xcb_query_tree_children_length(reply); ++i)
            if (Viewable(children[i]))
                windows << children[i];
    }
    free(reply);
    return windows;
}

// The topmost window of process `pid` that is on the screen.
std::optional<xcb_window_t> ShownWindowOf(qint64 pid)
{
    const QList<xcb_window_t> stack = Stack();
    for (auto it = stack.crbegin(); it != stack.crend(); ++it)
        if (WindowPid(*it) == std::uint32_t(pid))
            return *it;
    return std::nullopt;
}

// What a window manager sends when the operator clicks a window's close box.
void WindowManagerClose(xcb_window_t window)
{
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom("WM_PROTOCOLS");
    event.data.data32[0] = Atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(Connection(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(Connection());
}

class ProgramCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a real X server (run through tests/support/x11-run.sh)";
        ASSERT_TRUE(QDir(runtime.path()).exists() && QDir(config.path()).exists());
    }
    void TearDown() override
    {
        for (QProcess* copy : {&first, &second})
            if (copy->state() != QProcess::NotRunning) {
                copy->kill();
                copy->waitForFinished(Patience);
            }
    }
    void startCopy(QProcess& copy)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("ORVANE_RESTARTED_FROM"));
        copy.setProcessEnvironment(env);
        copy.setProcessChannelMode(QProcess::ForwardedChannels);
        copy.start(QStringLiteral(ORVANE_PROGRAM), {});
        ASSERT_TRUE(copy.waitForStarted(Patience));
    }
    std::optional<xcb_window_t> waitForWindow(QProcess& copy)
    {
        std::optional<xcb_window_t> window;
        (void)QTest::qWaitFor(
            [&] {
                window = ShownWindowOf(copy.processId());
                return window || copy.state() == QProcess::NotRunning;
            },
            Patience);
        return window;
    }
    bool waitForEnd(QProcess& copy)
    {
        return QTest::qWaitFor([&] { return copy.state() == QProcess::NotRunning; }, Patience);
    }

    QTemporaryDir runtime;
    QTemporaryDir config;
    QProcess first;
    QProcess second;
};

TEST_F(ProgramCopies, ASecondCopyBringsTheFirstToTheFrontAndEnds)
{
    startCopy(first);
    const std::optional<xcb_window_t> dialog = waitForWindow(first);
    ASSERT_TRUE(dialog) << "the first copy showed no window";
    // Something of the operator's covers the first copy.
    QWidget cover;
    cover.setWindowTitle(QStringLiteral("cover"));
    cover.setGeometry(0, 0, 1366, 768);
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover, Patience));
    const auto coverWindow = xcb_window_t(cover.winId());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Stack().indexOf(coverWindow) > Stack().indexOf(*dialog); }, Patience));

    startCopy(second);
    const std::optional<xcb_window_t> box = waitForWindow(second);
    ASSERT_TRUE(box) << "the second copy ended without a word";
    EXPECT_EQ(first.state(), QProcess::Running);
    // The first copy's window is in front of the cover again, the second
    // copy's message in front of everything.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Stack().indexOf(*dialog) > Stack().indexOf(coverWindow); }, Patience));
    EXPECT_EQ(Stack().constLast(), *box);

    WindowManagerClose(*box);
    ASSERT_TRUE(waitForEnd(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // Closing "Manage Servers" at the first start ends the first copy, and
    // the next copy runs.
    WindowManagerClose(*dialog);
    ASSERT_TRUE(waitForEnd(first));
    EXPECT_EQ(first.exitCode(), 0);
    startCopy(second);
    const std::optional<xcb_window_t> again = waitForWindow(second);
    ASSERT_TRUE(again);
    WindowManagerClose(*again);
    EXPECT_TRUE(waitForEnd(second));
}

} // namespace
