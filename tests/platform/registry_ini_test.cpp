/*
 * Tests IniFile, which keeps registry-style keys in text files under the config folder. Each key
 * path is a bracketed section, root values come first, and section and value names match without
 * regard to case. Writes reach the file at once, unless an UpdateScope gathers them into one write
 * at its end. A ReadScope parses the file once and serves later reads from that copy. Missing or
 * unparsable values read as the caller's default, and RegistryIniFile places catalogue entries in
 * their sections.
 */
#include "platform/registry_ini.h"

#include "platform/errors.h"
#include "support/temp_env.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace orvane;
using orvane::test::readFileBytes;
using orvane::test::ScopedConfigHome;

namespace {

// Creates the parent folders first, so a file can be placed before the IniFile has written
// anything. ASSERT_TRUE in a void helper returns from the helper only, not from the test.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each test gets its own ScopedConfigHome, so FamilyKey and ProgramKey point at files that start
// absent, as the default-reading test checks.
class RegistryIni : public ::testing::Test {
protected:
    ScopedConfigHome home;
};

} // namespace

TEST_F(RegistryIni, KeysMapToFilesUnderTheConfigFolder)
{
    // The two keys share one folder but map to different file names.
    EXPECT_EQ(IniFile(FamilyKey).FileName(), home.path() + QStringLiteral("/Halvorn/Tallyra.conf"));
    EXPECT_EQ(IniFile(ProgramKey).FileName(), home.path() + QStringLiteral("/Halvorn/Orvane.conf"));
}

TEST_F(RegistryIni, WritesSectionsAsKeyPathsWithRootValuesFirst)
{
    IniFile reg(FamilyKey);
    reg.WriteString(QStringLiteral("Servers\\Server1"), QStringLiteral("Name"), QStringLiteral("Main"));
    reg.WriteInteger(QStringLiteral("Servers"), QStringLiteral("NumServers"), 1);
    reg.WriteString({}, QStringLiteral("TallyraServerName"), QStringLiteral("Main"));
    reg.WriteBool(QStringLiteral("Options"), QStringLiteral("Debug"), true);
    // Root values, with an empty section, come before any section. Sections follow in the order
    // they were first written, each followed by a blank line except the last.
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
    IniFile reg(ProgramKey);
    reg.WriteString(QStringLiteral("Options"), QStringLiteral("ComPort"), QStringLiteral("1"));
    reg.WriteString(QStringLiteral("OPTIONS"), QStringLiteral("COMPort"), QStringLiteral("3"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("options"), QStringLiteral("comport")), 3);
    // The spelling of the first write is kept: the second write replaces the value but not the
    // name ComPort, which ReadSection returns.
    EXPECT_EQ(reg.ReadSection(QStringLiteral("Options")), QStringList {QStringLiteral("ComPort")});
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("Options"), QStringLiteral("COMPORT")));
    // Deleting with yet another spelling still finds the value.
    reg.DeleteKey(QStringLiteral("options"), QStringLiteral("COMPORT"));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Options"), QStringLiteral("ComPort")));
}

TEST_F(RegistryIni, MissingValuesReadAsTheDefault)
{
    IniFile reg(FamilyKey);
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
    IniFile reg(ProgramKey);
    for (const Case& c : cases) {
        reg.WriteString(QStringLiteral("T"), QStringLiteral("V"), QString::fromLatin1(c.text));
        // Worked: ' 12 ' is trimmed and reads 12. 'abc', '', '1.5' and '99999999999' (past the int
        // range) are not whole ints that fit, so the default -1 comes back.
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("T"), QStringLiteral("V"), -1), c.integer) << c.text;
        // ReadBool reads the integer with the default 0 or 1.
        const bool expected = QString::fromLatin1(c.text).trimmed().toInt() != 0;
        // '-5' reads true like any nonzero integer. 'abc' fails toInt and gives 0, so false.
        EXPECT_EQ(reg.ReadBool(QStringLiteral("T"), QStringLiteral("V"), false), expected) << c.text;
    }
}

TEST_F(RegistryIni, ValuesRoundTripThroughTheFile)
{
    // Each value needs quoting or escaping to survive the file: empty text, surrounding spaces,
    // quotes, control characters, the comment and section characters, a literal backslash-x
    // sequence that must not be decoded on reading, and characters outside Latin-1.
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
    IniFile reg(ProgramKey);
    for (int i = 0; i < int(std::size(values)); ++i)
        reg.WriteString(QStringLiteral("S"), QStringLiteral("V%1").arg(i), values[i]);
    const IniFile again(ProgramKey); // a fresh reader parses the file
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(again.ReadString(QStringLiteral("S"), QStringLiteral("V%1").arg(i), QStringLiteral("?")), values[i])
            << i;
}

