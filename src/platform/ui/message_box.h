#pragma once
// Message boxes with a fixed caption, icon and buttons. Every dialog goes
// through MessageBox or ShowErrorNotice so that tests can answer the boxes
// instead of a person (SetMessageBoxHook).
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

// Shows the box modally and returns the button pressed. Only for what the
// operator asked for (a click, a key): a modal box stops the handler that
// opened it until the operator answers.
QMessageBox::StandardButton MessageBox(const MessageBoxRequest& request);

// Replaces the real box (for tests); an empty hook restores it. Returns the
// previous hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// ---- Failures met by timers, pollers and feeds ------------------------------
//
// A failure that a timer tick, a poller or a datagram met is shown without
// holding the handler: the box is not modal and does not take the keyboard,
// so the tick returns at once and the next one runs on time. There is one
// such box at a time; none opens while a modal dialog of the program is open
// (a file dialog, Setup, a question), and each distinct failure (caption and
// text) opens a box once until the operator changes something
// (ResetErrorNotices). Every failure, boxed or not, also goes to the status
// sink (the main window's status line), so a repeated one stays in view.
// With a MessageBoxHook installed the hook takes the request instead.
void ShowErrorNotice(const MessageBoxRequest& request);
// The operator changed something: every failure may open its box once more.
void ResetErrorNotices();
// The box shown now; none when there is none.
QMessageBox* CurrentErrorNotice();
using ErrorStatusSink = std::function<void(const QString& caption, const QString& text)>;
void SetErrorStatusSink(ErrorStatusSink sink);

} // namespace orvane
