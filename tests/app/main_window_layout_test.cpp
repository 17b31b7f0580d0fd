// The main window with the widest values the operator meets: every label and
// status edit shows its whole text, every control lies inside the window,
// and the window fits a 1366 x 768 laptop screen.
#include "main_window_fixture.h"
#include "support/layout_check.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QScrollArea>

using namespace orvane;
using namespace orvane::test;

namespace {

class MainWindowLayoutTest : public MainWindowTest {
protected:
    // Fills every row of both sides with its widest values.
    void fillWidest()
    {
        for (int side = 1; side <= 2; ++side)
            for (int event = 1; event <= 6; ++event) {
                control<QLabel>(QStringLiteral("lblEvent%1%2").arg(event).arg(side))->setText(QStringLiteral("POMMEL"));
                control<QLineEdit>(QStringLiteral("EditNum%1%2").arg(event).arg(side))->setText(QStringLiteral("8888"));
                control<QLineEdit>(QStringLiteral("EditScore%1%2").arg(event).arg(side))
                    ->setText(QStringLiteral("100.000"));
                control<QLineEdit>(QStringLiteral("EditWait%1%2").arg(event).arg(side))->setText(QStringLiteral("888"));
            }
        control<QLabel>("lblStatus")->setText(QStringLiteral("FAILED"));
    }
};

// What a 1366 x 768 screen leaves a window's client area: a desktop's top
// bar and the window's title bar take about 70 pixels.
const QSize LaptopRoom(1366 - 16, 768 - 70);

} // namespace

TEST_F(MainWindowLayoutTest, EverythingFitsALaptopScreen)
{
    writeOption("UseFile", "1");
    writeOption("UseVireon", "0");
    const QString longName = QStringLiteral("/home/operator/Meets/2026 Regional Championships Session 4/"
                                            "Scoreboard output for the arena video board.txt");
    writeOption("OutputFileName", longName.toUtf8().constData());
    start();
    control<QCheckBox>("chkDual")->click();
    control<QCheckBox>("chkNCAA")->click();
    fillWidest();

    auto* scroll = control<QScrollArea>("scrollMain");
    QWidget* content = scroll->widget();
    // Everything is reachable without scrolling on the laptop screen.
    const QSize needed = content->minimumSizeHint();
    EXPECT_LE(needed.width(), LaptopRoom.width());
    EXPECT_LE(needed.height(), LaptopRoom.height());
    window->resize(LaptopRoom);
    QCoreApplication::processEvents();
    EXPECT_EQ(content->size(), scroll->viewport()->size()); // no scrolling needed
    EXPECT_TRUE(FitsItsRoom(window.get()));

    // The long file name is shortened, whole in its tooltip, and does not
    // widen the window.
    auto* fileName = control<ElidedLabel>("lblFileName");
    EXPECT_EQ(fileName->text(), longName);
    EXPECT_EQ(fileName->toolTip(), longName);
    EXPECT_TRUE(fileName->isElided());
    EXPECT_TRUE(fileName->displayedText().endsWith(QStringLiteral("board.txt")));
    EXPECT_LT(content->minimumSizeHint().width(), fileName->fontMetrics().horizontalAdvance(longName) + 900);
}

TEST_F(MainWindowLayoutTest, ASmallerScreenScrolls)
{
    start();
    window->resize(1280 - 16, 720 - 70);
    QCoreApplication::processEvents();
    auto* scroll = control<QScrollArea>("scrollMain");
    // The window keeps the size it was given; the controls scroll into view.
    EXPECT_EQ(window->size(), QSize(1280 - 16, 720 - 70));
    EXPECT_GE(scroll->widget()->width(), scroll->widget()->minimumSizeHint().width());
    EXPECT_GE(scroll->widget()->height(), scroll->widget()->minimumSizeHint().height());
    EXPECT_LE(window->minimumSizeHint().width(), 1280);
}

// On a 1280 x 720 screen nothing is cut at the right edge, whichever output
// is chosen (each shows its own controls): the window needs no sideways
// scrolling, and every shown control lies inside the part in view.
TEST_F(MainWindowLayoutTest, NothingIsCutOnA1280Screen)
{
    const QSize room(1280 - 12, 720 - 40); // the screen less a window frame
    start();
    auto* scroll = control<QScrollArea>("scrollMain");
    QWidget* content = scroll->widget();
    for (const char* output : {"rdoVireon", "rdoBarco", "rdoWhiteWay", "rdoFile", "rdoXML", "rdoXpression"}) {
        SCOPED_TRACE(output);
        control<QRadioButton>(output)->click();
        window->resize(room);
        QCoreApplication::processEvents();
        EXPECT_LE(content->minimumSizeHint().width(), room.width());
        EXPECT_LE(content->width(), scroll->viewport()->width());
        const QRect inView = scroll->viewport()->rect();
        for (QWidget* w : content->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(content) || w->width() <= 0)
                continue;
            const QRect r(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
            EXPECT_LE(r.right(), inView.right()) << Describe(w).toStdString();
        }
        EXPECT_TRUE(FitsItsRoom(window.get()));
    }
}
