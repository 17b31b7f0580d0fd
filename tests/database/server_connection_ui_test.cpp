#include "database/ui/server_connection_ui.h"

#include "database/ui/registered_servers.h"
#include "platform/ui/app_exception.h"
#include "platform/ui/message_box.h"
#include "platform/ui/task_dialog.h"
#include "support/closed_port.h"
#include "support/temp_env.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Answers the next "Manage Servers" dialog once it has loaded its list.
void ClickInManageServers(const char* button)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, button] {
        auto* dialog = qobject_cast<TfrmRegisteredServers*>(QApplication::activeModalWidget());
        if (!dialog || dialog->findChild<QTableWidget*>(QStringLiteral("tvServers"))->rowCount() == 0)
            return;
        poll->stop();
        poll->deleteLater();
        dialog->findChild<QPushButton*>(QString::fromLatin1(button))->click();
    });
    poll->start(5);
}

// Types `password` for the selected server in the next "Manage Servers"
// dialog and presses OK.
void TypePasswordInManageServers(const QString& password)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, password] {
        auto* dialog = qobject_cast<TfrmRegisteredServers*>(QApplication::activeModalWidget());
        if (!dialog || dialog->findChild<QTableWidget*>(QStringLiteral("tvServers"))->rowCount() == 0)
            return;
        poll->stop();
        poll->deleteLater();
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("EditPassword"));
        edit->setFocus();
        QTest::keyClicks(edit, password);
        dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    poll->start(5);
}

// Picks the server `name` in the next "Manage Servers" dialog and presses
// "Connect to Selected Server".
void ConnectToInManageServers(const QString& name)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, name] {
        auto* dialog = qobject_cast<TfrmRegisteredServers*>(QApplication::activeModalWidget());
        auto* list = dialog ? dialog->findChild<QTableWidget*>(QStringLiteral("tvServers")) : nullptr;
        if (!list || list->rowCount() == 0)
            return;
        poll->stop();
        poll->deleteLater();
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->item(row, 0)->text() == name)
                list->setCurrentCell(row, 0);
        dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    });
    poll->start(5);
}

// Settings that keep discovery on loopback and give up on a dead port within
// a second.
MeetServerSettings LoopbackSettings()
{
    MeetServerSettings settings = MeetServerSettings::Defaults();
    settings.discoveryAddress = QStringLiteral("127.0.0.1");
    settings.connectTimeoutSeconds = 1;
    return settings;
}

} // namespace

// Manage Servers, another server on a port where nothing answers, Connect,
// Yes to the change warning, then No (or Escape) to "select a different
// server?": the program ends, and the server that worked stays the chosen
// one for the next start.
TEST(WidgetServerConnectionUi, AServerChangeGivenUpKeepsTheServerThatWorked)
{
    for (const int answer : {TaskDialogResultNo, TaskDialogResultCancel}) {
        SCOPED_TRACE(answer);
        orvane::test::ScopedConfigHome home;
        RegistryIniFile registry(FamilyKey);
        const orvane::test::ClosedPort closed; // nothing answers there
        ASSERT_NE(closed.port(), 0);
        RegisteredServer spare {QStringLiteral("Spare"), QStringLiteral("127.0.0.1"), {}, {}};
        spare.Port = QString::number(closed.port());
        SaveServers(registry, {{QStringLiteral("Main"), QStringLiteral("127.0.0.1"), {}, {}}, spare});
        WriteChosenServer(registry, QStringLiteral("Main")); // the server the program runs on
        QWidget mainWindow;
        WidgetServerConnectionUi ui(&mainWindow);
        const MeetServerSettings settings = LoopbackSettings();
        ServerConnection connection(registry, ui, settings);
        connection.SetServerName(QStringLiteral("Main"));
        QStringList boxes;
        const MessageBoxHook previousBox = SetMessageBoxHook([&](const MessageBoxRequest& r) {
            boxes << r.caption;
            return QMessageBox::Yes;
        });
        QStringList dialogs;
        const TaskDialogHook previousDialog = SetTaskDialogHook([&](const TaskDialogContent& c) {
            dialogs << c.instruction;
            return answer;
        });

        ConnectToInManageServers(QStringLiteral("Spare"));
        const bool chosen = connection.SelectServer();
        bool abort = false;
        if (chosen)
            connection.ConnectToServer(abort);
        SetTaskDialogHook(previousDialog);
        SetMessageBoxHook(previousBox);

        ASSERT_TRUE(chosen);
        EXPECT_EQ(boxes, QStringList {QStringLiteral("Change Database Warning")});
        EXPECT_EQ(dialogs, QStringList {ServerUnreachableDialog(QStringLiteral("Spare"), {}).instruction});
        EXPECT_TRUE(abort);
        EXPECT_EQ(ReadChosenServer(registry), QStringLiteral("Main"));
    }
}

