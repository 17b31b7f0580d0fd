#include "platform/ui/app_exception.h"

#include "platform/errors.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_services.h"

namespace orvane {

OrvaneApplication::OrvaneApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

void OrvaneApplication::SetExceptionHandler(ExceptionHandler handler)
{
    handler_ = std::move(handler);
}

bool OrvaneApplication::notify(QObject* receiver, QEvent* event)
{
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); }, receiver, handler_);
}

bool OrvaneApplication::DeliverGuarded(
    const std::function<bool()>& deliver, QObject* receiver, const ExceptionHandler& handler)
{
    try {
        return deliver();
    } catch (...) {
        HandOver(receiver, std::current_exception(), handler);
        return false;
    }
}

void OrvaneApplication::HandOver(QObject* sender, std::exception_ptr e, const ExceptionHandler& handler) noexcept
{
    try {
        if (handler)
            handler(sender, e);
        else
            ShowStandardException(ExceptionText(e));
    } catch (...) {
        // The handler itself failed: there is no one left to tell, and
        // letting it through Qt would end the program.
    }
}

void OrvaneApplication::TakeSlotException(QObject* sender, std::exception_ptr e) noexcept
{
    HandOver(sender, e, handler_);
}

QString ExceptionText(std::exception_ptr e)
{
    return ExceptionMessage(e);
}

void SetApplicationTitle(const QString& title)
{
    AppUi().applicationTitle = title;
}

QString ApplicationTitle()
{
    const QString& title = AppUi().applicationTitle;
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

void ShowStandardException(const QString& message)
{
    MessageBoxRequest r;
    r.parent = QApplication::activeWindow();
    // The program's name: the full title (version, server) does not fit the
    // caption of a box.
    r.caption = QCoreApplication::applicationName();
    r.text = message;
    r.icon = QMessageBox::Critical;
    // Most exceptions reach here from a timer tick, a poller or a datagram:
    // shown without holding that handler, and not once per tick.
    ShowErrorNotice(r);
}

} // namespace orvane
