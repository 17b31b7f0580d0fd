#include "platform/ui/message_box.h"

#include "platform/ui/ui_services.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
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

namespace {

QString firstLine(const QString& text)
{
    return text.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0, QString::SectionSkipEmpty);
}

void setOngoing(UiServices& ui, const QString& part, const QString& text)
{
    for (auto it = ui.ongoing.begin(); it != ui.ongoing.end(); ++it) {
        if (it->first == part) {
            if (text.isEmpty())
                ui.ongoing.erase(it);
            else
                it->second = text;
            return;
        }
    }
    if (!text.isEmpty())
        ui.ongoing.append({part, text});
}

} // namespace

void ShowErrorNotice(const MessageBoxRequest& request, const QString& ofPart, const QString& statusWords)
{
    UiServices& ui = AppUi();
    const QString status = statusWords.isEmpty() ? request.text : statusWords;
    if (!ofPart.isEmpty())
        setOngoing(ui, ofPart, request.caption + QStringLiteral(": ") + firstLine(status));
    if (ui.errorStatusSink)
        ui.errorStatusSink(request.caption, status);
    if (ui.messageBoxHook) {
        ui.messageBoxHook(request);
        return;
    }
    const QString part = ofPart.isEmpty() ? request.caption : ofPart;
    const QString key = request.caption + QLatin1Char('\n') + request.text;
    if (QMessageBox* shown = CurrentErrorNotice()) {
        // The box of this part takes its new cause; another part's failure
        // waits in the status line.
        if (!ofPart.isEmpty() && ui.currentNoticePart == part && shown->text() != request.text) {
            shown->setWindowTitle(request.caption);
            shown->setText(request.text);
            ui.shownNotices.insert(key, part);
        }
        return;
    }
    if (QApplication::activeModalWidget())
        return; // the status line has it; a repeat opens the box later
    if (ui.shownNotices.contains(key))
        return;
    ui.shownNotices.insert(key, part);
    auto* box = new QMessageBox(request.icon, request.caption, request.text, request.buttons, request.parent);
    box->setObjectName(QStringLiteral("errorNotice"));
    box->setWindowModality(Qt::NonModal);
    // The operator may be typing elsewhere: the box must not take the keys.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    if (request.defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(request.defaultButton);
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    ui.currentNotice = box;
    ui.currentNoticePart = part;
    box->show();
}

void ResetErrorNotices()
{
    AppUi().shownNotices.clear();
}

void ErrorNoticeEnded(const QString& part, const QString& note)
{
    UiServices& ui = AppUi();
    for (auto it = ui.shownNotices.begin(); it != ui.shownNotices.end();)
        it = it.value() == part ? ui.shownNotices.erase(it) : std::next(it);
    setOngoing(ui, part, {});
    if (ui.errorStatusSink)
        ui.errorStatusSink({}, note);
}

void SetOngoingProblem(const QString& part, const QString& text)
{
    UiServices& ui = AppUi();
    setOngoing(ui, part, text);
    if (ui.errorStatusSink)
        ui.errorStatusSink({}, {});
}

QStringList OngoingErrorNotices()
{
    QStringList list;
    for (const auto& [part, text] : AppUi().ongoing)
        list << text;
    return list;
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