// A password mistyped in Manage Servers, whose connection then fails and is
// answered "No" (the program ends), does not replace the stored one: the next
// start still has the good one.
TEST(WidgetServerConnectionUi, AMistypedPasswordDoesNotReplaceTheStoredOne)
{
    orvane::test::ScopedConfigHome home;
    RegistryIniFile registry(FamilyKey);
    const orvane::test::ClosedPort closed; // nothing answers there
    ASSERT_NE(closed.port(), 0);
    const QString port = QString::number(closed.port());
    RegisteredServer entry {QStringLiteral("Main"), QStringLiteral("127.0.0.1"), {}, {}};
    entry.Port = port;
    entry.User = QStringLiteral("meet");
    SaveServers(registry, {entry});
    WriteServerPassword(registry, QStringLiteral("Main"), QStringLiteral("the-good-one"));
    QWidget mainWindow;
    WidgetServerConnectionUi ui(&mainWindow);
    const MeetServerSettings settings = LoopbackSettings();
    ServerConnection connection(registry, ui, settings);
    int dialogs = 0;
    const TaskDialogHook previous = SetTaskDialogHook([&](const TaskDialogContent&) {
        ++dialogs;
        return TaskDialogResultNo;
    });

    TypePasswordInManageServers(QStringLiteral("mistyped"));
    ASSERT_TRUE(connection.SelectServer());
    EXPECT_EQ(TypedServerPassword(registry, QStringLiteral("Main")), QStringLiteral("mistyped"));
    EXPECT_EQ(StoredServerPassword(registry, QStringLiteral("Main")), QStringLiteral("the-good-one"));
    bool abort = false;
    connection.ConnectToServer(abort);
    SetTaskDialogHook(previous);
    EXPECT_TRUE(abort);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(StoredServerPassword(registry, QStringLiteral("Main")), QStringLiteral("the-good-one"));
    EXPECT_EQ(ReadServerPassword(registry, QStringLiteral("Main")), QStringLiteral("the-good-one"))
        << "the next try uses the stored password";
}

TEST(WidgetServerConnectionUi, SelectServerThroughTheRealDialog)
{
    orvane::test::ScopedConfigHome home;
    RegistryIniFile registry(FamilyKey);
    SaveServers(registry, {{QStringLiteral("Main"), QStringLiteral("192.168.1.10"), {}, {}}});
    QWidget mainWindow;
    WidgetServerConnectionUi ui(&mainWindow);
    MeetServerSettings settings = MeetServerSettings::Defaults();
    settings.discoveryAddress = QStringLiteral("127.0.0.1");
    ServerConnection connection(registry, ui, settings);

    ClickInManageServers("btnCancel");
    EXPECT_FALSE(connection.SelectServer());
    EXPECT_TRUE(ReadChosenServer(registry).isEmpty());

    ClickInManageServers("btnOK");
    EXPECT_TRUE(connection.SelectServer());
    EXPECT_EQ(connection.ServerName(), QStringLiteral("Main"));
    // Recorded by the connection that verifies it, not by the choice.
    EXPECT_TRUE(ReadChosenServer(registry).isEmpty());
    const QString caption = QStringLiteral("Orvane v5.10.5 - Vidmura Display Generator, Server: Main");
    EXPECT_EQ(mainWindow.windowTitle(), caption);
    EXPECT_EQ(ApplicationTitle(), caption);
    // Qt's display name would be appended by the window system to the title
    // of every other window ("Manage Servers — Orvane v5.10.5 ..."), so the
    // application title is kept apart from it.
    EXPECT_EQ(QApplication::applicationDisplayName(), QApplication::applicationName());
}

// The full title (version and server) would be cut in a box's caption: the
// box carries the program's name.
TEST(WidgetServerConnectionUi, StandardExceptionDisplayIsCaptionedWithTheProgramName)
{
    QWidget mainWindow;
    WidgetServerConnectionUi ui(&mainWindow);
    ui.SetCaption(QStringLiteral("Orvane v5.10.5 - Vidmura Display Generator, Server: Main"));
    MessageBoxRequest seen;
    const MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        seen = r;
        return QMessageBox::Ok;
    });
    ui.ShowException(QStringLiteral("disk full"));
    SetMessageBoxHook(previous);
    EXPECT_EQ(seen.caption, QCoreApplication::applicationName());
    EXPECT_EQ(seen.text, QStringLiteral("disk full"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

TEST(WidgetServerConnectionUi, TaskDialogsGoThroughTheTaskDialog)
{
    QWidget mainWindow;
    WidgetServerConnectionUi ui(&mainWindow);
    TaskDialogContent seen;
    const TaskDialogHook previous = SetTaskDialogHook([&](const TaskDialogContent& c) {
        seen = c;
        return TaskDialogResultYes;
    });
    EXPECT_EQ(ui.ShowTaskDialog(ServerNotRegisteredDialog(QStringLiteral("Main"))), TaskDialogResultYes);
    EXPECT_EQ(seen, ServerNotRegisteredDialog(QStringLiteral("Main")));
    SetTaskDialogHook(previous);
}
