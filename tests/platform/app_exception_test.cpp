/*
 * Checks that the application object hands exceptions from event handlers to its installed
 * handler. One test starts the separate probe program, then checks its printed lines and its exit
 * code. The other test calls DeliverGuarded directly with each kind of exception.
 */
#include "platform/ui/app_exception.h"

#include "platform/errors.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace orvane;

// The probe prints one line per handled exception and exits with 0 only after handling all three.
// The socket's line is checked without a sender name.
TEST(AppException, EventHandlerExceptionsReachTheHandler)
{
    QProcess probe;
    probe.start(QStringLiteral(APP_EXCEPTION_PROBE), {});
    ASSERT_TRUE(probe.waitForFinished(10000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("handled connection lost from Timer1"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("handled bad datagram from"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("handled disk full from Timer2"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("exit 0"))) << out.toStdString();
}

// DeliverGuarded returns false when the call throws, and it passes the receiver and the exception
// to the handler. A thrown int reads as the generic message. When nothing is thrown, it returns
// the call's own result, even with an empty handler.
TEST(AppException, DeliverGuardedRoutesEveryKindOfException)
{
    struct Case {
        std::function<bool()> deliver;
        QString message;
    };
    const Case cases[] = {
        {[]() -> bool { throw DatabaseError(QStringLiteral("lost"), DatabaseError::ConnectionLost); }, "lost"},
        {[]() -> bool { throw FileError(QStringLiteral("disk full"), QStringLiteral("f")); }, "disk full"},
        {[]() -> bool { throw std::logic_error("logic"); }, "logic"},
        {[]() -> bool { throw 42; }, "An unknown error occurred."},
    };
    QObject receiver;
    for (const Case& c : cases) {
        QString seen;
        QObject* from = nullptr;
        const bool delivered
            = OrvaneApplication::DeliverGuarded(c.deliver, &receiver, [&](QObject* s, std::exception_ptr e) {
                  from = s;
                  seen = ExceptionText(e);
              });
        EXPECT_FALSE(delivered);
        EXPECT_EQ(seen, c.message);
        EXPECT_EQ(from, &receiver);
    }
    // A handler that fails itself does not let the exception through.
    EXPECT_NO_THROW(OrvaneApplication::DeliverGuarded([]() -> bool { throw 1; }, &receiver,
        [](QObject*, std::exception_ptr) { throw std::runtime_error("handler"); }));
    EXPECT_TRUE(OrvaneApplication::DeliverGuarded([] { return true; }, &receiver, {}));
}
