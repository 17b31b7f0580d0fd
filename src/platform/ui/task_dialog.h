#pragma once
// The task dialog: title, icon, main instruction, content (where the two
// characters "\n" break lines), an optional collapsible text behind a
// "Show reason"/"Hide reason" style toggle, and the Yes and No buttons.
// exec() returns TaskDialogResultYes (6), TaskDialogResultNo (7) or, when the
// dialog is closed otherwise, TaskDialogResultCancel (2).
#include "platform/task_dialog_content.h"
#include "platform/ui/dialog_hooks.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace orvane {

class TaskDialog : public QDialog {
    Q_OBJECT
public:
    explicit TaskDialog(const TaskDialogContent& content, QWidget* parent = nullptr);

    void SetExpanded(bool expanded);

    void reject() override;

private:
    TaskDialogContent content_;
    QLabel* lblExpanded_ = nullptr;
    QPushButton* btnExpand_ = nullptr;
    bool expanded_ = false;
};

// Shows a task dialog modally over `owner`; tests can answer instead of a
// person through SetTaskDialogHook.
int ShowTaskDialog(QWidget* owner, const TaskDialogContent& content);
TaskDialogHook SetTaskDialogHook(TaskDialogHook hook);

} // namespace orvane
