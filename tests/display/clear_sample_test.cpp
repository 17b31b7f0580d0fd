/*
 * These tests cover ClearDisplay and ShowSample, which both write the shared display image in
 * dc.image and then pass it to the chosen output. Clearing blanks the whole image, puts back the
 * titles of the checked events, and sends each area in the form the output type takes. Showing a
 * sample fills the checked slots, the leader boards and, in NCAA mode, the NCAA areas. It uses
 * either numbered test patterns or realistic scores. The fixture reads fields back through the
 * layout offsets. A fake output records the slot calls, and UdpFrameCapture records the packets on
 * the device link.
 */
#include "display/clear_sample.h"

#include "composition_fixture.h"
#include "display/field_format.h"
#include "display/vireon.h"
#include "display/white_way.h"
#include "display/whole_image.h"
#include "support/temp_env.h"

#include <QDir>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace orvane::test {
namespace {

using namespace layout;
using ::testing::ElementsAre;

class ClearSampleTest : public CompositionTest {
protected:
    // Both sides start with no events checked, so each test chooses what is shown itself.
    void SetUp() override
    {
        CompositionTest::SetUp();
        check(1, {});
        check(2, {});
    }
    // Filling with a non-space byte shows whether a later step really wrote an area.
    void fillImage(char c)
    {
        for (char& b : dc.image)
            b = c;
    }
    std::string image() const { return bytes(0, DisplayImageSize); }
    static std::string spaces(std::size_t n) { return std::string(n, ' '); }
    // The image offsets the Vireon packets carry, in the order sent.
    static std::vector<int> offsets(const QList<QByteArray>& packets)
    {
        std::vector<int> list;
        for (const QByteArray& p : packets)
            list.push_back(p.mid(15, 5).toInt());
        return list;
    }
    // Each field is read at its offset inside the numbered event slot or now-up slot.
    std::string slotField(int s, ImageField f) const { return bytes(At(EventSlot(s), f)); }
    std::string nowUpField(int s, ImageField f) const { return bytes(At(NowUpSlot(s), f)); }
};

// ---- Clear --------------------------------------------------------------------------

TEST_F(ClearSampleTest, ClearLeavesOnlySpacesAndSendsEveryAreaToVireon)
{
    fillImage('x');
    ChooseOutput(dc, OutputType::Vireon);
    UdpFrameCapture capture(dc.link);
    // The Vireon output reports no status text for a clear.
    EXPECT_EQ(ClearDisplay(dc), std::nullopt);
    EXPECT_EQ(image(), spaces(DisplayImageSize));
    // There are fifteen packets: three leader boards with their team columns (6), six NCAA team
    // blocks, the event score row, and the matrix in two halves split at row 5.
    const QList<QByteArray> packets = capture.receive(15);
    // Three leader boards with their team columns, the NCAA blocks and rows, the matrix.
    EXPECT_THAT(offsets(packets),
        ElementsAre(LeaderBoardBlock(1), LeaderTeamColumn(1), LeaderBoardBlock(2), LeaderTeamColumn(2),
            LeaderBoardBlock(3), LeaderTeamColumn(3), NcaaTeamBlock(1), NcaaTeamBlock(2), NcaaTeamBlock(3),
            NcaaTeamBlock(4), NcaaTeamBlock(5), NcaaTeamBlock(6), NcaaEventScoreRowBase, NcaaMatrixBase,
            NcaaMatrixBase + matrix::Row(5)));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ClearSampleTest, ClearPutsBackTheTitlesOfTheDisplayedEvents)
{
    fillImage('x');
    // Side 1 shows events 1 and 2. Their titles come back after the blank, padded to six.
    check(1, {1, 2});
    auto fake = useFakeOutput(OutputType::Vireon);
    UdpFrameCapture capture(dc.link);
    ClearDisplay(dc);
    EXPECT_EQ(slotField(1, slot::Title), "VAULT ");
    EXPECT_EQ(slotField(2, slot::Title), "BARS  ");
    EXPECT_EQ(nowUpField(2, nowup::Title), "BARS  ");
    // Past the 6-character title, the rest of event slot 1 is blank.
    EXPECT_EQ(bytes(EventSlot(1) + 6, 75), spaces(75));
    std::vector<std::string> calls;
    for (const auto& c : fake->calls)
        calls.push_back(c.kind + std::to_string(c.slot) + "/" + std::to_string(c.side));
    // Each recorded call is its kind, slot and side. Every event slot goes out before any now-up
    // slot.
    EXPECT_THAT(calls, ElementsAre("event1/1", "event2/1", "nowup1/1", "nowup2/1"));
    // Everything but the two titles in each of both slot kinds is blank.
    std::string expected = spaces(DisplayImageSize);
    for (const auto& [offset, title] :
        {std::pair {EventSlot(1), "VAULT"}, {EventSlot(2), "BARS"}, {NowUpSlot(1), "VAULT"}, {NowUpSlot(2), "BARS"}})
        expected.replace(static_cast<std::size_t>(offset), std::strlen(title), title);
    EXPECT_EQ(image(), expected);
    // The fifteen area packets still go out in full.
    EXPECT_EQ(capture.receive(15).size(), 15);
}

TEST_F(ClearSampleTest, ClearSendsOneRecordPerAreaToWhiteWay)
{
    ChooseOutput(dc, OutputType::WhiteWay);
    UdpFrameCapture capture(dc.link);
    ClearDisplay(dc);
    const QList<QByteArray> records = capture.receive(5);
    ASSERT_EQ(records.size(), 5);
    // The five records are the three leader boards, then the NCAA lineups, then the matrix. Record
    // 1, board 2, is not compared.
    EXPECT_EQ(records[0], WhiteWayLeaderBoardRecord(dc, 1));
    EXPECT_EQ(records[2], WhiteWayLeaderBoardRecord(dc, 3));
    EXPECT_EQ(records[3], WhiteWayNcaaLineupsRecord(dc));
    EXPECT_EQ(records[4], WhiteWayNcaaMatrixRecord(dc));
}

TEST_F(ClearSampleTest, ClearSendsOneWholeImageToBarcoTheFileAndXml)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        fillImage('x');
        ChooseOutput(dc, OutputType::Barco);
        UdpFrameCapture capture(dc.link);
        ClearDisplay(dc);
        const QList<QByteArray> frames = capture.receive(1);
        ASSERT_EQ(frames.size(), 1);
        // Barco receives one frame holding the whole image between STX and ETX.
        EXPECT_EQ(frames[0], STX + QByteArray(DisplayImageSize, ' ') + ETX);
    }
    {
        fillImage('x');
        ChooseOutput(dc, OutputType::File);
        dc.generator.OutputFileName = dir.filePath("board.txt");
        ClearDisplay(dc);
        // The File output writes the whole blank image followed by CRLF.
        EXPECT_EQ(readFileBytes(dir.filePath("board.txt")), QByteArray(DisplayImageSize, ' ') + "\r\n");
    }
    {
        ChooseOutput(dc, OutputType::Xml);
        dc.generator.OutputFileName = dir.filePath("board.xml");
        EXPECT_EQ(ClearDisplay(dc), QStringLiteral("Success"));
        EXPECT_TRUE(QFile::exists(dir.filePath("board.xml")));
        dc.generator.OutputFileName = dir.filePath("missing/board.xml");
        // Because the directory does not exist, the XML write fails and the status text says
        // FAILED.
        EXPECT_EQ(ClearDisplay(dc), QStringLiteral("FAILED"));
    }
}

