#include "images/program_images.h"

// The resource lives in a static library: nothing would pull it in unless it
// is initialised by name.
static void InitImages()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(images);
        return true;
    }();
    (void)done;
}

namespace orvane {

QIcon ProgramIcon()
{
    InitImages();
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/images/orvane-%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap ManageServersPicture()
{
    InitImages();
    return QPixmap(QStringLiteral(":/images/server-48.png"));
}

QPixmap LocateServerPicture()
{
    InitImages();
    return QPixmap(QStringLiteral(":/images/locate-server-48.png"));
}

QPixmap SetupPicture()
{
    InitImages();
    return QPixmap(QStringLiteral(":/images/setup-32.png"));
}

QIcon HelpIcon()
{
    InitImages();
    QIcon icon;
    icon.addFile(QStringLiteral(":/images/help-16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/images/help-32.png"), QSize(32, 32));
    return icon;
}

} // namespace orvane
