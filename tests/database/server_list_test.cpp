/*
 * Tests reading and writing the registered-server list in the family INI file, along with the
 * helpers for name matching, address checks and blank stripping. The ServerList fixture gives each
 * test a temporary config home and a RegistryIniFile on the family key. WriteFamilyFile plants raw
 * INI text so LoadServers and ReadServerEntries can be fed damaged or mixed-case input that
 * SaveServers would never write. The tests then check what comes back and what SaveServers leaves
 * in the file afterwards.
 */
#include "database/server_list.h"

#include "support/temp_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::readFileBytes;
using orvane::test::ScopedConfigHome;

namespace {

// Members are constructed in declaration order, so home exists before reg; any location reg works
// out when it is constructed already sees the temporary home, and reg is destroyed before the home
// is.
class ServerList : public ::testing::Test {
protected:
    void WriteFamilyFile(const QByteArray& text)
    {
        // A fresh config home may not have the file's directory yet, and QFile::open cannot create
        // directories.
        QDir().mkpath(QFileInfo(reg.FileName()).absolutePath());
        QFile f(reg.FileName());
        // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on
        // even when the write fails.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    ScopedConfigHome home;
    RegistryIniFile reg {FamilyKey};
};

// Fields are given in RegisteredServer's order, Name, IP, Host, Location, and each is decoded as
// UTF-8.
RegisteredServer Server(const char* name, const char* ip, const char* host, const char* location)
{
    return {QString::fromUtf8(name), QString::fromUtf8(ip), QString::fromUtf8(host), QString::fromUtf8(location)};
}

} // namespace

TEST_F(ServerList, SaveWritesAllFourValuesNumberedFromOne)
{
    // Entries are written in the order given, not sorted, and numbered from 1. Every section
    // carries all four keys, even empty ones.
    SaveServers(reg, {Server("Backup", "", "gym-pc", "Remote"), Server("Main", "192.168.1.10", "", "LAN / WAN")});
    EXPECT_EQ(readFileBytes(reg.FileName()),
        QByteArray("[Servers]\nNumServers=2\n\n"
                   "[Servers\\Server1]\nName=Backup\nIP=\nHost=gym-pc\nLocation=Remote\n\n"
                   "[Servers\\Server2]\nName=Main\nIP=192.168.1.10\nHost=\nLocation=LAN / WAN\n"));
}

TEST_F(ServerList, RoundTripSortsByNameAndDropsNamelessEntries)
{
    // The name is trimmed (Zeta), keys match in any case (Server3), an empty Name is dropped
    // (Server2), and the order is ordinal, so the capitals in Main and Zeta sort before alpha.
    WriteFamilyFile("TallyraServerName=Main\n"
                    "[Servers]\nNumServers=5\n"
                    "[Servers\\Server1]\nName=  Zeta \nIP=10.0.0.9\nHost=\nLocation=Remote\n"
                    "[Servers\\Server2]\nName=\nIP=10.0.0.1\n"
                    "[Servers\\Server3]\nname=Main\nip=192.168.1.10\nHOST=\tmeet-pc\nLOCATION=LAN / WAN\n"
                    "[Servers\\Server4]\nName=alpha\nHost=a-pc\n");
    // Server5 is missing: it reads as empty and is skipped like Server2.
    const QList<RegisteredServer> loaded = LoadServers(reg);
    const QList<RegisteredServer> expected = {
        Server("Main", "192.168.1.10", "meet-pc", "LAN / WAN"),
        Server("Zeta", "10.0.0.9", "", "Remote"),
        Server("alpha", "", "a-pc", ""),
    };
    EXPECT_EQ(loaded, expected);

    // Saving the three loaded entries rewrites the list densely, so the NumServers value of 5 and
    // the old numbering go away.
    SaveServers(reg, loaded);
    EXPECT_EQ(IniFile::FromFile(reg.FileName()).ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 3);
    EXPECT_EQ(ReadServerEntries(reg), expected); // renumbered 1..3 without gaps
    // The stale sections 4 and 5 from the raw text must be removed, not just left past the new
    // count.
    EXPECT_FALSE(IniFile::FromFile(reg.FileName()).SectionExists(QStringLiteral("Servers\\Server4")));
    EXPECT_FALSE(IniFile::FromFile(reg.FileName()).SectionExists(QStringLiteral("Servers\\Server5")));
    // The root key planted at the top of the raw text still reads back, so SaveServers rewrites
    // only the Servers part.
    EXPECT_EQ(ReadChosenServer(reg), QStringLiteral("Main")); // the root is untouched
}

TEST_F(ServerList, AbsentOrBrokenCountGivesAnEmptyList)
{
    EXPECT_TRUE(LoadServers(reg).isEmpty());
    // A count that is not a number is treated like no count at all, even though a Server1 section
    // is present.
    WriteFamilyFile("[Servers]\nNumServers=many\n[Servers\\Server1]\nName=Main\n");
    EXPECT_TRUE(LoadServers(reg).isEmpty());
}

TEST_F(ServerList, ACountBeyondTheEntriesPresentStopsAtTheLastEntry)
{
    struct Case {
        QByteArray count;
        qsizetype entries; // ReadServerEntries
        qsizetype servers; // LoadServers
    };
    // With a count of 5 or more, reading stops at the highest Server section that exists (5). That
    // gives 5 slots with empty 3 and 4, of which LoadServers keeps A, B and E. With a count of 4,
    // the highest present section at or below it is 2. The nested and oddly named sections never
    // count, and a huge count neither overflows nor scans empty slots.
    const Case cases[] = {
        {"100000", 5, 3}, // a damaged count costs nothing; the gaps 3 and 4 read as empty
        {"2147483647", 5, 3},
        {"5", 5, 3},
        {"4", 2, 2}, // entries beyond the count are not read
        {"0", 0, 0},
        {"-3", 0, 0},
    };
    for (const Case& c : cases) {
        WriteFamilyFile("[Servers]\nNumServers=" + c.count
            + "\n[Servers\\Server1]\nName=A\n[Servers\\Server2]\nName=B\n[Servers\\Server5]\nName=E\n"
              "[Servers\\Server5\\Deeper]\nX=1\n[Servers\\Other]\nName=Z\n");
        // Streaming the count labels which case failed.
        EXPECT_EQ(ReadServerEntries(reg).size(), c.entries) << c.count.toStdString();
        EXPECT_EQ(LoadServers(reg).size(), c.servers) << c.count.toStdString();
    }
}

TEST_F(ServerList, LongValuesAreCutToTheFieldSizes)
{
    // An all-empty entry is saved only so the Server1 section exists. The values are then written
    // straight through IniFile, which skips any cutting SaveServers might do.
    SaveServers(reg, {Server("", "", "", "")}); // creates the keys
    const QString longText(100, QLatin1Char('x'));
    IniFile::FromFile(reg.FileName()).WriteString(QStringLiteral("Servers\\Server1"), QStringLiteral("Name"), longText);
    IniFile::FromFile(reg.FileName()).WriteString(QStringLiteral("Servers\\Server1"), QStringLiteral("IP"), QStringLiteral("192.168.100.1000"));
    const QList<RegisteredServer> loaded = LoadServers(reg);
    ASSERT_EQ(loaded.size(), 1);
    // Name is cut to 80 characters. The 16-character IP is cut to its first 15, which leaves text
    // that looks like a valid address.
    EXPECT_EQ(loaded[0].Name.size(), 80);
    EXPECT_EQ(loaded[0].IP, QStringLiteral("192.168.100.100"));
}

TEST_F(ServerList, ServerNameExists)
{
    SaveServers(
        reg, {Server("Main", "", "h", ""), Server(" Gym Two ", "", "h", ""), Server("Stra\u00DFe", "", "h", "")});
    struct Case {
        QString name;
        bool exists;
    };
    // Matching trims both ends and folds case only for a to z. Inner spacing must match exactly,
    // and ß is never expanded to SS.
    const Case cases[] = {
        {QStringLiteral("Main"), true}, {QStringLiteral("MAIN"), true}, {QStringLiteral("main"), true},
        {QStringLiteral("  main\t"), true}, {QStringLiteral("gym two"), true}, {QStringLiteral("Gym  Two"), false},
        {QStringLiteral("Mai"), false}, {QStringLiteral("Main2"), false}, {QStringLiteral(""), false},
        {QStringLiteral("Stra\u00DFe"), true}, {QStringLiteral("STRA\u00DFE"), true},
        {QStringLiteral("STRASSE"), false}, // only a to z fold
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServerNameExists(reg, c.name), c.exists) << c.name.toStdString();
}

TEST(IsValidIPAddress, Cases)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // An address needs four dot-separated decimal parts from 0 to 255, with no blanks, no empty
    // parts and at most 15 characters. A four-digit part such as 0255 is refused even though its
    // value is in range.
    const Case cases[] = {
        {"192.168.1.10", true},
        {"192.168.1.20", true},
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"127.0.0.1", true},
        {"010.001.000.9", true}, // leading zeros count as decimal
        {"", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"256.1.1.1", false},
        {"1.1.1.256", false},
        {"1.1.1.0255", false},
        {"1.2.3.", false},
        {".1.2.3", false},
        {"1..2.3", false},
        {"1.2.3.4 ", false},
        {" 1.2.3.4", false},
        {"1.2.3.a", false},
        {"1,2,3,4", false},
        {"100.100.100.1000", false}, // longer than 15
        {"host.example.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidIPAddress(QString::fromLatin1(c.text)), c.valid) << c.text;
}

TEST(StripBlanks, RemovesBlanksAndControlCharactersAtTheEnds)
{
    // Characters up to the space are stripped from both ends, while inner blanks stay. Text made
    // only of blanks comes out empty.
    EXPECT_EQ(StripBlanks(QStringLiteral(" \t\r\n Main Gym \x01\x1F ")), QStringLiteral("Main Gym"));
    EXPECT_EQ(StripBlanks(QStringLiteral("   ")), QString());
}
