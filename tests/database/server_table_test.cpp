/*
 * Tests ServerTable, an in-memory dataset of RegisteredServer records, and the rule helpers behind
 * the Manage Servers and Locate Server dialogs. A test opens a table, uses Insert or a setter to
 * enter Insert or Edit state, then uses Post or Cancel, and checks the sorted order, the current
 * record, the state and the event callbacks. The rule tests run the pure helpers on tables of
 * cases. DuplicateNames alone uses a RegistryIniFile, under a temporary config home.
 */
#include "database/server_scan.h"
#include "database/server_table.h"

#include "support/temp_env.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Names are collected in Records() order, so comparing the list checks the table's sort order.
QStringList Names(const ServerTable& t)
{
    QStringList names;
    for (const RegisteredServer& r : t.Records())
        names << r.Name;
    return names;
}

// Each add is Insert, then set the fields, then Post. A refused Post ends only this helper,
// through ASSERT_TRUE.
void Add(ServerTable& t, const QString& name, const QString& ip = QStringLiteral("10.0.0.1"))
{
    t.Insert();
    t.SetName(name);
    t.SetIP(ip);
    ASSERT_TRUE(t.Post());
}

} // namespace

TEST(ServerTable, PostsKeepRecordsSortedByNameCaseSensitive)
{
    ServerTable t;
    t.Open();
    for (const char* n : {"Main", "backup", "Annex", "Zeta", "annex"})
        Add(t, QString::fromLatin1(n));
    // The order is ordinal, case-sensitive: every capital sorts before every lowercase letter, so
    // annex comes after Zeta.
    EXPECT_EQ(Names(t), (QStringList {"Annex", "Main", "Zeta", "annex", "backup"}));
    // The current record is the one just posted; renaming moves it.
    t.MoveTo(1);
    t.SetName(QStringLiteral("Yard"));
    EXPECT_EQ(t.State(), DataSetState::Edit);
    ASSERT_TRUE(t.Post());
    EXPECT_EQ(Names(t), (QStringList {"Annex", "Yard", "Zeta", "annex", "backup"}));
    EXPECT_EQ(t.RecNo(), 1);
}

TEST(ServerTable, StatesAndEvents)
{
    ServerTable t;
    QStringList events;
    // BeforeEdit reads Current(), which shows that the record about to be edited is already
    // current when the event fires.
    t.BeforeEdit = [&] { events << "BeforeEdit:" + t.Current().Name; };
    t.BeforeInsert = [&] { events << "BeforeInsert"; };
    t.AfterPost = [&] { events << "AfterPost"; };
    t.AfterDelete = [&] { events << "AfterDelete"; };
    t.Open();

    // SetName on an open, empty table starts an insert by itself, which fires BeforeInsert.
    // IsEmpty is already false while that insert is pending.
    t.SetName(QStringLiteral("First")); // typing on an empty table inserts
    EXPECT_EQ(t.State(), DataSetState::Insert);
    EXPECT_FALSE(t.IsEmpty());
    t.Post();
    t.SetHost(QStringLiteral("h")); // typing on a record edits it
    // Cancel restores the posted Host and fires no AfterPost, which is why the event list has only
    // one AfterPost.
    t.Cancel();
    EXPECT_EQ(t.Current().Host, QString());
    t.Delete();
    EXPECT_TRUE(t.IsEmpty());
    EXPECT_EQ(events, (QStringList {"BeforeInsert", "AfterPost", "BeforeEdit:First", "AfterDelete"}));
}

TEST(ServerTable, ARefusedPostKeepsTheEdit)
{
    ServerTable t;
    t.Open();
    // A BeforePost that throws PostAborted makes Post return false. The record stays in Insert
    // with its typed value, and nothing is added to RecordCount.
    t.BeforePost = [] { throw PostAborted(); };
    t.Insert();
    t.SetName(QStringLiteral("X"));
    EXPECT_FALSE(t.Post());
    EXPECT_EQ(t.State(), DataSetState::Insert);
    EXPECT_EQ(t.Current().Name, QStringLiteral("X"));
    EXPECT_EQ(t.RecordCount(), 0);
}

TEST(ServerTable, ValuesAreCutToTheirFieldSizes)
{
    ServerTable t;
    t.Open();
    t.Insert();
    t.SetName(QString(100, QLatin1Char('n')));
    // Both values are cut at posting: 100 characters become 80 for Name, and 19 digits become 15
    // for IP.
    t.SetIP(QStringLiteral("1234567890123456789"));
    t.Post();
    EXPECT_EQ(t.Current().Name.size(), 80);
    EXPECT_EQ(t.Current().IP.size(), 15);
}

