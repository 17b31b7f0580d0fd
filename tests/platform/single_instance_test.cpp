// One copy per settings folder, with real processes: a probe that takes the
// lock as the program does, on temporary runtime and settings folders.
#include "platform/single_instance.h"
#include "support/file_faults.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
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

// A settings folder reached through a symbolic link, made only after the
// first copy started (the first start of the program): the second copy still
// finds the first one's lock.
TEST_F(SingleInstanceTest, TheSettingsFolderBehindALinkHasOneLockBeforeAndAfterItIsMade)
{
    QTemporaryDir base;
    const QString real = base.filePath(QStringLiteral("real"));
    const QString link = base.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, link));
    const QString settingsFolder = link + QStringLiteral("/Halvorn");
    const QString before = SingleInstance(runtime.path(), settingsFolder).LockFileName();
    EXPECT_EQ(before, SingleInstance(runtime.path(), real + QStringLiteral("/Halvorn")).LockFileName());

    Copy first(runtime.path(), link);
    ASSERT_TRUE(first.Says("running")) << first.output.toStdString();
    // The program makes its settings folder.
    ASSERT_TRUE(QDir().mkpath(settingsFolder));
    EXPECT_EQ(SingleInstance(runtime.path(), settingsFolder).LockFileName(), before);
    EXPECT_EQ(SingleInstance(runtime.path(), real + QStringLiteral("/Halvorn")).LockFileName(), before);

    Copy second(runtime.path(), link);
    EXPECT_EQ(second.ExitCode(), 3) << second.output.toStdString();
    EXPECT_TRUE(second.Said("already running raised=1")) << second.output.toStdString();
    first.End();
}

// A runtime folder that cannot take the lock file is not another copy: every
// copy runs, without the lock, and is told which folder failed.
TEST_F(SingleInstanceTest, AFolderThatCannotTakeTheLockIsNamedAndTheCopyRuns)
{
    QTemporaryDir base;
    const QString plainFile = base.filePath(QStringLiteral("file"));
    {
        QFile file(plainFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        const char* what;
        // The runtime folder; empty: the case cannot be made here (skipped).
        std::function<QString(std::unique_ptr<test::SmallFilesystem>&)> folder;
    };
    const Case cases[] = {
        {"a folder that cannot be made", [&](auto&) { return plainFile + QStringLiteral("/runtime"); }},
        {"a read-only folder",
            [](std::unique_ptr<test::SmallFilesystem>& fs) {
                fs = std::make_unique<test::SmallFilesystem>(16 * 1024, true);
                return fs->mounted() ? fs->path() : QString();
            }},
        {"a full disk",
            [](std::unique_ptr<test::SmallFilesystem>& fs) {
                fs = std::make_unique<test::SmallFilesystem>(16 * 1024);
                return fs->mounted() && fs->fill(0) ? fs->path() : QString();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<test::SmallFilesystem> fs;
        const QString folder = c.folder(fs);
        if (folder.isEmpty())
            continue; // no mounting here
        SingleInstance first(folder, settings.path());
        EXPECT_EQ(first.Acquire(0), SingleInstance::Outcome::NoLock);
        EXPECT_TRUE(first.LockProblem().contains(QDir::toNativeSeparators(QFileInfo(first.LockFileName()).path())))
            << first.LockProblem().toStdString();
        SingleInstance second(folder, settings.path());
        EXPECT_EQ(second.Acquire(0), SingleInstance::Outcome::NoLock) << "taken for a copy that runs";
    }
}

} // namespace
} // namespace orvane
