#include "platform/registry_ini.h"

#include "support/temp_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::readFileBytes;
using orvane::test::ScopedConfigHome;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class RegistryIni : public ::testing::Test {
protected:
    ScopedConfigHome home;
};

} // namespace

TEST_F(RegistryIni, KeysMapToFilesUnderTheConfigFolder)
{
    EXPECT_EQ(RegistryIniFile(FamilyKey).FileName(), home.path() + QStringLiteral("/Halvorn/Tallyra.conf"));
    EXPECT_EQ(RegistryIniFile(ProgramKey).FileName(), home.path() + QStringLiteral("/Halvorn/Orvane.conf"));
}

TEST_F(RegistryIni, WritesSectionsAsKeyPathsWithRootValuesFirst)
{
    RegistryIniFile reg(FamilyKey);
    reg.WriteString(QStringLiteral("Servers\\Server1"), QStringLiteral("Name"), QStringLiteral("Main"));
    reg.WriteInteger(QStringLiteral("Servers"), QStringLiteral("NumServers"), 1);
    reg.WriteString({}, QStringLiteral("TallyraServerName"), QStringLiteral("Main"));
    reg.WriteBool(QStringLiteral("Options"), QStringLiteral("Debug"), true);
    EXPECT_EQ(readFileBytes(reg.FileName()),
        QByteArray("TallyraServerName=Main\n\n"
                   "[Servers\\Server1]\nName=Main\n\n"
                   "[Servers]\nNumServers=1\n\n"
                   "[Options]\nDebug=1\n"));
    // Nothing else is left in the folder: no temporary file survives a write.
    EXPECT_EQ(QDir(home.path() + QStringLiteral("/Halvorn")).entryList(QDir::Files),
        QStringList {QStringLiteral("Tallyra.conf")});
}

TEST_F(RegistryIni, NamesMatchWithoutRegardToCase)
{
    RegistryIniFile reg(ProgramKey);
    reg.WriteString(QStringLiteral("Options"), QStringLiteral("ComPort"), QStringLiteral("1"));
    reg.WriteString(QStringLiteral("OPTIONS"), QStringLiteral("COMPort"), QStringLiteral("3"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("options"), QStringLiteral("comport")), 3);
    EXPECT_EQ(reg.ReadSection(QStringLiteral("Options")), QStringList {QStringLiteral("ComPort")});
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("Options"), QStringLiteral("COMPORT")));
    reg.DeleteKey(QStringLiteral("options"), QStringLiteral("COMPORT"));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Options"), QStringLiteral("ComPort")));
}

