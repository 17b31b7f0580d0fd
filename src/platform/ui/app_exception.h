#pragma once
// The application object: exceptions thrown by any event handler, timer tick
// or socket event are caught where Qt delivers the event and handed to one
// handler (the main window installs its AppException); nothing escapes
// through Qt's event loop.
#include <QApplication>
#include <exception>
#include <functional>

namespace orvane {

using ExceptionHandler = std::function<void(QObject* sender, std::exception_ptr e)>;

class OrvaneApplication : public QApplication {
    Q_OBJECT
public:
    OrvaneApplication(int& argc, char** argv);

    // Installs the handler; an empty one restores the standard display.
    void SetExceptionHandler(ExceptionHandler handler);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `deliver` and routes any exception it raises to `handler` (or,
    // without one, to ShowStandardException). Returns false after an
    // exception.
    static bool DeliverGuarded(
        const std::function<bool()>& deliver, QObject* receiver, const ExceptionHandler& handler);

private:
    ExceptionHandler handler_;
};

// The application title: the task-bar text; the application name until one
// is set. It is kept apart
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