TEST(ServerTable, LocateIgnoresCaseAndFallsBackToTheFirst)
{
    ServerTable t;
    t.Open();
    Add(t, QStringLiteral("Backup"));
    Add(t, QStringLiteral("Main"));
    // Backup sorts first, so the case-blind match for MAIN is index 1. A miss returns false and
    // moves to the first record, index 0.
    EXPECT_TRUE(t.LocateNameIgnoringCase(QStringLiteral("MAIN")));
    EXPECT_EQ(t.RecNo(), 1);
    EXPECT_FALSE(t.LocateNameIgnoringCase(QStringLiteral("Other")));
    EXPECT_EQ(t.RecNo(), 0);
}

TEST(ManageServersRules, ValidationMessages)
{
    struct Case {
        const char* name;
        const char* ip;
        const char* host;
        QString message;
    };
    // When both fields are missing, the two messages are joined with a newline, the name message
    // first.
    const QString noName = QStringLiteral("You must enter a name for this server.");
    const QString noAddress = QStringLiteral("You must enter an IP Address or Hostname for this server.");
    const Case cases[] = {
        {"Main", "10.0.0.1", "", QString()},
        {"Main", "", "meet-pc", QString()},
        {"", "10.0.0.1", "", noName},
        {"Main", "", "", noAddress},
        {"", "", "", noName + QStringLiteral("\n") + noAddress},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerValidationMessage(
                      QString::fromLatin1(c.name), QString::fromLatin1(c.ip), QString::fromLatin1(c.host)),
            c.message)
            << c.name << "/" << c.ip << "/" << c.host;
}

TEST(ManageServersRules, DuplicateNames)
{
    orvane::test::ScopedConfigHome home;
    RegistryIniFile reg(FamilyKey);
    SaveServers(reg,
        {{QStringLiteral("Main"), {}, QStringLiteral("h"), {}},
            {QStringLiteral("Backup"), {}, QStringLiteral("h"), {}}});
    struct Case {
        const char* oldName;
        const char* newName;
        bool duplicate;
    };
    // Names compare trimmed and case-blind. An entry's own name in any case is not a duplicate,
    // and an empty old name means the entry is new, so any existing name clashes.
    const Case cases[] = {
        {"Main", "Main", false}, // unchanged
        {"Main", "MAIN", false}, // only the case changes
        {"Backup", "main", true}, // another entry's name
        {"", "Main", true}, // a new entry
        {"", " main ", true},
        {"", "Third", false},
        {"Backup", "Backup2", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            IsDuplicateServerName(reg, QString::fromLatin1(c.oldName), QString::fromLatin1(c.newName)), c.duplicate)
            << c.oldName << " -> " << c.newName;
}

TEST(ManageServersRules, ChangeWarningText)
{
    // Both server names appear in double quotes, the current one first.
    EXPECT_EQ(ChangeServerWarningText(QStringLiteral("Main"), QStringLiteral("Backup")),
        QStringLiteral("You are currently set to use the Tallyra Database located on server \"Main\" and you have "
                       "chosen to change to the Tallyra Database located on server \"Backup\".\n\nAre you sure you "
                       "want to change servers?"));
}

TEST(ManageServersRules, RecordForALocatedServer)
{
    struct Case {
        const char* address;
        const char* ip;
        const char* host;
    };
    // An address that passes IsValidIPAddress goes into IP, and anything else, including host:port
    // or five parts, goes into Host. The Name is always the address itself, and the Location is
    // always LAN / WAN.
    const Case cases[] = {
        {"192.168.1.20", "192.168.1.20", ""},
        {"127.0.0.1", "127.0.0.1", ""},
        {"meet-pc", "", "meet-pc"},
        {"127.0.0.1:3307", "", "127.0.0.1:3307"},
        {"1.2.3.4.5", "", "1.2.3.4.5"},
    };
    for (const Case& c : cases) {
        const RegisteredServer r = RecordForLocatedServer(QString::fromLatin1(c.address));
        EXPECT_EQ(r.Name, QString::fromLatin1(c.address));
        EXPECT_EQ(r.IP, QString::fromLatin1(c.ip)) << c.address;
        EXPECT_EQ(r.Host, QString::fromLatin1(c.host)) << c.address;
        EXPECT_EQ(r.Location, QStringLiteral("LAN / WAN"));
    }
}

TEST(LocateServerRules, AddressOfAnEntry)
{
    // The address is the text after the first @, or the whole entry when there is no @. A trailing
    // @ gives empty text, and 1200 y's are cut to 999.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Main@192.168.1.20"), QStringLiteral("192.168.1.20")},
        {QStringLiteral("NexusDB@127.0.0.1"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("a@b@c"), QStringLiteral("b@c")},
        {QStringLiteral("meet-pc"), QStringLiteral("meet-pc")},
        {QStringLiteral("Main@"), QString()},
        {QStringLiteral("x@") + QString(1200, QLatin1Char('y')), QString(999, QLatin1Char('y'))},
    };
    for (const auto& [entry, address] : cases)
        EXPECT_EQ(ServerEntryAddress(entry), address) << entry.left(20).toStdString();
}
