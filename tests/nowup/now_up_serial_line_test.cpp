// A Barco board on a serial line takes about 3 s for one frame at 19,200
// baud; a now-up that arrives meanwhile must go into the display image at
// once, not after the frame. The board here reads nothing until the now-up
// has been applied, so the frame is certainly still on the line then.
#include "display/device_link.h"
#include "display/display_image.h"
#include "display/field_format.h"
#include "display/generator_state.h"
#include "display/now_up_feeds.h"
#include "display/slot_composition.h"
#include "display/barco.h"
#include "display/whole_image.h"
#include "support/device_link_state.h"
#include "support/loopback_station.h"

#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>
#include <sys/ioctl.h>

using namespace orvane;
using orvane::test::PseudoTerminal;
using orvane::test::TestDisplayContext;
using orvane::test::SlowBoard;

namespace {

class NowUpSerialLineTest : public ::testing::Test {
protected:
    TestDisplayContext dc;
};

// Bytes written to the line that the board has not read yet.
int unreadBytes(const PseudoTerminal& pty)
{
    int n = 0;
    return ::ioctl(pty.masterFd(), FIONREAD, &n) == 0 ? n : -1;
}

QByteArray nowUpName(const DisplayContext& dc)
{
    return TrimDisplayText(ImageBytes(dc.image, layout::At(layout::NowUpSlot(1), layout::nowup::Name)));
}

TEST_F(NowUpSerialLineTest, ANowUpArrivingWhileABarcoFrameIsOnTheLineIsAppliedWithoutWaitingForIt)
{
    PseudoTerminal pty;
    ASSERT_TRUE(pty.isOpen());
    test::ShowVaultOnBarcoAt(dc, pty.slavePath());

    // Whole images until one has to wait for the line: the board reads
    // nothing, so the driver's queue fills.
    for (int i = 0; i < 50 && !dc.link.SerialLineBusy(); ++i)
        ASSERT_EQ(BarcoSendImage(dc), 0);
    ASSERT_TRUE(dc.link.SerialLineBusy()) << "the line took every image at once";
    // The kernel hands written bytes to the board's side a moment later, on
    // a busy machine noticeably later: count on them only once they are there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return unreadBytes(pty) > 0; }, 30000)) << "no byte reached the board's side";

    // The now-up is carried out by the operation the window binds; what the
    // line holds at that moment is noted.
    bool applied = false;
    bool lineBusyWhenApplied = false;
    int unreadWhenApplied = -1;
    const auto feeds = test::StartLoopbackFeeds(
        [&](std::int32_t e, std::int32_t side, const QByteArray& number, const QByteArray& name,
            const QByteArray& team) {
            SendNowUpLine(dc, e, side, number, name, team);
            applied = nowUpName(dc) == "JANE DOE";
            lineBusyWhenApplied = dc.link.SerialLineBusy();
            unreadWhenApplied = unreadBytes(pty);
        },
        [] { return 0; });
    ASSERT_TRUE(feeds->RtcUdpServer2->isListening());
    QSignalSpy handled(feeds.get(), &NowUpFeeds::datagramHandled);
    QUdpSocket station;
    ASSERT_EQ(station.writeDatagram("QUORVANE,x,1,123,\"JANE DOE\"", QHostAddress::LocalHost,
                  feeds->RtcUdpServer2->localPort()),
        27);
    ASSERT_TRUE(handled.wait(30000)) << "the now-up was not handled";
    EXPECT_EQ(handled.at(0).at(1).value<NowUpFeeds::Outcome>(), NowUpFeeds::Sent);
    EXPECT_TRUE(applied) << "the now-up is not in the image";
    EXPECT_TRUE(lineBusyWhenApplied) << "the now-up waited until the line was free";
    EXPECT_GT(unreadWhenApplied, 0) << "the now-up waited until the board had read the frame";

    // The next whole image carries it; the board gets every frame whole.
    const QByteArray withNowUp = BarcoFrame(dc);
    ASSERT_TRUE(withNowUp.contains("JANE DOE"));
    ASSERT_EQ(BarcoSendImage(dc), 0);
    SlowBoard board(pty, 192000); // the order of the frames, not the speed, is the point here
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dc.link.SerialLineBusy(); }, 60000));
    QByteArray received;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (received = board.received()).endsWith(withNowUp); }, 60000))
        << "the image with the now-up did not reach the board last";
    const qsizetype frameSize = withNowUp.size();
    EXPECT_EQ(received.size() % frameSize, 0) << "a frame was cut";
    for (qsizetype at = 0; at + frameSize <= received.size(); at += frameSize) {
        EXPECT_EQ(received.at(at), '\x02') << "frame at byte " << at;
        EXPECT_EQ(received.at(at + frameSize - 1), '\x03') << "frame at byte " << at;
    }
}

} // namespace
