#include "platform/ui/message_box.h"

#include "platform/ui/ui_services.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSpacerItem>
#include <utility>

namespace orvane {

UiServices& AppUi()
{
    auto* owner = dynamic_cast<UiServicesOwner*>(QCoreApplication::instance());
    if (!owner)
        qFatal("The application object owns no UI services");
    return owner->Ui();
}

namespace {

// A box sizes itself to its text, and a window manager cuts a caption longer
// than the box's title bar ("Device Communication Er..."): the box is made
// at least as wide as its caption needs in a bold title font, with room for
// the title bar's icon and buttons.
void KeepCaptionReadable(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int titleBarRoom = 4 * QFontMetrics(titleFont).height() + 48;
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + titleBarRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
        grid->columnCount());
}

} // namespace

QMessageBox::StandardButton MessageBox(const MessageBoxRequest& request)
{
    if (const MessageBoxHook& hook = AppUi().messageBoxHook)
        return hook(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.parent);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    KeepCaptionReadable(box);
    return QMessageBox::StandardButton(box.exec());
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    return std::exchange(AppUi().messageBoxHook, std::move(hook));
}

namespace {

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

QString ErrorNoticeLine(const QString& caption, const QString& status)
{
    return caption + QStringLiteral(": ")
        + status.section(QRegularExpression(QStringLiteral("[\r\n]")), 0, 0, QString::SectionSkipEmpty);
}

void ShowErrorNotice(const MessageBoxRequest& request, const QString& ofPart, const QString& statusWords)
{
    UiServices& ui = AppUi();
    const QString status = statusWords.isEmpty() ? request.text : statusWords;
    if (!ofPart.isEmpty())
        setOngoing(ui, ofPart, ErrorNoticeLine(request.caption, status));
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
            shown->setIcon(request.icon);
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
    KeepCaptionReadable(*box);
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
    // The box of this part no longer tells of a failure going on.
    if (QMessageBox* shown = CurrentErrorNotice(); shown && ui.currentNoticePart == part && !note.isEmpty()) {
        shown->setIcon(QMessageBox::Information);
        shown->setText(shown->text() + QStringLiteral("\r\r") + note);
    }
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
