/*
 * Checks the XML file built from the display image. BuildXmlLines fills dc.xmlLines, and
 * WriteXmlFile writes those lines out with CR LF endings. The line helpers read attribute names,
 * values and the indented element shape straight from the text, while parse reads the written file
 * back with QXmlStreamReader to prove it is well formed. Tests cover the fixed 119-line layout,
 * which attributes the bonus flags add, the rotation value, escaping of special and Windows-1252
 * bytes, which image fields feed each attribute, failed saves, and the retry helper used when
 * saving.
 */
#include "composition_fixture.h"
#include "display/output_file.h"
#include "display/xml_output.h"
#include "platform/errors.h"
#include "support/temp_env.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace orvane;
using namespace orvane::test;
using namespace orvane::layout;

namespace {

// name="value" pairs of one line, in order (values as written, escaped).
std::vector<std::pair<std::string, std::string>> attributesOf(const QByteArray& line)
{
    // Each match needs a space after the closing quote. Every attribute in these lines is followed
    // by one, even before "/>" and ">", as the exact lines below show.
    static const QRegularExpression attr(R"re(([A-Za-z0-9]+)="([^"]*)" )re");
    std::vector<std::pair<std::string, std::string>> out;
    auto it = attr.globalMatch(QString::fromLatin1(line));
    while (it.hasNext()) {
        const auto m = it.next();
        out.emplace_back(m.captured(1).toStdString(), m.captured(2).toStdString());
    }
    return out;
}

std::vector<std::string> namesOf(const QByteArray& line)
{
    std::vector<std::string> names;
    for (const auto& [name, value] : attributesOf(line))
        names.push_back(name);
    return names;
}

// The element name of a line with its indent, as "   <events>" gives "3 events".
std::string shapeOf(const QByteArray& line)
{
    int indent = 0;
    while (indent < line.size() && line[indent] == ' ')
        ++indent;
    // '?' is allowed so that the declaration line gives "?xml".
    static const QRegularExpression tag(R"(^</?([?A-Za-z]+)[ >/])");
    const auto m = tag.match(QString::fromLatin1(line.mid(indent)));
    const bool closing = line.mid(indent).startsWith("</");
    const bool empty = line.endsWith("/>");
    // Gives a shape such as "6 .event": the indent, then "/" for a closing tag or "." for a
    // self-closing one, then the element name.
    return std::to_string(indent) + (closing ? " /" : empty ? " ." : " ") + m.captured(1).toStdString();
}

class XmlOutputTest : public CompositionTest {
protected:
    void SetUp() override
    {
        CompositionTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        dc.generator.OutputFileName = dir.filePath("scoring.xml");
    }
    QByteArray file() const { return readFileBytes(dc.generator.OutputFileName); }
    // The file parsed back: every element's attributes, by "path" of element
    // names and numbers (for example "grid3").
    static std::vector<std::pair<QString, QXmlStreamAttributes>> parse(const QByteArray& content)
    {
        QXmlStreamReader reader(content);
        std::vector<std::pair<QString, QXmlStreamAttributes>> elements;
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement)
                elements.emplace_back(reader.name().toString(), reader.attributes());
        }
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        return elements;
    }

    QTemporaryDir dir;
};

TEST_F(XmlOutputTest, BlankImageGives119LinesOfTheFixedShape)
{
    ASSERT_EQ(WriteXmlFile(dc), 0);
    // 119 = declaration and <scoring> (2) + events 8 + nowups 8 + leaders 32 (three blocks of 10
    // plus the pair) + ncaacycle 8 + ncaagrids 50 (six grids of 8 plus the pair) + ncaamatrix 10 +
    // </scoring>.
    ASSERT_EQ(dc.xmlLines.size(), 119);

    std::vector<std::string> expected {"0 ?xml", "0 scoring", "3 events"};
    for (int s = 0; s < 6; ++s)
        expected.push_back("6 .event");
    expected.insert(expected.end(), {"3 /events", "3 nowups"});
    for (int s = 0; s < 6; ++s)
        expected.push_back("6 .nowup");
    expected.insert(expected.end(), {"3 /nowups", "3 leaders"});
    for (int b = 0; b < 3; ++b) {
        expected.push_back("6 leader");
        for (int k = 0; k < 8; ++k)
            expected.push_back("9 .line");
        expected.push_back("6 /leader");
    }
    expected.insert(expected.end(), {"3 /leaders", "3 ncaacycle"});
    for (int i = 0; i < 6; ++i)
        expected.push_back("6 .lineup");
    expected.insert(expected.end(), {"3 /ncaacycle", "3 ncaagrids"});
    for (int g = 0; g < 6; ++g) {
        expected.push_back("6 grid");
        for (int i = 0; i < 6; ++i)
            expected.push_back("9 .lineup");
        expected.push_back("6 /grid");
    }
    expected.insert(expected.end(), {"3 /ncaagrids", "3 ncaamatrix"});
    for (int k = 0; k < 8; ++k)
        expected.push_back("6 .line");
    expected.insert(expected.end(), {"3 /ncaamatrix", "0 /scoring"});
    std::vector<std::string> shapes;
    for (const QByteArray& line : dc.xmlLines)
        shapes.push_back(shapeOf(line));
    EXPECT_EQ(shapes, expected);

    // Only the numbering attributes and the rotation hold values.
    const std::set<std::string> numbering {"event eventnum", "nowup nowupnum", "leader leadernum", "line linenum",
        "lineup order", "grid num", "ncaacycle rotation", "ncaagrids rotation"};
    int valued = 0;
    // Skips the declaration line, whose version and encoding are not numbering.
    for (const QByteArray& line : dc.xmlLines.mid(1)) {
        std::string element = shapeOf(line);
        // Drops the indent and the '.' marker, leaving the element name to pair with each
        // attribute.
        element = element.substr(element.find_first_of(" ") + 1);
        if (element[0] == '.')
            element.erase(0, 1);
        for (const auto& [name, value] : attributesOf(line)) {
            const bool isNumbering = numbering.count(element + " " + name) > 0;
            EXPECT_EQ(value.empty(), !isNumbering) << name << " in " << line.toStdString();
            valued += isNumbering;
        }
    }
    EXPECT_EQ(valued, 6 + 6 + 3 + 24 + 6 + 36 + 6 + 8 + 2);

    // Exact lines.
    EXPECT_EQ(dc.xmlLines[0], R"(<?xml version="1.0" encoding="ISO-8859-1"?>)");
    EXPECT_EQ(dc.xmlLines[1], "<scoring>");
    EXPECT_EQ(dc.xmlLines[2], "   <events>");
    EXPECT_EQ(dc.xmlLines[3],
        R"(      <event eventnum="1" title="" num="" name="" gym="" score="" dscore="" escore="" nd="" />)");
    EXPECT_EQ(dc.xmlLines[11], R"(      <nowup nowupnum="1" title="" num="" name="" gym="" />)");
    EXPECT_EQ(dc.xmlLines[19], R"(      <leader leadernum="1" title1="" title2="" >)");
    EXPECT_EQ(dc.xmlLines[20], R"(         <line linenum="1" rank="" name="" gym="" score="" />)");
    EXPECT_EQ(dc.xmlLines[118], "</scoring>");

    // Each line ends with CR LF in the file, the last one too.
    QByteArray joined;
    for (const QByteArray& line : dc.xmlLines)
        joined += line + "\r\n";
    EXPECT_EQ(file(), joined);
    // Reading the file back checks that it is well formed.
    parse(file());
}

TEST_F(XmlOutputTest, EventAttributesFollowTheMeetsBonusFlags)
{
    const std::vector<std::string> common {"eventnum", "title", "num", "name", "gym", "score", "dscore", "escore"};
    const struct {
        bool dBonus;
        bool jnBonus;
        std::vector<std::string> tail;
    } cases[] = {
        {false, false, {"nd"}},
        {true, false, {"dbonus", "nd"}},
        {false, true, {"dbonus", "ebonus", "nd"}},
        {true, true, {"dbonus", "ebonus", "nd"}},
    };
    for (const auto& c : cases) {
        dc.generator.meetFlags = {c.dBonus, c.jnBonus};
        BuildXmlLines(dc);
        std::vector<std::string> expected = common;
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        for (int s = 1; s <= 6; ++s)
            EXPECT_EQ(namesOf(dc.xmlLines[2 + s]), expected) << "slot " << s;
    }
}

TEST_F(XmlOutputTest, EventLineOfSlotTwo)
{
    dc.generator.meetFlags = {false, true};
    const int base = EventSlot(2);
    put(At(base, slot::Title), "BARS");
    put(At(base, slot::Number), "123");
    put(At(base, slot::Name), "Mary Smith");
    put(At(base, slot::Final), " 9.500");
    put(At(base, slot::D), "5.80");
    put(At(base, slot::E), "8.700");
    put(At(base, slot::ND), "0.3");
    put({EventTeamCell(2), 20}, "Gym A");
    put({DBonusCell(2), 6}, "0.200");
    put({EBonusCell(2), 3}, "0.1");
    BuildXmlLines(dc);
    // Values are trimmed: " 9.500" in the image appears as "9.500", and padded fields lose their
    // trailing spaces.
    EXPECT_EQ(dc.xmlLines[4].toStdString(),
        R"(      <event eventnum="2" title="BARS" num="123" name="Mary Smith" gym="Gym A" score="9.500" )"
        R"(dscore="5.80" escore="8.700" dbonus="0.200" ebonus="0.1" nd="0.3" />)");
}

TEST_F(XmlOutputTest, RotationIsTheChosenItemPlusOneOrZero)
{
    // -1 gives "0", and any other index gives itself plus one.
    for (const auto& [index, expected] : {std::pair {-1, "0"}, {0, "1"}, {2, "3"}}) {
        dc.generator.rotationItemIndex = index;
        BuildXmlLines(dc);
        const auto cycle = attributesOf(dc.xmlLines[50]);
        const auto grids = attributesOf(dc.xmlLines[58]);
        ASSERT_FALSE(cycle.empty());
        ASSERT_EQ(grids.size(), 1u);
        EXPECT_EQ(cycle[0].first, "rotation");
        EXPECT_EQ(cycle[0].second, expected);
        EXPECT_EQ(grids[0].first, "rotation");
        EXPECT_EQ(grids[0].second, expected);
    }
}

TEST_F(XmlOutputTest, ValuesAreEscapedAndTheFileIsWellFormed)
{
    put({EventTeamCell(1), 20}, "A&B <\"C\">");
    put(At(EventSlot(1), slot::Name), "O'Neil \xe9\tX");
    ASSERT_EQ(WriteXmlFile(dc), 0);
    EXPECT_TRUE(dc.xmlLines[3].contains(R"(gym="A&amp;B &lt;&quot;C&quot;&gt;" )"));
    EXPECT_TRUE(dc.xmlLines[3].contains("name=\"O'Neil \xe9&#9;X\" ")) << "bytes kept as they are";
    const auto elements = parse(file());
    ASSERT_GT(elements.size(), 2u);
    EXPECT_EQ(elements[2].first, "event");
    EXPECT_EQ(elements[2].second.value("gym").toString(), "A&B <\"C\">");
    // The reader gets the original text back: the tab through &#9;, and 0xE9 read as Latin-1
    // because of the declared encoding.
    EXPECT_EQ(elements[2].second.value("name").toString(), QString::fromLatin1("O'Neil \xe9\tX"));
}

TEST_F(XmlOutputTest, WindowsCharactersReachAReaderAsThemselves)
{
    // 0x80, 0x93 and 0x94 are C1 controls in ISO-8859-1, so they must be written as character
    // references to reach the reader as the intended characters.
    put(At(EventSlot(1), slot::Name), "Caf\xe9 \x80 \x93" "Ace\x94");
    ASSERT_EQ(WriteXmlFile(dc), 0);
    EXPECT_TRUE(dc.xmlLines[0].contains(R"(encoding="ISO-8859-1")"));
    const auto elements = parse(file());
    ASSERT_GT(elements.size(), 2u);
    EXPECT_EQ(elements[2].second.value("name").toString(), QStringLiteral("Caf\u00e9 \u20ac \u201cAce\u201d"));
}

TEST(XmlEscapeAttribute, Cases)
{
    const struct {
        QByteArray in;
        QByteArray out;
    } cases[] = {
        {"plain", "plain"},
        {"&", "&amp;"},
        {"<>", "&lt;&gt;"},
        {"\"", "&quot;"},
        {"'", "'"},
        {"a\r\nb", "a&#13;&#10;b"},
        {QByteArray("\x01x\x1f", 3), " x "},
        {"\xe9\xa0\xff", "\xe9\xa0\xff"}, // Latin-1 letters stay bytes
        // Windows-1252 characters where ISO-8859-1 has C1 controls: references
        {"\x80", "&#8364;"}, // euro sign
        {"\x93quoted\x94", "&#8220;quoted&#8221;"},
        {"\x85\x96\x99", "&#8230;&#8211;&#8482;"},
        {"\x9f", "&#376;"},
        {"\x81\x8d\x8f\x90\x9d", "     "}, // undefined in Windows-1252: controls
    };
    // Bytes below 0x20 other than CR and LF become spaces. CR and LF become references, so a
    // reader's attribute normalisation does not turn them into spaces.
    for (const auto& c : cases)
        EXPECT_EQ(XmlEscapeAttribute(c.in), c.out) << c.in.toStdString();
}

TEST_F(XmlOutputTest, NcaaAndLeaderValuesComeFromTheirFields)
{
    // Index 1 shows up as rotation "2".
    dc.generator.rotationItemIndex = 1;
    put(At(NcaaTeamBlock(1), ncaa::TeamName), "Team One");
    put(At(NcaaTeamBlock(3), ncaa::TeamName), "Team Three");
    put(At(NcaaTeamBlock(3), ncaa::Event), "BEAM");
    put(At(NcaaTeamBlock(3), ncaa::EventTotal), " 48.100");
    put(At(NcaaTeamBlock(3), ncaa::TeamTotal), "190.000");
    put(At(NcaaTeamBlock(3) + ncaa::Lineup(4), ncaa::LineupName), "Mary Smith");
    put(At(NcaaTeamBlock(3) + ncaa::Lineup(4), ncaa::LineupScore), "9.650");
    put({NcaaEventScoreCell(3, 6), 6}, "47.5");
    put({NcaaEventScoreCell(1, 1), 6}, "49.0");
    put(At(NcaaMatrixBase + matrix::Header(2), matrix::HeaderShortName), "UB");
    put(At(NcaaMatrixBase + matrix::Row(8), matrix::Team), "Last");
    put(At(LeaderBoardBlock(3) + board::Line(8), board::Name), "Eighth");
    put({LeaderTeamCell(3, 8), 20}, "Gym Eight");
    put(At(NowUpSlot(6), nowup::Name), "Up Next");
    ASSERT_EQ(WriteXmlFile(dc), 0);

    std::map<std::string, int> seen;
    std::map<std::string, QXmlStreamAttributes> at;
    for (const auto& [name, attributes] : parse(file()))
        at[name.toStdString() + std::to_string(++seen[name.toStdString()])] = attributes;
    auto value = [&](const std::string& element, const char* attribute) {
        return at[element].value(attribute).toString().toStdString();
    };
    EXPECT_EQ(value("ncaacycle1", "team"), "Team One");
    // The cycle shows team block 1 and its event score cells.
    EXPECT_EQ(value("ncaacycle1", "evscore1"), "49.0");
    EXPECT_EQ(value("ncaacycle1", "rotation"), "2");
    EXPECT_EQ(value("grid3", "num"), "3");
    EXPECT_EQ(value("grid3", "team"), "Team Three");
    EXPECT_EQ(value("grid3", "event"), "BEAM");
    // The leading space of " 48.100" is trimmed.
    EXPECT_EQ(value("grid3", "eventscore"), "48.100");
    EXPECT_EQ(value("grid3", "teamscore"), "190.000");
    EXPECT_EQ(value("grid3", "evscore6"), "47.5");
    // lineups: 6 of the cycle, then 6 per grid; grid 3's fourth is the 6 + 12 + 4th
    EXPECT_EQ(value("lineup22", "order"), "4");
    EXPECT_EQ(value("lineup22", "name"), "Mary Smith");
    EXPECT_EQ(value("lineup22", "score"), "9.650");
    EXPECT_EQ(value("ncaamatrix1", "evshort2"), "UB");
    // lines: 24 leader lines, then the 8 matrix lines
    EXPECT_EQ(value("line24", "name"), "Eighth");
    EXPECT_EQ(value("line24", "gym"), "Gym Eight");
    // The team of a matrix row comes out under the gym attribute, and its linenum runs 1 to 8
    // again.
    EXPECT_EQ(value("line32", "gym"), "Last");
    EXPECT_EQ(value("line32", "linenum"), "8");
    EXPECT_EQ(value("nowup6", "name"), "Up Next");

    std::vector<std::string> matrixNames;
    for (int i = 1; i <= 6; ++i) {
        matrixNames.push_back("evtitle" + std::to_string(i));
        matrixNames.push_back("evshort" + std::to_string(i));
    }
    EXPECT_EQ(namesOf(dc.xmlLines[108]), matrixNames);
    EXPECT_EQ(namesOf(dc.xmlLines[109]),
        (std::vector<std::string> {"linenum", "rank", "gym", "teamscore", "evscore1", "evscore2", "evscore3",
            "evscore4", "evscore5", "evscore6"}));
    EXPECT_EQ(namesOf(dc.xmlLines[59]),
        (std::vector<std::string> {"num", "team", "event", "eventscore", "teamscore", "evscore1", "evscore2",
            "evscore3", "evscore4", "evscore5", "evscore6"}));
}

TEST_F(XmlOutputTest, FailedSavesGiveTwoAndKeepNothingHalfWritten)
{
    dc.generator.OutputFileName = dir.filePath("missing/scoring.xml");
    // A missing folder and an empty name both give 2 rather than throwing.
    EXPECT_EQ(WriteXmlFile(dc), 2);
    dc.generator.OutputFileName.clear();
    EXPECT_EQ(WriteXmlFile(dc), 2);
    dc.generator.OutputFileName = dir.filePath("scoring.xml");
    EXPECT_EQ(WriteXmlFile(dc), 0);
    const QByteArray first = file();
    EXPECT_EQ(WriteXmlFile(dc), 0);
    EXPECT_EQ(file(), first) << "replaced, not appended";
}

} // namespace

namespace {

// A failure means the action throws FileError. The count stops at XmlSaveAttempts even when more
// failures would follow, so 100 failures still cost only 5 calls.
TEST(AttemptRepeatedly, StopsAtTheFirstSuccessAndGivesUpAfterTheLast)
{
    const struct {
        int failuresBeforeSuccess;
        bool succeeded;
        int calls;
    } cases[] = {{0, true, 1}, {4, true, 5}, {5, false, 5}, {100, false, 5}};
    for (const auto& c : cases) {
        int calls = 0;
        // The lambda fails by throwing on its first failuresBeforeSuccess calls.
        const bool ok = AttemptRepeatedly(XmlSaveAttempts, [&] {
            if (++calls <= c.failuresBeforeSuccess)
                throw FileError("locked", "x");
        });
        EXPECT_EQ(ok, c.succeeded) << c.failuresBeforeSuccess;
        EXPECT_EQ(calls, c.calls) << c.failuresBeforeSuccess;
    }
    // Five attempts, as the cases above assume.
    EXPECT_EQ(XmlSaveAttempts, 5);
}

} // namespace
