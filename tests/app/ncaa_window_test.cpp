// The main window's NCAA rotation and its Clear / Show Sample buttons, over
// the small selection meet: meet 2 "Winter Cup" (men, 6 events), session "A"
// on rotation 11, gym "Lakeview" with Liam Vargas and Noah Dunn.
#include "display/display_image.h"
#include "display/field_format.h"
#include "main_window_fixture.h"
#include "support/device_link_state.h"

#include <QGroupBox>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>

namespace orvane::test {
namespace {

using namespace layout;

// NcaaWindowTest adds two things to the main-window fixture: a way to put meet 2's gymnasts into
// one team, and readers that return fixed-width spans of the display image as std::string, so
// expectations compare padded text byte for byte.
class NcaaWindowTest : public MainWindowTest {
protected:
    // Both gymnasts of meet 2 in the Lakeview team, squad A, on floor and pommel.
    void makeTeam()
    {
        QSqlQuery q(meet->db);
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO Levels (EventID, Level) VALUES (20, '4')")));
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE Rotations SET Squad1 = '123456' WHERE RotationID = 11")));
        // Scores and orders come from each gymnast's Num: for Nums 201 and 202, E1Order gives 1
        // and 2 and E1Final gives 10.05 and 10.1. Every pommel score (E2Final) is 9.5.
        ASSERT_TRUE(q.exec(
            QStringLiteral("UPDATE Gymnasts SET Events = 20, Level = '4', Team1 = 'L', Squad = 'A', Scratched = false,"
                           " E1Flag = true, E1Order = Num - 200, E1Final = Num / 20.0, E1S1 = 9,"
                           " E2Flag = true, E2Order = Num - 200, E2Final = 9.5 WHERE MeetID = 2")));
    }
    // Reads a raw span given by offset and length; the overload below takes a layout field
    // instead.
    std::string bytes(int offset, int length) const
    {
        return ImageBytes(window->Display().image, offset, length).toStdString();
    }
    std::string bytes(ImageField f) const { return ImageBytes(window->Display().image, f).toStdString(); }
};

TEST_F(NcaaWindowTest, StartInNcaaModeListsTheTeamAndTheTimerShowsTheChosenRotation)
{
    // CycleRate is read as seconds, so Timer4's interval is expected to be 7 × 1000 = 7000 ms.
    writeOption("CycleRate", "7");
    writeOption("NCAAMode", "1");
    start();
    makeTeam();
    choose("cboSession1", QStringLiteral("A"));
    ASSERT_TRUE(control<QCheckBox>("chkNCAA")->isChecked());
    // The capture is opened before Start, so Start's datagrams land in it and are drained below;
    // each later receive then counts only one tick's datagrams.
    UdpFrameCapture capture(window->Display().link);
    control<QPushButton>("btnScoreStart")->click();
    ASSERT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    auto* timer4 = window->findChild<QTimer*>(QStringLiteral("Timer4"));
    EXPECT_TRUE(timer4->isActive());
    EXPECT_EQ(timer4->interval(), 7000);
    // These controls are locked while scoring runs; after Stop, Clear is checked to be enabled
    // again.
    for (const char* off : {"btnClear", "btnShowTest", "chkEventTest"})
        EXPECT_FALSE(control(off)->isEnabled()) << off;
    ASSERT_EQ(window->Ncaa().Team(1).ShortName, "Lakeview");
    EXPECT_EQ(window->Ncaa().NcaaTeamIndex, 1);
    capture.receiveAll(); // Start's now-up slots

    const struct {
        int item;
        const char* event;
        const char* firstScore;
    } rotations[] = {{1, "FLOOR ", "10.050"}, {2, "POMMEL", "      "}};
    for (const auto& r : rotations) {
        SCOPED_TRACE(r.item);
        control<QRadioButton>(QStringLiteral("rgrpRotationItem%1").arg(r.item))->click();
        // The first rotation calls the slot directly, and the second lets a real 20 ms timeout
        // fire, so both ways into the tick are covered. The timer is stopped again so no further
        // tick changes the image under the checks.
        if (r.item == 1) {
            window->Timer4Timer();
        } else {
            // The timer itself drives the tick.
            QSignalSpy ticked(timer4, &QTimer::timeout);
            timer4->start(20);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !ticked.isEmpty(); }, 10000));
            timer4->stop();
        }
        // Team fields are offsets from the team's block, and lineup rows are offset again by
        // ncaa::Lineup(n).
        const int base = NcaaTeamBlock(1);
        EXPECT_EQ(bytes(At(base, ncaa::TeamName)), "Lakeview            ");
        EXPECT_EQ(bytes(At(base, ncaa::Event)), r.event);
        EXPECT_EQ(bytes(At(base + ncaa::Lineup(1), ncaa::LineupName)).substr(0, 11), "Liam Vargas");
        EXPECT_EQ(bytes(At(base + ncaa::Lineup(1), ncaa::LineupScore)), r.firstScore);
        EXPECT_GE(capture.receive(7).size(), 7);
    }
    // Floor 10.05 + 10.1, pommel 9.5 + 9.5.
    EXPECT_EQ(bytes(NcaaEventScoreRowBase, 12), "20.15019.000");
    EXPECT_EQ(bytes(At(NcaaTeamBlock(1), ncaa::TeamTotal)), " 39.150");
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();

    control<QPushButton>("btnScoreStop")->click();
    EXPECT_TRUE(control("btnClear")->isEnabled());
}

