/*
 * TestApplication turns exceptions into test failures on two paths. notify catches whatever
 * escapes Qt's event delivery. TakeSlotException takes what guarded slots report and passes it to
 * the installed handler, or fails the test when there is none. ScopedSlotExceptionHandler swaps
 * that handler through testApp() and restores the previous one, so such scopes nest.
 */
#include "support/test_app.h"

#include "platform/errors.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <utility>

namespace orvane::test {

TestApplication::TestApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TestApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ++throughDelivery_;
        ADD_FAILURE() << "an exception crossed Qt's delivery of event " << int(event->type()) << " to "
                      << (receiver ? receiver->metaObject()->className() : "nothing") << " \""
                      << (receiver ? receiver->objectName().toStdString() : std::string())
                      << "\": " << ExceptionMessage(std::current_exception()).toStdString();
        // Returning false reports the event as unhandled, so the exception goes no further than
        // this delivery.
        return false;
    }
}

void TestApplication::TakeSlotException(QObject* sender, std::exception_ptr e) noexcept
{
    // Everything runs inside try because the function is noexcept; a handler that threw would
    // otherwise end the program.
    try {
        if (handler) {
            handler(sender, e);
            return;
        }
        ADD_FAILURE() << "a guarded slot of \"" << (sender ? sender->objectName().toStdString() : std::string())
                      << "\" raised, and no handler was installed: " << ExceptionMessage(e).toStdString();
    } catch (...) {
        ADD_FAILURE() << "the test's slot exception handler raised";
    }
}

void TestApplication::ResetUi()
{
    ui_.messageBoxHook = {};
    ui_.taskDialogHook = {};
    ui_.errorStatusSink = {};
    ui_.shownNotices.clear();
    ui_.ongoing.clear();
    ui_.applicationTitle.clear();
}

TestApplication& testApp()
{
    auto* app = dynamic_cast<TestApplication*>(QCoreApplication::instance());
    if (!app)
        std::abort(); // every test program runs on the shared test main
    return *app;
}

ScopedSlotExceptionHandler::ScopedSlotExceptionHandler(SlotExceptionHandler handler)
    : previous_(std::exchange(testApp().handler, std::move(handler)))
{
}

ScopedSlotExceptionHandler::~ScopedSlotExceptionHandler()
{
    testApp().handler = std::move(previous_);
}

} // namespace orvane::test
