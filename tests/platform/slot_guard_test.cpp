/*
 * Tests the slot guard. ConnectGuarded, Guarded and RunGuarded run a slot so that whatever it
 * throws reaches the handler set by ScopedSlotExceptionHandler, together with the object that ran
 * it. The test application's count of exceptions passing through Qt's delivery must stay
 * unchanged. Emitter supplies a two-argument signal, and Receiver supplies a one-argument member
 * slot that throws a FileError for negative values.
 */
#include "platform/slot_guard.h"

#include "platform/errors.h"
#include "support/test_app.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

class Emitter : public QObject {
    Q_OBJECT
signals:
    // The signal has two arguments, so a slot that takes fewer checks that the extra ones are
    // dropped.
    void valueChanged(int value, const QString& text);
};

class Receiver : public QObject {
public:
    void take(int value)
    {
        // The value is stored before any throw, so the test can see that a failing call still
        // happened.
        taken = value;
        if (value < 0)
            throw FileError(QStringLiteral("Cannot write file \"x\"."), QStringLiteral("x"));
    }
    int taken = 0;
};

struct Seen {
    QObject* sender = nullptr;
    QString message;
};

// Every way a slot is run: connected to a signal (a lambda, a member
// function, fewer arguments than the signal has), a timer's tick, a queued
// call, a single shot and an event handler's body. What the slot raises
// reaches the handler, named after the object that ran it, and nothing
// crosses Qt's delivery.
TEST(SlotGuard, WhatASlotRaisesReachesTheHandlerAndNothingCrossesDelivery)
{
    // There is one raiser per kind of exception. The messages array holds, at the same index, what
    // ExceptionMessage must give for each, with the fallback text for the thrown int.
    const std::function<void()> raisers[] = {
        [] { throw DatabaseError(QStringLiteral("Lost connection"), DatabaseError::ConnectionLost); },
        [] { throw FileError(QStringLiteral("disk full"), QStringLiteral("f")); },
        [] { throw std::logic_error("logic"); },
        [] { throw 42; },
    };
    const QString messages[] = {"Lost connection", "disk full", "logic", "An unknown error occurred."};

    struct Way {
        const char* name;
        // Runs `raise` through the way; returns the object it is run for.
        std::function<QObject*(QObject& owner, std::function<void()> raise)> run;
    };
    const Way ways[] = {
        {"signal to a lambda",
            [](QObject& owner, std::function<void()> raise) -> QObject* {
                auto* emitter = new Emitter;
                emitter->setParent(&owner);
                ConnectGuarded(emitter, &Emitter::valueChanged, &owner, [raise](int, const QString&) { raise(); });
                emit emitter->valueChanged(1, QStringLiteral("a"));
                return emitter;
            }},
        {"timer tick",
            [](QObject& owner, std::function<void()> raise) -> QObject* {
                auto* timer = new QTimer(&owner);
                // The timer is single shot so it throws once; repeated ticks would add entries and
                // break the check for exactly one report.
                timer->setSingleShot(true);
                ConnectGuarded(timer, &QTimer::timeout, &owner, raise);
                timer->start(0);
                return timer;
            }},
        {"queued call",
            [](QObject& owner, std::function<void()> raise) -> QObject* {
                // The queued call runs from the event loop, and the report names the owner.
                QMetaObject::invokeMethod(&owner, Guarded(&owner, raise), Qt::QueuedConnection);
                return &owner;
            }},
        {"single shot",
            [](QObject& owner, std::function<void()> raise) -> QObject* {
                QTimer::singleShot(0, &owner, Guarded(&owner, raise));
                return &owner;
            }},
        {"event handler body",
            [](QObject& owner, std::function<void()> raise) -> QObject* {
                RunGuarded(&owner, raise);
                return &owner;
            }},
    };

    // Read once before the loops, so the final check covers every way and every raiser together.
    const int before = testApp().ExceptionsThroughDelivery();
    for (const Way& way : ways) {
        for (std::size_t k = 0; k < std::size(raisers); ++k) {
            QList<Seen> seen;
            // The handler is installed per case and removed at the end of the scope, so seen holds
            // only this case's reports.
            ScopedSlotExceptionHandler handler(
                [&](QObject* sender, std::exception_ptr e) { seen.append({sender, ExceptionMessage(e)}); });
            // Declared after the handler, the owner is destroyed first, taking its emitter or
            // timer child with it while the handler still exists.
            QObject owner;
            QObject* from = way.run(owner, raisers[k]);
            // Waits up to 10000 ms for the first report. The processEvents call after it lets any
            // second delivery arrive before the count is checked.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 10000)) << way.name;
            QCoreApplication::processEvents();
            ASSERT_EQ(seen.size(), 1) << way.name;
            EXPECT_EQ(seen[0].message, messages[k]) << way.name;
            EXPECT_EQ(seen[0].sender, from) << way.name;
        }
    }
    EXPECT_EQ(testApp().ExceptionsThroughDelivery(), before);
}

TEST(SlotGuard, MemberSlotsTakeTheArgumentsTheyDeclare)
{
    QList<Seen> seen;
    ScopedSlotExceptionHandler handler(
        [&](QObject* sender, std::exception_ptr e) { seen.append({sender, ExceptionMessage(e)}); });
    Emitter emitter;
    Receiver receiver;
    // Receiver::take declares only the int, so the QString argument is dropped.
    ConnectGuarded(&emitter, &Emitter::valueChanged, &receiver, &Receiver::take);
    emit emitter.valueChanged(7, QStringLiteral("seven"));
    EXPECT_EQ(receiver.taken, 7);
    EXPECT_TRUE(seen.isEmpty());
    emit emitter.valueChanged(-1, QStringLiteral("fails"));
    EXPECT_EQ(receiver.taken, -1);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].sender, &emitter);
    EXPECT_EQ(seen[0].message, QStringLiteral("Cannot write file \"x\"."));
    // A connection the receiver's end undoes like any other.
    QObject::disconnect(&emitter, nullptr, &receiver, nullptr);
    emit emitter.valueChanged(3, {});
    EXPECT_EQ(receiver.taken, -1);
}

} // namespace

#include "slot_guard_test.moc"
