#pragma once
// The program's own pictures (drawn by tools/images/draw-images, kept in a
// Qt resource): the program icon, the dialogs' header pictures and the
// glyph of the "Help" buttons.
#include <QIcon>
#include <QPixmap>

namespace orvane {

// The score board: on every window, in the About box, in the desktop menu.
QIcon ProgramIcon();
// 48 x 48: "Manage Servers" and "Locate Server".
QPixmap ManageServersPicture();
QPixmap LocateServerPicture();
// 32 x 32: "Setup".
QPixmap SetupPicture();
// The "Help" buttons' glyph (16 and 32 pixels).
QIcon HelpIcon();

} // namespace orvane
