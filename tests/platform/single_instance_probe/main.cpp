// A copy of the program as far as the one-copy rule goes: it takes the lock
// of the settings folder its environment names, or asks the running copy to
// come to the front. Its lines on standard output say what happened:
//   "waiting"                  before it asks for the lock
//   "running"                  it holds the lock
//   "raise requested"          another copy asked it to come to the front
//   "already running raised=N" the lock is held (N: the holder answered); exit 3
//   "no lock"                  the lock file cannot be made; it runs on
// It ends when its standard input closes.
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto say = [](const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    };
    orvane::SingleInstance instance(orvane::DefaultRuntimeFolder(), orvane::DefaultSettingsFolder());
    say("waiting");
    const auto outcome = instance.Acquire(orvane::TakeRestartLockWait());
    if (outcome == orvane::SingleInstance::Outcome::AnotherCopyRuns) {
        const bool raised = instance.AskRunningCopyToRaise(10000);
        say(raised ? "already running raised=1" : "already running raised=0");
        return 3;
    }
    if (outcome == orvane::SingleInstance::Outcome::NoLock)
        say("no lock");
    say("running");
    QObject::connect(&instance, &orvane::SingleInstance::raiseRequested, [&] { say("raise requested"); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