TEST_F(RegistryIni, ReadsHandEditedFiles)
{
    IniFile reg(FamilyKey);
    // A hand-edited form: CRLF line ends, ';' comments, and spaces around names, values and inside
    // brackets, which are trimmed. A line without '=' is skipped, and a section met twice in
    // another case adds to the first.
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
    // Reads 3, not 2: the later [SERVERS] block's numservers wins over the earlier value.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 3);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Servers\\Server1"), QStringLiteral("name")), QStringLiteral("Main"));
}

TEST_F(RegistryIni, ErasingAKeyErasesItsSubkeysOnly)
{
    IniFile reg(FamilyKey);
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
    IniFile reg(FamilyKey);
    reg.WriteString(QStringLiteral("Servers"), QStringLiteral("NumServers"), QStringLiteral("1"));
    const QByteArray before = readFileBytes(reg.FileName());
    {
        IniFile::UpdateScope scope(reg);
        reg.EraseSection(QStringLiteral("Servers"));
        reg.WriteInteger(QStringLiteral("Servers"), QStringLiteral("NumServers"), 5);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 5);
        // Inside the scope, reads see the pending changes while the file still holds its earlier
        // bytes.
        EXPECT_EQ(readFileBytes(reg.FileName()), before);
    }
    // A new IniFile parses the file, so the 5 shows that the scope's end wrote it.
    EXPECT_EQ(IniFile(FamilyKey).ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 5);
}

TEST_F(RegistryIni, UpdateScopeLeftByAnExceptionChangesNothing)
{
    IniFile reg(FamilyKey);
    reg.WriteInteger(QStringLiteral("Servers"), QStringLiteral("NumServers"), 1);
    try {
        IniFile::UpdateScope scope(reg);
        reg.EraseSection(QStringLiteral("Servers"));
        throw std::runtime_error("interrupted");
    } catch (const std::runtime_error&) {
    }
    // Leaving the scope by an exception drops the pending erase, so later reads still find 1.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 1);
}

TEST_F(RegistryIni, EscapesInQuotedValuesDecodeOnlyWhatTheyCanHold)
{
    struct Case {
        const char* line; // the value as it stands in the file
        QString value;
    };
    // \x takes exactly two hex digits. Anything else (a sign, a space, non-hex characters, or
    // fewer than two digits before the end) keeps the x and what follows as text and drops the
    // backslash. An unknown escape such as \q also drops its backslash. A lone backslash before
    // the closing quote is kept as a backslash.
    const Case cases[] = {
        {R"("\x41")", QStringLiteral("A")},
        {R"("\x7f\x00")", QStringLiteral("\x7f") + QChar(0)},
        {R"("\xff")", QStringLiteral("\u00ff")},
        {R"("\x-1")", QStringLiteral("x-1")}, // no sign: not an escape
        {R"("\x+f")", QStringLiteral("x+f")},
        {R"("\x 1")", QStringLiteral("x 1")},
        {R"("\xZZ")", QStringLiteral("xZZ")},
        {R"("\x4")", QStringLiteral("x4")}, // one digit at the end
        {R"("\x")", QStringLiteral("x")},
        {R"("\")", QStringLiteral("\\")},
        {R"("a\q\"b")", QStringLiteral("aq\"b")},
        {R"("\n\r\t\\")", QStringLiteral("\n\r\t\\")},
    };
    IniFile reg(ProgramKey);
    for (const Case& c : cases) {
        // The file is rewritten for each case behind the IniFile's back. Each ReadString outside a
        // ReadScope parses it again, so each case sees its own line.
        WriteFile(reg.FileName(), QByteArray("[S]\nV=") + c.line + "\n");
        EXPECT_EQ(reg.ReadString(QStringLiteral("S"), QStringLiteral("V")), c.value) << c.line;
    }
}

