/*
 * Tests TaskDialog as built from a TaskDialogContent. It checks the title, the labels and icon,
 * the toggle that shows and hides the expanded text, the result each way of closing gives, and the
 * fixed size that follows the content. Widgets are found by object name, so renaming any of them
 * breaks these tests, and findChild on a missing name returns null.
 */
#include "platform/ui/task_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace orvane;

namespace {

TaskDialogContent Reasoned()
{
    TaskDialogContent c;
    c.title = QStringLiteral("Tallyra Server Connection");
    c.icon = TaskDialogIcon::Error;
    c.instruction = QStringLiteral("Orvane was unable to connect to the server \"Main\".");
    // The content holds a backslash followed by n, not a newline; the dialog must turn each pair
    // into a real line break.
    c.content = QStringLiteral("line 1\\nline 2\\n\\nline 4");
    c.collapsedControlText = QStringLiteral("Show reason");
    c.expandedControlText = QStringLiteral("Hide reason");
    c.expandedText = QStringLiteral("The reason is:\nCan't connect");
    return c;
}

} // namespace

TEST(TaskDialog, ShowsTheContentWithLineBreaks)
{
    TaskDialog dialog(Reasoned());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Tallyra Server Connection"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblInstruction"))->text(),
        QStringLiteral("Orvane was unable to connect to the server \"Main\"."));
    EXPECT_EQ(
        dialog.findChild<QLabel*>(QStringLiteral("lblContent"))->text(), QStringLiteral("line 1\nline 2\n\nline 4"));
    // The Error icon has to produce a non-null pixmap.
    EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("lblIcon"))->pixmap().isNull());
}

TEST(TaskDialog, ReasonCollapsesAndExpands)
{
    TaskDialog dialog(Reasoned());
    dialog.show();
    auto* toggle = dialog.findChild<QPushButton*>(QStringLiteral("btnExpand"));
    auto* reason = dialog.findChild<QLabel*>(QStringLiteral("lblExpanded"));
    ASSERT_TRUE(toggle && reason);
    EXPECT_EQ(toggle->text(), QStringLiteral("Show reason"));
    EXPECT_FALSE(reason->isVisible());
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("Hide reason"));
    EXPECT_TRUE(reason->isVisible());
    EXPECT_EQ(reason->text(), QStringLiteral("The reason is:\nCan't connect"));
    toggle->click();
    EXPECT_EQ(toggle->text(), QStringLiteral("Show reason"));
    EXPECT_FALSE(reason->isVisible());

    TaskDialogContent plain = Reasoned();
    // With both control texts and the expanded text cleared, no toggle button is created.
    plain.collapsedControlText.clear();
    plain.expandedControlText.clear();
    plain.expandedText.clear();
    TaskDialog without(plain);
    EXPECT_EQ(without.findChild<QPushButton*>(QStringLiteral("btnExpand")), nullptr);
}

TEST(TaskDialog, ResultsOfTheButtons)
{
    struct Case {
        const char* button; // nullptr: closed another way
        int result;
    };
    // The Yes and No buttons give their named results. Closing by reject gives 2, and the value of
    // TaskDialogResultYes is pinned separately below.
    const Case cases[] = {{"btnYes", TaskDialogResultYes}, {"btnNo", TaskDialogResultNo}, {nullptr, 2}};
    for (const Case& c : cases) {
        TaskDialog dialog(Reasoned());
        dialog.show();
        if (c.button)
            dialog.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
        else
            dialog.reject();
        EXPECT_EQ(dialog.result(), c.result) << (c.button ? c.button : "closed");
    }
    EXPECT_EQ(TaskDialogResultYes, 6);
}

// The connection dialogs are as large as their content and cannot be
// resized (a window manager then draws no resize strip below the buttons);
// showing the reason grows the dialog and the buttons stay at its bottom.
TEST(TaskDialog, FixedAtTheSizeOfItsContent)
{
    TaskDialog dialog(Reasoned());
    dialog.show();
    QCoreApplication::processEvents();
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.size(), dialog.minimumSize());
    EXPECT_GE(dialog.width(), 420);
    auto* yes = dialog.findChild<QPushButton*>(QStringLiteral("btnYes"));
    // This is the gap between the Yes button's bottom and the dialog's bottom. It must be the same
    // after expanding, so the buttons move down as the dialog grows.
    const int below = dialog.height() - yes->geometry().bottom();
    const int collapsed = dialog.height();
    dialog.SetExpanded(true);
    QCoreApplication::processEvents();
    EXPECT_GT(dialog.height(), collapsed);
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.height() - yes->geometry().bottom(), below);
}
