// One copy per settings folder, with real processes: a probe that takes the
// lock as the program does, on temporary runtime and settings folders.
#include "platform/single_instance.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>

namespace orvane {
namespace {

constexpr int Patience = 30000; // milliseconds; a busy machine may be slow

class Copy {
public:
    Copy(const QString& runtimeFolder, const QString& configFolder, bool restarted = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
        if (restarted)
            env.insert(QString::fromLatin1(RestartedFromVariable), QStringLiteral("1"));
        else
            env.remove(QString::fromLatin1(RestartedFromVariable));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(SINGLE_INSTANCE_PROBE), {});
    }
    ~Copy()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(Patience);
        }
    }

    // Waits until the copy has said `line` (true) or ended without it.
    bool Says(const char* line)
    {
        const QDeadlineTimer deadline(Patience);
        while (!Said(line)) {
            if (process.state() == QProcess::NotRunning || deadline.hasExpired())
                return false;
            process.waitForReadyRead(100);
        }
        return true;
    }
    bool Said(const char* line)
    {
        output += process.readAllStandardOutput();
        return output.split('\n').contains(line);
    }
    // Closing its input ends a running copy.
    void End()
    {
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(Patience));
    }
    int ExitCode()
    {
        EXPECT_TRUE(process.waitForFinished(Patience));
        return process.exitCode();
    }

    QProcess process;
    QByteArray output;
};

class SingleInstanceTest : public ::testing::Test {
protected:
    QTemporaryDir runtime;
    QTemporaryDir settings;
    QTemporaryDir otherSettings;
};

TEST_F(SingleInstanceTest, ASecondCopyOnTheSameSettingsRaisesTheFirstAndEnds)
{
    Copy first(runtime.path(), settings.path());
    ASSERT_TRUE(first.Says("running")) << first.output.toStdString();

    Copy second(runtime.path(), settings.path());
    EXPECT_EQ(second.ExitCode(), 3);
    EXPECT_TRUE(second.Said("already running raised=1")) << second.output.toStdString();
    EXPECT_TRUE(first.Says("raise requested")) << first.output.toStdString();

    // Other settings are another copy's business.
    Copy other(runtime.path(), otherSettings.path());
    EXPECT_TRUE(other.Says("running")) << other.output.toStdString();
    other.End();
    first.End();

    // Once the first copy ended, the next one runs.
    Copy next(runtime.path(), settings.path());
    EXPECT_TRUE(next.Says("running")) << next.output.toStdString();
    next.End();
}

TEST_F(SingleInstanceTest, TheLockOfACopyThatDiedIsTakenOver)
{
    Copy first(runtime.path(), settings.path());
    ASSERT_TRUE(first.Says("running"));
    ::kill(pid_t(first.process.processId()), SIGKILL);
    ASSERT_TRUE(first.process.waitForFinished(Patience));

    Copy next(runtime.path(), settings.path());
    EXPECT_TRUE(next.Says("running")) << next.output.toStdString();
    // It also answers the copy after it, through a socket of its own.
    Copy third(runtime.path(), settings.path());
    EXPECT_EQ(third.ExitCode(), 3);
    EXPECT_TRUE(third.Said("already running raised=1")) << third.output.toStdString();
    next.End();
}

TEST_F(SingleInstanceTest, ACopyStartedByARestartWaitsForItsPredecessor)
{
    Copy old(runtime.path(), settings.path());
    ASSERT_TRUE(old.Says("running"));
    Copy restarted(runtime.path(), settings.path(), true);
    ASSERT_TRUE(restarted.Says("waiting"));
    // The old copy still holds the lock: the new one cannot have it yet.
    EXPECT_FALSE(restarted.Said("running"));
    EXPECT_EQ(restarted.process.state(), QProcess::Running);
    old.End();
    EXPECT_TRUE(restarted.Says("running")) << restarted.output.toStdString();
    restarted.End();
}

} // namespace
} // namespace orvane
