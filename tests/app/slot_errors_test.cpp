// Failures met by the window's timers and buttons, driven through their real
// connections: what a slot raises reaches the application's handler (here:
// the standard display, a box captioned with the program's name), what a
// slot handles itself stays there, and no exception crosses Qt's delivery
// (the test application fails a test when one does).
#include "main_window_fixture.h"

#include "platform/errors.h"
#include "platform/ui/app_exception.h"
#include "support/test_app.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace orvane;
using namespace orvane::test;

namespace {

struct Handled {
    QString sender;
    QString message;
    int code = 0;
};

class SlotErrorsTest : public MainWindowTest {
protected:
    void startScoring(const QString& file)
    {
        chooseFile(file);
        choose("cboSession1", QStringLiteral("A"));
        control<QPushButton>("btnScoreStart")->click();
        ASSERT_EQ(window->Scoring().State(), ScoringState::Running) << messages.join('\n').toStdString();
    }
    // The window's own connection to the meet server ends, as when the
    // server goes away.
    void killMeetConnection()
    {
        QSqlQuery id(meet->db);
        ASSERT_TRUE(id.exec(QStringLiteral("SELECT CONNECTION_ID()")) && id.next());
        QSqlDatabase admin = meet->scratch.connect();
        QSqlQuery kill(admin);
        ASSERT_TRUE(kill.exec(QStringLiteral("KILL CONNECTION %1").arg(id.value(0).toLongLong())));
    }
    void tickSoon(const char* timer) { control<QTimer>(timer)->setInterval(10); }

    QTemporaryDir dir;
};

TEST_F(SlotErrorsTest, FailuresOfTimersAndButtonsReachTheHandlerThroughTheirConnections)
{
    struct Case {
        const char* name;
        std::function<void()> drive;
        // What the handler gets: the sender, the message's start, the
        // error code; no sender when the slot handles the failure itself.
        const char* sender;
        QString message;
        int code;
        // The box shown (caption: start of the text).
        QString box;
    };
    const QString app = QCoreApplication::applicationName();
    const Case cases[] = {
        {"poller tick, the meet database gone",
            [this] {
                startScoring(dir.filePath(QStringLiteral("board.txt")));
                killMeetConnection();
                tickSoon("Timer1");
            },
            "Timer1", QString(), DatabaseError::ConnectionLost, app + QStringLiteral(": ")},
        {"whole-image tick, the output file cannot be written",
            [this] {
                startScoring(dir.filePath(QStringLiteral("missing/board.txt")));
                tickSoon("Timer2");
            },
            nullptr, QString(), 0, QStringLiteral("Output File Error: Cannot ")},
        {"Manage Servers, the server refuses",
            [this] {
                script.onConnect
                    = [] { throw DatabaseError(QStringLiteral("Access denied for user 'app'"), 0, "1045"); };
                control<QPushButton>("dxbtnLocateServer")->click();
            },
            "dxbtnLocateServer", QStringLiteral("Access denied for user 'app'"), 0,
            app + QStringLiteral(": Access denied for user 'app'")},
    };
    const int before = testApp().ExceptionsThroughDelivery();
    for (const Case& c : cases) {
        messages.clear();
        QList<Handled> handled;
        // The program's handler without a server link: the standard display.
        ScopedSlotExceptionHandler handler([&](QObject* sender, std::exception_ptr e) {
            Handled h {sender ? sender->objectName() : QString(), ExceptionMessage(e)};
            try {
                std::rethrow_exception(e);
            } catch (const DatabaseError& error) {
                h.code = error.code();
            } catch (...) {
            }
            handled << h;
            OrvaneApplication::HandOver(sender, e, {});
        });
        start();
        ASSERT_FALSE(window->Closing()) << c.name;
        c.drive();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }, 20000)) << c.name;
        if (c.sender) {
            ASSERT_FALSE(handled.isEmpty()) << c.name;
            EXPECT_EQ(handled[0].sender, QString::fromLatin1(c.sender)) << c.name;
            EXPECT_TRUE(handled[0].message.startsWith(c.message)) << c.name << ": " << handled[0].message.toStdString();
            EXPECT_EQ(handled[0].code, c.code) << c.name;
            EXPECT_EQ(messages[0], app + QStringLiteral(": ") + handled[0].message) << c.name;
        } else {
            EXPECT_TRUE(handled.isEmpty()) << c.name << ": " << handled[0].message.toStdString();
            EXPECT_EQ(control<QLabel>("lblStatus")->text(), QStringLiteral("FAILED")) << c.name;
        }
        EXPECT_TRUE(messages[0].startsWith(c.box)) << c.name << ": " << messages[0].toStdString();
        window.reset();
    }
    EXPECT_EQ(testApp().ExceptionsThroughDelivery(), before);
}

} // namespace