TEST_F(ClearSampleTest, TheXpressionLinkIsOpenedOnlyWhenClosedAndLeftAsFound)
{
    // The connection steps and the leader board rows of the Xpression output.
    class LinkSteps : public BoardOutput {
    public:
        LinkSteps(QStringList& steps, bool alreadyOpen)
            : steps_(steps)
            , alreadyOpen_(alreadyOpen)
        {
        }
        OutputType Type() const override { return OutputType::Xpression; }
        bool Open() override
        {
            steps_ << "open";
            return !alreadyOpen_;
        }
        void Close() override { steps_ << "close"; }
        void SendLeaderBoards() override { steps_ << "leaders"; }

    private:
        QStringList& steps_;
        bool alreadyOpen_;
    };
    dc.generator.output = OutputType::Xpression;
    for (const bool alreadyOpen : {false, true}) {
        QStringList steps;
        dc.board = std::make_shared<LinkSteps>(steps, alreadyOpen);
        // Clear and sample run one after the other, so the steps of both are logged in sequence.
        ClearDisplay(dc);
        ShowSample(dc, false, false);
        // Close follows only when Open reported that it opened the link. An existing link is left
        // as it was found.
        if (alreadyOpen)
            EXPECT_EQ(steps, QStringList({"open", "leaders", "open", "leaders"}));
        else
            EXPECT_EQ(steps, QStringList({"open", "leaders", "close", "open", "leaders", "close"}));
    }
}

