#pragma once
// What a task dialog shows: title, icon, main instruction, content and an
// optional collapsible part, with the Yes and No buttons. The dialog itself
// (Qt Widgets) is in platform/ui/task_dialog.h; the logic that fills it stays
// free of widgets so it can be tested without showing anything.
//
// In the content the two characters backslash and "n" break the line.
#include <QString>

namespace orvane {

enum class TaskDialogIcon { None, Information, Warning, Error, Question };

// Dialog results, as the program compares them.
inline constexpr int TaskDialogResultCancel = 2;
inline constexpr int TaskDialogResultYes = 6;
inline constexpr int TaskDialogResultNo = 7;

struct TaskDialogContent {
    QString title;
    TaskDialogIcon icon = TaskDialogIcon::None;
    QString instruction;
    QString content;
    // The collapsible part: offered only when expandedText is not empty.
    QString collapsedControlText;
    QString expandedControlText;
    QString expandedText;
    friend bool operator==(const TaskDialogContent&, const TaskDialogContent&) = default;
};

// The content with each two-character "\n" sequence turned into a line break.
inline QString TaskDialogLines(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return out;
}

} // namespace orvane
