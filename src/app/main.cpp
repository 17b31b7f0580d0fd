// Orvane: the meet-side live score display generator. No arguments; one main
// window whose life is the program's life.
#include "app/ov_main.h"
#include "images/program_images.h"
#include "platform/ui/app_exception.h"

int main(int argc, char** argv)
{
    orvane::OrvaneApplication app(argc, argv);
    orvane::OrvaneApplication::setApplicationName(QStringLiteral("Orvane"));
    orvane::SetApplicationTitle(QStringLiteral("Orvane"));
    // The score board on every window; the desktop menu entry is orvane.desktop.
    orvane::OrvaneApplication::setWindowIcon(orvane::ProgramIcon());
    orvane::OrvaneApplication::setDesktopFileName(QStringLiteral("orvane"));

    orvane::TfrmOVMain frmOVMain(orvane::ProgramWindowOptions(
        [&app](orvane::ExceptionHandler handler) { app.SetExceptionHandler(std::move(handler)); }));
    frmOVMain.FormCreate();
    frmOVMain.show();
    const int code = app.exec();
    app.SetExceptionHandler({});
    return code;
}