// ---- Show Sample, test patterns ----------------------------------------------------------

TEST_F(ClearSampleTest, TestPatternsFillEveryFieldOfTheDisplayedSlots)
{
    // Side 1 checks four events. Slots 5 and 6 stay blank and there are 8 calls: an event call and
    // a now-up call for each of the four slots.
    check(1, {1, 2, 3, 4});
    auto fake = useFakeOutput(OutputType::Vireon);
    ShowSample(dc, true, false);
    const struct {
        std::string actual;
        std::string expected;
    } fields[] = {
        {nowUpField(2, nowup::Title), "NOWUP2"},
        {nowUpField(2, nowup::Number), "2002"},
        {nowUpField(2, nowup::Name), "N2-AbCdEfGhIjKlMnOpQrStUvWxYzAbCdEfGhIjK"},
        {nowUpField(2, nowup::Team), "GymN2-AbCdEfGhIjKlMn"},
        {slotField(2, slot::Title), "EVENT2"},
        {slotField(2, slot::Number), "2000"},
        {slotField(2, slot::Name), "2-AbCdEfGhIjKlMnOpQrStUvWxYzAbCdEfGhIjKl"},
        {slotField(2, slot::Final), "20.000"},
        {slotField(2, slot::D), "20.00"},
        {slotField(2, slot::E), "20.000"},
        {slotField(2, slot::ND), "-2.0"},
        {bytes(EventTeamCell(2), 20), "Gym2-AbCdEfGhIjKlMnO"},
        {bytes(DBonusCell(2), 6), "0.200 "},
        {bytes(EBonusCell(2), 3), "0.2"},
        {bytes(EventSlot(5), 2 * EventSlotSize), spaces(2 * EventSlotSize)},
        {bytes(NowUpSlot(5), 2 * NowUpSlotSize), spaces(2 * NowUpSlotSize)},
    };
    for (const auto& f : fields)
        EXPECT_EQ(f.actual, f.expected);
    ASSERT_EQ(fake->calls.size(), 8u);
    // The calls alternate per slot, event before now-up, so slot 2's pair sits at indexes 2 and 3.
    EXPECT_EQ(fake->calls[2].kind + std::to_string(fake->calls[2].slot), "event2");
    EXPECT_EQ(fake->calls[3].kind + std::to_string(fake->calls[3].slot), "nowup2");
}

