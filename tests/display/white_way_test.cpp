/*
 * Checks the White Way records. Each record is "w\99999\", a three-digit record number,
 * backslash-separated fixed-width fields cut from the display image, and a closing pair of
 * backslashes with CR LF. The helpers strip the head and tail and split on backslashes, so tests
 * can compare the number, the fields and their widths. Tests cover each record kind, how the
 * meet's bonus flags add event fields, which image areas are left out, that senders log their
 * record before returning the link's code, and that bad slot numbers throw before anything is
 * logged.
 */
#include "composition_fixture.h"
#include "display/white_way.h"
#include "support/temp_env.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace orvane;
using namespace orvane::test;
using namespace orvane::layout;

namespace {

const std::string Head = "w\\99999\\";
const std::string Tail = "\\\\\r\n";

std::string sp(int n)
{
    return std::string(static_cast<std::size_t>(n), ' ');
}

// The record number and the fields of a record whose fields hold no backslash.
struct Parsed {
    std::string number;
    std::vector<std::string> fields;
};

// Expects the head and the tail, then takes the first piece as the record number and each later
// piece as a field. A backslash inside a field therefore splits it in two.
Parsed parse(const QByteArray& record)
{
    std::string r = record.toStdString();
    EXPECT_EQ(r.substr(0, Head.size()), Head);
    EXPECT_EQ(r.substr(r.size() - Tail.size()), Tail);
    r = r.substr(Head.size(), r.size() - Head.size() - Tail.size());
    Parsed p;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = r.find('\\', start);
        const std::string piece = r.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Only the first piece has start 0, so only that piece becomes the number.
        if (p.number.empty() && start == 0)
            p.number = piece;
        else
            p.fields.push_back(piece);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return p;
}

// Field lengths show the fixed widths, since each field is padded with spaces.
std::vector<int> widths(const Parsed& p)
{
    std::vector<int> w;
    for (const auto& f : p.fields)
        w.push_back(static_cast<int>(f.size()));
    return w;
}

class WhiteWayTest : public CompositionTest {
protected:
    void SetUp() override
    {
        CompositionTest::SetUp();
        ASSERT_TRUE(debugDir.isValid());
        dc.link.SetDebugFileFolder(debugDir.path());
    }
    QByteArray debugFile() const { return readFileBytes(dc.link.DebugFilePath()); }

