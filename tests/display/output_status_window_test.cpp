/*
 * Drives the status window through ShowOutputStatus, with a blank image and a guarded pointer that
 * the fixture owns. The tests check that there is one label per field inside its box at its scaled
 * design position, and that showing again reuses a single instance. They also check that
 * Timer1Timer copies the image's text into the labels only while the window is visible.
 */
#include "display/output_status.h"
#include "display/ui/output_status_window.h"
#include "platform/ui/screen_centre.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

using namespace orvane;

namespace {

class OutputStatusWindowTest : public ::testing::Test {
protected:
    // Deletes the window through the guarded pointer; if it is already gone, data() is null and
    // the delete does nothing.
    void TearDown() override { delete frmOutputStatus.data(); }

    DisplayImageBytes image = BlankDisplayImage();
    QPointer<TfrmOutputStatus> frmOutputStatus;
    // Reads a label's text by object name; a missing label records a failure and yields an empty
    // string.
    QString text(const char* name)
    {
        auto* label = frmOutputStatus->findChild<QLabel*>(QString::fromLatin1(name));
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text() : QString();
    }
    // Returns a field's image range by name; an unknown name records a failure and yields a
    // default ImageField.
    static ImageField field(const char* name)
    {
        for (const StatusField& f : StatusFields())
            if (f.name == QLatin1String(name))
                return f.field;
        ADD_FAILURE() << name;
        return {};
    }
};

} // namespace

TEST_F(OutputStatusWindowTest, OneWindowWithALabelForEveryField)
{
    TfrmOutputStatus* window = ShowOutputStatus(frmOutputStatus, image);
    ASSERT_EQ(window, frmOutputStatus.data());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Output Status"));
    // The design's 897 x 796, wider where the font in use needs it; on a
    // screen shorter than that the rows come closer together to fit it.
    EXPECT_GE(window->Scale(), 1.0);
    // Width follows Scale from the 897 design width, and height follows ScaleY from the 796 design
    // height.
    EXPECT_EQ(window->Content()->width(), std::lround(897 * window->Scale()));
    EXPECT_EQ(window->Content()->height(), std::lround(796 * window->ScaleY()));
    if (window->ScaleY() < 1.0)
        EXPECT_LE(window->Content()->height(), ScreenRoomFor(window).height());
    else
        EXPECT_GE(window->Content()->height(), 796);
    EXPECT_EQ(window->findChildren<QGroupBox*>().size(), 17);
    for (const StatusField& f : StatusFields()) {
        auto* label = window->findChild<QLabel*>(f.name);
        ASSERT_NE(label, nullptr) << f.name.toStdString();
        EXPECT_EQ(label->parentWidget()->objectName(), StatusBoxes()[f.box].name);
        // The right edge is geometry().right() + 1, because right() is the last pixel inside the
        // label.
        if (f.look.right)
            EXPECT_EQ(label->geometry().right() + 1, std::lround(StatusDesignRight(f) * window->Scale()))
                << f.name.toStdString();
        else
            EXPECT_EQ(label->x(), std::lround(f.left * window->Scale())) << f.name.toStdString();
        // y is scaled by the height the content actually got over 796, so top 16 at height 796
        // gives y 16.
        EXPECT_EQ(label->y(), std::lround(f.top * window->Content()->height() / 796.0)) << f.name.toStdString();
    }
    EXPECT_EQ(text("lblEvent1Number"), QStringLiteral("Num")); // placeholders until the first tick
    EXPECT_EQ(window->Timer1->interval(), 1000);
    EXPECT_TRUE(window->Timer1->isActive());

    // A second click brings the same window; a click while minimised restores it.
    window->showMinimized();
    EXPECT_EQ(ShowOutputStatus(frmOutputStatus, image), window);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    // Closing hides it; the next click shows the same instance again.
    window->close();
    ASSERT_FALSE(frmOutputStatus.isNull());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(ShowOutputStatus(frmOutputStatus, image), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(OutputStatusWindowTest, RefreshesOnlyWhileVisible)
{
    TfrmOutputStatus* window = ShowOutputStatus(frmOutputStatus, image);
    PutImageField(image, field("lblLeader1Score1"), "  9.500");
    PutImageField(image, field("lblEvent2Name"), "Emma Lopez");
    // The image holds the Windows-1252 byte, so the label is expected to show the same letter,
    // given here in UTF-8.
    PutImageField(image, field("lblNowUp3Title"), "\xC9quipe"); // Windows-1252
    window->Timer1Timer();
    EXPECT_EQ(text("lblLeader1Score1"), QStringLiteral("9.500"));
    EXPECT_EQ(text("lblEvent2Name"), QStringLiteral("Emma Lopez").leftJustified(40));
    EXPECT_EQ(text("lblNowUp3Title"), QString::fromUtf8("\xC3\x89quipe"));
    // An untouched field that does not trim shows its six blank bytes as spaces.
    EXPECT_EQ(text("lblEvent1DBonus"), QString(6, QLatin1Char(' ')));

    window->hide();
    PutImageField(image, field("lblLeader1Score1"), " 10.000");
    // While the window is hidden, a tick leaves the labels as they were.
    window->Timer1Timer();
    EXPECT_EQ(text("lblLeader1Score1"), QStringLiteral("9.500"));
    EXPECT_TRUE(window->Timer1->isActive()); // it keeps ticking while hidden

    ShowOutputStatus(frmOutputStatus, image);
    // Showing the window again does not refresh it by itself; only the next tick does.
    EXPECT_EQ(text("lblLeader1Score1"), QStringLiteral("9.500")); // until the next tick
    window->Timer1Timer();
    EXPECT_EQ(text("lblLeader1Score1"), QStringLiteral("10.000"));
}

TEST_F(OutputStatusWindowTest, TheTimerRefreshesWithinASecond)
{
    ShowOutputStatus(frmOutputStatus, image);
    PutImageField(image, field("lblMatrixTeam1"), "Halvorn Gym");
    const QString expected = QStringLiteral("Halvorn Gym").leftJustified(20);
    // qWaitFor runs the event loop for up to 10 seconds, long enough for the 1000 ms Timer1 to
    // fire without being called directly.
    EXPECT_TRUE(QTest::qWaitFor([&] { return text("lblMatrixTeam1") == expected; }, 10000));
}