TEST_F(ClearSampleTest, TestPatternLeaderBoardsNumberLinesByBoard)
{
    ShowSample(dc, true, false);
    for (int b = 1; b <= 3; ++b) {
        SCOPED_TRACE(b);
        const int base = LeaderBoardBlock(b);
        const std::string number = std::to_string(b);
        EXPECT_EQ(bytes(At(base, board::Title1)), "L" + number + "-T1-AbCdEfGhIjKlMn");
        EXPECT_EQ(bytes(At(base, board::Title2)), "LEADER" + number + "-T2");
        for (int k = 1; k <= 8; ++k) {
            const std::string n = std::to_string(10 * b + k);
            const int line = base + board::Line(k);
            EXPECT_EQ(bytes(At(line, board::Place)), n);
            EXPECT_EQ(bytes(At(line, board::Name)), n + "-AbCdEfGhIjKlMnOpQrStUvWxYzAbCdEfGhIjK");
            EXPECT_EQ(bytes(At(line, board::Score)), std::to_string(100 * b + k) + ".000");
            EXPECT_EQ(bytes(LeaderTeamCell(b, k), 20), "Gym" + n + "-AbCdEfGhIjKlMn");
        }
        // Only eight lines are filled. The ninth line's 49 bytes stay blank.
        EXPECT_EQ(bytes(At(base, board::NinthLine)), spaces(49));
    }
}

TEST_F(ClearSampleTest, TestPatternNcaaAreasAndMatrix)
{
    ChooseOutput(dc, OutputType::WhiteWay);
    UdpFrameCapture capture(dc.link);
    ShowSample(dc, true, true);
    for (int t = 1; t <= 6; ++t) {
        SCOPED_TRACE(t);
        const int base = NcaaTeamBlock(t);
        const std::string ts = std::to_string(t);
        EXPECT_EQ(bytes(At(base, ncaa::TeamName)), "NCAA" + ts + "-TEAM-AbCdEfGhI");
        EXPECT_EQ(bytes(At(base, ncaa::Event)), "EVENT" + ts);
        std::string row;
        for (int k = 1; k <= 6; ++k) {
            const int line = base + ncaa::Lineup(k);
            // Lineup k of team t scores 10*t+k. Team 2, lineup 3 gives 23.000.
            const std::string score = std::to_string(10 * t + k) + ".000";
            EXPECT_EQ(
                bytes(At(line, ncaa::LineupName)), ts + std::to_string(k) + "-AbCdEfGhIjKlMnOpQrStUvWxYzAbCdEfGhIjK");
            EXPECT_EQ(bytes(At(line, ncaa::LineupScore)), score);
            row += score;
        }
        // The six lineup scores, 6 bytes each, are laid out side by side in the team's 36-byte
        // event score row.
        EXPECT_EQ(bytes(NcaaEventScoreRow(t), 36), row);
        // Team t's event total is 800+t and its team total is 900+t. Team 3 gives 803.000 and
        // 903.000.
        EXPECT_EQ(bytes(At(base, ncaa::EventTotal)), std::to_string(800 + t) + ".000");
        EXPECT_EQ(bytes(At(base, ncaa::TeamTotal)), std::to_string(900 + t) + ".000");
    }
    EXPECT_EQ(bytes(NcaaBlock1Base + NcaaTeamBlockSize, NcaaBlock1TailSize), spaces(46));
    // Headers for the four events of side 1's group, the rest blank.
    EXPECT_EQ(bytes(NcaaMatrixBase, 48), "EVENT1E1EVENT2E2EVENT3E3EVENT4E4" + spaces(16));
    const int row3 = NcaaMatrixBase + matrix::Row(3);
    EXPECT_EQ(bytes(row3, 65), "43Matrix3-AbCdEfGhIjKl403.00043.00143.00243.00343.004" + spaces(12));
    // Leader boards 1 to 3, then the lineups and the matrix.
    const QList<QByteArray> records = capture.receive(5);
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records[3], WhiteWayNcaaLineupsRecord(dc));
    EXPECT_EQ(records[4], WhiteWayNcaaMatrixRecord(dc));
}

// ---- Show Sample, realistic content ------------------------------------------------------

