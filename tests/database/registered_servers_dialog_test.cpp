/*
 * Drives the Manage Servers dialog, TfrmRegisteredServers, through its widgets, looked up by
 * object name, against a registry file in a temporary config home. A message box hook records
 * every box the dialog raises and answers from a queue, defaulting to Ok, so tests can script
 * confirmations and check exact warning texts. Each test seeds the registry first, then opens a
 * fresh dialog, acts through clicks, keys or direct calls, and finally inspects both the grid and
 * the entries read back from disk. The tests cover layout, loading, insert, validation, duplicate
 * names, delete, connect, server lookup, shortcuts, cancel, focus, and how the port, user and
 * password are stored.
 */
#include "database/ui/registered_servers.h"

#include "database/server_list.h"
#include "platform/secret_store.h"
#include "platform/ui/message_box.h"
#include "support/temp_env.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <deque>
#include <gtest/gtest.h>
#include <memory>

using namespace orvane;
using orvane::test::ScopedConfigHome;

namespace {

// Converts the four UTF-8 strings in the order name, IP, host, location, matching the order the
// tests compare entries in.
RegisteredServer Server(const char* name, const char* ip, const char* host, const char* location)
{
    return {QString::fromUtf8(name), QString::fromUtf8(ip), QString::fromUtf8(host), QString::fromUtf8(location)};
}

class ManageServersDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the previous hook so TearDown can restore it. Each request is recorded, then
        // answered by the next queued button, or by Ok once the queue is empty.
        previousHook = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            boxes.push_back(r);
            if (answers.empty())
                return QMessageBox::Ok;
            const QMessageBox::StandardButton a = answers.front();
            answers.pop_front();
            return a;
        });
    }
    void TearDown() override { SetMessageBoxHook(previousHook); }

    // Opens the dialog on the family key as SelectServer does and lets it
    // load once visible.
    TfrmRegisteredServers& Open()
    {
        // Replacing the unique_ptr destroys any dialog from an earlier loop pass, so each case
        // starts from entries freshly read from the registry.
        dialog = std::make_unique<TfrmRegisteredServers>();
        // The dialog reads and writes the fixture's registry, so SavedNames and ReadServerEntries
        // see exactly what it saved.
        dialog->Registry = &reg;
        dialog->show();
        QCoreApplication::processEvents();
        return *dialog;
    }
    template<class T> T* Control(const char* name)
    {
        // A missing child of that name and type fails the test and returns null, so the assertion
        // points at the widget name.
        T* c = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QLineEdit* EditName() { return Control<QLineEdit>("EditName"); }
    QLineEdit* EditIP() { return Control<QLineEdit>("EditIP"); }
    QLineEdit* EditHost() { return Control<QLineEdit>("EditHost"); }
    QAbstractButton* Button(const char* name) { return Control<QAbstractButton>(name); }
    QTableWidget* Grid() { return Control<QTableWidget>("tvServers"); }
    void Type(QLineEdit* edit, const QString& text)
    {
        // Clears the field with real key events before typing, so the edit's input filtering and
        // change signals see the text as an operator's typing would.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    QStringList GridNames()
    {
        QStringList names;
        for (int r = 0; r < Grid()->rowCount(); ++r)
            names << Grid()->item(r, 0)->text();
        return names;
    }
    QStringList SavedNames()
    {
        QStringList names;
        // Reads entries in stored order, unfiltered, so nameless entries appear as empty strings.
        for (const RegisteredServer& s : ReadServerEntries(reg))
            names << s.Name;
        return names;
    }
    void Seed()
    {
        // Stores Backup before Main, already in sorted order, so grid rows and saved order agree
        // in later tests; Backup has only a host and Main only an IP.
        SaveServers(reg, {Server("Backup", "", "gym-pc", "Remote"), Server("Main", "192.168.1.10", "", "LAN / WAN")});
    }

    ScopedConfigHome home;
    // home is declared before reg, so it is constructed first and destroyed last, and reg is
    // created while the scoped home is in place.
    RegistryIniFile reg {FamilyKey};
    std::unique_ptr<TfrmRegisteredServers> dialog;
    std::vector<MessageBoxRequest> boxes;
    std::deque<QMessageBox::StandardButton> answers;
    MessageBoxHook previousHook;
};

} // namespace