    QTemporaryDir debugDir;
};

TEST_F(WhiteWayTest, BlankNowUpSlotOne)
{
    const QByteArray record = WhiteWayNowUpRecord(dc, 1);
    // 89 = head 8 + "501\" 4 + fields 6, 4, 40 and 20 with three separators (73) + tail 4.
    EXPECT_EQ(record.toStdString(), Head + "501\\" + sp(6) + "\\" + sp(4) + "\\" + sp(40) + "\\" + sp(20) + Tail);
    EXPECT_EQ(record.size(), 89);
}

TEST_F(WhiteWayTest, NowUpRecordsOfEverySlotCarryTheirSlot)
{
    put(At(NowUpSlot(6), nowup::Title), "FLOOR");
    put(At(NowUpSlot(6), nowup::Team), "Gym F");
    const Parsed p = parse(WhiteWayNowUpRecord(dc, 6));
    EXPECT_EQ(p.number, "506");
    // Fields are padded to their width: title 6, a 4-wide field, name 40, team 20.
    EXPECT_EQ(p.fields, (std::vector<std::string> {"FLOOR ", sp(4), sp(40), "Gym F" + sp(15)}));
}

TEST_F(WhiteWayTest, EventScoreRecordFieldsFollowTheMeetsBonusFlags)
{
    const int base = EventSlot(3);
    put(At(base, slot::Title), "BEAM");
    put(At(base, slot::Number), "123");
    put(At(base, slot::Name), "Mary Smith");
    put(At(base, slot::Final), " 9.500");
    put(At(base, slot::D), "5.80");
    put(At(base, slot::E), "8.700");
    put(At(base, slot::ND), "0.3");
    put(At(base, slot::Spare), "SPARESPARE"); // never sent
    put({EventTeamCell(3), 20}, "Gym A");
    put({DBonusCell(3), 6}, "0.200");
    put({EBonusCell(3), 3}, "0.1");
    // Common part: title 6, number 4, name 40, final 6, D 5, E 6, ND 4, team 20. With the head,
    // "103\" and the tail, that makes 114 bytes.
    const std::string common
        = Head + "103\\BEAM  \\123 \\" + "Mary Smith" + sp(30) + "\\ 9.500\\5.80 \\8.700 \\0.3 \\Gym A" + sp(15);

    dc.link.SetDebugIOEnabledSource([&] { return true; });
    const struct {
        bool dBonus;
        bool jnBonus;
        std::string expected;
    } cases[] = {
        {false, false, common + Tail},
        {true, false, common + "\\0.200 " + Tail},
        {false, true, common + "\\0.200 \\0.1" + Tail},
        {true, true, common + "\\0.200 \\0.1" + Tail},
    };
    // JN bonus alone still adds the D bonus field before the E bonus, so it gives the same record
    // as both flags. D bonus adds 7 bytes ("\0.200 "), and JN adds 4 more.
    for (const auto& c : cases) {
        dc.generator.meetFlags = {c.dBonus, c.jnBonus};
        // The file is removed each round so that it holds only this record. The record already
        // ends in CR LF, and the log adds another.
        QFile::remove(dc.link.DebugFilePath());
        EXPECT_EQ(WhiteWaySendEventScore(dc, 3), 7) << "no port chosen";
        EXPECT_EQ(debugFile().toStdString(), c.expected + "\r\n") << "record, then the empty line";
    }
    // 114, then + 7, then + 11.
    EXPECT_EQ(cases[0].expected.size(), 114u);
    EXPECT_EQ(cases[1].expected.size(), 121u);
    EXPECT_EQ(cases[2].expected.size(), 125u);
}

TEST_F(WhiteWayTest, LeaderBoardPutsTheTeamBetweenNameAndScore)
{
    const int base = LeaderBoardBlock(2);
    put(At(base, board::Title1), "VAULT");
    put(At(base, board::Title2), "LEVEL 8");
    const int line1 = base + board::Line(1);
    put(At(line1, board::Place), "1");
    put(At(line1, board::Name), "Mary Smith");
    put(At(line1, board::Score), "  9.500");
    put({LeaderTeamCell(2, 1), 20}, "Gym A");
    put({LeaderTeamCell(2, 2), 20}, "Gym B");
    put(At(base, board::NinthLine), "NINTH"); // never sent
    // Another board's team must not appear in the record of board 2.
    put({LeaderTeamCell(1, 1), 20}, "Board one team");

    const QByteArray record = WhiteWayLeaderBoardRecord(dc, 2);
    // 631 = head 8 + "202\" 4 + title1 20 + "\" + title2 10, then 8 lines of place 2, name 40,
    // team 20 and score 7, each field led by a backslash (73 per line), then the tail 4.
    EXPECT_EQ(record.size(), 631);
    std::string expected = Head + "202\\VAULT" + sp(15) + "\\LEVEL 8   " + "\\1 \\Mary Smith" + sp(30) + "\\Gym A"
        + sp(15) + "\\  9.500" + "\\  \\" + sp(40) + "\\Gym B" + sp(15) + "\\" + sp(7);
    for (int k = 3; k <= 8; ++k)
        expected += "\\" + sp(2) + "\\" + sp(40) + "\\" + sp(20) + "\\" + sp(7);
    EXPECT_EQ(record.toStdString(), expected + Tail);
}

TEST_F(WhiteWayTest, NcaaLineupsCarryTheSixBlocksOnly)
{
    // Markers in the parts that must not travel.
    std::fill_n(dc.image.begin() + NcaaBlock1Base + NcaaTeamBlockSize, NcaaBlock1TailSize, '~');
    std::fill_n(dc.image.begin() + NcaaEventScoreRowBase, 6 * NcaaEventScoreRowSize, '#');
    put(At(NcaaTeamBlock(1), ncaa::TeamName), "Team One");
    put(At(NcaaTeamBlock(2), ncaa::TeamName), "Team Two");
    put(At(NcaaTeamBlock(6) + ncaa::Lineup(6), ncaa::LineupScore), "9.950");
    put(At(NcaaTeamBlock(6), ncaa::TeamTotal), "196.500");

    const QByteArray record = WhiteWayNcaaLineupsRecord(dc);
    // 2007 = head 8 + "301" + 96 fields of total width 1896 + 96 backslashes + tail 4.
    EXPECT_EQ(record.size(), 2007);
    EXPECT_FALSE(record.contains('#')) << "event-score rows are not part of the record";
    EXPECT_FALSE(record.contains('~')) << "the tail after block 1 is not part of the record";
    const Parsed p = parse(record);
    EXPECT_EQ(p.number, "301");
    // Each of the six team blocks gives 16 fields: team 20, a 6-wide field, six lineup name and
    // score pairs (40, 6), then two 7-wide fields.
    std::vector<int> block {20, 6};
    for (int i = 0; i < 6; ++i)
        block.insert(block.end(), {40, 6});
    block.insert(block.end(), {7, 7});
    std::vector<int> expected;
    for (int k = 0; k < 6; ++k)
        expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(widths(p), expected);
    EXPECT_EQ(p.fields[0], "Team One" + sp(12));
    EXPECT_EQ(p.fields[16], "Team Two" + sp(12));
    // Index 93 is block 6 (5 * 16 = 80) plus 13, the score of lineup 6. Index 95, the last field
    // of block 6, holds the team total.
    EXPECT_EQ(p.fields[93], "9.950 ");
    EXPECT_EQ(p.fields[95], "196.500");
}

TEST_F(WhiteWayTest, NcaaMatrixHeadersThenEightRows)
{
    put(At(NcaaMatrixBase + matrix::Header(1), matrix::HeaderTitle), "VAULT");
    put(At(NcaaMatrixBase + matrix::Header(1), matrix::HeaderShortName), "VT");
    put(At(NcaaMatrixBase + matrix::Header(6), matrix::HeaderShortName), "FX");
    const int row8 = NcaaMatrixBase + matrix::Row(8);
    put(At(row8, matrix::Place), "8");
    put(At(row8, matrix::Team), "Last Team");
    put(At(row8, matrix::Total), "190.000");
    put(At(row8, matrix::EventScore(6)), "47.500");

    const QByteArray record = WhiteWayNcaaMatrixRecord(dc);
    // 667 = 15 bytes of head, number and tail + 84 backslashes + 568 field bytes (six headers of 6
    // + 2, then eight rows of 65).
    EXPECT_EQ(record.size(), 667);
    const Parsed p = parse(record);
    EXPECT_EQ(p.number, "401");
    std::vector<int> expected;
    for (int i = 0; i < 6; ++i)
        expected.insert(expected.end(), {6, 2});
    for (int k = 0; k < 8; ++k)
        expected.insert(expected.end(), {2, 20, 7, 6, 6, 6, 6, 6, 6});
    EXPECT_EQ(widths(p), expected);
    EXPECT_EQ(p.fields[0], "VAULT ");
    EXPECT_EQ(p.fields[1], "VT");
    EXPECT_EQ(p.fields[11], "FX");
    // Rows start after the 12 header fields and have 9 fields each, so row 8 starts at 12 + 7 * 9
    // = 75. Index 83 is its sixth event score, the last field.
    EXPECT_EQ(p.fields[12 + 7 * 9], "8 ");
    EXPECT_EQ(p.fields[12 + 7 * 9 + 1], "Last Team" + sp(11));
    EXPECT_EQ(p.fields[12 + 7 * 9 + 2], "190.000");
    EXPECT_EQ(p.fields[83], "47.500");
}

TEST_F(WhiteWayTest, BackslashInANameIsSentAsItIs)
{
    put(At(EventSlot(1), slot::Name), "Smith\\Jones");
    // The record of slot 1 with neither bonus, built without logging or sending.
    const QByteArray record = WhiteWayEventScoreRecord(dc, 1, false, false);
    // The size stays 114 because the backslash is one of the 40 name bytes, not an extra byte.
    EXPECT_EQ(record.size(), 114);
    EXPECT_TRUE(record.contains("\\Smith\\Jones" + QByteArray(29, ' ') + "\\"));
    EXPECT_EQ(parse(record).fields.size(), 9u) << "the backslash adds a field boundary";
}

TEST_F(WhiteWayTest, EverySenderReturnsTheLinkCodeAndLogsItsRecordFirst)
{
    dc.link.SetDebugIOEnabledSource([&] { return true; });
    // With no port chosen, each sender returns 7, and its record still reaches the debug copy.
    const std::function<std::int32_t()> senders[] = {
        [&] { return WhiteWaySendEventScore(dc, 1); },
        [&] { return WhiteWaySendNowUp(dc, 2); },
        [&] { return WhiteWaySendLeaderBoard(dc, 3); },
        [&] { return WhiteWaySendNcaaLineups(dc); },
        [&] { return WhiteWaySendNcaaMatrix(dc); },
    };
    for (const auto& send : senders)
        EXPECT_EQ(send(), 7);
    // The log holds each record plus an extra CR LF, in call order, and matches what the record
    // builders give for the same image.
    const QByteArray expected = WhiteWayEventScoreRecord(dc, 1, false, false) + "\r\n" + WhiteWayNowUpRecord(dc, 2) + "\r\n"
        + WhiteWayLeaderBoardRecord(dc, 3) + "\r\n" + WhiteWayNcaaLineupsRecord(dc) + "\r\n" + WhiteWayNcaaMatrixRecord(dc)
        + "\r\n";
    EXPECT_EQ(debugFile(), expected);
}

TEST_F(WhiteWayTest, NumbersOutsideTheirAreaAreRefusedBeforeAnythingIsLoggedOrSent)
{
    dc.link.SetDebugIOEnabledSource([&] { return true; });
    const std::function<std::int32_t()> calls[] = {
        [&] { return WhiteWaySendEventScore(dc, 0); },
        [&] { return WhiteWaySendEventScore(dc, 7); },
        [&] { return WhiteWaySendNowUp(dc, 0); },
        [&] { return WhiteWaySendNowUp(dc, 7); }, // would read past the end of the image
        [&] { return WhiteWaySendLeaderBoard(dc, 0); },
        [&] { return WhiteWaySendLeaderBoard(dc, 4); },
    };
    for (const auto& call : calls)
        EXPECT_THROW(call(), std::out_of_range);
    // The debug file never appears, so each range check runs before the record is logged.
    EXPECT_FALSE(QFile::exists(dc.link.DebugFilePath()));
}

TEST_F(WhiteWayTest, NoDebugCopyWhenItIsOff)
{
    // Debug copies are off unless a source turning them on is set, so only the link code comes
    // back.
    EXPECT_EQ(WhiteWaySendNowUp(dc, 1), 7);
    EXPECT_FALSE(QFile::exists(dc.link.DebugFilePath()));
}

} // namespace
