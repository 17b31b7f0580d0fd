// The program's own pictures on its dialogs, and the dialogs' texts whole.
#include "app/ov_about.h"
#include "app/setup_units.h"
#include "display/device_link.h"
#include "database/ui/find_nx_server.h"
#include "database/ui/registered_servers.h"
#include "display/generator_settings.h"
#include "images/program_images.h"
#include "platform/registry_ini.h"
#include "support/layout_check.h"
#include "support/temp_env.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::test;

namespace {

// Both pixmaps are converted to ARGB32 before comparing, so equal pixels stored in different
// formats still match; a null first pixmap always fails, even against another null one.
bool SameImage(const QPixmap& a, const QPixmap& b)
{
    return !a.isNull()
        && a.toImage().convertToFormat(QImage::Format_ARGB32) == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

// ASSERT_NE returns only from this helper, so a missing label ends these checks but the caller
// goes on to its next dialog; each message carries the dialog's objectName to tell which one
// failed.
void ExpectHeader(QWidget& dialog, const QPixmap& picture, QSize size)
{
    auto* header = dialog.findChild<QLabel*>(QStringLiteral("imgHeader"));
    ASSERT_NE(header, nullptr) << dialog.objectName().toStdString();
    EXPECT_EQ(header->pixmap().size(), size) << dialog.objectName().toStdString();
    EXPECT_TRUE(SameImage(header->pixmap(), picture)) << dialog.objectName().toStdString();
}

void ExpectHelpGlyph(QWidget& dialog)
{
    auto* help = dialog.findChild<QToolButton*>(QStringLiteral("sbtnHelp"));
    ASSERT_NE(help, nullptr) << dialog.objectName().toStdString();
    // Both icons are rendered at 16x16, the size the help button shows them at, and compared pixel
    // by pixel.
    EXPECT_TRUE(SameImage(help->icon().pixmap(16, 16), HelpIcon().pixmap(16, 16))) << dialog.objectName().toStdString();
}

} // namespace

TEST(ProgramPictures, DrawnForThisProgramAndOnEveryDialog)
{
    ScopedConfigHome home;
    // The pictures are in the program's resource, at their sizes.
    EXPECT_EQ(ManageServersPicture().size(), QSize(48, 48));
    EXPECT_EQ(LocateServerPicture().size(), QSize(48, 48));
    EXPECT_EQ(SetupPicture().size(), QSize(32, 32));
    // QIcon::pixmap may return a smaller pixmap when the icon has no image large enough, so an
    // exact size match shows each of these sizes is available.
    for (const int size : {16, 32, 48, 64, 256})
        EXPECT_EQ(ProgramIcon().pixmap(size, size).size(), QSize(size, size)) << size;
    EXPECT_FALSE(HelpIcon().pixmap(16, 16).isNull());

    TfrmRegisteredServers servers;
    ExpectHeader(servers, ManageServersPicture(), QSize(48, 48));
    ExpectHelpGlyph(servers);
    // A long server name checks that the dialog's layout still fits its window with wide text.
    servers.findChild<QLineEdit*>(QStringLiteral("EditName"))
        ->setText(QStringLiteral("Regional Championship Arena Server 2026"));
    // The dialog is shown so its layout sizes the widgets before FitsItsRoom measures them; the
    // locate dialog below gets the same effect from layout()->activate().
    servers.show();
    EXPECT_TRUE(FitsItsRoom(&servers));

    MeetServerSettings settings = MeetServerSettings::Defaults();
    settings.discoveryAddress = QStringLiteral("127.0.0.1");
    TfrmFindNXServer locate(nullptr, settings);
    ExpectHeader(locate, LocateServerPicture(), QSize(48, 48));
    ExpectHelpGlyph(locate);
    locate.layout()->activate();
    EXPECT_TRUE(FitsItsRoom(&locate));

    RegistryIniFile key(ProgramKey);
    GeneratorSettings generator;
    DeviceLink link;
    TfrmSetupUnits setup(generator, key, link);
    ExpectHeader(setup, SetupPicture(), QSize(32, 32));
    ExpectHelpGlyph(setup);

    TfrmAbout about(QStringLiteral("5.10.5"), QStringLiteral("Copyright Halvorn"));
    auto* product = about.findChild<QLabel*>(QStringLiteral("imgProduct"));
    ASSERT_NE(product, nullptr);
    EXPECT_TRUE(SameImage(product->pixmap(), ProgramIcon().pixmap(64, 64)));
    // The About dialog uses the program icon twice: at 64x64 as its product picture and at 24x24
    // as its header.
    ExpectHeader(about, ProgramIcon().pixmap(24, 24), QSize(24, 24));
}