TEST_F(NcaaWindowTest, ClearBlanksTheImageAndSampleFillsItWithTestPatterns)
{
    start();
    // Filling the image with 'x' makes any area that Clear leaves untouched fail the blank
    // comparisons below.
    for (char& b : window->Display().image)
        b = 'x';
    UdpFrameCapture capture(window->Display().link);
    control<QPushButton>("btnClear")->click();
    // Six events of the men's group: their titles come back in their slots.
    EXPECT_EQ(bytes(EventSlot(1), 81), "FLOOR" + std::string(76, ' '));
    EXPECT_EQ(bytes(NowUpSlot(6), 6), "HIBAR ");
    // Spans three leader boards back to back.
    EXPECT_EQ(bytes(LeaderBoardBase, LeaderBoardSize * 3), std::string(LeaderBoardSize * 3, ' '));
    EXPECT_EQ(bytes(NcaaBlock1Base, NcaaBlock1AreaSize), std::string(NcaaBlock1AreaSize, ' '));
    // Six event slots, six now-up slots, the boards, the NCAA areas.
    EXPECT_GE(capture.receive(12 + 15).size(), 27);

    control<QCheckBox>("chkEventTest")->click();
    control<QPushButton>("btnShowTest")->click();
    EXPECT_EQ(bytes(At(NowUpSlot(2), nowup::Title)), "NOWUP2");
    EXPECT_EQ(bytes(At(EventSlot(6), slot::Number)), "6000");
    EXPECT_EQ(bytes(At(LeaderBoardBlock(2) + board::Line(1), board::Place)), "21");
    // NCAA mode is off: its areas stay blank.
    EXPECT_EQ(bytes(NcaaMatrixBase, NcaaMatrixSize), std::string(NcaaMatrixSize, ' '));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
}

TEST_F(NcaaWindowTest, SampleToTheXmlFileShowsTheOutcome)
{
    // These options and the output path are written before start(), so the window reads them as
    // its saved choices.
    writeOption("UseVireon", "0");
    writeOption("UseXML", "1");
    QTemporaryDir dir;
    IniFile(ProgramKey)
        .WriteString(QStringLiteral("Options"), QStringLiteral("OutputFileName"), dir.filePath("board.xml"));
    start();
    control<QPushButton>("btnShowTest")->click();
    // "Success" in the status label is checked together with the file's existence, so both the
    // label and the write are confirmed.
    EXPECT_EQ(control<QLabel>("lblStatus")->text(), QStringLiteral("Success"));
    EXPECT_TRUE(QFile::exists(dir.filePath("board.xml")));
}

} // namespace
} // namespace orvane::test