TEST_F(ManageServersDialog, ClientSizeAndEmptyList)
{
    Open();
    // The design's 583 x 281, larger where the font in use needs it.
    EXPECT_GE(dialog->width(), 583);
    EXPECT_GE(dialog->height(), 281);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Manage Servers"));
    EXPECT_EQ(Grid()->horizontalHeaderItem(0)->text(), QStringLiteral("Server Name"));
    EXPECT_EQ(Grid()->horizontalHeaderItem(1)->text(), QStringLiteral("Location"));
    EXPECT_EQ(Grid()->rowCount(), 0);
    // With no saved servers, only New and Scan are enabled; OK, Delete, Save and Cancel need a
    // record or a pending edit.
    EXPECT_FALSE(Button("btnOK")->isEnabled());
    EXPECT_FALSE(Button("sbtnDelete")->isEnabled());
    EXPECT_FALSE(Button("sbtnSave")->isEnabled());
    EXPECT_FALSE(Button("sbtnCancel")->isEnabled());
    EXPECT_TRUE(Button("sbtnNew")->isEnabled());
    EXPECT_TRUE(Button("btnScan")->isEnabled());
    const QStringList location = {QStringLiteral("LAN / WAN"), QStringLiteral("Local PC"), QStringLiteral("Remote")};
    QComboBox* combo = Control<QComboBox>("dbcboLocation");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, location);
    EXPECT_FALSE(combo->isEditable());
}

TEST_F(ManageServersDialog, LoadsSortedSkipsNamelessAndSelectsTheCurrentServer)
{
    SaveServers(reg,
        {Server("Zeta", "10.0.0.9", "", ""), Server("", "10.0.0.1", "", ""),
            Server("Main", "192.168.1.10", "", "LAN / WAN")});
    // The chosen server is written as MAIN, yet the Main row is selected and shown, so this match
    // ignores case; CurrentName still returns the text exactly as stored.
    WriteChosenServer(reg, QStringLiteral("MAIN"));
    Open();
    // The nameless entry is left out of the grid, and the remaining rows are sorted by name.
    EXPECT_EQ(GridNames(), (QStringList {"Main", "Zeta"}));
    EXPECT_EQ(dialog->CurrentName(), QStringLiteral("MAIN"));
    EXPECT_EQ(Grid()->currentRow(), 0);
    EXPECT_EQ(EditName()->text(), QStringLiteral("Main"));
    EXPECT_EQ(EditIP()->text(), QStringLiteral("192.168.1.10"));
    EXPECT_TRUE(Button("btnOK")->isEnabled());
    EXPECT_TRUE(Button("sbtnDelete")->isEnabled());
    // Loading alone writes nothing: the nameless entry is still saved.
    EXPECT_EQ(SavedNames(), (QStringList {"Zeta", "", "Main"}));
}

TEST_F(ManageServersDialog, NewRecordIsSavedSortedAndNumbered)
{
    Seed();
    Open();
    Button("sbtnNew")->click();
    EXPECT_TRUE(Button("sbtnSave")->isEnabled());
    EXPECT_TRUE(Button("sbtnCancel")->isEnabled());
    EXPECT_TRUE(EditName()->text().isEmpty());
    Type(EditName(), QStringLiteral("Annex"));
    Type(EditIP(), QStringLiteral("10.1.1.1"));
    QComboBox* combo = Control<QComboBox>("dbcboLocation");
    // setCurrentIndex does not emit activated, so the test emits it by hand as a user's pick
    // would. Index 1 is Local PC, as the saved entry shows.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    Button("sbtnSave")->click();

    // The save raises no box, puts Annex first in both the grid and the saved list, keeps it
    // selected at row 0, and disables Save once posted.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(GridNames(), (QStringList {"Annex", "Backup", "Main"}));
    EXPECT_EQ(Grid()->currentRow(), 0);
    EXPECT_EQ(SavedNames(), (QStringList {"Annex", "Backup", "Main"}));
    EXPECT_EQ(ReadServerEntries(reg).front(), Server("Annex", "10.1.1.1", "", "Local PC"));
    EXPECT_FALSE(Button("sbtnSave")->isEnabled());
}

