// The main window's "Results" button and the one results window it keeps.
#include "main_window_fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace orvane::test {
namespace {

TEST_F(MainWindowTest, ResultsOpensOneWindowThatFollowsTheMeet)
{
    start();
    ASSERT_EQ(window->ResultsWindow(), nullptr);
    control<QPushButton>("dxbtnDisplayResults")->click();
    TfrmResultsGraphic* results = window->ResultsWindow();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->isVisible());
    auto* meet1 = results->findChild<QComboBox*>(QStringLiteral("dblcboMeet1"));
    ASSERT_NE(meet1, nullptr);
    EXPECT_EQ(meet1->currentText(), "Winter Cup"); // the host's last meet
    EXPECT_EQ(results->findChild<QComboBox*>(QStringLiteral("dblcboEvents"))->currentText(), "Men");

    control<QPushButton>("dxbtnDisplayResults")->click();
    EXPECT_EQ(window->ResultsWindow(), results);
    EXPECT_EQ(window->findChildren<TfrmResultsGraphic*>().size(), 1);

    choose("dblcboMeets", QStringLiteral("Spring Open"));
    EXPECT_EQ(meet1->currentText(), "Spring Open");
    EXPECT_EQ(results->findChild<QComboBox*>(QStringLiteral("dblcboEvents"))->currentText(), "Women");

    results->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->ResultsWindow(), nullptr);
    control<QPushButton>("dxbtnDisplayResults")->click();
    EXPECT_NE(window->ResultsWindow(), nullptr); // a new one
}

TEST_F(MainWindowTest, ManageServersClosesTheResultsWindowUnlessItsScreensCycle)
{
    start();
    control<QPushButton>("dxbtnDisplayResults")->click();
    QPointer<TfrmResultsGraphic> results = window->ResultsWindow();
    ASSERT_NE(results, nullptr);
    results->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
    results->findChild<QPushButton*>(QStringLiteral("btnStart"))->click();
    ASSERT_TRUE(results->Cycle().Running());

    // Running: the results window refuses, and the server stays.
    control<QPushButton>("dxbtnLocateServer")->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
        "Open Window Warning: All windows must be closed before the server can be changed.\r\r"
        "The results window is showing its screens: press Stop in the results window first, then try again.");
    EXPECT_FALSE(script.calls.contains("SelectServer"));
    ASSERT_FALSE(results.isNull());
    EXPECT_TRUE(results->isVisible());
    EXPECT_TRUE(results->Cycle().Running());

    // Stopped: asked to close, it closes, and the server change goes on.
    results->findChild<QPushButton*>(QStringLiteral("btnStop"))->click();
    messages.clear();
    control<QPushButton>("dxbtnLocateServer")->click();
    // (Closing blanks the leader boards; sending them fails here without a port.)
    for (const QString& m : messages)
        EXPECT_FALSE(m.startsWith("Open Window Warning")) << m.toStdString();
    EXPECT_TRUE(results.isNull());
    EXPECT_EQ(window->ResultsWindow(), nullptr);
    EXPECT_TRUE(script.calls.contains("SelectServer"));
}

} // namespace
} // namespace orvane::test
