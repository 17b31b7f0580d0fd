#pragma once
// The application object: it holds the program's one exception handler (the
// main window installs its AppException) and its dialog services (UiServices). Slots hand what they raise to it
// through their guard (platform/slot_guard.h), so no exception crosses Qt's
// signal delivery. The override of notify stays as the last net for an event
// handler that lets one through: it gets the same handler, and nothing
// escapes through Qt's event loop.
#include "platform/slot_guard.h"
#include "platform/ui/ui_services.h"

#include <QApplication>
#include <exception>
#include <functional>

namespace orvane {

using ExceptionHandler = std::function<void(QObject* sender, std::exception_ptr e)>;

class OrvaneApplication : public QApplication, public SlotExceptionSink, public UiServicesOwner {
    Q_OBJECT
public:
    OrvaneApplication(int& argc, char** argv);

    // Installs the handler; an empty one restores the standard display.
    void SetExceptionHandler(ExceptionHandler handler);

    bool notify(QObject* receiver, QEvent* event) override;
    // A guarded slot's exception: to the installed handler.
    void TakeSlotException(QObject* sender, std::exception_ptr e) noexcept override;
    UiServices& Ui() noexcept override { return ui_; }

    // Runs `deliver` and routes any exception it raises to `handler` (or,
    // without one, to ShowStandardException). Returns false after an
    // exception.
    static bool DeliverGuarded(
        const std::function<bool()>& deliver, QObject* receiver, const ExceptionHandler& handler);
    // Hands `e`, raised for `sender`, to `handler` (or, without one, to
    // ShowStandardException); a handler that fails itself is ignored.
    static void HandOver(QObject* sender, std::exception_ptr e, const ExceptionHandler& handler) noexcept;

private:
    ExceptionHandler handler_;
    // Destroyed before the QApplication part, so a notice box still open
    // goes while the application exists.
    UiServices ui_;
};

// The application title (kept in the application's UiServices): the task-bar
// text; the application name until one is set. It is kept apart
// from Qt's application display name, which the window system would append
// to the title of every window and dialog.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// The standard display of an exception: an error box captioned with the
// application's name, showing the exception's message; a box that does not
// hold the handler that met the exception (ShowErrorNotice).
void ShowStandardException(const QString& message);
QString ExceptionText(std::exception_ptr e);

} // namespace orvane
