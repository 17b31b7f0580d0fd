#pragma once
// Slots that may raise. A database or file failure inside a slot (a timer
// tick, a button, a datagram, a queued call) must not leave the slot: an
// exception that crosses Qt's signal delivery is undefined behaviour. A
// guarded slot catches everything it raises and hands it to the program's
// one exception handler, which shows it or, for a lost connection to the
// meet server, restarts the program.
//
//     ConnectGuarded(timer, &QTimer::timeout, this, [this] { Tick(); });
//     QTimer::singleShot(0, this, Guarded(this, [this] { Resume(); }));
#include <QObject>
#include <QPointer>
#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace orvane {

// What takes the exceptions guarded slots raise: the program's application
// object (tests have one of their own).
class SlotExceptionSink {
public:
    virtual void TakeSlotException(QObject* sender, std::exception_ptr e) noexcept = 0;

protected:
    ~SlotExceptionSink() = default;
};

// Hands `e`, raised by a slot of `sender`, to the application object's sink.
// Without one (a tool on a plain QCoreApplication) the message is logged.
void HandSlotException(QObject* sender, std::exception_ptr e) noexcept;

namespace detail {

template<typename F> class GuardedSlot {
public:
    GuardedSlot(QObject* sender, F f)
        : sender_(sender)
        , f_(std::move(f))
    {
    }

    // Constrained, so that Qt finds how many of a signal's arguments the
    // slot takes.
    template<typename... A>
        requires std::invocable<F&, A...>
    void operator()(A&&... args) noexcept
    {
        try {
            std::invoke(f_, std::forward<A>(args)...);
        } catch (...) {
            HandSlotException(sender_.data(), std::current_exception());
        }
    }

private:
    QPointer<QObject> sender_;
    F f_;
};

} // namespace detail

// `f` as a slot that raises nothing: what it throws goes to the handler, as
// raised by `sender` (the object whose signal or queued call runs it).
template<typename F> auto Guarded(const QObject* sender, F f)
{
    return detail::GuardedSlot<F>(const_cast<QObject*>(sender), std::move(f));
}

// Runs `f` now, guarded (the body of an event handler).
template<typename F> void RunGuarded(const QObject* sender, F&& f) noexcept
{
    Guarded(sender, std::forward<F>(f))();
}

// QObject::connect with the slot guarded. `slot` is a callable or a member
// function of `receiver`.
template<typename Sender, typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection ConnectGuarded(
    Sender* sender, Signal signal, Receiver* receiver, Slot slot, Qt::ConnectionType type = Qt::AutoConnection)
{
    if constexpr (std::is_member_function_pointer_v<Slot>)
        return QObject::connect(sender, signal, receiver, Guarded(sender, std::bind_front(slot, receiver)), type);
    else
        return QObject::connect(sender, signal, receiver, Guarded(sender, std::move(slot)), type);
}

} // namespace orvane
