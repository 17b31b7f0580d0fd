/*
 * Tests the Setup dialog and the About dialog as real widgets: what the Setup dialog shows for
 * given settings, how changing the interface or base address closes the link's serial port, what
 * each way of closing writes to the program's settings file and secret store, how its edits refuse
 * bad ports, addresses and display times, and whether every field fits. The fixture builds a fresh
 * dialog from the shared settings, the program key and the display context's link. Tests find
 * controls by object name and read saved options back from the ini file. Tests that open several
 * dialogs reset the old one before each new open().
 */
#include "app/ov_about.h"
#include "app/setup_units.h"
#include "display/generator_settings.h"
#include "platform/registry_ini.h"
#include "platform/secret_store.h"
#include "platform/ui/message_box.h"
#include "platform/version_info.h"
#include "support/device_link_state.h"
#include "support/layout_check.h"
#include "support/temp_env.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace orvane;
using namespace orvane::test;

namespace {

// Members are built in declaration order, so home exists before key is made, and dialog, declared
// last, is destroyed before the link and pseudo-terminal it was given.
class SetupDialogTest : public ::testing::Test {
protected:
    void open()
    {
        // Assigning destroys any dialog already open, and the new one reads settings as they stand
        // now, so a test sets settings before calling open().
        dialog = std::make_unique<TfrmSetupUnits>(settings, key, dc.link);
        dialog->show();
    }
    template<typename W = QWidget> W* control(const char* name)
    {
        // A missing control records a failure without stopping the test, and the null pointer is
        // still returned.
        W* w = dialog->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The checked item of a radio group, -1 for none.
    int checked(const char* group)
    {
        // Items are looked up by the name pattern "<group>Item<i>" for i from 0 to the button
        // count minus one, e.g. rgrpAddrItem0 and rgrpAddrItem1, so the group's buttons must be
        // numbered from 0 without gaps; the first checked index wins.
        const auto buttons = control<QGroupBox>(group)->findChildren<QRadioButton*>();
        for (int i = 0; i < buttons.size(); ++i)
            if (control<QRadioButton>(QStringLiteral("%1Item%2").arg(QLatin1String(group)).arg(i).toLatin1())
                    ->isChecked())
                return i;
        return -1;
    }
    QString option(const char* name)
    {
        // The "<absent>" default tells a key never written apart from one written empty, as the
        // UDPPort check relies on.
        return IniFile::FromFile(key.FileName()).ReadString(OptionsSection, QString::fromLatin1(name), QStringLiteral("<absent>"));
    }
    // Opens COM1 on a pseudo-terminal so there is a port to close.
    void openSerialPort()
    {
        ASSERT_TRUE(pty.isOpen());
        // COM1 is mapped to the pseudo-terminal's slave device, so OpenPort opens a real file
        // descriptor.
        dc.link.Serial().SetDevicePath(QStringLiteral("COM1"), pty.slavePath());
        dc.link.ComPortName = QStringLiteral("COM1");
        dc.link.PortBaseAddr = 1016;
        ASSERT_EQ(dc.link.OpenPort(), DeviceSuccess);
        // A PortHandle of -1 means closed; the tests below check for that after a change.
        ASSERT_GE(dc.link.PortHandle, 0);
    }

    ScopedConfigHome home;
    TestDisplayContext dc;
    PseudoTerminal pty;
    RegistryIniFile key {ProgramKey};
    GeneratorSettings settings;
    std::unique_ptr<TfrmSetupUnits> dialog;
};

} // namespace

TEST_F(SetupDialogTest, ShowsTheWindowsSettings)
{
    // portIndex is the expected combo index and addrItem the expected base address radio item,
    // each -1 when the value has no entry.
    struct Case {
        const char* port;
        int baseAddr;
        int nameFormat;
        int team;
        int portIndex;
        int addrItem;
        bool udpFields;
    };
    // "udp" in lower case still selects item 4 and enables the UDP fields; COM9 has no entry (-1),
    // and base address 1, name format 9 and team 7 match no item, so their groups show nothing
    // checked.
    const Case cases[] = {
        {"COM2", 760, 0, 0, 1, 1, false},
        {"udp", 1016, 3, 2, 4, 0, true},
        {"COM9", 1, 9, 7, -1, -1, false},
    };
    for (const Case& c : cases) {
        settings.ComPort = QString::fromLatin1(c.port);
        settings.BaseAddr = c.baseAddr;
        settings.NameFormat = c.nameFormat;
        settings.NCAATeam = c.team;
        // The spin box clamps this to its minimum, which is why EditRefreshMin shows 1 below.
        settings.Interval = 0; // below the spin edit's limit
        settings.IntervalMax = 500;
        settings.CycleRate = 30;
        settings.MySQLPass = QStringLiteral("pw");
        open();
        EXPECT_EQ(control<QComboBox>("cboCOMPort")->currentIndex(), c.portIndex) << c.port;
        EXPECT_EQ(checked("rgrpAddr"), c.addrItem) << c.port;
        EXPECT_EQ(checked("rgrpNameFormat"), c.nameFormat <= 3 ? c.nameFormat : -1) << c.port;
        EXPECT_EQ(checked("rgrpTeam"), c.team <= 2 ? c.team : -1) << c.port;
        EXPECT_EQ(control("rgrpAddr")->isEnabled(), !c.udpFields) << c.port;
        EXPECT_EQ(control("EditPort")->isEnabled(), c.udpFields) << c.port;
        EXPECT_EQ(control("EditIP")->isEnabled(), c.udpFields) << c.port;
        EXPECT_EQ(control<QSpinBox>("EditRefreshMin")->value(), 1);
        EXPECT_EQ(control<QSpinBox>("EditRefreshMax")->value(), 500);
        EXPECT_EQ(control<QSpinBox>("EditCycleRate")->value(), 30);
        // These cases never set the UDP port or IP address, so the values shown come from the
        // settings as constructed.
        EXPECT_EQ(control<QLineEdit>("EditPort")->text(), QStringLiteral("12345"));
        EXPECT_EQ(control<QLineEdit>("EditIP")->text(), QStringLiteral("255.255.255.255"));
        EXPECT_EQ(control<QLineEdit>("EditPassword")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(control<QLineEdit>("EditPassword")->text(), QStringLiteral("pw"));
        // Resetting here makes the next case's open() build its dialog from scratch rather than
        // reuse widgets already changed.
        dialog.reset();
    }
    open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Setup"));
    // The design's 521 x 356, larger where the font in use needs it.
    EXPECT_GE(dialog->width(), 521);
    EXPECT_GE(dialog->height(), 356);
}

TEST_F(SetupDialogTest, ChangingThePortOrBaseAddressClosesTheSerialPort)
{
    struct Case {
        const char* port;
        int addrItem; // expected after the change
        bool udpFields;
    };
    // Every change closes the port, even a change to UDP or back to COM1, so the loop opens it
    // again before each case.
    const Case cases[] = {{"COM3", 2, false}, {"UDP", 2, true}, {"COM1", 0, false}, {"COM4", 3, false}};
    open();
    for (const Case& c : cases) {
        openSerialPort();
        auto* box = control<QComboBox>("cboCOMPort");
        box->setCurrentIndex(box->findText(QString::fromLatin1(c.port)));
        EXPECT_EQ(dc.link.PortHandle, -1) << c.port;
        EXPECT_EQ(checked("rgrpAddr"), c.addrItem) << c.port;
        EXPECT_EQ(control("rgrpAddr")->isEnabled(), !c.udpFields) << c.port;
        EXPECT_EQ(control("EditPort")->isEnabled(), c.udpFields) << c.port;
    }
    openSerialPort();
    // A new base address alone closes the port too, without any change of interface.
    control<QRadioButton>("rgrpAddrItem1")->click();
    EXPECT_EQ(dc.link.PortHandle, -1);
    // The closed port can be opened again, as the next send does.
    EXPECT_EQ(dc.link.OpenPort(), DeviceSuccess); // the next send opens it again
    EXPECT_GE(dc.link.PortHandle, 0);
}

TEST_F(SetupDialogTest, OpeningTheDialogLeavesThePortOpen)
{
    // Only a change made in the dialog closes the port; setting up its controls on open must not.
    openSerialPort();
    open();
    EXPECT_GE(dc.link.PortHandle, 0);
}

TEST_F(SetupDialogTest, EveryCloseSavesAndThePasswordStaysOutOfTheSettingsFile)
{
    // The Close button, the close box and Escape are checked one after another; each must save the
    // same way.
    const std::pair<const char*, std::function<void(TfrmSetupUnits&)>> closes[] = {
        {"Close button", [](TfrmSetupUnits& d) { d.findChild<QPushButton*>(QStringLiteral("btnClose"))->click(); }},
        {"close box", [](TfrmSetupUnits& d) { d.close(); }},
        {"Escape", [](TfrmSetupUnits& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    int round = 0;
    for (const auto& [how, closeIt] : closes) {
        ++round;
        settings.ComPort = QStringLiteral("UDP");
        open();
        control<QLineEdit>("EditIP")->setText(QStringLiteral("127.0.0.%1").arg(round));
        control<QSpinBox>("EditRefreshMin")->setValue(10 + round);
        control<QLineEdit>("EditUsername")->setText(QStringLiteral("xp"));
        control<QLineEdit>("EditPassword")->setText(QStringLiteral("Pa55-word-%1").arg(round));
        control<QRadioButton>("rgrpNameFormatItem2")->click();
        control<QCheckBox>("chkSingleNCAA")->setChecked(false);
        closeIt(*dialog);
        EXPECT_FALSE(dialog->isVisible()) << how;
        EXPECT_EQ(option("ComPort"), QStringLiteral("UDP")) << how;
        EXPECT_EQ(option("IPAddr"), QStringLiteral("127.0.0.%1").arg(round)) << how;
        EXPECT_EQ(option("Interval"), QString::number(10 + round)) << how;
        EXPECT_EQ(option("MySQLUser"), QStringLiteral("xp")) << how;
        EXPECT_EQ(option("NameFormat"), QStringLiteral("2")) << how;
        EXPECT_EQ(option("UseSingleNCAA"), QStringLiteral("0")) << how;
        // The password goes only to the secret store: no MySQLPass key is written, and no part of
        // it appears anywhere in the file's bytes.
        EXPECT_EQ(option("MySQLPass"), QStringLiteral("<absent>")) << how;
        EXPECT_FALSE(readFileBytes(key.FileName()).contains("Pa55")) << how;
        EXPECT_EQ(SecretStore(key).Read(OptionsSection, MySQLPassName), QStringLiteral("Pa55-word-%1").arg(round));
        dialog.reset();
    }
}

TEST_F(SetupDialogTest, TheMasksTakeOnlyPortsAndAddresses)
{
    settings.ComPort = QStringLiteral("UDP");
    open();
    // Each edit keeps a character only if the text stays valid: "70000" and "65536" lose their
    // last digit as above 65535, "x" is dropped, "300" stops at "30" as above 255, and "1.2.3.4.5"
    // refuses the fourth dot, so the 5 joins the 4.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"EditPort", "70000", "7000"},
        {"EditPort", "65536", "6553"},
        {"EditPort", "8x0", "80"},
        {"EditIP", "300.1.2.3", "30.1.2.3"},
        {"EditIP", "127.0.0.1", "127.0.0.1"},
        {"EditIP", "1.2.3.4.5", "1.2.3.45"},
    };
    for (const auto& [name, typed, shown] : cases) {
        auto* edit = control<QLineEdit>(name);
        // Clearing and focusing first means the typed keys alone decide the text.
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(shown)) << name << " " << typed;
    }
}

TEST_F(SetupDialogTest, AnAddressTypedInPartKeepsTheDialogOpenUntilCompleteOrEmpty)
{
    QStringList messages;
    // Message boxes go to this hook and are answered Ok, so none blocks the test; the previous
    // hook is put back at the end.
    const MessageBoxHook previous = SetMessageBoxHook([&messages](const MessageBoxRequest& r) {
        messages << r.caption + QStringLiteral(": ") + r.text;
        return QMessageBox::Ok;
    });
    const std::pair<const char*, std::function<void(TfrmSetupUnits&)>> closes[] = {
        {"Close button", [](TfrmSetupUnits& d) { d.findChild<QPushButton*>(QStringLiteral("btnClose"))->click(); }},
        {"close box", [](TfrmSetupUnits& d) { d.close(); }},
        {"Escape", [](TfrmSetupUnits& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    // Both a completed address and an emptied one let the dialog close, and what is saved equals
    // what was left in the edit.
    const std::pair<const char*, const char*> endings[] = {{"10.0.0.7", "10.0.0.7"}, {"", ""}};
    for (const auto& [how, closeIt] : closes)
        for (const auto& [finalText, saved] : endings) {
            messages.clear();
            settings.ComPort = QStringLiteral("UDP");
            open();
            auto* ip = control<QLineEdit>("EditIP");
            ip->setText(QStringLiteral("10.0.0"));
            // The port is left empty to show that an empty port is saved as empty rather than
            // refused.
            control<QLineEdit>("EditPort")->setText(QString());
            closeIt(*dialog);
            // Told, and still open with the text as typed; nothing written.
            EXPECT_TRUE(dialog->isVisible()) << how;
            ASSERT_EQ(messages.size(), 1) << how;
            EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Setup: The IP address \"10.0.0\" is not complete")))
                << messages[0].toStdString();
            EXPECT_EQ(ip->text(), QStringLiteral("10.0.0"));
            EXPECT_EQ(option("IPAddr"), QStringLiteral("<absent>")) << how;

            ip->setText(QString::fromLatin1(finalText));
            closeIt(*dialog);
            EXPECT_FALSE(dialog->isVisible()) << how << " " << finalText;
            EXPECT_EQ(messages.size(), 1) << how;
            EXPECT_EQ(option("IPAddr"), QString::fromLatin1(saved)) << how;
            EXPECT_EQ(option("UDPPort"), QString()); // an empty edit is saved empty
            dialog.reset();
            // The key is deleted so the next pass's "<absent>" check before closing holds.
            IniFile::FromFile(key.FileName()).DeleteKey(OptionsSection, QStringLiteral("IPAddr"));
        }
    SetMessageBoxHook(previous);
}

// Port 0 (nothing can be sent there) and a minimum display time above the
// maximum are refused like an address typed in part: the dialog says which,
// puts the focus there and stays open until the value is put right.
TEST_F(SetupDialogTest, PortZeroAndAMinimumAboveTheMaximumKeepTheDialogOpen)
{
    QStringList messages;
    const MessageBoxHook previous = SetMessageBoxHook([&messages](const MessageBoxRequest& r) {
        messages << r.caption + QStringLiteral(": ") + r.text;
        return QMessageBox::Ok;
    });
    // spoil makes one value invalid and mend puts it right; focus names the control that should
    // get the keyboard, and value names the option that stays unwritten until mend.
    const struct {
        const char* name;
        const char* port; // the interface
        std::function<void(TfrmSetupUnits&)> spoil;
        std::function<void(TfrmSetupUnits&)> mend;
        const char* focus;
        const char* message;
        const char* value;
        const char* saved;
    } cases[] = {
        {"port 0", "UDP", [](TfrmSetupUnits& d) { d.findChild<QLineEdit*>("EditPort")->setText("0"); },
            [](TfrmSetupUnits& d) { d.findChild<QLineEdit*>("EditPort")->setText("4000"); }, "EditPort",
            "Setup: The UDP port \"0\" cannot be used: no datagram can be sent to port 0. Enter a port number from 1 "
            "to 65535.",
            "UDPPort", "4000"},
        {"port 0 behind a serial interface", "COM1",
            [](TfrmSetupUnits& d) { d.findChild<QLineEdit*>("EditPort")->setText("00"); },
            [](TfrmSetupUnits& d) {
                // With a serial interface chosen, the port edit can only be fixed after switching
                // to UDP, which is why focus in this case goes to cboCOMPort and the message says
                // to choose "UDP".
                d.findChild<QComboBox*>("cboCOMPort")->setCurrentIndex(setup::UdpPortIndex);
                d.findChild<QLineEdit*>("EditPort")->setText("12345");
            },
            "cboCOMPort",
            "Setup: The UDP port \"00\" cannot be used: no datagram can be sent to port 0. Enter a port number from 1 "
            "to 65535. Choose the interface \"UDP\" to edit it.",
            "UDPPort", "12345"},
        {"minimum above maximum", "UDP",
            [](TfrmSetupUnits& d) {
                d.findChild<QSpinBox*>("EditRefreshMax")->setValue(30);
                // A minimum of 45 over a maximum of 30 gives the numbers the message quotes.
                d.findChild<QSpinBox*>("EditRefreshMin")->setValue(45);
            },
            [](TfrmSetupUnits& d) { d.findChild<QSpinBox*>("EditRefreshMin")->setValue(30); }, "EditRefreshMin",
            "Setup: The minimum display time (45 secs) is longer than the maximum (30 secs): a score would be blanked "
            "before its minimum time is up. Make the minimum at most the maximum.",
            "Interval", "30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        settings.ComPort = QString::fromLatin1(c.port);
        open();
        c.spoil(*dialog);
        control<QPushButton>("btnClose")->click();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(messages, QStringList {QString::fromLatin1(c.message)});
        EXPECT_EQ(dialog->focusWidget(), control(c.focus));
        EXPECT_EQ(option(c.value), QStringLiteral("<absent>"));

        c.mend(*dialog);
        dialog->close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(messages.size(), 1);
        EXPECT_EQ(option(c.value), QString::fromLatin1(c.saved));
        dialog.reset();
        // Erasing the section makes the next case's "<absent>" check start from an empty file.
        IniFile::FromFile(key.FileName()).EraseSection(OptionsSection);
    }
    SetMessageBoxHook(previous);
}

TEST(AboutDialog, ShowsVersionAndCopyright)
{
    TfrmAbout about(QStringLiteral("5.10.5"), QStringLiteral("Copyright Halvorn - All rights reserved"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Orvane"));
    // A fixed size, unlike the Setup dialog, whose minimum size can grow with the font.
    EXPECT_EQ(about.size(), QSize(401, 191));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version 5.10.5"));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("lblCopyright"))->text(), QStringLiteral("Copyright Halvorn"));
    auto* ok = about.findChild<QPushButton*>(QStringLiteral("btnOK"));
    EXPECT_TRUE(ok->isDefault());
    about.show();
    ok->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());

    TfrmAbout real(ProductVersion(), LegalCopyright());
    EXPECT_EQ(
        real.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Version ") + ProductVersion());
    EXPECT_FALSE(real.findChild<QLabel*>(QStringLiteral("lblCopyright"))->text().contains(QLatin1String("reserved")));
}

TEST_F(SetupDialogTest, EveryFieldShowsItsWholeText)
{
    // Each field holds the longest value it is likely to show, so FitsItsRoom checks the widths
    // that matter most.
    settings.ComPort = QStringLiteral("UDP");
    settings.IPAddr = QStringLiteral("255.255.255.255");
    settings.UDPPort = QStringLiteral("65535");
    settings.IntervalMax = 999;
    settings.MySQLServer = QStringLiteral("127.0.0.1:42752");
    settings.MySQLDatabase = QStringLiteral("127.0.0.1:42752");
    settings.MySQLUser = QStringLiteral("127.0.0.1:42752");
    settings.MySQLPass = QStringLiteral("127.0.0.1:42752");
    open();
    EXPECT_TRUE(FitsItsRoom(dialog.get()));
    // The dialog must still fit a 1366 by 768 screen, however much it grows for the font.
    EXPECT_LE(dialog->width(), 1366);
    EXPECT_LE(dialog->height(), 768);
    // At least the design size; more where the font needs it.
    EXPECT_GE(dialog->width(), 521);
    EXPECT_GE(dialog->height(), 356);

    TfrmAbout about(QStringLiteral("5.10.5"), QStringLiteral("Copyright 2026 Halvorn - All rights reserved"));
    about.show();
    EXPECT_TRUE(FitsItsRoom(&about));
}
