#pragma once
// What a message box or task dialog is asked to show, and the hooks through
// which tests answer them instead of a person. The boxes (message_box.h,
// task_dialog.h) and the services that hold the hooks (ui_services.h) both
// build on this, so neither needs the other's header.
#include "platform/task_dialog_content.h"

#include <QMessageBox>
#include <QString>
#include <functional>

namespace orvane {

struct MessageBoxRequest {
    QWidget* parent = nullptr;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

using MessageBoxHook = std::function<QMessageBox::StandardButton(const MessageBoxRequest&)>;
using TaskDialogHook = std::function<int(const TaskDialogContent&)>;
// Gets each failure's caption and status words, and the notes of
// ErrorNoticeEnded and SetOngoingProblem with no caption.
using ErrorStatusSink = std::function<void(const QString& caption, const QString& text)>;

} // namespace orvane