TEST_F(RegistryIni, AReadScopeReadsTheFileOnce)
{
    IniFile reg(FamilyKey);
    reg.WriteString(QStringLiteral("Servers"), QStringLiteral("NumServers"), QStringLiteral("1"));
    {
        // While the scope lives, the first parse is kept: outside edits are not seen, but this
        // object's own writes update that copy.
        const IniFile::ReadScope once(reg);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 1);
        WriteFile(reg.FileName(), "[Servers]\nNumServers=2\n"); // changed behind its back
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 1);
        // Its own changes are seen at once.
        reg.WriteInteger(QStringLiteral("Servers"), QStringLiteral("NumServers"), 3);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 3);
        WriteFile(reg.FileName(), "[Servers]\nNumServers=4\n");
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 3);
    }
    // Once the scope ends, reads go back to the file and see the 4 written last.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Servers"), QStringLiteral("NumServers")), 4);
}

TEST_F(RegistryIni, SubKeysAreTheDirectChildrenOnce)
{
    IniFile reg(FamilyKey);
    WriteFile(reg.FileName(),
        "Root=1\n[Servers]\nNumServers=2\n[Servers\\Server1]\nName=A\n[servers\\server2\\deeper]\nX=1\n"
        "[SERVERS\\SERVER1\\More]\nY=1\n[ServersOld\\Server9]\nName=Z\n[Custom]\nK=1\n");
    // Only direct children are listed, in file order. An intermediate level counts: server2 comes
    // only from servers\server2\deeper. SERVERS\SERVER1\More adds no second Server1, since names
    // compare without case, and the spelling met first is kept.
    EXPECT_EQ(reg.ReadSubKeys(QStringLiteral("Servers")), (QStringList {"Server1", "server2"}));
    EXPECT_EQ(reg.ReadSubKeys(QStringLiteral("Servers\\Server1")), QStringList {"More"});
    // At the root, the first level of each section path is listed once; the root value Root is not
    // a key.
    EXPECT_EQ(reg.ReadSubKeys({}), (QStringList {"Servers", "ServersOld", "Custom"}));
    EXPECT_TRUE(reg.ReadSubKeys(QStringLiteral("Missing")).isEmpty());
}

TEST_F(RegistryIni, IntegersHeldToARange)
{
    struct Case {
        const char* text; // absent when null
        IniFile::OutOfRange outside;
        int expected; // range 1..99, default 20
    };
    using R = IniFile::OutOfRange;
    // Worked: '0' lies below 1, so it becomes 1 with Nearest but the default 20 with Default.
    // Numbers past the int range still go to the nearest limit, so '9223372036854775808' becomes
    // 99. Text that is not an integer ('x', '1e3') or an absent value gives 20.
    const Case cases[] = {
        {nullptr, R::Nearest, 20},
        {"50", R::Nearest, 50},
        {" 99 ", R::Nearest, 99},
        {"0", R::Nearest, 1},
        {"100", R::Nearest, 99},
        {"-2147483648", R::Nearest, 1},
        {"9223372036854775808", R::Nearest, 99},
        {"-99999999999999999999", R::Nearest, 1},
        {"0", R::Default, 20},
        {"100", R::Default, 20},
        {"x", R::Nearest, 20},
        {"1e3", R::Nearest, 20},
    };
    for (const Case& c : cases) {
        // A fresh config home for each case, so the absent case finds no value left from an
        // earlier write.
        ScopedConfigHome fresh;
        IniFile reg(ProgramKey);
        if (c.text)
            reg.WriteString(QStringLiteral("S"), QStringLiteral("V"), QString::fromLatin1(c.text));
        EXPECT_EQ(reg.ReadIntegerInRange(QStringLiteral("S"), QStringLiteral("V"), 20, 1, 99, c.outside), c.expected)
            << (c.text ? c.text : "(absent)");
    }
}

TEST_F(RegistryIni, AFileThatCannotBeReadRaisesAFileError)
{
    IniFile reg(ProgramKey);
    ASSERT_TRUE(QDir().mkpath(reg.FileName())); // a folder where the file should be
    // A path that exists but cannot be read as a file makes both CheckReadable and any read throw
    // FileError.
    EXPECT_THROW(reg.CheckReadable(), FileError);
    EXPECT_THROW(reg.ReadString(QStringLiteral("S"), QStringLiteral("V")), FileError);
    EXPECT_NO_THROW(IniFile(FamilyKey).CheckReadable()); // absent: nothing to read, no error
}

