/*
 * Checks how scores are laid into a fixed-size display image and how changed slots are handed to
 * the chosen output. The cases cover the number and text formatting helpers, the mapping by
 * DisplaySlot of checked events on two sides to slot numbers, and the event score, blank and
 * now-up writers. They also cover which output receives a slot, the failure messages, and the
 * best-score list helpers. Most tests use the CompositionTest fixture: check marks events on a
 * side, useFakeOutput records each call and can return a chosen result, bytes and pad compare
 * stretches of the image, and messages collects reported errors. The last two tests go through the
 * device link and capture the UDP frames it sends.
 */
#include "composition_fixture.h"
#include "display/field_format.h"
#include "display/slot_composition.h"
#include "display/vireon.h"
#include "display/white_way.h"

#include <climits>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;
using namespace orvane::layout;

namespace {

// ---- Number and text formats ------------------------------------------------

struct FixedCase {
    double value;
    int decimals;
    const char* expected;
};

TEST(FormatFixed, Cases)
{
    // Each row gives a value, a number of decimals and the exact text expected. The text has no
    // separators, and zero decimals gives no point, so 123456.5 becomes 123457. Rounding goes half
    // away from zero on the decimal form, so 15.25 gives 15.3.
    const FixedCase cases[] = {
        {9.5, 3, "9.500"},
        {5.8, 2, "5.80"},
        {0, 3, "0.000"},
        {0.2, 1, "0.2"},
        {10, 3, "10.000"},
        {-0.3, 1, "-0.3"},
        {9.4995, 3, "9.500"}, // half away from zero on the decimal digits
        {2.675, 2, "2.68"}, // binary 2.67499999... still rounds as written
        {0.0005, 3, "0.001"},
        {99.9996, 3, "100.000"}, // carry into a new integer digit
        {-0.0001, 3, "0.000"}, // no "-0.000"
        {0.3 + 0.6, 3, "0.900"},
        {1e-20, 3, "0.000"},
        {123456.5, 0, "123457"},
        {-99, 1, "-99.0"},
        {15.25, 1, "15.3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.value, c.decimals).toStdString(), c.expected) << c.value << " with " << c.decimals;
}

TEST(RightAligned, PadsLeftAndCutsToTheFirstCharacters)
{
    // At width 6, shorter text is padded with spaces on the left. Longer text keeps its first
    // characters, so "100.000" loses its last digit, not its first.
    EXPECT_EQ(RightAligned("9.500", 6), " 9.500");
    EXPECT_EQ(RightAligned("10.000", 6), "10.000");
    EXPECT_EQ(RightAligned("100.000", 6), "100.00");
    EXPECT_EQ(RightAligned("", 3), "   ");
}

TEST(TrimDisplayText, RemovesCodesUpTo32AtBothEndsOnly)
{
    EXPECT_EQ(TrimDisplayText("  A B \t\r\n"), "A B");
    // The literal is split so the hex escape ends after 1f instead of taking the x. Byte 127 is
    // above 32, so it stays at the end. The explicit length of 4 keeps the bytes exact.
    EXPECT_EQ(TrimDisplayText(QByteArray("\x01\x1f"
                                         "x\x7f",
                  4)),
        QByteArray("x\x7f"));
    EXPECT_EQ(TrimDisplayText("    "), "");
}

// ---- Display slots -----------------------------------------------------------

struct SlotCase {
    const char* label;
    int numEvents1;
    std::vector<int> checked1;
    bool dual;
    int numEvents2;
    std::vector<int> checked2;
    // event is numbered from 1 within its side. expected is the slot number, and 0 means the event
    // has no slot.
    int event;
    int side;
    int expected;
};

// Lets gtest name a failing case by its label.
void PrintTo(const SlotCase& c, std::ostream* os)
{
    *os << c.label;
}

class DisplaySlotTest : public CompositionTest, public ::testing::WithParamInterface<SlotCase> { };

TEST_P(DisplaySlotTest, Slot)
{
    const SlotCase& c = GetParam();
    dc.generator.EventDisp1.NumEvents = c.numEvents1;
    dc.generator.EventDisp2.NumEvents = c.numEvents2;
    dc.generator.chkDual = c.dual;
    check(1, c.checked1);
    check(2, c.checked2);
    EXPECT_EQ(DisplaySlot(dc, c.event, c.side), c.expected);
}

// DisplaySlot numbers side 1's checked events in order, then continues with side 2's checked
// events in dual mode only. Unchecked events, event 0, side 2 outside dual mode and anything past
// the sixth slot all give 0. Each side scans only its first NumEvents rows, held to 0..6. For
// example, when side 1 has a count of 2 and event 3 checked, it fills slots 1 and 2, so event 1 on
// side 2 becomes slot 3.
INSTANTIATE_TEST_SUITE_P(Cases, DisplaySlotTest,
    ::testing::Values(SlotCase {"event3Of134", 4, {1, 3, 4}, false, 4, {}, 3, 1, 2},
        SlotCase {"firstChecked", 4, {2, 3}, false, 4, {}, 2, 1, 1},
        SlotCase {"uncheckedEvent", 4, {1, 3, 4}, false, 4, {}, 2, 1, 0},
        SlotCase {"side2InDual", 4, {1, 3, 4}, true, 4, {1, 2}, 2, 2, 5},
        SlotCase {"side2WithoutDual", 4, {1, 3, 4}, false, 4, {1, 2}, 2, 2, 0},
        SlotCase {"sixthSlot", 6, {1, 2, 3, 4, 5, 6}, false, 4, {}, 6, 1, 6},
        SlotCase {"seventhSlot", 6, {1, 2, 3, 4, 5, 6}, true, 4, {1}, 1, 2, 0},
        SlotCase {"checkedPastNumEvents", 3, {1, 5}, false, 4, {}, 5, 1, 0},
        SlotCase {"side2CountsOnlyItsScannedRows", 2, {1, 2, 3}, true, 4, {1}, 1, 2, 3},
        SlotCase {"eventZero", 4, {1}, false, 4, {}, 0, 1, 0},
        // A group's event count comes from the meet database: a damaged one
        // counts as the six events a group can have.
        SlotCase {"hugeEventCountOfSide1", INT_MAX, {1, 3}, true, 4, {2}, 2, 2, 3},
        SlotCase {"hugeEventCountOfSide2", 4, {1}, true, INT_MAX, {2, 6}, 5, 2, 0},
        SlotCase {"negativeEventCount", -5, {1}, true, 4, {1}, 1, 2, 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CompositionTest, EventTitleIsUpperCasedAsciiOnly)
{
    // The literal is split so the hex escape ends after e9 instead of taking the a. Event[2] holds
    // event 3, and only ASCII letters are upper-cased, so byte 0xE9 is left as it is.
    dc.generator.EventDisp1.Event[2] = "b\xe9"
                                      "am1";
    EXPECT_EQ(EventTitle(dc, 3, 1),
        QByteArray("B\xe9"
                   "AM1"));
    EXPECT_EQ(EventTitle(dc, 2, 2), "UB");
}

// ---- Event score ---------------------------------------------------------------

TDisplay_Data sampleScore(int event)
{
    // Every field has a distinct value so each can be found in the image: 9.5, 5.8, 8.7, 0.2, 0.1
    // and 0.3 appear as 9.500, 5.80, 8.700, 0.200, 0.1 and 0.3.
    TDisplay_Data r;
    r.Num = 123;
    r.FName = "Mary";
    r.LName = "Smith";
    r.ShortName = "Gym A";
    r.Event = event;
    r.Score = 9.5;
    r.Start = 5.8;
    r.BScore = 8.7;
    r.DBonus = 0.2;
    r.EBonus = 0.1;
    r.Adjust = 0.3;
    return r;
}

TEST_F(CompositionTest, EventScoreFillsEveryFieldOfItsSlot)
{
    check(1, {1, 3, 4});
    auto fake = useFakeOutput();
    SendEventScore(dc, sampleScore(3), 1);

    // With events 1, 3 and 4 checked, event 3 is slot 2. The slot's first 71 bytes are the title
    // (6), number (4), name (40), score (6), start value (5), B score (6) and ND (4). The team, D
    // bonus and E bonus sit in separate cells outside the slot.
    const int base = EventSlot(2);
    EXPECT_EQ(bytes(base, 71),
        std::string("BEAM  ") + "123 " + pad("Mary Smith", 40) + " 9.500" + "5.80 " + "8.700 " + "0.3 ");
    EXPECT_EQ(bytes(base + 71, 10), std::string(10, ' ')) << "the spare bytes are never written";
    EXPECT_EQ(bytes(EventTeamCell(2), 20), pad("Gym A", 20));
    EXPECT_EQ(bytes(DBonusCell(2), 6), "0.200 ");
    EXPECT_EQ(bytes(EBonusCell(2), 3), "0.1");
    // The whole slot goes out in a single output call that carries the slot number and the side.
    ASSERT_EQ(fake->calls.size(), 1u);
    EXPECT_EQ(fake->calls[0].kind, "event");
    EXPECT_EQ(fake->calls[0].slot, 2);
    EXPECT_EQ(fake->calls[0].side, 1);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CompositionTest, NameFieldFollowsTheNameFormat)
{
    check(1, {1});
    // Format 0 is first then last name, 1 is "last, first", 2 is the initial and last name (an
    // empty first name leaves only the space), and 3 is the last name alone. Formats 4 and -1 are
    // outside the list and leave the field blank.
    const struct {
        int format;
        const char* first;
        const char* expected;
    } cases[] = {
        {0, "Mary", "Mary Smith"},
        {1, "Mary", "Smith, Mary"},
        {2, "Mary", "M Smith"},
        {2, "", " Smith"},
        {3, "Mary", "Smith"},
        {4, "Mary", ""},
        {-1, "Mary", ""},
    };
    for (const auto& c : cases) {
        dc.generator.NameFormat = c.format;
        TDisplay_Data r = sampleScore(1);
        r.FName = c.first;
        SendEventScore(dc, r, 1);
        EXPECT_EQ(bytes(At(EventSlot(1), slot::Name)), pad(c.expected, 40)) << "format " << c.format;
    }
}

TEST_F(CompositionTest, NoValueBlanksTheBonusAndDeductionCellsButZeroShows)
{
    check(1, {1});
    // -99 marks "no value". Exactly -99 blanks all three cells, 0 is printed, and -99.0001 prints
    // as -99.000 cut to each cell's width: 6, 3 and 4 bytes.
    const struct {
        double value;
        const char* dBonus;
        const char* eBonus;
        const char* nd;
    } cases[] = {
        {-99, "      ", "   ", "    "}, {0, "0.000 ", "0.0", "0.0 "},
        {-99.0001, "-99.000", "-99", "-99."}, // only exactly -99 means no value
    };
    for (const auto& c : cases) {
        TDisplay_Data r = sampleScore(1);
        r.DBonus = r.EBonus = r.Adjust = c.value;
        SendEventScore(dc, r, 1);
        // The D bonus cell is 6 bytes, so the expected 7-character text is cut to fit.
        EXPECT_EQ(bytes(DBonusCell(1), 6), std::string(c.dBonus).substr(0, 6)) << c.value;
        EXPECT_EQ(bytes(EBonusCell(1), 3), c.eBonus) << c.value;
        EXPECT_EQ(bytes(At(EventSlot(1), slot::ND)), c.nd) << c.value;
    }
}

TEST_F(CompositionTest, SideTwoScoreInDualModeTouchesOnlySlotFive)
{
    check(1, {1, 3, 4});
    check(2, {1, 2});
    dc.generator.chkDual = true;
    auto fake = useFakeOutput(OutputType::WhiteWay);
    // Filling the image with '#' makes any byte written outside slot 5 and its three cells show
    // up.
    std::fill(dc.image.begin(), dc.image.end(), '#');

    SendEventScore(dc, sampleScore(2), 2);

    std::vector<bool> inSlot5(DisplayImageSize, false);
    for (int i = 0; i < 71; ++i)
        inSlot5[static_cast<std::size_t>(EventSlot(5) + i)] = true;
    for (const auto& [offset, size] : {std::pair {EventTeamCell(5), 20}, {DBonusCell(5), 6}, {EBonusCell(5), 3}})
        for (int i = 0; i < size; ++i)
            inSlot5[static_cast<std::size_t>(offset + i)] = true;
    for (int i = 0; i < DisplayImageSize; ++i) {
        if (!inSlot5[static_cast<std::size_t>(i)]) {
            ASSERT_EQ(dc.image[static_cast<std::size_t>(i)], '#') << "byte " << i << " changed";
        }
    }
    // Side 2's event 2 has the title UB and lands in slot 5, after the three slots of side 1.
    EXPECT_EQ(bytes(At(EventSlot(5), slot::Title)), "UB    ");
    ASSERT_EQ(fake->calls.size(), 1u);
    EXPECT_EQ(fake->calls[0].slot, 5);
    EXPECT_EQ(fake->calls[0].side, 2);
}

TEST_F(CompositionTest, EventWithoutSlotWritesAndSendsNothing)
{
    check(1, {1, 3, 4});
    check(2, {1, 2});
    auto fake = useFakeOutput();
    SendEventScore(dc, sampleScore(2), 2); // side 2 outside dual mode
    SendEventScore(dc, sampleScore(2), 1); // unchecked
    BlankEventScore(dc, 2, 1);
    SendNowUpLine(dc, 2, 1, "1", "x", "y");
    // The image stays all spaces: none of the four calls wrote to it or reached the output.
    EXPECT_EQ(bytes(0, DisplayImageSize), std::string(DisplayImageSize, ' '));
    EXPECT_TRUE(fake->calls.empty());
}

TEST_F(CompositionTest, BlankKeepsTheTitleAndEmptiesEverythingElse)
{
    check(1, {1, 2});
    auto fake = useFakeOutput();
    SendEventScore(dc, sampleScore(2), 1);
    BlankEventScore(dc, 2, 1);
    // Blanking keeps only the title in the 81-byte slot and sends the slot again as a second event
    // call.
    EXPECT_EQ(bytes(EventSlot(2), 81), pad("BARS", 81));
    EXPECT_EQ(bytes(EventTeamCell(2), 20), std::string(20, ' '));
    EXPECT_EQ(bytes(DBonusCell(2), 6), std::string(6, ' '));
    EXPECT_EQ(bytes(EBonusCell(2), 3), std::string(3, ' '));
    ASSERT_EQ(fake->calls.size(), 2u);
    EXPECT_EQ(fake->calls[1].kind, "event");
    EXPECT_EQ(fake->calls[1].slot, 2);
}

// ---- Output dispatch ----------------------------------------------------------

TEST_F(CompositionTest, OnlyTheChosenOutputSendsASlot)
{
    check(1, {1});
    const OutputType all[] = {OutputType::Vireon, OutputType::WhiteWay, OutputType::Xpression};
    // For types without a fake here, dc.board keeps the fake from the previous pass. None of this
    // pass's fakes may then receive the slot.
    for (OutputType chosen : {OutputType::Vireon, OutputType::WhiteWay, OutputType::Xpression, OutputType::Barco,
             OutputType::File, OutputType::Xml, OutputType::None}) {
        std::vector<std::shared_ptr<FakeSlotOutput>> fakes;
        ChooseOutput(dc, chosen);
        for (OutputType t : all) {
            fakes.push_back(std::make_shared<FakeSlotOutput>(dc, t));
            if (t == chosen)
                dc.board = fakes.back();
        }
        SendEventScore(dc, sampleScore(1), 1);
        for (std::size_t i = 0; i < fakes.size(); ++i)
            EXPECT_EQ(fakes[i]->calls.size(), all[i] == chosen ? 1u : 0u) << "chosen " << static_cast<int>(chosen);
    }
}

TEST_F(CompositionTest, XpressionWithoutItsWriterSendsNothing)
{
    check(1, {1});
    // The output type is set directly, without ChooseOutput. The slot is still composed in the
    // image, but nothing is sent and no error is reported.
    dc.generator.output = OutputType::Xpression;
    SendEventScore(dc, sampleScore(1), 1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(bytes(At(EventSlot(1), slot::Title)), "VAULT ");
}

TEST_F(CompositionTest, FailureCodesAreReportedWithTheOperationsText)
{
    check(1, {1});
    auto fake = useFakeOutput();
    // A nonzero result counts as a failure. Each operation reports once with its own heading
    // (now-up shares the event score heading), followed by two carriage returns and the detail
    // text shown.
    fake->result = 7;
    const struct {
        const char* label;
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {"score", [&] { SendEventScore(dc, sampleScore(1), 1); }, "Error sending event score"},
        {"blank", [&] { BlankEventScore(dc, 1, 1); }, "Error blanking event score"},
        {"nowup", [&] { SendNowUpLine(dc, 1, 1, "5", "A", "B"); }, "Error sending event score"},
    };
    for (const auto& c : cases) {
        messages.clear();
        c.call();
        ASSERT_EQ(messages.size(), 1) << c.label;
        EXPECT_EQ(messages[0],
            QString("Device Communication Error|") + c.text + "\r\r" + "The COM port to use has not been defined")
            << c.label;
    }
    // A zero result is a success and reports nothing.
    fake->result = 0;
    messages.clear();
    SendEventScore(dc, sampleScore(1), 1);
    EXPECT_TRUE(messages.isEmpty());
}

// ---- Now-up line -----------------------------------------------------------------

TEST_F(CompositionTest, NowUpSendsOnlyWhenTheSlotChanges)
{
    check(1, {1, 3, 4});
    auto fake = useFakeOutput();
    // One byte longer than the 40-byte name field.
    const std::string longName(41, 'N');
    const struct {
        const char* number;
        std::string name;
        const char* team;
        std::size_t sentSoFar;
    } steps[] = {
        {"12", "Mary Smith", "Gym A", 1},
        {"12", "Mary Smith", "Gym A", 1}, // identical: nothing sent
        {"12", "Mary Smith", "Gym B", 2}, // team changed
        {"12", "Mary Smith", "Gym B", 2},
        {"12", longName, "Gym B", 3}, // cut to 40, so never equal again
        {"12", longName, "Gym B", 4},
        {"12", longName, "Gym B", 5},
        {"", "", "", 6}, // blanking
        {"", "", "", 6},
    };
    for (const auto& s : steps) {
        // With events 1, 3 and 4 checked, event 4 is slot 3.
        SendNowUpLine(dc, 4, 1, s.number, QByteArray::fromStdString(s.name), s.team);
        EXPECT_EQ(fake->calls.size(), s.sentSoFar) << s.number << " " << s.name << " " << s.team;
    }
    EXPECT_EQ(fake->calls.back().kind, "nowup");
    EXPECT_EQ(fake->calls.back().slot, 3);
    // After the final blanking call, the 70-byte now-up slot holds only the event title.
    EXPECT_EQ(bytes(NowUpSlot(3), 70), pad("FLOOR", 70));
}

TEST_F(CompositionTest, NowUpWritesItsFourFields)
{
    check(1, {1, 3});
    useFakeOutput();
    SendNowUpLine(dc, 3, 1, "1234", "Mary Smith", "Gym A");
    // The now-up slot is the title (6), number (4), name (40) and team (20), 70 bytes in all.
    // "1234" fills the number field, so no space follows it.
    EXPECT_EQ(bytes(NowUpSlot(2), 70), "BEAM  1234" + pad("Mary Smith", 40) + pad("Gym A", 20));
}

TEST_F(CompositionTest, NowUpOfTheBlankImageWritesTheTitle)
{
    // A blank slot differs from the event title, so the first blank call
    // writes the title and sends; the second finds it unchanged.
    check(1, {1});
    auto fake = useFakeOutput();
    SendNowUpLine(dc, 1, 1, "", "", "");
    SendNowUpLine(dc, 1, 1, "", "", "");
    EXPECT_EQ(fake->calls.size(), 1u);
    EXPECT_EQ(bytes(NowUpSlot(1), 6), "VAULT ");
}

// ---- Best scores -----------------------------------------------------------------

TEST(InsertTopScore, KeepsTheListDescending)
{
    // BestScores holds six values, highest first. A new value goes after any equal ones and the
    // sixth drops out, so a value that is not above the last entry leaves the list unchanged.
    const struct {
        BestScores before;
        double value;
        BestScores after;
    } cases[] = {
        {{9.5, 9.4, 9.3, 0, 0, 0}, 9.4, {9.5, 9.4, 9.4, 9.3, 0, 0}},
        {{9.5, 9.4, 9.3, 0, 0, 0}, 9.9, {9.9, 9.5, 9.4, 9.3, 0, 0}},
        {{6, 5, 4, 3, 2, 1}, 0.5, {6, 5, 4, 3, 2, 1}}, // smaller than all: unchanged
        {{6, 5, 4, 3, 2, 1}, 1, {6, 5, 4, 3, 2, 1}}, // equal goes after: falls off
        {{6, 5, 4, 3, 2, 1}, 3.5, {6, 5, 4, 3.5, 3, 2}}, // last entry drops out
    };
    for (const auto& c : cases) {
        BestScores list = c.before;
        InsertTopScore(list, c.value);
        EXPECT_EQ(list, c.after) << "inserting " << c.value;
    }
}

TEST(SumTopScores, CountsAndRounding)
{
    const BestScores list {9.5, 9.4, 9.4, 9.3, 0, 0};
    const BestScores six {1, 2, 3, 4, 5, 6};
    // The count is how many leading entries are added. 0, or more than six, adds all of them, and
    // a negative count adds none: 9.5 + 9.4 + 9.4 gives 28.3, and all six give 37.6.
    EXPECT_DOUBLE_EQ(SumTopScores(3, list), 28.3);
    EXPECT_DOUBLE_EQ(SumTopScores(0, list), 37.6);
    EXPECT_EQ(SumTopScores(0, six), 21);
    EXPECT_EQ(SumTopScores(7, six), 21);
    EXPECT_EQ(SumTopScores(1, six), 1);
    EXPECT_EQ(SumTopScores(-1, six), 0);
    // Rounded after every addition: exactly 0.3, not 0.30000000000000004.
    EXPECT_EQ(SumTopScores(2, BestScores {0.1, 0.2, 0, 0, 0, 0}), 0.3);
    // Each partial sum of 0.0004 rounds to 0, so the total is 0 rather than 0.0008.
    EXPECT_EQ(SumTopScores(2, BestScores {0.0004, 0.0004, 0, 0, 0, 0}), 0.0);
}

} // namespace

namespace {

// ---- End to end over the device link ---------------------------------------------

TEST_F(CompositionTest, SlotChangesReachTheBoardOverUdp)
{
    check(1, {1, 2});
    // The capture collects what the link sends. receive(n) returns the frames it got while waiting
    // for n.
    UdpFrameCapture capture(dc.link);
    dc.generator.meetFlags = {true, false};

    ChooseOutput(dc, OutputType::WhiteWay);
    SendEventScore(dc, sampleScore(2), 1);
    QList<QByteArray> frames = capture.receive(1);
    ASSERT_EQ(frames.size(), 1);
    // The frame sent over the link must equal the record built from slot 2 of the image.
    EXPECT_EQ(frames[0], WhiteWayEventScoreRecord(dc, 2, true, false));
    EXPECT_TRUE(frames[0].startsWith("w\\99999\\102\\BARS  \\123 \\Mary Smith"));

    ChooseOutput(dc, OutputType::Vireon);
    SendNowUpLine(dc, 1, 1, "7", "Ann Lee", "Gym B");
    frames = capture.receive(1);
    ASSERT_EQ(frames.size(), 1);
    // After switching the output, the now-up line goes out as one packet built from slot 1's 70
    // bytes.
    EXPECT_EQ(frames[0], VireonPacket(dc, NowUpSlot(1), NowUpSlotSize));

    BlankEventScore(dc, 2, 1); // slot, team cell and D+ cell
    frames = capture.receive(3);
    ASSERT_EQ(frames.size(), 3);
    // Only the first of the three frames, the slot itself, is compared byte for byte.
    EXPECT_EQ(frames[0], VireonPacket(dc, EventSlot(2), EventSlotSize));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CompositionTest, ALinkFailureIsShownWithTheLinksText)
{
    check(1, {1});
    ChooseOutput(dc, OutputType::WhiteWay); // no port chosen
    BlankEventScore(dc, 1, 1);
    // A failure of the link itself reaches messages in the same form as a failure code from a fake
    // output.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
        "Device Communication Error|Error blanking event score\r\rThe COM port to use has not been defined");
}

} // namespace
