/*
 * Drives the main window's dialogs through the MainWindowTest fixture: Setup, About, Output Status
 * and Select File. A modal dialog blocks the click that opens it, so OnModal has to queue its work
 * before that click. The work then runs inside the dialog's own event loop and has to close the
 * dialog, or the test would hang. Select File does not open a real file dialog: the test replaces
 * runSaveDialog with a function that records each request and returns the answer the test chose.
 */
#include "main_window_fixture.h"

#include "app/ov_about.h"
#include "app/setup_units.h"
#include "display/generator_settings.h"
#include "display/ui/output_status_window.h"
#include "platform/secret_store.h"
#include "platform/version_info.h"

#include <QApplication>
#include <QSpinBox>
#include <QUdpSocket>

using namespace orvane;
using namespace orvane::test;

namespace {

// Runs `work` on the modal dialog of type D as soon as it is shown.
template<typename D> void OnModal(std::function<void(D&)> work)
{
    // A zero-delay timer fires only once an event loop runs. Here that loop is the modal dialog's,
    // started by the click that follows.
    QTimer::singleShot(0, qApp, [work] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        // When the dialog is missing or of the wrong type, the test records a failure and closes
        // whatever modal widget is up, so the test can still end.
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        work(*dialog);
    });
}

// Looks up a dialog's control by its object name. A missing control is recorded as a failure, but
// the null pointer is still returned to the caller.
template<typename W> W* In(QWidget& dialog, const char* name)
{
    W* w = dialog.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

class MainWindowDialogsTest : public MainWindowTest {
protected:
    // Runs Setup with `port` and a UDP target of 127.0.0.1:`udpPort`.
    void runSetup(const char* port, quint16 udpPort, int interval = 60)
    {
        OnModal<TfrmSetupUnits>([port, udpPort, interval](TfrmSetupUnits& d) {
            auto* box = In<QComboBox>(d, "cboCOMPort");
            // findText needs the exact text. A port that is not listed gives -1, which leaves the
            // box with no selection.
            box->setCurrentIndex(box->findText(QString::fromLatin1(port)));
            In<QLineEdit>(d, "EditIP")->setText(QStringLiteral("127.0.0.1"));
            In<QLineEdit>(d, "EditPort")->setText(QString::number(udpPort));
            In<QSpinBox>(d, "EditRefreshMin")->setValue(interval);
            In<QLineEdit>(d, "EditPassword")->setText(QStringLiteral("hidden-pw"));
            // Closing the dialog is enough for the window to take the values, as the checks after
            // each runSetup show.
            d.close();
        });
        control<QPushButton>("dxbtnSetupUnits")->click();
    }
};

} // namespace

TEST_F(MainWindowDialogsTest, ButtonsCarryTheirCaptions)
{
    start();
    const std::pair<const char*, const char*> buttons[] = {{"Button1", "Output Status"}, {"dxbtnSetupUnits", "Setup"},
        {"dxbtnAbout", "About Orvane"}, {"btnSelectFile", "Select File"}};
    for (const auto& [name, text] : buttons)
        EXPECT_EQ(control<QPushButton>(name)->text(), QString::fromLatin1(text)) << name;
}

