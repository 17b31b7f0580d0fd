// What the main window's status bar tells the operator.
#include "display/generator_settings.h"
#include "main_window_fixture.h"
#include "platform/secret_store.h"

#include <QDir>

#include <QStatusBar>
#include <QTest>
#include <QUdpSocket>

using namespace orvane;
using namespace orvane::test;

// Another program holds the now-up port: the status bar says so until the
// port is free and the feed listens on it.
TEST_F(MainWindowTest, ANowUpPortThatCannotBeBoundShowsInTheStatusBarUntilBound)
{
    auto holder = std::make_unique<QUdpSocket>();
    ASSERT_TRUE(holder->bind(QHostAddress(QHostAddress::LocalHost), 0, QAbstractSocket::DontShareAddress));
    const quint16 port = holder->localPort();
    adjustOptions = [port](MainWindowOptions& options) {
        options.feeds.xmlPort = port;
        options.feeds.retryIntervalMs = 50;
    };
    start();
    ASSERT_FALSE(window->Closing());
    QStatusBar* bar = window->statusBar();
    EXPECT_FALSE(window->Feeds().RtcUdpServer1->isListening());
    EXPECT_TRUE(bar->currentMessage().contains(QStringLiteral("UDP port %1").arg(port)))
        << bar->currentMessage().toStdString();
    EXPECT_TRUE(bar->currentMessage().contains(QStringLiteral("Now-up feed 1"))) << bar->currentMessage().toStdString();

    holder.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Feeds().RtcUdpServer1->isListening(); }, 30000));
    EXPECT_TRUE(bar->currentMessage().isEmpty()) << bar->currentMessage().toStdString();
}

// A password file that is a folder stops nothing that needs no password: the
// program starts, and the status line and a box say what is wrong with it.
TEST_F(MainWindowTest, APasswordFileThatCannotBeReadStopsNothingAndIsNamed)
{
    for (const QString& key : {ProgramKey, FamilyKey}) {
        SCOPED_TRACE(key.toStdString());
        messages.clear();
        const QString path = SecretStore(RegistryIniFile(key)).FileName();
        ASSERT_TRUE(QDir().mkpath(path));
        start();
        EXPECT_FALSE(window->Closing());
        EXPECT_EQ(terminations, 0);
        const QString problem = QStringLiteral("The password file %1 is a folder, not a file.").arg(path);
        EXPECT_TRUE(messages.filter(problem).size() == 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(window->statusBar()->currentMessage().contains(problem))
            << window->statusBar()->currentMessage().toStdString();
        window.reset();
        ASSERT_TRUE(QDir(path).removeRecursively());
    }
}

// After a restart the note stands at the right of the status line; a failure's
// message beside it is still read whole, at the smaller screen size too.
TEST_F(MainWindowTest, TheRestartNoteLeavesTheStatusLineItsRoom)
{
    RestartNote note;
    note.lostAt = QDateTime::currentDateTimeUtc();
    note.server = QStringLiteral("Main");
    note.resumeScoring = true; // the note then tells how scoring went on too
    {
        RegistryIniFile key(ProgramKey);
        SaveRestartNote(key, note);
    }
    start();
    ASSERT_FALSE(window->Closing());
    window->resize(1258, 650); // the window on a 1280x720 screen
    DeviceLink& link = window->Display().link;
    link.ComPortName = QStringLiteral("COM1");
    link.Serial().SetDevicePath(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0"));
    link.ShowOutputError(QStringLiteral("Error sending event score"), DevicePortOpenError);
    auto* restart = control<QLabel>("lblRestart");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return restart->isVisible() && restart->text().contains(QStringLiteral("scoring")); }, 10000))
        << restart->text().toStdString();
    QCoreApplication::processEvents();
    QStatusBar* bar = window->statusBar();
    const QString message = bar->currentMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("Error opening COM port: COM1 (/dev/ttyUSB0)")))
        << message.toStdString();
    EXPECT_LE(bar->fontMetrics().horizontalAdvance(message), restart->geometry().left() - 8)
        << "the message is cut by the restart note: " << restart->text().toStdString();
    EXPECT_TRUE(restart->text().startsWith(QStringLiteral("Restarted at ")));
}
