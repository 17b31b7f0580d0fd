/*
 * Carries out each ServerConnectionUi request with the program's real dialogs, parented on the
 * owner window given at construction. The owner is held in a QPointer, so once that window is
 * destroyed the calls see null instead of a dangling pointer.
 */
#include "database/ui/server_connection_ui.h"

#include "database/ui/registered_servers.h"
#include "platform/restart.h"
#include "platform/ui/app_exception.h"
#include "platform/ui/message_box.h"
#include "platform/ui/task_dialog.h"

#include <QApplication>

namespace orvane {

WidgetServerConnectionUi::WidgetServerConnectionUi(QWidget* owner)
    : owner_(owner)
{
}

int WidgetServerConnectionUi::ShowTaskDialog(const TaskDialogContent& content)
{
    return orvane::ShowTaskDialog(owner_, content);
}

bool WidgetServerConnectionUi::RunManageServers(RegistryIniFile& registry, QString* selectedName)
{
    TfrmRegisteredServers dialog(owner_);
    dialog.Registry = &registry;
    // Runs modally; selectedName must not be null and is written only on Accepted, so a cancel
    // leaves the caller's string as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *selectedName = dialog.SelectedName;
    return true;
}

void WidgetServerConnectionUi::SetCaption(const QString& caption)
{
    if (owner_)
        owner_->setWindowTitle(caption);
    // Runs even when the owner window is gone.
    SetApplicationTitle(caption);
}

void WidgetServerConnectionUi::ShowException(const QString& message)
{
    ShowStandardException(message);
}

void WidgetServerConnectionUi::ShowErrorMessage(const QString& caption, const QString& text)
{
    MessageBox({owner_, caption, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok});
}

void WidgetServerConnectionUi::RestartProgram(const QStringList& arguments)
{
    RestartApplication(arguments);
}

} // namespace orvane
