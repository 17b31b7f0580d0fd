#include "platform/ui/message_box.h"

#include "platform/ui/ui_services.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <utility>

namespace orvane {

UiServices& AppUi()
{
    auto* owner = dynamic_cast<UiServicesOwner*>(QCoreApplication::instance());
    if (!owner)
        qFatal("The application object owns no UI services");
    return owner->Ui();
}

QMessageBox::StandardButton MessageBox(const MessageBoxRequest& request)
{
    if (const MessageBoxHook& hook = AppUi().messageBoxHook)
        return hook(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.parent);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    return std::exchange(AppUi().messageBoxHook, std::move(hook));
}

void ShowErrorNotice(const MessageBoxRequest& request)
{
    UiServices& ui = AppUi();
    if (ui.errorStatusSink)
        ui.errorStatusSink(request.caption, request.text);
    if (ui.messageBoxHook) {
        ui.messageBoxHook(request);
        return;
    }
    if (CurrentErrorNotice() || QApplication::activeModalWidget())
        return; // the status line has it; a repeat opens the box later
    const QString key = request.caption + QLatin1Char('\n') + request.text;
    if (ui.shownNotices.contains(key))
        return;
    ui.shownNotices.insert(key);
    auto* box = new QMessageBox(request.icon, request.caption, request.text, request.buttons, request.parent);
    box->setObjectName(QStringLiteral("errorNotice"));
    box->setWindowModality(Qt::NonModal);
    // The operator may be typing elsewhere: the box must not take the keys.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    if (request.defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(request.defaultButton);
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    ui.currentNotice = box;
    box->show();
}

void ResetErrorNotices()
{
    AppUi().shownNotices.clear();
}

QMessageBox* CurrentErrorNotice()
{
    QMessageBox* box = AppUi().currentNotice;
    return box && box->isVisible() ? box : nullptr;
}

void SetErrorStatusSink(ErrorStatusSink sink)
{
    AppUi().errorStatusSink = std::move(sink);
}

} // namespace orvane