struct RealisticCase {
    // One setting of score method, bonus flag and name format, with the exact bytes each field
    // must then hold.
    const char* name;
    bool methodOne;
    bool dBonus;
    int nameFormat;
    const char* final;
    const char* d;
    const char* e;
    const char* dBonusCell;
    const char* eBonusCell;
    const char* slotName;
};

TEST_F(ClearSampleTest, RealisticEventSlotsFollowScoreMethodBonusesAndNameFormat)
{
    // Method one shows D and E, and only with bonuses enabled does it fill the two bonus cells.
    // The other method blanks D and E and shows the E score of 9.850 as the final. Formats 0, 1
    // and 2 write the same gymnast three ways.
    const RealisticCase cases[] = {
        {"method 1 without bonuses", true, false, 0, "16.250", "6.50 ", "9.850 ", "      ", "   ", "Emma Lopez"},
        {"method 1 with bonuses", true, true, 1, "16.250", "6.50 ", "9.850 ", "0.100 ", "0.1", "Lopez, Emma"},
        {"other method", false, true, 2, " 9.850", "     ", "      ", "      ", "   ", "E Lopez"},
    };
    check(1, {1});
    for (const RealisticCase& c : cases) {
        SCOPED_TRACE(c.name);
        dc.generator.scoreMethodIsOne = c.methodOne;
        dc.generator.meetFlags.useDBonus = c.dBonus;
        dc.generator.NameFormat = c.nameFormat;
        ShowSample(dc, false, false);
        EXPECT_EQ(slotField(1, slot::Title), "VAULT ");
        EXPECT_EQ(slotField(1, slot::Number), "1000");
        EXPECT_EQ(slotField(1, slot::Name), pad(c.slotName, 40));
        EXPECT_EQ(slotField(1, slot::Final), c.final);
        EXPECT_EQ(slotField(1, slot::D), c.d);
        EXPECT_EQ(slotField(1, slot::E), c.e);
        EXPECT_EQ(slotField(1, slot::ND), "-0.1");
        EXPECT_EQ(bytes(DBonusCell(1), 6), c.dBonusCell);
        EXPECT_EQ(bytes(EBonusCell(1), 3), c.eBonusCell);
        EXPECT_EQ(nowUpField(1, nowup::Name), pad(c.slotName, 40));
        EXPECT_EQ(nowUpField(1, nowup::Team), pad("Lakeview", 20));
        EXPECT_EQ(bytes(EventTeamCell(1), 20), pad("Lakeview", 20));
        // Only event 1 is checked, so slot 2 stays blank.
        EXPECT_EQ(bytes(EventSlot(2), EventSlotSize), spaces(EventSlotSize));
        // Leader board 2 shows the all-around of the score method.
        const int line1 = LeaderBoardBlock(2) + board::Line(1);
        // The all-around on leader board 2 changes with the method: 63.225 against 39.225.
        EXPECT_EQ(bytes(At(line1, board::Score)), c.methodOne ? " 63.225" : " 39.225");
    }
}

TEST_F(ClearSampleTest, AnUncheckedEventGetsNothingAndSideTwoOnlyInDualMode)
{
    // Side 1 shows event 2 in slot 1. Side 2's event 1 is ignored until dual mode is on.
    check(1, {2});
    check(2, {1});
    auto fake = useFakeOutput(OutputType::Xpression);
    ShowSample(dc, false, false);
    EXPECT_EQ(slotField(1, slot::Title), "BARS  ");
    // No event is checked for slot 2, so it stays blank.
    EXPECT_EQ(bytes(EventSlot(2), EventSlotSize), spaces(EventSlotSize));
    ASSERT_EQ(fake->calls.size(), 2u);
    fake->calls.clear();
    dc.generator.chkDual = true;
    ShowSample(dc, false, false);
    // In dual mode side 2's event takes slot 2 under its short title. The third call carries side
    // 2.
    EXPECT_EQ(slotField(2, slot::Title), "VT    ");
    ASSERT_EQ(fake->calls.size(), 4u);
    EXPECT_EQ(fake->calls[2].side, 2);
}

