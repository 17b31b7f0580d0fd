// The main window's "Results" button and the one results window it keeps.
#include "main_window_fixture.h"

#include <QCoreApplication>
#include <QEvent>

namespace orvane::test {
namespace {

TEST_F(MainWindowTest, ResultsOpensOneWindowThatFollowsTheMeetAndBlocksAServerChange)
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

    control<QPushButton>("dxbtnLocateServer")->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Open Window Warning:"));
    EXPECT_FALSE(script.calls.contains("SelectServer"));

    results->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->ResultsWindow(), nullptr);
    control<QPushButton>("dxbtnLocateServer")->click();
    EXPECT_TRUE(script.calls.contains("SelectServer"));
}

} // namespace
} // namespace orvane::test