TEST_F(RegistryIni, LargeFilesAreReadInOnePass)
{
    // Many sections and many values of one section, read through one scope
    // (the time is measured in tools/settings_bench; here only the result).
    QByteArray text = "[Big]\n";
    // 20000 values in one section and 20000 subkeys under S. The closing [big] block repeats the
    // section in another case, so v7=seven overrides the V7=7 written earlier.
    for (int i = 0; i < 20000; ++i)
        text += "V" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    for (int i = 0; i < 20000; ++i)
        text += "[S\\" + QByteArray::number(i) + "]\nName=" + QByteArray::number(i) + "\n";
    text += "[big]\nv7=seven\n";
    IniFile reg(FamilyKey);
    WriteFile(reg.FileName(), text);
    const IniFile::ReadScope once(reg);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Big"), QStringLiteral("V7")), QStringLiteral("seven"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("S\\19999"), QStringLiteral("Name")), QStringLiteral("19999"));
    EXPECT_EQ(reg.ReadSection(QStringLiteral("Big")).size(), 20000);
    EXPECT_EQ(reg.ReadSubKeys(QStringLiteral("S")).size(), 20000);
}

// The program's settings go through their catalogue entries: each lands in
// its section under its name (numbered sections and families with their
// numbers), in the file's plain forms, and reads back with the entry's
// default and limits.
TEST_F(RegistryIni, CatalogueEntriesPlaceTheirValues)
{
    RegistryIniFile reg(ProgramKey);
    // Numbered entries put their numbers into the value name: Session with first 2 and second 3
    // lands as Session2_3, and EventGroup with first 1 as EventGroup1.
    reg.Write(selection_keys::Session, QStringLiteral("A"), {.first = 2, .second = 3});
    reg.Write(selection_keys::EventGroup, 41, {.first = 1});
    // Booleans are stored as 1, and Restart\Results is the key path of this entry.
    reg.Write(restart_results_keys::Cycling, true);
    reg.Write(options::Interval, 7);
    RegistryIniFile family(FamilyKey);
    // A family entry numbers its section: entry 3 of Name lands in Servers\Server3, while
    // ChosenServer is the root value TallyraServerName.
    family.Write(server_list_keys::Name, QStringLiteral("Main"), {.entry = 3});
    family.Write(server_list_keys::ChosenServer, QStringLiteral("Main"));

    // FromFile gives a plain IniFile on the same file, so the raw section and value names can be
    // checked.
    const IniFile raw = IniFile::FromFile(reg.FileName());
    EXPECT_EQ(raw.ReadString(QStringLiteral("Selection"), QStringLiteral("Session2_3")), QStringLiteral("A"));
    EXPECT_EQ(raw.ReadString(QStringLiteral("Selection"), QStringLiteral("EventGroup1")), QStringLiteral("41"));
    EXPECT_EQ(raw.ReadString(QStringLiteral("Restart\\Results"), QStringLiteral("Cycling")), QStringLiteral("1"));
    EXPECT_EQ(raw.ReadString(QStringLiteral("Options"), QStringLiteral("Interval")), QStringLiteral("7"));
    EXPECT_EQ(readFileBytes(family.FileName()), QByteArray("TallyraServerName=Main\n\n[Servers\\Server3]\nName=Main\n"));
    // Numbers lists the entry numbers present for a family, here the single server 3.
    EXPECT_EQ(family.Numbers(setting_catalogue::ServerEntry), QList<int>({3}));

    struct Case {
        const char* text;
        int interval; // 1..99, the nearest limit
        int teamId; // 0..3, the default 3, quietly
    } cases[] = {{"5", 5, 3}, {"0", 1, 0}, {"1000", 99, 3}, {"x", 60, 3}, {"-4", 1, 3}};
    for (const Case& c : cases) {
        IniFile::FromFile(reg.FileName()).WriteString(QStringLiteral("Options"), QStringLiteral("interval"), c.text);
        IniFile::FromFile(family.FileName()).WriteString(QStringLiteral("Custom"), QStringLiteral("TeamID"), c.text);
        EXPECT_EQ(reg.Read(options::Interval), c.interval) << c.text;
        EXPECT_EQ(family.Read(custom_keys::TeamID), c.teamId) << c.text;
    }
    // Entries never written read as their catalogue defaults.
    EXPECT_EQ(reg.Read(selection_keys::Display, {.first = 1, .second = 6}), true) << "the entry's default";
    EXPECT_EQ(reg.Read(meet_server_keys::OptionGroup), QStringLiteral("client"));
}
