// Orvane: the meet-side live score display generator. No arguments; one main
// window whose life is the program's life.
#include "app/ov_main.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane"));

    orvane::MainWindowOptions options;
    orvane::TfrmOVMain frmOVMain(std::move(options));
    frmOVMain.FormCreate();
    frmOVMain.show();
    return app.exec();
}
