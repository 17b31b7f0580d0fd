// Failures met by timers and feeds are shown without holding the handler:
// one box at a time, none over a modal dialog, each failure once until the
// operator changes something, every one in the status line.
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace orvane;

namespace {

class ErrorNoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousHook = SetMessageBoxHook({});
        ResetErrorNotices();
        SetErrorStatusSink([this](const QString& caption, const QString& text) { status << caption + ": " + text; });
    }
    void TearDown() override
    {
        closeBox();
        SetErrorStatusSink({});
        ResetErrorNotices();
        SetMessageBoxHook(previousHook);
    }

    void show(const QString& text, const QString& part = {}, const QString& caption = "Output File Error")
    {
        MessageBoxRequest r;
        r.parent = &owner;
        r.caption = caption;
        r.text = text;
        r.icon = QMessageBox::Critical;
        ShowErrorNotice(r, part);
    }
    QString shownText()
    {
        QMessageBox* box = CurrentErrorNotice();
        return box ? box->text() : QString();
    }
    void closeBox()
    {
        if (QMessageBox* box = CurrentErrorNotice()) {
            box->button(QMessageBox::Ok)->click();
            QCoreApplication::processEvents();
        }
    }

    MessageBoxHook previousHook;
    QWidget owner;
    QStringList status;
};

