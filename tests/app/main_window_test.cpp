/*
 * Tests for the main window, built on the MainWindowTest fixture. They cover its defaults, how
 * options pick the output controls, what closing writes back, start-up that gives up or throws,
 * meet, group, session and rotation choices, Manage Servers, the Start/Stop/Pause lock-out, the
 * Xpression output and the now-up feeds. Each test writes its options with writeOption before
 * start(), which creates and shows the window. It then reaches widgets by object name with
 * control<T>() and picks combo entries with choose(). The fixture's script records the calls the
 * window makes and can be told how to answer them, messages gathers the boxes shown, and
 * terminations counts how often the program was told to end.
 */
#include "main_window_fixture.h"

#include "display/display_image.h"
#include "display/generator_settings.h"
#include "display/board_output.h"
#include "display/xpression_output.h"
#include "support/show_values.h"
#include "support/testdb.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QUdpSocket>
#include <map>

using namespace orvane;
using namespace orvane::test;

namespace {

// Takes the list by value and returns it sorted case-insensitively, so two lists of option names
// compare equal whatever order the keys were written in.
QStringList sorted(QStringList list)
{
    list.sort(Qt::CaseInsensitive);
    return list;
}

} // namespace

// ---- Creation, show and close -------------------------------------------------------

TEST_F(MainWindowTest, StartsWithTheDefaultsWhenOptionsAreEmpty)
{
    // No option has been written, so every control and setting below must come from the window's
    // own defaults.
    start();
    ASSERT_FALSE(window->Closing());
    EXPECT_TRUE(control<QRadioButton>("rdoVireon")->isChecked());
    for (const char* other : {"rdoBarco", "rdoWhiteWay", "rdoFile", "rdoXML", "rdoXpression"})
        EXPECT_FALSE(control<QRadioButton>(other)->isChecked()) << other;
    EXPECT_FALSE(control<QCheckBox>("chkNCAA")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkSTXETX")->isChecked());
    // These controls belong to the file outputs; they stay hidden while Vireon is the chosen
    // output.
    for (const char* file : {"lblFileName", "lblStatus", "chkSTXETX"})
        EXPECT_TRUE(control(file)->isHidden()) << file;

    EXPECT_EQ(ShowValues::Of(window->Settings()), DefaultShowValues);
    // With no COMPort or port option written, the display link falls back to COM2 and base address
    // 760.
    EXPECT_EQ(window->Display().link.ComPortName, QStringLiteral("COM2"));
    EXPECT_EQ(window->Display().link.PortBaseAddr, 760);
    EXPECT_FALSE(window->Display().link.UdpClientConnected());
    EXPECT_EQ(window->Display().generator.output, OutputType::Vireon);

    // The timers, none running; Start shows, Stop does not.
    const std::pair<const char*, int> timers[]
        = {{"Timer1", 4000}, {"Timer2", 2000}, {"Timer3", 4000}, {"Timer4", 10000}};
    // Each timer is found by object name, with its interval in milliseconds. A missing timer stops
    // the test at once, and none may run before Start.
    for (const auto& [name, interval] : timers) {
        auto* timer = window->findChild<QTimer*>(QString::fromLatin1(name));
        ASSERT_NE(timer, nullptr) << name;
        EXPECT_EQ(timer->interval(), interval) << name;
        EXPECT_FALSE(timer->isActive()) << name;
    }
    EXPECT_EQ(script.timers.size(), 4); // the ones a lost connection stops
    EXPECT_FALSE(control("btnScoreStart")->isHidden());
    EXPECT_TRUE(control("btnScoreStop")->isHidden());
    EXPECT_EQ(control<QLabel>("grpStatus")->text(), QStringLiteral("Stopped"));
    EXPECT_TRUE(window->Feeds().RtcUdpServer1->isListening());
    EXPECT_TRUE(window->Feeds().RtcUdpServer2->isListening());
    // InstallAppException must be the first call the window makes while it starts up.
    EXPECT_EQ(script.calls.first(), QStringLiteral("InstallAppException"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(MainWindowTest, OutputChoiceFromOptionsDecidesTheFileControls)
{
    // UseXML together with a file name makes XML the output. The file label and status show, but
    // the STX/ETX box stays hidden for XML.
    writeOption("UseVireon", "0");
    writeOption("UseXML", "1");
    writeOption("OutputFileName", "/tmp/board.xml");
    writeOption("NCAAMode", "1");
    start();
    EXPECT_TRUE(control<QRadioButton>("rdoXML")->isChecked());
    EXPECT_FALSE(control<QRadioButton>("rdoVireon")->isChecked());
    EXPECT_FALSE(control("lblFileName")->isHidden());
    EXPECT_FALSE(control("lblStatus")->isHidden());
    EXPECT_TRUE(control("chkSTXETX")->isHidden());
    EXPECT_EQ(control<QLabel>("lblFileName")->text(), QStringLiteral("/tmp/board.xml"));
    EXPECT_TRUE(control<QCheckBox>("chkNCAA")->isChecked());
    EXPECT_EQ(window->Display().generator.output, OutputType::Xml);
    EXPECT_EQ(window->Display().generator.OutputFileName, QStringLiteral("/tmp/board.xml"));

    // A click on rdoFile changes the generator's output at once, and STX/ETX then shows because it
    // belongs to File output only.
    control<QRadioButton>("rdoFile")->click();
    EXPECT_FALSE(control("chkSTXETX")->isHidden());
    EXPECT_EQ(window->Display().generator.output, OutputType::File);
}

TEST_F(MainWindowTest, ClosingWritesExactlyTheNineValues)
{
    // These six values are written before start and must read back unchanged after close. "UDP" as
    // the COM port makes the display client connect when the window is shown.
    const std::pair<const char*, const char*> kept[] = {{"COMPort", "UDP"}, {"IPAddr", "127.0.0.1"},
        {"UDPPort", "40123"}, {"Interval", "5"}, {"MySQLPass", "kept"}, {"NameFormat", "2"}};
    for (const auto& [name, value] : kept)
        writeOption(name, value);
    start();
    EXPECT_TRUE(window->Display().link.UdpClientConnected()); // "UDP": the display client is connected at show
    EXPECT_EQ(window->Settings().Interval, 5);
    EXPECT_EQ(window->Display().generator.NameFormat, 2);

    // File output, STX/ETX on and NCAA toggled on give UseFile=1, STXETX=1 and NCAAMode=1 in the
    // written table below. OutputFileName stays "" because no file name was set.
    control<QRadioButton>("rdoFile")->click();
    control<QCheckBox>("chkSTXETX")->setChecked(true);
    control<QCheckBox>("chkNCAA")->click();
    // Session and event choices are not kept.
    choose("dblcboMeets", QStringLiteral("Spring Open"));
    choose("cboSession1", QStringLiteral("2"));
    // Closing writes the options and also drops the display client, the now-up listener and the
    // meets dataset, as the last three checks show.
    window->close();

    RegistryIniFile key(ProgramKey);
    // The section must hold exactly the output-choice names plus the kept names, so any further
    // key written on close fails the comparison.
    QStringList expected = OutputChoiceValueNames();
    for (const auto& [name, value] : kept)
        expected << QString::fromLatin1(name);
    EXPECT_EQ(sorted(IniFile::FromFile(key.FileName()).ReadSection(QStringLiteral("Options"))), sorted(expected));
    for (const auto& [name, value] : kept)
        EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(QStringLiteral("Options"), QString::fromLatin1(name)), QString::fromLatin1(value));
    const std::pair<const char*, const char*> written[]
        = {{"UseVireon", "0"}, {"UseBarco", "0"}, {"UseWhiteWay", "0"}, {"UseFile", "1"}, {"UseXML", "0"},
            {"UseXpression", "0"}, {"NCAAMode", "1"}, {"OutputFileName", ""}, {"STXETX", "1"}};
    // The "absent" default tells a missing key from an empty one: OutputFileName must be present
    // with the value "".
    for (const auto& [name, value] : written)
        EXPECT_EQ(IniFile::FromFile(key.FileName()).ReadString(QStringLiteral("Options"), QString::fromLatin1(name), QStringLiteral("absent")),
            QString::fromLatin1(value))
            << name;
    EXPECT_FALSE(window->Display().link.UdpClientConnected());
    EXPECT_FALSE(window->Feeds().RtcUdpServer1->isListening());
    EXPECT_FALSE(window->Datasets().Meets.Active());
}

TEST_F(MainWindowTest, StartUpGivenUpIsShownOnceAndWritesNothing)
{
    struct Case {
        const char* serverName;
        bool selectServerResult;
        bool giveUp;
        QStringList calls;
    };
    // The two ways start-up can give up, each with the exact calls the window must make in order.
    const Case cases[] = {
        // No server chosen yet: Manage Servers first; cancelling it passes Abort on.
        {"", false, false, {"InstallAppException", "UpdateCaption", "SelectServer", "ConnectToServer(1)"}},
        // The operator gave up in the connection dialogs. The title names the
        // chosen server before the connection is tried.
        {"Main", true, true, {"InstallAppException", "UpdateCaption", "UpdateCaption", "ConnectToServer(0)"}},
    };
    for (const Case& c : cases) {
        // Each case gets its own configuration home. The server name written in one case therefore
        // does not reach the next, and the check that no options file exists sees only this case's
        // files.
        ScopedConfigHome caseHome;
        script = {};
        terminations = 0;
        script.selectServerResult = c.selectServerResult;
        script.giveUp = c.giveUp;
        // An empty server name means no TallyraServerName is written, so the window has no server
        // to connect to yet.
        if (*c.serverName)
            IniFile(FamilyKey).WriteString({}, QStringLiteral("TallyraServerName"), c.serverName);
        start();
        // Giving up leaves the window closing and ends the program exactly once.
        EXPECT_TRUE(window->Closing());
        EXPECT_EQ(terminations, 1);
        EXPECT_EQ(script.calls, c.calls);
        EXPECT_FALSE(window->Datasets().Meets.Active()); // the show handler did nothing
        EXPECT_FALSE(window->Feeds().RtcUdpServer1->isListening());
        window->close();
        // A start-up that gave up writes no options file, even after close.
        EXPECT_FALSE(QFile::exists(RegistryIniFile(ProgramKey).FileName()));
        EXPECT_TRUE(messages.isEmpty());
        // The window is destroyed while this case's configuration home is still in place, before
        // the next case starts.
        window.reset();
    }
}

TEST_F(MainWindowTest, AnExceptionWhileConnectingShowsApplicationErrorAndEnds)
{
    // A DatabaseError thrown while connecting becomes one "Application Error" box with the error's
    // text, and the program ends once.
    script.onConnect = [] { throw DatabaseError(QStringLiteral("Access denied for user")); };
    start();
    EXPECT_TRUE(window->Closing());
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(messages, QStringList {"Application Error: Access denied for user"});
    window->close();
    EXPECT_FALSE(QFile::exists(RegistryIniFile(ProgramKey).FileName()));
}

// ---- Meet, event and session selection ---------------------------------------------------

TEST_F(MainWindowTest, TheHostsLastMeetIsSelectedWithItsDefaultEventGroup)
{
    // The fixture's host record names Winter Cup as its last meet. Its default group, Men, has six
    // events and is selected on both sides.
    start();
    EXPECT_EQ(control<QComboBox>("dblcboMeets")->currentText(), QStringLiteral("Winter Cup"));
    EXPECT_EQ(control<QComboBox>("dblcboEvent1")->currentText(), QStringLiteral("Men"));
    EXPECT_EQ(control<QComboBox>("dblcboEvent2")->currentText(), QStringLiteral("Men"));
    EXPECT_EQ(rowsShown(1), (QStringList {"Floor", "Pommel", "Rings", "Vault", "PBars", "HiBar"}));
    EXPECT_EQ(window->Display().generator.EventDisp1.EventID, 20);
    EXPECT_TRUE(window->Display().generator.meetFlags.useJNBonus);
    EXPECT_TRUE(window->Display().generator.scoreMethodIsOne);
    EXPECT_EQ(window->Choices().MeetID, 2);
    EXPECT_EQ(control<QComboBox>("cboSession1")->count(), 2); // empty + "A"
}

TEST_F(MainWindowTest, WithoutAHostRecordTheMeetSelectorStaysEmpty)
{
    // The second argument is the host's last meet. Without it the selector lists the three meets
    // and selects none.
    start(true, std::nullopt);
    EXPECT_EQ(control<QComboBox>("dblcboMeets")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>("dblcboMeets")->count(), 3);
}

TEST_F(MainWindowTest, RowsShownFollowTheEventGroupsNumEvents)
{
    start();
    // A session is chosen first, so the check below can show that changing the meet empties it.
    choose("cboSession1", QStringLiteral("A"));
    choose("dblcboMeets", QStringLiteral("Spring Open"));
    // Both sides go to the meet's default group; the session boxes are emptied.
    EXPECT_EQ(control<QComboBox>("dblcboEvent1")->currentText(), QStringLiteral("Women"));
    EXPECT_EQ(control<QComboBox>("dblcboEvent2")->currentText(), QStringLiteral("Women"));
    EXPECT_EQ(control<QComboBox>("cboSession1")->currentText(), QString());
    for (int side = 1; side <= 2; ++side) {
        EXPECT_EQ(rowsShown(side), (QStringList {"Vault", "Bars", "Beam", "Floor"}));
        for (const char* prefix : {"chkEvent", "chkPause", "EditNum", "EditScore", "EditWait"}) {
            // Each row's controls are named prefix, event number and side, e.g. "EditNum41". For a
            // four-event group rows 5 and 6 are hidden on both sides and row 4 is shown.
            EXPECT_FALSE(control(QStringLiteral("%1%2%3").arg(prefix).arg(4).arg(side))->isHidden()) << prefix;
            EXPECT_TRUE(control(QStringLiteral("%1%2%3").arg(prefix).arg(5).arg(side))->isHidden()) << prefix;
            EXPECT_TRUE(control(QStringLiteral("%1%2%3").arg(prefix).arg(6).arg(side))->isHidden()) << prefix;
        }
    }
    EXPECT_EQ(window->Display().generator.EventDisp1.NumEvents, 4);

    // Changing side 2's group alone gives side 2 six rows and leaves side 1 at four.
    choose("dblcboEvent2", QStringLiteral("Men"));
    EXPECT_EQ(rowsShown(2).size(), 6);
    EXPECT_EQ(rowsShown(1).size(), 4);
    EXPECT_EQ(window->Display().generator.EventDisp2.EventID, 20);
}

TEST_F(MainWindowTest, ChoosingTheMeetOrGroupAlreadyChosenChangesNothing)
{
    start();
    choose("dblcboEvent2", QStringLiteral("Women"));
    choose("cboSession1", QStringLiteral("A"));
    choose("cboSession2", QStringLiteral("A"));
    // Opening a selector and picking the value it already holds is no change.
    choose("dblcboMeets", QStringLiteral("Winter Cup"));
    choose("dblcboEvent1", QStringLiteral("Men"));
    EXPECT_EQ(control<QComboBox>("dblcboEvent2")->currentText(), QStringLiteral("Women"));
    EXPECT_EQ(window->Display().generator.EventDisp2.NumEvents, 4);
    EXPECT_EQ(window->Choices().sides[0].sessions[0], QStringLiteral("A"));
    EXPECT_EQ(window->Choices().sides[1].sessions[0], QStringLiteral("A"));
    EXPECT_EQ(rowsShown(2), (QStringList {"Vault", "Bars", "Beam", "Floor"}));
}

TEST_F(MainWindowTest, RotationButtonsCountEventsAndByesAndKeepTheChoiceWhileTheCountHolds)
{
    start();
    choose("dblcboMeets", QStringLiteral("Spring Open"));
    // The rotation buttons are read as labels, with the selected one in brackets.
    control<QCheckBox>("chkNCAA")->click(); // the rotation buttons are usable in NCAA mode
    // Primary box empty: the byes of the meet's first session (2) + 4 events.
    EXPECT_EQ(rotationButtons(), (QStringList {"[1]", "2", "3", "4", "5", "6"}));
    control<QRadioButton>("rgrpRotationItem3")->click();
    EXPECT_EQ(window->Display().generator.rotation(), 3);

    // Session 3 has no byes, so the count drops from 6 to 4 and the selection goes back to the
    // first button.
    choose("cboSession1", QStringLiteral("3")); // no byes: 4
    EXPECT_EQ(rotationButtons(), (QStringList {"[1]", "2", "3", "4"}));
    choose("cboSession1", QStringLiteral("1")); // 2 byes: 6 again, first selected
    EXPECT_EQ(rotationButtons(), (QStringList {"[1]", "2", "3", "4", "5", "6"}));
    control<QRadioButton>("rgrpRotationItem4")->click();

    // Dual mode alone leaves the count at 6, so the operator's choice of button 4 is kept.
    control<QCheckBox>("chkDual")->click(); // side 2 on 4 events, first session: 6, unchanged
    EXPECT_EQ(rotationButtons(), (QStringList {"1", "2", "3", "[4]", "5", "6"}));
    choose("dblcboEvent2", QStringLiteral("Men"));
    // Side 2 now has six events and session 2's one bye, 6 + 1 = 7 buttons. The count changed, so
    // the choice goes back to 1.
    choose("cboSession2", QStringLiteral("2")); // 6 events + 1 bye
    EXPECT_EQ(rotationButtons(), (QStringList {"[1]", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(window->Display().generator.rotation(), 1);
    EXPECT_EQ(window->Choices().sides[1].sessions[0], QStringLiteral("2"));

    // Quiet Meet has no sessions: the session box holds only its empty entry and the buttons count
    // the four events alone.
    choose("dblcboMeets", QStringLiteral("Quiet Meet")); // no sessions: the events alone
    EXPECT_EQ(control<QComboBox>("cboSession1")->count(), 1);
    EXPECT_EQ(rotationButtons().size(), 4);
}

TEST_F(MainWindowTest, DualAndNcaaModeEnableSideTwoAndMarkThePrimarySession)
{
    start();
    auto* must = control<QLabel>("lblMust1");
    // Outside NCAA and dual mode the primary session is optional, side 2 is disabled and the
    // rotation buttons are unusable.
    EXPECT_EQ(must->text(), QStringLiteral("(Optional)"));
    EXPECT_FALSE(control("grpStatus2")->isEnabled());
    EXPECT_FALSE(control("rgrpRotation")->isEnabled());

    // NCAA mode alone makes the session required and the rotation usable, but leaves all of side 2
    // disabled.
    control<QCheckBox>("chkNCAA")->click();
    EXPECT_EQ(must->text(), QStringLiteral("(Required)"));
    EXPECT_TRUE(control("rgrpRotation")->isEnabled());
    for (const char* side2 : {"grpStatus2", "dblcboEvent2", "cboSession2", "cboSession2z", "chkEvent12", "EditNum62"})
        EXPECT_FALSE(control(side2)->isEnabled()) << side2;

    control<QCheckBox>("chkNCAA")->click();
    // Dual mode enables side 2 and makes both sessions required, but the rotation is unusable
    // again.
    control<QCheckBox>("chkDual")->click();
    EXPECT_EQ(must->text(), QStringLiteral("(Required)"));
    EXPECT_FALSE(control("rgrpRotation")->isEnabled());
    for (const char* side2 : {"grpStatus2", "dblcboEvent2", "cboSession2", "cboSession2z", "chkEvent12", "EditNum62"})
        EXPECT_TRUE(control(side2)->isEnabled()) << side2;
    EXPECT_TRUE(window->Display().generator.chkDual);
    EXPECT_EQ(control<QLabel>("lblMust2")->text(), QStringLiteral("(Required)"));
}

// ---- Manage Servers ----------------------------------------------------------------------------

TEST_F(MainWindowTest, ManageServersWaitsForTheResultsWindowToClose)
{
    start();
    // While this hook answers true, Manage Servers stops with the warning box. No server call is
    // made and the meets dataset stays open.
    window->closeResultsWindow = [] { return true; };
    script.calls.clear();
    control<QPushButton>("dxbtnLocateServer")->click();
    EXPECT_EQ(messages,
        QStringList {"Open Window Warning: All windows must be closed before the server can be changed.\r\r"
                     "Please save any changes and close any open windows and then try again."});
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_TRUE(window->Datasets().Meets.Active());
}

TEST_F(MainWindowTest, ManageServersReconnectsAndSelectsTheLastMeetAgain)
{
    start();
    choose("dblcboMeets", QStringLiteral("Spring Open"));
    script.calls.clear();
    control<QPushButton>("dxbtnLocateServer")->click();
    // mid(0, 1) keeps only "SelectServer", so the expected calls are SelectServer then
    // ConnectToServer(0), with no UpdateCaption between them.
    EXPECT_EQ(script.calls,
        (QStringList {"SelectServer", "UpdateCaption", "ConnectToServer(0)"}).mid(0, 1)
            + QStringList {"ConnectToServer(0)"});
    EXPECT_EQ(control<QComboBox>("dblcboMeets")->currentText(), QStringLiteral("Winter Cup"));
    EXPECT_EQ(rowsShown(1).size(), 6);
    EXPECT_EQ(terminations, 0);

    // Giving up in the connection dialogs during Manage Servers ends the program once, and closing
    // afterwards writes no options.
    script.giveUp = true;
    control<QPushButton>("dxbtnLocateServer")->click();
    EXPECT_EQ(terminations, 1);
    // The ending message loop closes the window: giving up writes nothing.
    window->close();
    EXPECT_TRUE(IniFile(ProgramKey).ReadSection(QStringLiteral("Options")).isEmpty());
}

// Manage Servers keeps the operator's meet, groups, sessions, dual mode and
// rotation: all of them after a Cancel, those that still exist when a
// session went meanwhile, and on another server those that exist there when
// its last meet is the same meet.
TEST_F(MainWindowTest, ManageServersKeepsTheChoicesThatStillExist)
{
    // Each case sets the host's last meet, whether another server is chosen, an optional session
    // deleted during the reconnect, and the session values each side must show afterwards.
    struct Case {
        const char* name;
        std::optional<int> lastMeet;
        bool otherServer;
        const char* goneSession; // deleted while the dialog is open; nullptr: none
        QStringList sessions1;
        QStringList sessions2;
    };
    // A traced case: with session "2" of meet 1 gone, side 1's second box and side 2's first box,
    // which both held "2", come back empty. The other boxes keep their values.
    const Case cases[] = {
        {"cancelled", 2, false, nullptr, {"1", "2", "3", "O'K"}, {"2", "", "", ""}},
        {"session gone", 2, false, "2", {"1", "", "3", "O'K"}, {"", "", "", ""}},
        {"other server, same meet", 1, true, "3", {"1", "2", "", "O'K"}, {"2", "", "", ""}},
    };
    const char* const boxNames[2][4] = {
        {"cboSession1", "cboSession1x", "cboSession1y", "cboSession1z"},
        {"cboSession2", "cboSession2x", "cboSession2y", "cboSession2z"},
    };
    // Each case starts from a new window and an empty script, so nothing from the case before is
    // carried over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        script = {};
        start(true, c.lastMeet);
        choose("dblcboMeets", QStringLiteral("Spring Open"));
        // NCAA mode (for the rotation buttons) is kept in the settings.
        for (const char* mode : {"chkDual", "chkNCAA"})
            if (!control<QCheckBox>(mode)->isChecked())
                control<QCheckBox>(mode)->click();
        choose("dblcboEvent2", QStringLiteral("Men"));
        // Side 1 gets a session in all four boxes, side 2 only in its first.
        const QStringList chosen[2] = {{"1", "2", "3", "O'K"}, {"2", "", "", ""}};
        for (int k = 0; k < 2; ++k)
            for (int box = 0; box < 4; ++box)
                choose(boxNames[k][box], chosen[k][box]);
        control<QRadioButton>("rgrpRotationItem5")->click();
        ASSERT_EQ(window->Display().generator.rotation(), 5);

        script.selectServerResult = c.otherServer;
        // The deletion runs when the window connects again, as if another user had removed the
        // session while the dialog was open. Only meet 1, Spring Open, is touched.
        if (c.goneSession)
            script.onConnect = [this, gone = QString::fromLatin1(c.goneSession)] {
                Exec(meet->db, QStringLiteral("DELETE FROM Sessions WHERE MeetID = 1 AND Session = ?"), {gone});
            };
        control<QPushButton>("dxbtnLocateServer")->click();
        // Choosing another server shows as the name "Chosen"; a cancel keeps "Main".
        ASSERT_EQ(window->ServerName(), c.otherServer ? QStringLiteral("Chosen") : QStringLiteral("Main"));

        EXPECT_EQ(control<QComboBox>("dblcboMeets")->currentText(), QStringLiteral("Spring Open"));
        EXPECT_EQ(control<QComboBox>("dblcboEvent1")->currentText(), QStringLiteral("Women"));
        EXPECT_EQ(control<QComboBox>("dblcboEvent2")->currentText(), QStringLiteral("Men"));
        EXPECT_TRUE(control<QCheckBox>("chkDual")->isChecked());
        const QStringList* expected[2] = {&c.sessions1, &c.sessions2};
        for (int k = 0; k < 2; ++k)
            for (int box = 0; box < 4; ++box) {
                // The boxes are checked by their item data, the session value itself, and must
                // agree with the window's stored choices.
                EXPECT_EQ(control<QComboBox>(boxNames[k][box])->currentData().toString(), (*expected[k])[box])
                    << boxNames[k][box];
                EXPECT_EQ(window->Choices().sides[k].sessions[box], (*expected[k])[box]) << boxNames[k][box];
            }
        EXPECT_EQ(rowsShown(2).size(), 6);
        EXPECT_EQ(window->Display().generator.rotation(), 5);
        EXPECT_EQ(terminations, 0);
    }
}

// ---- Start, Stop and Pause --------------------------------------------------------------------

TEST_F(MainWindowTest, StartStopAndPauseDriveTheTimersAndTheControls)
{
    writeOption("UseVireon", "0"); // no board output in this test
    start();
    auto* timer1 = window->findChild<QTimer*>(QStringLiteral("Timer1"));
    auto* timer3 = window->findChild<QTimer*>(QStringLiteral("Timer3"));

    // Dual mode with no session refuses Start with one box and moves the focus to the session it
    // asks for. No timer starts.
    control<QCheckBox>("chkDual")->click();
    control<QPushButton>("btnScoreStart")->click();
    EXPECT_EQ(
        messages, QStringList {"Data Validation Error: A session number must be entered for dual-session generation"});
    EXPECT_EQ(window->focusWidget(), control("cboSession1"));
    EXPECT_FALSE(timer1->isActive());
    EXPECT_FALSE(control("btnScoreStart")->isHidden());

    // Dual mode is turned off again so the next Start needs only the primary session.
    control<QCheckBox>("chkDual")->click();
    {
        // A gymnast of another meet, which scoring has no use for.
        QSqlQuery other(meet->db);
        // Copies one meet and one gymnast under MeetID 4242 through temporary tables, so the
        // Gymnasts table holds rows the selected meet has no use for.
        for (const char* sql : {"CREATE TEMPORARY TABLE m AS SELECT * FROM Meets LIMIT 1",
                 "UPDATE m SET MeetID = 4242", "INSERT INTO Meets SELECT * FROM m",
                 "CREATE TEMPORARY TABLE g AS SELECT * FROM Gymnasts LIMIT 1", "UPDATE g SET MeetID = 4242",
                 "INSERT INTO Gymnasts SELECT * FROM g"})
            ASSERT_TRUE(other.exec(QString::fromLatin1(sql))) << sql << other.lastError().text().toStdString();
    }
    control<QPushButton>("btnScoreStart")->click();
    EXPECT_TRUE(control("btnScoreStart")->isHidden());
    EXPECT_FALSE(control("btnScoreStop")->isHidden());
    EXPECT_EQ(control<QLabel>("grpStatus")->text(), QStringLiteral("Running"));
    EXPECT_TRUE(timer1->isActive());
    EXPECT_FALSE(timer3->isActive());
    // While running, the selection, mode and server controls are locked, but the event, pause,
    // debug and STX/ETX boxes stay usable.
    for (const char* off : {"dblcboMeets", "cboSession1", "chkDual", "dxbtnLocateServer", "rdoXML", "chkNCAA"})
        EXPECT_FALSE(control(off)->isEnabled()) << off;
    for (const char* on : {"chkEvent11", "chkPause21", "chkPause", "chkDebugIO", "chkSTXETX"})
        EXPECT_TRUE(control(on)->isEnabled()) << on;
    EXPECT_TRUE(window->Datasets().Gymnasts.Active());
    {
        // Only the selected meet's gymnasts, and of each only the key.
        const Dataset& gymnasts = window->Datasets().Gymnasts;
        QSqlQuery count(meet->db);
        // MeetID = ? yields 1 or 0 for each row, so the sum counts the selected meet's gymnasts
        // while COUNT(*) counts all of them.
        ASSERT_TRUE(count.prepare(QStringLiteral(
            "SELECT SUM(MeetID = ?), COUNT(*) FROM Gymnasts")));
        count.addBindValue(*window->Datasets().SelectedMeetID());
        ASSERT_TRUE(count.exec() && count.next());
        ASSERT_LT(count.value(0).toInt(), count.value(1).toInt()); // other meets hold gymnasts too
        EXPECT_EQ(gymnasts.RecordCount(), count.value(0).toInt());
        ASSERT_GT(gymnasts.RecordCount(), 0);
        // Each loaded record has exactly two fields.
        EXPECT_EQ(gymnasts.Record(0).count(), 2);
    }
    QSqlQuery apps(meet->db);
    // Start registers the program in ScoreApps under AppID 4 with the name Orvane.
    ASSERT_TRUE(apps.exec(QStringLiteral("SELECT AppName FROM ScoreApps WHERE AppID = 4")));
    ASSERT_TRUE(apps.next());
    EXPECT_EQ(apps.value(0).toString(), QStringLiteral("Orvane"));

    // Pause stops Timer1 and shows "Paused", and a second click starts it again, while Start and
    // Stop are left alone.
    control<QCheckBox>("chkPause")->click();
    EXPECT_EQ(control<QLabel>("grpStatus")->text(), QStringLiteral("Paused"));
    EXPECT_FALSE(timer1->isActive());
    control<QCheckBox>("chkPause")->click();
    EXPECT_TRUE(timer1->isActive());

    control<QPushButton>("btnScoreStop")->click();
    EXPECT_EQ(control<QLabel>("grpStatus")->text(), QStringLiteral("Stopped"));
    EXPECT_FALSE(timer1->isActive());
    EXPECT_FALSE(control("btnScoreStart")->isHidden());
    EXPECT_TRUE(control("dblcboMeets")->isEnabled());
    EXPECT_FALSE(control("dblcboEvent2")->isEnabled()); // side 2 only in dual mode
    EXPECT_FALSE(window->Datasets().Gymnasts.Active());
}

// A double-click on Start: its second click lands on Stop, which Start has
// just put in the same spot, and is ignored; a later press on Stop is taken.
TEST_F(MainWindowTest, DoubleClickOnStartLeavesScoringRunning)
{
    writeOption("UseVireon", "0"); // no board output in this test
    start();
    auto* startButton = control<QPushButton>("btnScoreStart");
    auto* stopButton = control<QPushButton>("btnScoreStop");
    // The fixture spaces the simulated presses 250 ms apart, close enough to count as a
    // double-click.
    pressStepMs = 250;
    startButton->click();
    ASSERT_EQ(window->Scoring().State(), ScoringState::Running);
    stopButton->click();
    EXPECT_EQ(window->Scoring().State(), ScoringState::Running);
    EXPECT_EQ(control<QLabel>("grpStatus")->text(), QStringLiteral("Running"));
    EXPECT_FALSE(stopButton->isHidden());
    // This third press comes after the double-click, so Stop is taken and scoring ends.
    stopButton->click();
    EXPECT_EQ(window->Scoring().State(), ScoringState::Stopped);
}

// Closing the window right after Start (as quick as a double-click) still
// stops scoring: only the buttons' presses are filtered.
TEST_F(MainWindowTest, ClosingRightAfterStartStopsScoring)
{
    writeOption("UseVireon", "0"); // no board output in this test
    start();
    // The hook answers Yes to every box the close may ask, and the earlier hook is put back after
    // closing.
    const MessageBoxHook previous = SetMessageBoxHook([](const MessageBoxRequest&) { return QMessageBox::Yes; });
    pressStepMs = 250;
    control<QPushButton>("btnScoreStart")->click();
    ASSERT_EQ(window->Scoring().State(), ScoringState::Running);
    window->close();
    SetMessageBoxHook(previous);
    EXPECT_EQ(window->Scoring().State(), ScoringState::Stopped);
}

// Start locks the selection, the setup and server buttons, clear and sample
// and the output choices, and nothing else; Stop gives back what Start took
// (side 2's selection only in dual mode, where it was usable), so that every
// control is as it was before Start. A refused Start puts the focus on the
// choice it asks for.
TEST_F(MainWindowTest, StartLocksTheChoicesAndStopGivesBackWhatItTook)
{
    writeOption("UseVireon", "0"); // no board output in this test
    start();
    choose("dblcboMeets", QStringLiteral("Spring Open"));
    choose("cboSession1", QStringLiteral("1"));
    const QStringList locked = {"chkDual", "dblcboMeets", "dblcboEvent1", "cboSession1", "cboSession1x", "cboSession1y",
        "cboSession1z", "dblcboEvent2", "cboSession2", "cboSession2x", "cboSession2y", "cboSession2z",
        "dxbtnSetupUnits", "dxbtnLocateServer", "btnClear", "btnShowTest", "chkEventTest", "rdoVireon", "rdoBarco",
        "rdoWhiteWay", "rdoFile", "rdoXML", "rdoXpression", "chkNCAA"};
    // Records the enabled state of every named widget except Qt's own "qt_" children. A std::map
    // lets the states before Start and after Stop be compared as a whole.
    const auto enabledControls = [this] {
        std::map<QString, bool> enabled;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
                enabled[w->objectName()] = w->isEnabled();
        return enabled;
    };
    for (const bool dual : {false, true}) {
        SCOPED_TRACE(dual ? "dual" : "single");
        // In dual mode the first Start is refused while side 2's session is empty, and the focus
        // moves to cboSession2.
        if (dual) {
            control<QCheckBox>("chkDual")->click();
            control<QPushButton>("btnScoreStart")->click();
            EXPECT_EQ(messages,
                QStringList {"Data Validation Error: A session number must be entered for dual-session generation"});
            EXPECT_EQ(window->focusWidget(), control("cboSession2"));
            messages.clear();
            choose("cboSession2", QStringLiteral("2"));
        }
        const std::map<QString, bool> before = enabledControls();
        for (const QString& name : locked)
            ASSERT_EQ(before.count(name), 1u) << name.toStdString();
        EXPECT_EQ(before.at("dblcboEvent2"), dual);
        control<QPushButton>("btnScoreStart")->click();
        ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        ASSERT_TRUE(control("btnScoreStart")->isHidden());
        for (const auto& [name, enabled] : enabledControls())
            EXPECT_EQ(enabled, !locked.contains(name) && before.at(name)) << name.toStdString();
        control<QPushButton>("btnScoreStop")->click();
        // Stop must give back exactly the states from before Start, side 2 included.
        EXPECT_EQ(enabledControls(), before);
    }
}

// ---- Xpression output -------------------------------------------------------------------------

TEST_F(MainWindowTest, XpressionStartConnectsTheSlotsWriteTheirRowsAndClosingDisconnects)
{
    // A scratch database with a scoreboard table, one row per slot position, which the Xpression
    // output writes into.
    ScratchDatabase xpression(QStringLiteral("xpw"));
    {
        QSqlQuery q(xpression.connect());
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE scoreboard (position INT NOT NULL PRIMARY KEY, "
                                          "program VARCHAR(1), compNum INT, name VARCHAR(45), artistry VARCHAR(6), "
                                          "execution VARCHAR(6), difficulty VARCHAR(6), deduction VARCHAR(6), "
                                          "total VARCHAR(7), event VARCHAR(10), level VARCHAR(10), "
                                          "dbonus VARCHAR(6), ebonus VARCHAR(6)) ENGINE=InnoDB")));
    }
    writeOption("UseVireon", "0");
    writeOption("UseXpression", "1");
    RegistryIniFile options(ProgramKey);
    // The options point the Xpression output at the test MySQL server, the scratch database and
    // the test account.
    IniFile::FromFile(options.FileName()).WriteString(QStringLiteral("Options"), QStringLiteral("MySQLServer"),
        QStringLiteral("%1:%2").arg(testDb().host).arg(testDb().port));
    IniFile::FromFile(options.FileName()).WriteString(QStringLiteral("Options"), QStringLiteral("MySQLDatabase"), xpression.name());
    IniFile::FromFile(options.FileName()).WriteString(QStringLiteral("Options"), QStringLiteral("MySQLUser"), testDb().user);
    IniFile::FromFile(options.FileName()).WriteString(QStringLiteral("Options"), QStringLiteral("MySQLPass"), testDb().password);
    // The cast gives null when the board is some other output, so the check then reads as not
    // connected.
    const auto xpressionConnected = [this] {
        const auto* output = dynamic_cast<const XpressionOutput*>(window->Display().board.get());
        return output && output->Connected();
    };
    start();
    ASSERT_NE(window->Display().board, nullptr);
    EXPECT_EQ(window->Display().board->Type(), OutputType::Xpression);
    // The Xpression board exists from start on, but it connects only at Start.
    EXPECT_FALSE(xpressionConnected());

    control<QPushButton>("btnScoreStart")->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_TRUE(xpressionConnected());

    // The first tick blanks every checked slot, which shows its event title.
    window->Scoring().Timer1Timer();
    // Read through a connection of the test's own, so the rows must already be written by the time
    // this runs.
    QSqlQuery rows(xpression.connect());
    ASSERT_TRUE(
        rows.exec(QStringLiteral("SELECT position, program, event, compNum FROM scoreboard ORDER BY position")));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toInt(), 1);
    // The program column holds the first character of side 1's group name.
    EXPECT_EQ(rows.value(1).toString(), QString::fromLatin1(window->Display().generator.EventDisp1.Group.left(1)));
    // The event column matches the six bytes of event slot 1 in the display image, with spaces
    // trimmed.
    EXPECT_EQ(rows.value(2).toString().toLatin1(), ImageBytes(window->Display().image, layout::EventSlot(1), 6).trimmed());
    EXPECT_FALSE(rows.value(2).toString().isEmpty());
    // A blanked slot has no competitor, so compNum is NULL.
    EXPECT_TRUE(rows.value(3).isNull());

    control<QPushButton>("btnScoreStop")->click();
    window->close();
    // Closing the window disconnects the Xpression output.
    EXPECT_FALSE(xpressionConnected());
    // The output goes with the window's display context.
    window.reset();
}

// ---- Now-up feeds ---------------------------------------------------------------------------------

TEST_F(MainWindowTest, NowUpDatagramsFillSideOnesSlotsWithTheNameFormatOfTheSettings)
{
    writeOption("UseVireon", "0");
    writeOption("NameFormat", "1");
    start(); // Winter Cup: side 1 on the Men's group, all rows checked
    // Sends the datagram over loopback to the chosen feed's port and waits up to 10 s for
    // datagramHandled. The spy exists before the write, so the signal cannot be missed.
    const auto send = [this](int feed, const QByteArray& datagram) {
        NowUpListener* listener = feed == 1 ? window->Feeds().RtcUdpServer1 : window->Feeds().RtcUdpServer2;
        QSignalSpy handled(&window->Feeds(), &NowUpFeeds::datagramHandled);
        QUdpSocket sender;
        ASSERT_EQ(sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), listener->localPort()),
            datagram.size());
        ASSERT_TRUE(handled.wait(10000));
    };
    // In the XML form, Ev_Num 2 fills now-up slot 2, Pommel in the Men's group. Name format 1
    // gives "Vargas, Liam", padded to 50 bytes, and the gym fills the next 20, 70 in all.
    send(1, R"(<NowUp Ev_Num="2" FName="Liam" LName="Vargas" Num="201"><Gym>Lakeview</Gym></NowUp>)");
    EXPECT_EQ(ImageBytes(window->Display().image, layout::NowUpSlot(2), 70),
        QByteArray("POMMEL201 Vargas, Liam").leftJustified(50, ' ') + QByteArray("Lakeview").leftJustified(20, ' '));
    // Feed 2 takes comma-separated fields. Event 3, Rings, fills slot 3 with number 202 and the
    // name Noah, and with no gym the whole 70 bytes are padded with spaces.
    send(2, "QUORVANE,x,3,202,Noah");
    EXPECT_EQ(ImageBytes(window->Display().image, layout::NowUpSlot(3), 70), QByteArray("RINGS 202 Noah").leftJustified(70, ' '));
}