TEST_F(ManageServersDialog, ValidationRefusesThePost)
{
    struct Case {
        const char* name;
        const char* ip;
        const char* host;
        QString text;
    };
    const QString noName = QStringLiteral("You must enter a name for this server.");
    const QString noAddress = QStringLiteral("You must enter an IP Address or Hostname for this server.");
    // The name is trimmed before the check, so three spaces count as empty. When both name and
    // address are missing, the two texts are joined with a newline. An IP with five parts, or with
    // a part above 255, is refused even when a host is also given.
    const Case cases[] = {
        {"", "10.0.0.1", "", noName},
        {"   ", "", "host", noName},
        {"Gym", "", "", noAddress},
        {"", "", "", noName + QStringLiteral("\n") + noAddress},
        {"Gym", "1.2.3.4.5", "", QStringLiteral("Invalid IP Address")},
        {"Gym", "256.1.1.1", "host", QStringLiteral("Invalid IP Address")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // Open runs on every pass, so each case gets a new dialog with nothing saved.
        Open();
        Button("sbtnNew")->click();
        Type(EditName(), QString::fromLatin1(c.name));
        Type(EditIP(), QString::fromLatin1(c.ip));
        Type(EditHost(), QString::fromLatin1(c.host));
        Button("sbtnSave")->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Validation Error"));
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        // A refused post leaves the data set in Insert state, so the operator can correct the
        // entry, and nothing is written.
        EXPECT_EQ(dialog->memServers().State(), DataSetState::Insert);
        EXPECT_TRUE(SavedNames().isEmpty());
    }
}

TEST_F(ManageServersDialog, IpEditorTakesDigitsAndFullStopsOnly)
{
    Open();
    Button("sbtnNew")->click();
    // The letter, the dash and the space are dropped as they are typed, leaving 192.168.1.1.
    QTest::keyClicks(EditIP(), QStringLiteral("19a2.1-68 .1.1"));
    EXPECT_EQ(EditIP()->text(), QStringLiteral("192.168.1.1"));
}

TEST_F(ManageServersDialog, DuplicateNames)
{
    struct Case {
        const char* edit; // the entry renamed ("" for a new entry)
        const char* newName;
        bool warned;
    };
    // Renaming an entry to its own name, in any case, is allowed. Matching another entry's name
    // ignores case and surrounding spaces: Backup renamed to main warns because Main exists, and a
    // new entry named " Main " warns too.
    const Case cases[] = {
        {"Main", "MAIN", false},
        {"Main", "Main", false},
        {"Backup", "main", true},
        {"", "backup", true},
        {"", " Main ", true},
        {"Backup", "Spare", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " -> " + c.newName);
        // Seeding on every pass restores the same two entries after a rename in an earlier case.
        Seed();
        boxes.clear();
        Open();
        // For a rename, that entry's grid row is selected. A new entry is given a host, so only
        // its name can fail.
        if (*c.edit) {
            Grid()->setCurrentCell(GridNames().indexOf(QString::fromLatin1(c.edit)), 0);
        } else {
            Button("sbtnNew")->click();
            Type(EditHost(), QStringLiteral("h"));
        }
        Type(EditName(), QString::fromLatin1(c.newName));
        Button("sbtnSave")->click();
        if (c.warned) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, QStringLiteral("Duplicate Warning"));
            EXPECT_EQ(boxes[0].text,
                QStringLiteral("A server with that name has already been entered.  Please choose a different name."));
            // After the warning, focus returns to the name edit and the record stays in edit
            // state, with nothing written.
            EXPECT_EQ(dialog->focusWidget(), EditName());
            EXPECT_TRUE(dialog->memServers().Editing());
            EXPECT_EQ(SavedNames(), (QStringList {"Backup", "Main"}));
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_FALSE(dialog->memServers().Editing());
            EXPECT_TRUE(SavedNames().contains(QString::fromLatin1(c.newName)));
        }
    }
}

