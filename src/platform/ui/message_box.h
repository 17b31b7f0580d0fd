#pragma once
// Message boxes with a fixed caption, icon and buttons. Every dialog goes
// through MessageBox or ShowErrorNotice so that tests can answer the boxes
// instead of a person (SetMessageBoxHook).
#include "platform/ui/dialog_hooks.h"

#include <QMessageBox>
#include <QString>

namespace orvane {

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
// (a file dialog, Setup, a question). Each distinct failure (caption and
// text) opens a box once, until the operator changes something
// (ResetErrorNotices) or the part that failed works again
// (ErrorNoticeEnded): its next failure is a new one. The box shown now takes
// a changed failure of its own named part (a new cause), so it never shows a
// cause that has gone. Every failure, boxed or not, also goes to the status sink
// (the main window's status line), and the failures of a part stay on the
// list of failures going on (OngoingErrorNotices) until the part works again.
// With a MessageBoxHook installed the hook takes the request instead.
//
// `part`: the part of the program that failed (the board link, the output
// file); its failures are one failure going on until ErrorNoticeEnded(part).
// Empty: the caption stands for the part, and the failure is not kept in the
// status line. `status`: the status line's words; empty: the text.
void ShowErrorNotice(const MessageBoxRequest& request, const QString& part = {}, const QString& status = {});
// The operator changed something: every failure may open its box once more.
void ResetErrorNotices();
// `part` works again: it leaves the failures going on, and its next failure
// may open a box. The box of its failure, if shown, adds `note`. The status
// sink gets `note` (with no caption), also when the part was not failing.
void ErrorNoticeEnded(const QString& part, const QString& note = {});
// A failure going on that the status line names without a box (a port that
// cannot be bound, a tick that fails): `text` for `part`, empty when it ended.
// The status sink is told (with no caption and no text).
void SetOngoingProblem(const QString& part, const QString& text);
// The failures going on, oldest first: "caption: status" of each part's last
// failure (ErrorNoticeLine), or the text of a problem.
QStringList OngoingErrorNotices();
// A failure as one status line: "caption: " and the first line of `status`.
QString ErrorNoticeLine(const QString& caption, const QString& status);
// The box shown now; none when there is none.
QMessageBox* CurrentErrorNotice();
// Gets each failure's caption and status words, and the notes of
// ErrorNoticeEnded and SetOngoingProblem with no caption (ErrorStatusSink).
void SetErrorStatusSink(ErrorStatusSink sink);

} // namespace orvane