TEST_F(RegistryIni, MissingValuesReadAsTheDefault)
{
    RegistryIniFile reg(FamilyKey);
    EXPECT_EQ(
        reg.ReadString(QStringLiteral("Servers"), QStringLiteral("Name"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers"), 7), 7);
    EXPECT_TRUE(reg.ReadBool(QStringLiteral("Servers"), QStringLiteral("Flag"), true));
    EXPECT_FALSE(QFile::exists(reg.FileName())); // reading creates nothing
}

TEST_F(RegistryIni, IntegersAndBooleansFromStrings)
{
    struct Case {
        const char* text;
        int integer; // read with default -1
        bool boolean; // read with default false
    };
    const Case cases[] = {
        {"0", 0, false},
        {"1", 1, true},
        {"-5", -5, true},
        {"42", 42, true},
        {" 12 ", 12, true},
        {"abc", -1, true}, // not a number: the integer default (-1, nonzero)
        {"", -1, true},
        {"1.5", -1, true},
        {"99999999999", -1, true},
    };
    RegistryIniFile reg(ProgramKey);
    for (const Case& c : cases) {
        reg.WriteString(QStringLiteral("T"), QStringLiteral("V"), QString::fromLatin1(c.text));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("T"), QStringLiteral("V"), -1), c.integer) << c.text;
        // ReadBool reads the integer with the default 0 or 1.
        const bool expected = QString::fromLatin1(c.text).trimmed().toInt() != 0;
        EXPECT_EQ(reg.ReadBool(QStringLiteral("T"), QStringLiteral("V"), false), expected) << c.text;
    }
}

TEST_F(RegistryIni, ValuesRoundTripThroughTheFile)
{
    const QString values[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("C:\\Output\\board.txt"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("\"quoted\""),
        QStringLiteral("line\nbreak\rand\ttab"),
        QStringLiteral("a=b;c#d[e]"),
        QStringLiteral("bell\x07"
                       "end\\x41"),
        QStringLiteral("Zo\u00EB \u20AC"),
    };
    RegistryIniFile reg(ProgramKey);
    for (int i = 0; i < int(std::size(values)); ++i)
        reg.WriteString(QStringLiteral("S"), QStringLiteral("V%1").arg(i), values[i]);
    const RegistryIniFile again(ProgramKey); // a fresh reader parses the file
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(again.ReadString(QStringLiteral("S"), QStringLiteral("V%1").arg(i), QStringLiteral("?")), values[i])
            << i;
}

TEST_F(RegistryIni, ReadsHandEditedFiles)
{
    RegistryIniFile reg(FamilyKey);
    WriteFile(reg.FileName(),
        "; written by hand\r\n"
        "TallyraServerName = Main \r\n"
        "[ Servers ]\r\n"
        "NumServers=2\r\n"
        "[servers\\server1]\r\n"
        "Name=Main\r\n"
        "junk line without equals\r\n"
        "[SERVERS]\r\n"
        "numservers=3\r\n");
    EXPECT_EQ(reg.ReadString({}, QStringLiteral("TallyraServerName")), QStringLiteral("Main"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 3);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Servers\\Server1"), QStringLiteral("name")), QStringLiteral("Main"));
}

TEST_F(RegistryIni, ErasingAKeyErasesItsSubkeysOnly)
{
    RegistryIniFile reg(FamilyKey);
    reg.WriteString({}, QStringLiteral("TallyraServerName"), QStringLiteral("Main"));
    reg.WriteInteger(QStringLiteral("Servers"), QStringLiteral("NumServers"), 2);
    reg.WriteString(QStringLiteral("Servers\\Server1"), QStringLiteral("Name"), QStringLiteral("A"));
    reg.WriteString(QStringLiteral("Servers\\Server2\\Deeper"), QStringLiteral("X"), QStringLiteral("B"));
    reg.WriteString(QStringLiteral("ServersOld"), QStringLiteral("Keep"), QStringLiteral("1"));
    reg.WriteString(QStringLiteral("Custom"), QStringLiteral("Keep"), QStringLiteral("1"));

    reg.EraseSection(QStringLiteral("SERVERS"));

    EXPECT_FALSE(reg.SectionExists(QStringLiteral("Servers")));
    EXPECT_FALSE(reg.SectionExists(QStringLiteral("Servers\\Server1")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Servers\\Server2\\Deeper"), QStringLiteral("X")));
    EXPECT_TRUE(reg.SectionExists(QStringLiteral("ServersOld")));
    EXPECT_TRUE(reg.SectionExists(QStringLiteral("Custom")));
    EXPECT_EQ(reg.ReadString({}, QStringLiteral("TallyraServerName")), QStringLiteral("Main"));
}

TEST_F(RegistryIni, UpdateScopeWritesOnceAtTheEnd)
{
    RegistryIniFile reg(FamilyKey);
    reg.WriteString(QStringLiteral("Servers"), QStringLiteral("NumServers"), QStringLiteral("1"));
    const QByteArray before = readFileBytes(reg.FileName());
    {
        RegistryIniFile::UpdateScope scope(reg);
        reg.EraseSection(QStringLiteral("Servers"));
        reg.WriteInteger(QStringLiteral("Servers"), QStringLiteral("NumServers"), 5);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 5);
        EXPECT_EQ(readFileBytes(reg.FileName()), before);
    }
    EXPECT_EQ(RegistryIniFile(FamilyKey).ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 5);
}

TEST_F(RegistryIni, UpdateScopeLeftByAnExceptionChangesNothing)
{
    RegistryIniFile reg(FamilyKey);
    reg.WriteInteger(QStringLiteral("Servers"), QStringLiteral("NumServers"), 1);
    try {
        RegistryIniFile::UpdateScope scope(reg);
        reg.EraseSection(QStringLiteral("Servers"));
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 1);
}