TEST_F(ManageServersDialog, DeleteAsksFirst)
{
    Seed();
    Open();
    // Backup, the first sorted entry, is selected when the dialog opens.
    ASSERT_EQ(EditName()->text(), QStringLiteral("Backup"));
    answers = {QMessageBox::No};
    Button("sbtnDelete")->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Delete Warning"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Are you sure you want to delete this server?"));
    // No is the box's default button, and answering No leaves both entries saved.
    EXPECT_EQ(boxes[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(SavedNames(), (QStringList {"Backup", "Main"}));

    answers = {QMessageBox::Yes};
    Button("sbtnDelete")->click();
    EXPECT_EQ(GridNames(), QStringList {"Main"});
    EXPECT_EQ(SavedNames(), QStringList {"Main"});
}

TEST_F(ManageServersDialog, ConnectAsksBeforeChangingServers)
{
    struct Case {
        const char* current; // TallyraServerName
        const char* select;
        QMessageBox::StandardButton answer;
        bool warned;
        bool accepted;
    };
    // Only a different server already in use prompts, and the comparison is case-sensitive, so
    // main against Main still warns. Answering No keeps the dialog open and not accepted.
    const Case cases[] = {
        {"", "Main", QMessageBox::No, false, true}, // first use
        {"Main", "Main", QMessageBox::No, false, true}, // the server in use
        {"Backup", "Main", QMessageBox::Yes, true, true}, {"Backup", "Main", QMessageBox::No, true, false},
        {"main", "Main", QMessageBox::No, true, false}, // the exact name counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.select);
        Seed();
        WriteChosenServer(reg, QString::fromLatin1(c.current));
        boxes.clear();
        answers = {c.answer};
        Open();
        Grid()->setCurrentCell(GridNames().indexOf(QString::fromLatin1(c.select)), 0);
        Button("btnOK")->click();
        // SelectedName takes the chosen row's name whether or not the change is confirmed.
        EXPECT_EQ(dialog->SelectedName, QString::fromLatin1(c.select));
        EXPECT_EQ(boxes.size(), c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(boxes[0].caption, QStringLiteral("Change Database Warning"));
            EXPECT_EQ(boxes[0].text, ChangeServerWarningText(QString::fromLatin1(c.current), QStringLiteral("Main")));
            EXPECT_EQ(boxes[0].icon, QMessageBox::Question);
        }
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialog->isVisible(), !c.accepted);
    }
}

TEST_F(ManageServersDialog, ConnectPostsAPendingEditFirst)
{
    // OK posts any pending insert before connecting. A record that fails validation blocks
    // acceptance, while one that passes is saved and becomes SelectedName.
    Open();
    Button("sbtnNew")->click();
    Type(EditName(), QStringLiteral("Main"));
    Button("btnOK")->click(); // no address: refused, the dialog stays
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(dialog->isVisible());
    Type(EditHost(), QStringLiteral("meet-pc"));
    Button("btnOK")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->SelectedName, QStringLiteral("Main"));
    EXPECT_EQ(SavedNames(), QStringList {"Main"});
}