TEST_F(MainWindowDialogsTest, SetupWithUdpConnectsTheDisplayClientToTheNewTarget)
{
    start();
    QUdpSocket board;
    // Port 0 lets the system pick a free port, which the test then reads back through localPort.
    ASSERT_TRUE(board.bind(QHostAddress::LocalHost, 0));
    runSetup("UDP", board.localPort(), 9);

    const GeneratorSettings& s = window->Settings();
    EXPECT_EQ(s.ComPort, QStringLiteral("UDP"));
    EXPECT_EQ(s.IPAddr, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.UDPPort, QString::number(board.localPort()));
    EXPECT_EQ(s.Interval, 9);
    // The new interval reaches the window's current choices as well as its stored settings.
    EXPECT_EQ(window->Choices().Interval, 9); // the next score uses it
    EXPECT_EQ(s.MySQLPass, QStringLiteral("hidden-pw"));
    EXPECT_EQ(window->Display().link.ComPortName, QStringLiteral("UDP"));
    ASSERT_TRUE(window->Display().link.UdpClientConnected());
    EXPECT_EQ(window->Display().link.SendToDisplay("board"), DeviceSuccess);
    // Waits up to ten seconds for the datagram that SendToDisplay sent to the bound socket.
    ASSERT_TRUE(board.waitForReadyRead(10000));
    QByteArray datagram(static_cast<qsizetype>(board.pendingDatagramSize()), '\0');
    board.readDatagram(datagram.data(), datagram.size());
    EXPECT_EQ(datagram, QByteArray("board"));

    const RegistryIniFile key(ProgramKey);
    // The password given in Setup must not appear as plain text in the program settings file.
    EXPECT_FALSE(readFileBytes(key.FileName()).contains("hidden-pw"));

    // With a serial port the client stays disconnected.
    runSetup("COM3", board.localPort());
    EXPECT_EQ(window->Display().link.ComPortName, QStringLiteral("COM3"));
    EXPECT_EQ(window->Display().link.PortBaseAddr, 1000);
    EXPECT_FALSE(window->Display().link.UdpClientConnected());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(MainWindowDialogsTest, AboutShowsModallyAndCloses)
{
    start();
    QString version;
    OnModal<TfrmAbout>([&version](TfrmAbout& d) {
        version = In<QLabel>(d, "lblVersion")->text();
        In<QPushButton>(d, "btnOK")->click();
    });
    control<QPushButton>("dxbtnAbout")->click();
    EXPECT_EQ(version, QStringLiteral("Version ") + ProductVersion());
    // After the dialog returns, no TfrmAbout is left as a child of the window.
    EXPECT_EQ(window->findChildren<TfrmAbout*>().size(), 0); // freed on return
}

TEST_F(MainWindowDialogsTest, OutputStatusOpensOneWindow)
{
    start();
    control<QPushButton>("Button1")->click();
    // QPointer becomes null if the window is deleted, so the checks below show that closing it
    // only hides it and that the second click shows the same object again.
    QPointer<TfrmOutputStatus> first = window->OutputStatus();
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    first->close();
    control<QPushButton>("Button1")->click();
    EXPECT_EQ(window->OutputStatus(), first.data());
    EXPECT_TRUE(first->isVisible());
}

TEST_F(MainWindowDialogsTest, SelectFileOffersTheOutputsFileKind)
{
    start();
    struct Case {
        const char* radio;
        bool fileControls;
        bool stxEtx;
        const char* suffix;
        const char* filter;
    };
    const Case cases[] = {
        {"rdoFile", true, true, "txt", "Text Files|*.TXT"},
        {"rdoXML", true, false, "xml", "XML Files|*.XML"},
        {"rdoBarco", false, false, "", ""},
        {"rdoXpression", false, false, "", ""},
    };
    for (const Case& c : cases) {
        control<QRadioButton>(c.radio)->click();
        for (const char* name : {"btnSelectFile", "lblFileName", "lblStatus"})
            EXPECT_EQ(!control(name)->isHidden(), c.fileControls) << c.radio << " " << name;
        EXPECT_EQ(!control("chkSTXETX")->isHidden(), c.stxEtx) << c.radio;
    }

    control<QRadioButton>("rdoXML")->click();
    std::vector<TfrmOVMain::SaveFileRequest> requests;
    // Returning an empty optional stands for Cancel in the replaced save dialog, as answer.reset()
    // does below.
    std::optional<QString> answer = QStringLiteral("/tmp/board.xml");
    window->runSaveDialog = [&](const TfrmOVMain::SaveFileRequest& r) {
        requests.push_back(r);
        return answer;
    };
    control<QPushButton>("btnSelectFile")->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].defaultSuffix, QStringLiteral("xml"));
    EXPECT_EQ(requests[0].filter, QStringLiteral("XML Files|*.XML"));
    EXPECT_EQ(control<QLabel>("lblFileName")->text(), QStringLiteral("/tmp/board.xml"));
    EXPECT_EQ(window->Display().generator.OutputFileName, QStringLiteral("/tmp/board.xml"));

    // Cancel changes nothing; the next dialog is preset with the name.
    control<QRadioButton>("rdoFile")->click();
    answer.reset();
    control<QPushButton>("btnSelectFile")->click();
    ASSERT_EQ(requests.size(), 2u);
    // The request made after a Cancel is preset with the file chosen earlier, while its filter
    // follows the newly chosen output kind.
    EXPECT_EQ(requests[1].fileName, QStringLiteral("/tmp/board.xml"));
    EXPECT_EQ(requests[1].filter, QStringLiteral("Text Files|*.TXT"));
    EXPECT_EQ(control<QLabel>("lblFileName")->text(), QStringLiteral("/tmp/board.xml"));

    // Closing the window writes the chosen output file name to the Options section of the program
    // settings.
    window->close();
    EXPECT_EQ(IniFile(ProgramKey).ReadString(QStringLiteral("Options"), QStringLiteral("OutputFileName")),
        QStringLiteral("/tmp/board.xml"));
}