TEST_F(ClearSampleTest, RealisticNcaaTotalsComeFromEachRowsSixthDraw)
{
    dc.generator.scoreMethodIsOne = true;
    dc.generator.EventDisp1.EvShort = {"vt", "ub", "bb", "fx", "", ""};
    for (unsigned seed : {1u, 2u, 3u}) {
        // Several seeds show that the totals follow each row's own sixth draw, not values fixed in
        // the test.
        ShowSample(dc, false, true, seed);
        for (int t = 1; t <= 6; ++t) {
            SCOPED_TRACE(t);
            const std::string sixth = bytes(NcaaEventScoreCell(t, 6), 6);
            const double x = QByteArray::fromStdString(sixth).trimmed().toDouble();
            EXPECT_GT(x, 70.0);
            // The event total is the row's sixth cell with one leading space, and the team total
            // is four times that value. A sixth cell of 75.500 gives a team total of 302.000,
            // right-aligned in 7.
            EXPECT_EQ(bytes(At(NcaaTeamBlock(t), ncaa::EventTotal)), " " + sixth);
            EXPECT_EQ(
                bytes(At(NcaaTeamBlock(t), ncaa::TeamTotal)), RightAligned(FormatFixed(4 * x, 3), 7).toStdString());
            EXPECT_EQ(bytes(At(NcaaTeamBlock(t) + ncaa::Lineup(1), ncaa::LineupScore)), "16.250");
        }
        // Team 2's event title is POMMEL whatever the short names are.
        EXPECT_EQ(bytes(At(NcaaTeamBlock(2), ncaa::Event)), "POMMEL");
        // Matrix headers join each event title with its short name taken from EvShort.
        EXPECT_EQ(bytes(NcaaMatrixBase, 16), "VAULT VTBARS  UB");
        const int row1 = NcaaMatrixBase + matrix::Row(1);
        EXPECT_EQ(bytes(At(row1, matrix::Team)), pad("Matrix Team 1", 20));
    }
}

TEST_F(ClearSampleTest, WithoutNcaaModeTheNcaaAreasStayBlankAndUnsent)
{
    fillImage('x');
    ChooseOutput(dc, OutputType::Vireon);
    UdpFrameCapture capture(dc.link);
    ShowSample(dc, false, false);
    // With NCAA mode off, even the areas filled with 'x' end up blank.
    EXPECT_EQ(bytes(NcaaBlock1Base, NcaaBlock1AreaSize), spaces(NcaaBlock1AreaSize));
    EXPECT_EQ(bytes(NcaaMatrixBase, NcaaMatrixSize), spaces(NcaaMatrixSize));
    EXPECT_EQ(bytes(NcaaBlocks2To6Base, 1580), spaces(1580));
    // Only the three leader boards with their team columns.
    EXPECT_EQ(capture.receive(6).size(), 6);
}

TEST_F(ClearSampleTest, SampleDrawIsTheSumOfTheFiveBestOfSixDraws)
{
    // A fixed seed makes the 50 draws repeat from run to run.
    std::mt19937 random(7);
    for (int i = 0; i < 50; ++i) {
        const double v = SampleDraw(random, true);
        // Five scores each between 15.1 and 16.25 bound the sum. The 1e-9 absorbs floating-point
        // error.
        EXPECT_GE(v, 5 * 15.1 - 1e-9);
        EXPECT_LE(v, 5 * 16.25 + 1e-9);
        // Every draw survives formatting to three decimals unchanged, so the sum never has more
        // precision than the board prints.
        EXPECT_EQ(FormatFixed(v, 3).toDouble(), v);
    }
}

} // namespace
} // namespace orvane::test
