// Orvane: the meet-side live score display generator. One main window whose
// life is the program's life. The only argument of its own is the note a
// program that restarted itself hands the next one.
#include "app/ov_main.h"
#include "images/program_images.h"
#include "platform/single_instance.h"
#include "platform/ui/app_exception.h"
#include "platform/ui/message_box.h"

#include <QApplication>

namespace {

// Another copy was started on these settings: this one comes to the front,
// with the dialog it shows when there is one.
void BringToFront(QWidget* window)
{
    if (window->isVisible()) {
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

} // namespace

int main(int argc, char** argv)
{
    orvane::OrvaneApplication app(argc, argv);
    orvane::OrvaneApplication::setApplicationName(QStringLiteral("Orvane"));
    orvane::SetApplicationTitle(QStringLiteral("Orvane"));
    // The score board on every window; the desktop menu entry is orvane.desktop.
    orvane::OrvaneApplication::setWindowIcon(orvane::ProgramIcon());
    orvane::OrvaneApplication::setDesktopFileName(QStringLiteral("orvane"));

    // One copy per settings folder: two would write the same board file and
    // share the scores. The lock goes after the window, when nothing of this
    // copy reaches the boards or the server any more.
    // A runtime folder that cannot take the lock does not mean another copy
    // runs: this one runs and its status line says why it has no lock.
    orvane::SingleInstance instance(orvane::DefaultRuntimeFolder(), orvane::DefaultSettingsFolder());
    const orvane::SingleInstance::Outcome lock = instance.Acquire(orvane::TakeRestartLockWait());
    if (lock == orvane::SingleInstance::Outcome::AnotherCopyRuns) {
        instance.AskRunningCopyToRaise(5000);
        orvane::MessageBoxRequest request;
        request.caption = QStringLiteral("Orvane");
        request.text = QStringLiteral("Orvane is already running; its window has been brought to the front.");
        request.icon = QMessageBox::Information;
        orvane::MessageBox(request);
        return 0;
    }

    orvane::MainWindowOptions options = orvane::ProgramWindowOptions(
        [&app](orvane::ExceptionHandler handler) { app.SetExceptionHandler(std::move(handler)); });
    options.arguments = orvane::OrvaneApplication::arguments().mid(1);
    options.lockProblem = instance.LockProblem();
    orvane::TfrmOVMain frmOVMain(std::move(options));
    QObject::connect(&instance, &orvane::SingleInstance::raiseRequested, &frmOVMain,
        [&frmOVMain] { BringToFront(&frmOVMain); });
    frmOVMain.FormCreate();
    frmOVMain.show();
    const int code = app.exec();
    app.SetExceptionHandler({});
    return code;
}
