#include "platform/slot_guard.h"

#include "platform/errors.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace orvane {

void HandSlotException(QObject* sender, std::exception_ptr e) noexcept
{
    try {
        if (auto* sink = dynamic_cast<SlotExceptionSink*>(QCoreApplication::instance())) {
            sink->TakeSlotException(sender, e);
            return;
        }
        qCritical().noquote() << "Unhandled error in"
                              << (sender ? sender->objectName() : QStringLiteral("a queued call")) << ":"
                              << ExceptionMessage(e);
    } catch (...) {
        // Nothing is left to tell, and nothing may leave a slot.
    }
}

} // namespace orvane