TEST_F(ManageServersDialog, LocatedServerBecomesANewRecord)
{
    // In these two cases, an IP-style address fills both Name and IP, while a host name fills Name
    // and Host; location is set to LAN / WAN either way.
    const std::pair<QString, RegisteredServer> cases[] = {
        {QStringLiteral("192.168.1.20"), Server("192.168.1.20", "192.168.1.20", "", "LAN / WAN")},
        {QStringLiteral("meet-pc"), Server("meet-pc", "", "meet-pc", "LAN / WAN")},
    };
    for (const auto& [address, record] : cases) {
        Open();
        // Replacing LocateServer avoids a real lookup. The lambda captures address by reference,
        // which stays valid for this loop pass.
        dialog->LocateServer = [&](QWidget*) { return std::optional<QString>(address); };
        Button("btnScan")->click();
        EXPECT_EQ(dialog->memServers().State(), DataSetState::Insert);
        EXPECT_EQ(dialog->memServers().Current(), record);
        EXPECT_EQ(EditName()->text(), record.Name);
        EXPECT_EQ(EditIP()->text(), record.IP);
        EXPECT_EQ(EditHost()->text(), record.Host);
        EXPECT_TRUE(SavedNames().isEmpty()); // left for the operator to save
    }
    Open();
    // An empty result, as when the lookup is cancelled, starts no insert and the data set keeps
    // browsing.
    dialog->LocateServer = [](QWidget*) { return std::nullopt; };
    Button("btnScan")->click();
    EXPECT_EQ(dialog->memServers().State(), DataSetState::Browse);
}

