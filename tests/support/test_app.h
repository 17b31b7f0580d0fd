#pragma once
// The application object of every test program. It takes what guarded slots
// raise (a test installs the handler it expects them to reach) and fails the
// running test when an exception crosses Qt's event or signal delivery: no
// slot, timer tick or event handler of the program may let one through.
#include "platform/slot_guard.h"
#include "platform/ui/ui_services.h"

#include <QApplication>
#include <exception>
#include <functional>

namespace orvane::test {

using SlotExceptionHandler = std::function<void(QObject* sender, std::exception_ptr e)>;

class TestApplication : public QApplication, public SlotExceptionSink, public UiServicesOwner {
public:
    TestApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
    void TakeSlotException(QObject* sender, std::exception_ptr e) noexcept override;
    // The dialog services of the program code under test; every test starts
    // with none of their hooks, sinks or remembered notices (ResetUi).
    UiServices& Ui() noexcept override { return ui_; }
    void ResetUi();

    // Exceptions that reached notify (each also failed the test).
    int ExceptionsThroughDelivery() const { return throughDelivery_; }
    SlotExceptionHandler handler;

private:
    int throughDelivery_ = 0;
    UiServices ui_;
};

// The test program's application object.
TestApplication& testApp();

// Installs `handler` for guarded slots while it lives. Without one, an
// exception a guarded slot raises fails the test.
class ScopedSlotExceptionHandler {
public:
    explicit ScopedSlotExceptionHandler(SlotExceptionHandler handler);
    ~ScopedSlotExceptionHandler();
    ScopedSlotExceptionHandler(const ScopedSlotExceptionHandler&) = delete;
    ScopedSlotExceptionHandler& operator=(const ScopedSlotExceptionHandler&) = delete;

private:
    SlotExceptionHandler previous_;
};

} // namespace orvane::test
