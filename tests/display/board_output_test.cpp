/*
 * These tests cover the board output layer. MakeBoardOutput creates one object per output type and
 * none for None. The OutputTypes table gives each type its own descriptor row. ChooseOutput keeps
 * or replaces the display context's shared board and records the choice in the generator state.
 * The outputs that carry no board traffic return success and send no frames. ResendDisplay reaches
 * only the outputs on the device link. UdpFrameCapture reads what goes out over dc.link, and the
 * fixture's messages list must stay empty.
 */
#include "display/board_output.h"
#include "display/output_types.h"

#include "composition_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <set>
#include <string>

namespace orvane::test {
namespace {

// Every real output type, with None left out. Its length is also the expected number of descriptor
// rows.
const OutputType AllTypes[] = {OutputType::Vireon, OutputType::WhiteWay, OutputType::Barco, OutputType::File,
    OutputType::Xml, OutputType::Xpression};

TEST(BoardOutput, EachTypeHasItsOwnOutputAndNoneHasNone)
{
    TestDisplayContext dc;
    for (OutputType type : AllTypes) {
        const std::unique_ptr<BoardOutput> output = MakeBoardOutput(type, dc);
        ASSERT_NE(output, nullptr) << static_cast<int>(type);
        EXPECT_EQ(output->Type(), type);
        // Barco, File and Xml are refreshed as a whole image on a timer. Vireon, WhiteWay and
        // Xpression are not.
        const bool wholeImage = type == OutputType::Barco || type == OutputType::File || type == OutputType::Xml;
        EXPECT_EQ(output->UsesWholeImageTimer(), wholeImage) << static_cast<int>(type);
    }
    EXPECT_EQ(MakeBoardOutput(OutputType::None, dc), nullptr);
}

// The table holds each type once, with a button, a label and a flag of its
// own, and exactly one flag set by default (the one button the window starts
// with).
TEST(OutputTypes, EachTypeHasOneRowOfItsOwn)
{
    ASSERT_EQ(OutputTypes().size(), std::size(AllTypes));
    for (OutputType type : AllTypes) {
        const OutputDescriptor* d = FindOutputType(type);
        ASSERT_NE(d, nullptr) << static_cast<int>(type);
        EXPECT_EQ(d->type, type);
    }
    EXPECT_EQ(FindOutputType(OutputType::None), nullptr);
    std::set<std::string> buttons, labels, flags;
    int checkedByDefault = 0;
    for (const OutputDescriptor& d : OutputTypes()) {
        buttons.insert(d.buttonName);
        labels.insert(d.label);
        // Flag names are compared in lowercase, so two that differ only by case count as one and
        // fail the size check.
        flags.insert(QString::fromLatin1(d.flag.name).toLower().toStdString());
        // Only one flag defaults to true.
        checkedByDefault += d.flag.DefaultBool() ? 1 : 0;
    }
    EXPECT_EQ(buttons.size(), std::size(AllTypes));
    EXPECT_EQ(labels.size(), std::size(AllTypes));
    EXPECT_EQ(flags.size(), std::size(AllTypes));
    EXPECT_EQ(checkedByDefault, 1);
}

TEST(BoardOutput, ChoosingTheSameTypeKeepsTheOutputAnotherTypeMakesANewOne)
{
    TestDisplayContext dc;
    const GeneratorState& state = dc.generator;
    // With no board chosen, Board() still returns an object whose type is None.
    EXPECT_EQ(dc.Board().Type(), OutputType::None);
    ChooseOutput(dc, OutputType::Barco);
    const std::shared_ptr<BoardOutput> barco = dc.board;
    ASSERT_NE(barco, nullptr);
    // Choosing the current type again must keep the same shared object, not build a new one.
    ChooseOutput(dc, OutputType::Barco);
    EXPECT_EQ(dc.board, barco) << "what the output remembers stays";
    ChooseOutput(dc, OutputType::Xml);
    EXPECT_EQ(state.output, OutputType::Xml);
    EXPECT_EQ(dc.Board().Type(), OutputType::Xml);
    // None drops the shared board altogether, but Board() keeps answering with a None-typed
    // object.
    ChooseOutput(dc, OutputType::None);
    EXPECT_EQ(dc.board, nullptr);
    EXPECT_EQ(dc.Board().Type(), OutputType::None);
}

// The outputs without a sender of their own send nothing and report success,
// so the callers' error boxes stay shut.
TEST_F(CompositionTest, WhatAnOutputDoesNotCarryReturnsSuccessAndSendsNothing)
{
    UdpFrameCapture capture(dc.link);
    for (OutputType type : {OutputType::Barco, OutputType::File, OutputType::Xml, OutputType::None}) {
        ChooseOutput(dc, type);
        BoardOutput& output = dc.Board();
        // Open reports false for these outputs.
        EXPECT_FALSE(output.Open());
        EXPECT_EQ(output.SendEventScore(1, 1), 0);
        EXPECT_EQ(output.SendNowUp(1, 1), 0);
        EXPECT_EQ(output.SendLeaderBoard(1), 0);
        EXPECT_EQ(output.SendClearedLeaderBoard(2), 0);
        output.SendLeaderBoards();
        EXPECT_EQ(output.SendNcaaLineups(), 0);
        EXPECT_EQ(output.SendNcaaMatrix(), 0);
    }
    EXPECT_TRUE(capture.receiveAll().isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

// When a board link is back the whole display goes again to a board on that
// link; the file outputs are left alone (their next write carries it).
TEST_F(CompositionTest, ResendDisplayGoesOnlyOverTheDeviceLink)
{
    UdpFrameCapture capture(dc.link);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        OutputType type;
        bool resent;
    } cases[] = {{OutputType::Vireon, true}, {OutputType::WhiteWay, true}, {OutputType::Barco, true},
        {OutputType::File, false}, {OutputType::Xml, false}, {OutputType::None, false}};
    for (const auto& c : cases) {
        ChooseOutput(dc, c.type);
        // Each type gets its own file name, so a file left by one case cannot satisfy another.
        dc.generator.OutputFileName = dir.filePath(QStringLiteral("board%1").arg(static_cast<int>(c.type)));
        ResendDisplay(dc);
        // This marker goes out after the resend. Every frame the resend sent arrives before it,
        // which bounds the wait.
        ASSERT_EQ(dc.link.SendToDisplay("end"), DeviceSuccess);
        QList<QByteArray> received;
        // Frames are read one at a time until the marker appears. An empty read means the marker
        // was lost.
        while (!received.contains("end")) {
            const QList<QByteArray> more = capture.receive(1);
            ASSERT_FALSE(more.isEmpty()) << "the marker never came";
            received += more;
        }
        // More than the marker alone means the resend put frames on the link.
        EXPECT_EQ(received.size() > 1, c.resent) << static_cast<int>(c.type);
        // No file is written, even for the File and Xml outputs.
        EXPECT_FALSE(QFile::exists(dc.generator.OutputFileName)) << static_cast<int>(c.type);
    }
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
} // namespace orvane::test
