#include "platform/ui/message_box.h"

#include <QApplication>
#include <QPointer>
#include <QSet>

namespace orvane {

namespace {
MessageBoxHook& Hook()
{
    static MessageBoxHook hook;
    return hook;
}

struct NoticeState {
    QPointer<QMessageBox> current;
    QSet<QString> shown; // caption and text of every box opened since the last reset
    ErrorStatusSink sink;
};

NoticeState& Notices()
{
    static NoticeState state;
    return state;
}

// A box without an owner window that is still open when the application
// ends goes with it.
void deleteOpenNotice()
{
    delete Notices().current.data();
}
} // namespace

QMessageBox::StandardButton MessageBox(const MessageBoxRequest& request)
{
    if (Hook())
        return Hook()(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.parent);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    MessageBoxHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

void ShowErrorNotice(const MessageBoxRequest& request)
{
    NoticeState& state = Notices();
    if (state.sink)
        state.sink(request.caption, request.text);
    if (Hook()) {
        Hook()(request);
        return;
    }
    if (CurrentErrorNotice() || QApplication::activeModalWidget())
        return; // the status line has it; a repeat opens the box later
    const QString key = request.caption + QLatin1Char('\n') + request.text;
    if (state.shown.contains(key))
        return;
    state.shown.insert(key);
    static const bool cleanUpRegistered = [] {
        qAddPostRoutine(deleteOpenNotice);
        return true;
    }();
    (void)cleanUpRegistered;
    auto* box = new QMessageBox(request.icon, request.caption, request.text, request.buttons, request.parent);
    box->setObjectName(QStringLiteral("errorNotice"));
    box->setWindowModality(Qt::NonModal);
    // The operator may be typing elsewhere: the box must not take the keys.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    if (request.defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(request.defaultButton);
    QObject::connect(box, &QDialog::finished, box, &QObject::deleteLater);
    state.current = box;
    box->show();
}

void ResetErrorNotices()
{
    Notices().shown.clear();
}

QMessageBox* CurrentErrorNotice()
{
    QMessageBox* box = Notices().current;
    return box && box->isVisible() ? box : nullptr;
}

void SetErrorStatusSink(ErrorStatusSink sink)
{
    Notices().sink = std::move(sink);
}

} // namespace orvane
