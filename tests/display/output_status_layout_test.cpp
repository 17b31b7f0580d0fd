// The Output Status window with the widest values its fields take: every
// label shows its whole text inside its box, with the font in use.
#include "display/output_status.h"
#include "display/ui/output_status_window.h"
#include "support/layout_check.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

class OutputStatusLayoutTest : public ::testing::Test {
protected:
    void TearDown() override { delete frmOutputStatus.data(); }

    DisplayImageBytes image = BlankDisplayImage();
    QPointer<TfrmOutputStatus> frmOutputStatus;
};

// The widest realistic value of each field, as the board would carry it.
QByteArray Widest(const StatusField& f)
{
    QByteArray value = StatusSample(f).toLatin1();
    if (StatusLongText(f))
        value = QByteArray("Alexandria Montgomery-Whitfield").left(f.field.width);
    return value.rightJustified(f.field.width, ' ');
}

} // namespace

TEST_F(OutputStatusLayoutTest, EveryLabelShowsTheWidestValueOfItsField)
{
    TfrmOutputStatus* window = ShowOutputStatus(frmOutputStatus, image);
    // Before the first refresh: the placeholders.
    EXPECT_TRUE(FitsItsRoom(window));
    for (const StatusField& f : StatusFields())
        PutImageField(image, f.field, Widest(f));
    // The samples themselves: "ALL-AROUND", "POMMEL", "000.000".
    for (const StatusField& f : StatusFields())
        if (f.name == QLatin1String("lblLeader1Title2")) {
            EXPECT_EQ(StatusSample(f), QStringLiteral("ALL-AROUND"));
        } else if (f.name == QLatin1String("lblLeader1Score1")) {
            EXPECT_EQ(StatusSample(f), QStringLiteral("000.000"));
        }
    PutImageField(image, StatusFields().front().field, "POMMEL");
    window->RefreshStatus();
    EXPECT_TRUE(FitsItsRoom(window));

    // Labels of one line do not overlap, in any box.
    for (QGroupBox* box : window->findChildren<QGroupBox*>()) {
        const QList<QLabel*> labels = box->findChildren<QLabel*>();
        for (QLabel* a : labels)
            for (QLabel* b : labels)
                if (a != b && a->geometry().intersects(b->geometry()))
                    ADD_FAILURE() << Describe(a).toStdString() << " overlaps " << Describe(b).toStdString();
    }

    // Right-justified labels keep their right edges; left-justified ones
    // their left edges (both times the window's scale).
    for (const StatusField& f : StatusFields()) {
        auto* label = window->findChild<QLabel*>(f.name);
        ASSERT_NE(label, nullptr);
        if (f.look.right)
            EXPECT_EQ(label->geometry().right() + 1, std::lround(StatusDesignRight(f) * window->Scale()))
                << f.name.toStdString();
        else
            EXPECT_EQ(label->x(), std::lround(f.left * window->Scale())) << f.name.toStdString();
    }

    // The window fits a 1366 x 768 screen (it scrolls where the screen is smaller).
    EXPECT_LE(window->Content()->width(), 1366);
    EXPECT_LE(window->width(), 1366);
    EXPECT_LE(window->height(), 768);
}

// On a laptop screen (1366 x 768) and a 1280 x 720 one the whole window is
// in view without scrolling: the rows come closer together and the font
// gets smaller, and still every label shows its widest value, no two labels
// overlap, and the window is no wider or taller than the room it has.
TEST_F(OutputStatusLayoutTest, FitsSmallScreensWithoutScrolling)
{
    for (const QSize screen : {QSize(1366, 768), QSize(1280, 720)}) {
        SCOPED_TRACE(screen.width());
        const QSize room(screen.width() - 12, screen.height() - 40); // less a window frame
        ResetDisplayImage(image);
        TfrmOutputStatus window(image, nullptr, room);
        for (const StatusField& f : StatusFields())
            PutImageField(image, f.field, Widest(f));
        window.RefreshStatus();
        window.show();
        QCoreApplication::processEvents();
        EXPECT_LT(window.ScaleY(), 1.0);
        EXPECT_LE(window.Content()->height(), room.height());
        EXPECT_LE(window.Content()->width(), room.width());
        EXPECT_EQ(window.size(), window.Content()->size()); // nothing to scroll
        EXPECT_TRUE(FitsItsRoom(&window));
        for (QGroupBox* box : window.findChildren<QGroupBox*>()) {
            const QList<QLabel*> labels = box->findChildren<QLabel*>();
            for (QLabel* a : labels)
                for (QLabel* b : labels)
                    if (a != b && a->geometry().intersects(b->geometry()))
                        ADD_FAILURE() << Describe(a).toStdString() << " overlaps " << Describe(b).toStdString();
        }
        // The lowest row of the lowest boxes is inside the window.
        auto* lowest = window.findChild<QLabel*>(QStringLiteral("lblNcaa6E6"));
        ASSERT_NE(lowest, nullptr);
        EXPECT_LE(lowest->mapTo(&window, QPoint(0, lowest->height())).y(), window.height());
    }
    // A screen with room for the design keeps the design font and pitch.
    TfrmOutputStatus roomy(image, nullptr, QSize(1920 - 12, 1080 - 40));
    EXPECT_GE(roomy.ScaleY(), 1.0);
    EXPECT_EQ(roomy.font().pixelSize(), 11);
}
