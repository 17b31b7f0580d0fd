#pragma once
// The dialogs behind ServerConnection for the real program: task dialogs,
// "Manage Servers", message boxes and the restart, all owned by the main
// window.
#include "database/server_connection.h"

#include <QPointer>
#include <QWidget>

namespace orvane {

class WidgetServerConnectionUi : public ServerConnectionUi {
public:
    explicit WidgetServerConnectionUi(QWidget* owner);

    int ShowTaskDialog(const TaskDialogContent& content) override;
    bool RunManageServers(RegistryIniFile& registry, QString* selectedName) override;
    void SetCaption(const QString& caption) override;
    void ShowException(const QString& message) override;
    void ShowErrorMessage(const QString& caption, const QString& text) override;
    void RestartProgram(const QStringList& arguments) override;

private:
    QPointer<QWidget> owner_;
};

} // namespace orvane