TEST_F(ManageServersDialog, KeyboardShortcuts)
{
    Seed();
    Open();
    // Insert on the name edit starts a new record. Ctrl+Backspace then cancels the whole insert,
    // restoring Backup's values rather than deleting one word.
    QTest::keyClick(EditName(), Qt::Key_Insert);
    EXPECT_EQ(dialog->memServers().State(), DataSetState::Insert);
    QTest::keyClicks(EditName(), QStringLiteral("Annex"));
    QTest::keyClick(EditName(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(dialog->memServers().State(), DataSetState::Browse);
    EXPECT_EQ(EditName()->text(), QStringLiteral("Backup")); // the edit is gone, not a word of it

    // Shift+Insert on the grid also starts an insert, and Ctrl+Return on an edit posts it.
    QTest::keyClick(Grid(), Qt::Key_Insert, Qt::ShiftModifier);
    Type(EditName(), QStringLiteral("Annex"));
    Type(EditIP(), QStringLiteral("10.0.0.3"));
    QTest::keyClick(EditIP(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(SavedNames(), (QStringList {"Annex", "Backup", "Main"}));
    EXPECT_TRUE(dialog->isVisible()); // Ctrl+Enter saved; it did not press OK

    // Ctrl+Delete asks first; Yes confirms, and Annex, selected after its save, is the entry
    // removed.
    answers = {QMessageBox::Yes};
    QTest::keyClick(Grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(SavedNames(), (QStringList {"Backup", "Main"}));

    // A disabled button's key is swallowed without effect.
    QTest::keyClick(Grid(), Qt::Key_Backspace, Qt::ControlModifier);
    // The delete prompt is still the only box, showing that the key raised nothing more.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ManageServersDialog, CancelDiscardsOnlyTheUnsavedEdit)
{
    Seed();
    Open();
    // The rename is still unposted when Cancel closes the dialog, so it never reaches the saved
    // entries.
    Type(EditName(), QStringLiteral("Renamed"));
    Button("btnCancel")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(SavedNames(), (QStringList {"Backup", "Main"}));
}

// The operator starts in the list, or in its first field when the list is
// empty, never on a header button.
TEST_F(ManageServersDialog, OpensWithTheListOrItsFirstFieldFocused)
{
    Open();
    EXPECT_EQ(dialog->focusWidget(), EditName());
    // Destroying the dialog before seeding makes the next Open read the two new entries.
    dialog.reset();
    Seed();
    Open();
    EXPECT_EQ(dialog->focusWidget(), Grid());
}

// Port and account of a server: the port and user in its entry, the
// password in the owner-only secret store and never in the settings file;
// a rename takes the password along, an entry without a user keeps none.
TEST_F(ManageServersDialog, PortAndAccountOfAServer)
{
    Seed();
    Open();
    auto* port = Control<QLineEdit>("EditPort");
    auto* user = Control<QLineEdit>("EditUser");
    auto* password = Control<QLineEdit>("EditPassword");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // Row 1 is Main, since the grid sorts Backup first.
    Grid()->setCurrentCell(1, 0); // Main
    ASSERT_EQ(dialog->memServers().Current().Name, QStringLiteral("Main"));

    // A port out of range is refused.
    Type(port, QStringLiteral("70000"));
    // An out-of-range port makes the save fail with one Validation Error box and keeps the record
    // in edit state.
    Button("sbtnSave")->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Validation Error"));
    EXPECT_TRUE(dialog->memServers().Editing());

    const QString secret = QStringLiteral("Sw0rdfish-4711");
    Type(port, QStringLiteral("3307"));
    Type(user, QStringLiteral("meet"));
    Type(password, secret);
    Button("sbtnSave")->click();
    EXPECT_FALSE(dialog->memServers().Editing());
    RegisteredServer main;
    for (const RegisteredServer& s : ReadServerEntries(reg))
        if (s.Name == QStringLiteral("Main"))
            main = s;
    EXPECT_EQ(main.Port, QStringLiteral("3307"));
    EXPECT_EQ(main.User, QStringLiteral("meet"));
    // The two readers differ here: ReadServerPassword already returns the typed secret, while
    // StoredServerPassword is still empty.
    EXPECT_EQ(ReadServerPassword(reg, QStringLiteral("Main")), secret);
    EXPECT_TRUE(StoredServerPassword(reg, QStringLiteral("Main")).isEmpty())
        << "a typed password is stored only once a connection with it works";
    EXPECT_TRUE(password->text().isEmpty()); // a stored password is never shown
    // Scans the raw settings file for the secret's UTF-8 bytes, to show the password is never
    // written there.
    QFile settings(reg.FileName());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains(secret.toUtf8()));
    const QFileInfo store(SecretStore(reg).FileName());
    // Masking out the owner read and write bits must leave nothing, so no group or other
    // permission is set on the secret store file.
    EXPECT_EQ(store.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
        QFile::Permissions());
    // Backup sets nothing: no account values in its entry.
    EXPECT_TRUE(ReadServerEntries(reg).front().Port.isEmpty());
    EXPECT_TRUE(ReadServerEntries(reg).front().User.isEmpty());

    // Opened again, the dialog shows them, and a save of another change
    // keeps them.
    dialog.reset();
    Open();
    Grid()->setCurrentCell(1, 0);
    EXPECT_EQ(Control<QLineEdit>("EditPort")->text(), QStringLiteral("3307"));
    EXPECT_EQ(Control<QLineEdit>("EditUser")->text(), QStringLiteral("meet"));
    Type(EditHost(), QStringLiteral("arena-pc"));
    Button("sbtnSave")->click();
    // back() is Main, the last entry in sorted order; saving only a host change must not clear its
    // port, user or password.
    EXPECT_EQ(ReadServerEntries(reg).back().Port, QStringLiteral("3307"));
    EXPECT_EQ(ReadServerEntries(reg).back().User, QStringLiteral("meet"));
    EXPECT_EQ(ReadServerPassword(reg, QStringLiteral("Main")), secret);
    // The pointers are fetched again because the earlier ones belonged to the destroyed dialog.
    port = Control<QLineEdit>("EditPort");
    user = Control<QLineEdit>("EditUser");
    password = Control<QLineEdit>("EditPassword");

    // A rename keeps the password with the entry.
    Type(EditName(), QStringLiteral("Arena"));
    Button("sbtnSave")->click();
    // After the rename, the secret is found under Arena and no longer under Main.
    EXPECT_EQ(ReadServerPassword(reg, QStringLiteral("Arena")), secret);
    EXPECT_TRUE(ReadServerPassword(reg, QStringLiteral("Main")).isEmpty());

    // Without a user the option file's account counts: no password kept.
    Type(user, QString());
    Button("sbtnSave")->click();
    EXPECT_TRUE(ReadServerPassword(reg, QStringLiteral("Arena")).isEmpty());
}