TEST_F(ErrorNoticeTest, ReturnsAtOnceAndShowsOneBoxAtATime)
{
    owner.show();
    show(QStringLiteral("disk full"));
    // The caller is back while the box is still up: it is not modal.
    ASSERT_NE(CurrentErrorNotice(), nullptr);
    EXPECT_TRUE(CurrentErrorNotice()->isVisible());
    EXPECT_EQ(CurrentErrorNotice()->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(shownText(), QStringLiteral("disk full"));
    show(QStringLiteral("disk full"));
    show(QStringLiteral("no such folder"));
    EXPECT_EQ(owner.findChildren<QMessageBox*>().size(), 1);
    EXPECT_EQ(shownText(), QStringLiteral("disk full"));
    // Every failure is in the status line, boxed or not.
    EXPECT_EQ(status,
        (QStringList {
            "Output File Error: disk full", "Output File Error: disk full", "Output File Error: no such folder"}));
}

TEST_F(ErrorNoticeTest, EachFailureOnceUntilTheOperatorChangesSomething)
{
    owner.show();
    show(QStringLiteral("disk full"));
    closeBox();
    ASSERT_EQ(CurrentErrorNotice(), nullptr);
    show(QStringLiteral("disk full")); // the next tick: the same failure
    EXPECT_EQ(CurrentErrorNotice(), nullptr);
    show(QStringLiteral("no such folder")); // another one
    EXPECT_EQ(shownText(), QStringLiteral("no such folder"));
    closeBox();
    ResetErrorNotices(); // the operator changed something
    show(QStringLiteral("disk full"));
    EXPECT_EQ(shownText(), QStringLiteral("disk full"));
}

TEST_F(ErrorNoticeTest, NoBoxOverAModalDialog)
{
    owner.show();
    QDialog dialog(&owner);
    bool boxOverDialog = true;
    QTimer::singleShot(0, &dialog, [&] {
        show(QStringLiteral("No output file name has been chosen"));
        boxOverDialog = CurrentErrorNotice() != nullptr;
        dialog.accept();
    });
    dialog.exec();
    EXPECT_FALSE(boxOverDialog);
    EXPECT_EQ(status.size(), 1);
    // Not counted as shown: the repeat after the dialog opens the box.
    show(QStringLiteral("No output file name has been chosen"));
    EXPECT_EQ(shownText(), QStringLiteral("No output file name has been chosen"));
}

// The board link fails at 10:00, works for hours and fails again at 14:00:
// the second failure is a new one and opens a box again, though the operator
// changed nothing.
TEST_F(ErrorNoticeTest, AFailureAfterThePartWorkedAgainOpensABoxAgain)
{
    owner.show();
    show("Error sending event score", "board link", "Device Communication Error");
    ASSERT_EQ(shownText(), QStringLiteral("Error sending event score"));
    closeBox();
    show("Error sending event score", "board link", "Device Communication Error");
    EXPECT_EQ(CurrentErrorNotice(), nullptr) << "the same failure going on opens no second box";
    show("disk full", "output file");
    closeBox();

    ErrorNoticeEnded("board link", "The board link is back.");
    EXPECT_EQ(status.last(), QStringLiteral(": The board link is back."));
    show("Error sending event score", "board link", "Device Communication Error");
    EXPECT_EQ(shownText(), QStringLiteral("Error sending event score"))
        << "the failure after the link came back is new";
    closeBox();
    show("disk full", "output file");
    EXPECT_EQ(CurrentErrorNotice(), nullptr) << "the output file has not worked since";
}

// Every failure still going on is listed, each once with its latest words,
// until its part works again; a problem without a box is listed the same way.
TEST_F(ErrorNoticeTest, FailuresGoingOnAreListedUntilTheyEnd)
{
    owner.show();
    show("Error sending event score", "board link", "Device Communication Error");
    show("Cannot write file board.txt", "output file");
    show("Error blanking event score", "board link", "Device Communication Error");
    show("A passing failure"); // no part: nothing going on to list
    SetOngoingProblem("now-up feeds", "Now-up feed 1 cannot listen on UDP port 35101");
    EXPECT_EQ(OngoingErrorNotices(),
        QStringList({"Device Communication Error: Error blanking event score",
            "Output File Error: Cannot write file board.txt", "Now-up feed 1 cannot listen on UDP port 35101"}));
    ErrorNoticeEnded("output file", "The output file is written again.");
    SetOngoingProblem("now-up feeds", {});
    EXPECT_EQ(OngoingErrorNotices(), QStringList({"Device Communication Error: Error blanking event score"}));
    ErrorNoticeEnded("board link");
    EXPECT_EQ(OngoingErrorNotices(), QStringList());
}

// The box shown names the cause of now: a changed failure of its part takes
// its place in the box; another part's failure does not open a second box.
TEST_F(ErrorNoticeTest, TheBoxShownTakesTheNewCauseOfItsPart)
{
    owner.show();
    show("Error sending event score\r\rError while sending data", "board link", "Device Communication Error");
    QMessageBox* box = CurrentErrorNotice();
    ASSERT_NE(box, nullptr);
    show("Error sending event score\r\rError opening COM port", "board link", "Device Communication Error");
    EXPECT_EQ(CurrentErrorNotice(), box);
    EXPECT_EQ(shownText(), QStringLiteral("Error sending event score\r\rError opening COM port"));
    show("disk full", "output file");
    EXPECT_EQ(CurrentErrorNotice(), box);
    EXPECT_EQ(shownText(), QStringLiteral("Error sending event score\r\rError opening COM port"));
    EXPECT_EQ(owner.findChildren<QMessageBox*>().size(), 1);

    // The link works again: the box says so, and a new failure takes it again.
    ErrorNoticeEnded("board link", "The board link is back.");
    EXPECT_EQ(CurrentErrorNotice(), box);
    EXPECT_EQ(
        shownText(), QStringLiteral("Error sending event score\r\rError opening COM port\r\rThe board link is back."));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    show("Error sending event score\r\rError while sending data", "board link", "Device Communication Error");
    EXPECT_EQ(shownText(), QStringLiteral("Error sending event score\r\rError while sending data"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    closeBox();
    show("Error sending event score\r\rError while sending data", "board link", "Device Communication Error");
    EXPECT_EQ(CurrentErrorNotice(), nullptr) << "the cause the box showed was seen";
}

// A window manager cuts a caption longer than the box's title bar: the box
// is at least as wide as its caption in a bold font, whatever its text.
TEST_F(ErrorNoticeTest, TheBoxIsWideEnoughForItsCaption)
{
    owner.show();
    show("x", "board link", "Device Communication Error");
    QMessageBox* box = CurrentErrorNotice();
    ASSERT_NE(box, nullptr);
    QFont bold = box->font();
    bold.setBold(true);
    EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Device Communication Error")) + 100)
        << box->width();
}

TEST_F(ErrorNoticeTest, TestsAnswerThroughTheHook)
{
    QStringList seen;
    SetMessageBoxHook([&](const MessageBoxRequest& r) {
        seen << r.text;
        return QMessageBox::Ok;
    });
    show(QStringLiteral("disk full"));
    show(QStringLiteral("disk full"));
    EXPECT_EQ(seen, (QStringList {"disk full", "disk full"}));
    EXPECT_EQ(CurrentErrorNotice(), nullptr);
}

} // namespace
