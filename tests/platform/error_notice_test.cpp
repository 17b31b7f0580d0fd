// Failures met by timers and feeds are shown without holding the handler:
// one box at a time, none over a modal dialog, each failure once until the
// operator changes something, every one in the status line.
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QDialog>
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

    void show(const QString& text)
    {
        MessageBoxRequest r;
        r.parent = &owner;
        r.caption = QStringLiteral("Output File Error");
        r.text = text;
        r.icon = QMessageBox::Critical;
        ShowErrorNotice(r);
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
