#pragma once
// Dialogs that open in the middle of the screen rather than over their owner.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvane {

// Moves the window so that its frame is centred on the available area of
// the screen it is on (or of the primary screen).
inline void CentreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

// The room a top-level window's client area has on its screen: the screen's
// available area less what a window manager's frame takes (a title bar and
// borders, not known before the window is first shown).
inline QSize ScreenRoomFor(const QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    constexpr int FrameWidth = 12;
    constexpr int FrameHeight = 40;
    const QSize available = screen->availableGeometry().size();
    return QSize(available.width() - FrameWidth, available.height() - FrameHeight);
}

} // namespace orvane
