#pragma once
// Modal message boxes with a fixed caption, icon and buttons. Every dialog
// goes through MessageBox so that tests can answer the boxes instead of a
// person (SetMessageBoxHook).
#include <QMessageBox>
#include <QString>
#include <functional>

namespace orvane {

struct MessageBoxRequest {
    QWidget* parent = nullptr;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

using MessageBoxHook = std::function<QMessageBox::StandardButton(const MessageBoxRequest&)>;

// Shows the box modally and returns the button pressed.
QMessageBox::StandardButton MessageBox(const MessageBoxRequest& request);

// Replaces the real box (for tests); an empty hook restores it. Returns the
// previous hook.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

} // namespace orvane
