// The main window's "Results" button and the one results window it keeps.
#include "main_window_fixture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace orvane::test {
namespace {

// The Results button makes the results window on the first press, brings back the same one later,
// keeps it on the main window's meet, and makes a new one once it has closed.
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
    // The events box follows the meet: the first meet shows Men, the second Women.
    EXPECT_EQ(results->findChild<QComboBox*>(QStringLiteral("dblcboEvents"))->currentText(), "Men");

    control<QPushButton>("dxbtnDisplayResults")->click();
    EXPECT_EQ(window->ResultsWindow(), results);
    // A second press returns the same pointer and leaves exactly one results window among the main
    // window's children.
    EXPECT_EQ(window->findChildren<TfrmResultsGraphic*>().size(), 1);

    choose("dblcboMeets", QStringLiteral("Spring Open"));
    EXPECT_EQ(meet1->currentText(), "Spring Open");
    EXPECT_EQ(results->findChild<QComboBox*>(QStringLiteral("dblcboEvents"))->currentText(), "Women");

    results->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
    // Closing deletes the window later; the deferred deletes must run before ResultsWindow() can
    // report null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->ResultsWindow(), nullptr);
    control<QPushButton>("dxbtnDisplayResults")->click();
    EXPECT_NE(window->ResultsWindow(), nullptr); // a new one
}

// Changing the server needs the results window closed: a running cycle refuses with a warning, a
// stopped one closes and the change goes on.
TEST_F(MainWindowTest, ManageServersClosesTheResultsWindowUnlessItsScreensCycle)
{
    start();
    control<QPushButton>("dxbtnDisplayResults")->click();
    // A QPointer, so the test can see the window deleted once the server change closes it.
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
    // The refusal comes before the script is asked anything, so SelectServer is never called.
    EXPECT_FALSE(script.calls.contains("SelectServer"));
    ASSERT_FALSE(results.isNull());
    EXPECT_TRUE(results->isVisible());
    EXPECT_TRUE(results->Cycle().Running());

    // Stopped: asked to close, it closes, and the server change goes on.
    results->findChild<QPushButton*>(QStringLiteral("btnStop"))->click();
    messages.clear();
    // Messages are cleared first so only what this second attempt shows is checked.
    control<QPushButton>("dxbtnLocateServer")->click();
    // (Closing blanks the leader boards; sending them fails here without a port.)
    for (const QString& m : messages)
        EXPECT_FALSE(m.startsWith("Open Window Warning")) << m.toStdString();
    // Deleted, not just hidden: the QPointer is null and the main window no longer holds it.
    EXPECT_TRUE(results.isNull());
    EXPECT_EQ(window->ResultsWindow(), nullptr);
    EXPECT_TRUE(script.calls.contains("SelectServer"));
}

// Closing the main window ends the program. While scores or result screens
// go out it asks once first (default No), naming what runs; closed, it takes
// the results window with it, its cycle stopped.
TEST_F(MainWindowTest, ClosingTheMainWindowAsksWhileBoardsRunAndEndsWithTheResultsWindow)
{
    // A case says what runs when closing, and the caption and text of the one question expected.
    struct Case {
        const char* name;
        bool scoring;
        bool cycling;
        const char* question; // caption and text; none when nothing runs
    };
    const Case cases[] = {
        {"scoring", true, false, "Orvane: Scoring is running. Stop it and close Orvane?"},
        {"result screens", false, true, "Orvane: The results cycle is running. Stop it and close Orvane?"},
        {"both", true, true, "Orvane: Scoring and the results cycle are running. Stop them and close Orvane?"},
        {"neither", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new window with an empty script and termination count, so
        // earlier closes do not count.
        window.reset();
        script = {};
        terminations = 0;
        start();
        control<QPushButton>("dxbtnDisplayResults")->click();
        QPointer<TfrmResultsGraphic> results = window->ResultsWindow();
        ASSERT_NE(results, nullptr);
        results->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
        if (c.cycling)
            results->findChild<QPushButton*>(QStringLiteral("btnStart"))->click();
        if (c.scoring)
            control<QPushButton>("btnScoreStart")->click();
        ASSERT_EQ(results->Cycle().Running(), c.cycling);
        ASSERT_EQ(window->Scoring().State() != ScoringState::Stopped, c.scoring);

        QMessageBox::StandardButton answer = QMessageBox::No;
        QList<MessageBoxRequest> asked;
        // Other boxes (the Vireon port that is not there) are not questions.
        SetMessageBoxHook([&](const MessageBoxRequest& r) {
            if (r.buttons == QMessageBox::Ok)
                return QMessageBox::Ok;
            asked << r;
            return answer;
        });
        if (c.scoring || c.cycling) {
            // Answered No, the close is refused and scoring, the cycle and the program all go on.
            EXPECT_FALSE(window->close());
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ((asked[0].caption + ": " + asked[0].text).toStdString(), c.question);
            EXPECT_EQ(asked[0].defaultButton, QMessageBox::No);
            EXPECT_EQ(asked[0].buttons, QMessageBox::Yes | QMessageBox::No);
            // "No" leaves everything going.
            EXPECT_TRUE(window->isVisible());
            ASSERT_FALSE(results.isNull());
            EXPECT_EQ(results->Cycle().Running(), c.cycling);
            EXPECT_EQ(window->Scoring().State() != ScoringState::Stopped, c.scoring);
            EXPECT_EQ(terminations, 0);
            // The next close is answered Yes, asked once more, which makes two questions in all
            // for these cases.
            answer = QMessageBox::Yes;
        }
        // With nothing running no question is asked and the close goes through at once.
        EXPECT_TRUE(window->close());
        EXPECT_EQ(asked.size(), c.scoring || c.cycling ? 2 : 0);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(results.isNull());
        // Closed, the program stops scoring, both timers and the results window, and ends exactly
        // once.
        EXPECT_EQ(window->Scoring().State(), ScoringState::Stopped);
        EXPECT_FALSE(control<QTimer>("Timer1")->isActive());
        EXPECT_FALSE(control<QTimer>("Timer2")->isActive());
        EXPECT_EQ(terminations, 1);
        // The question hook captures locals that end with this pass, so a hook recording each box
        // as caption and text and answering Ok is set before they go.
        SetMessageBoxHook([this](const MessageBoxRequest& r) {
            messages << r.caption + QStringLiteral(": ") + r.text;
            return QMessageBox::Ok;
        });
    }
}

} // namespace
} // namespace orvane::test
