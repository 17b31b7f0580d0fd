#pragma once
// "Output Status": mirrors every field of the display image in a label of
// its own, once a second while the window is visible. Not modal; one
// instance for the program's life, created by the main window's "Output
// Status" button and hidden, not destroyed, when the operator closes it.
// Labels carry the names of StatusFields() as objectName. The positions of
// the design are kept in order; the font in use sets the widths, so every
// label is as wide as the widest value of its field.
#include "display/display_image.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <vector>

class QTimer;

namespace orvane {

struct StatusField;

class TfrmOutputStatus : public QWidget {
    Q_OBJECT
public:
    // Shows the fields of `image`, which outlives the window. `room`: the
    // client area the window may take; empty, the screen's.
    explicit TfrmOutputStatus(const DisplayImageBytes& image, QWidget* parent = nullptr, QSize room = {});

    // Every second: refreshes the labels while the window is visible.
    void Timer1Timer();
    // Sets every value label to the field's bytes of the image now.
    void RefreshStatus();

    QTimer* Timer1 = nullptr;

    // The panel holding the 17 group boxes, at the size the font in use
    // needs; the window scrolls it when the screen is smaller.
    QWidget* Content() const { return content_; }
    // How much wider than the design the font in use made the boxes: every
    // design left edge and right edge is multiplied by it.
    double Scale() const { return scale_; }
    // The vertical factor: above 1 for a taller font, below 1 where the
    // rows are drawn closer together (with a smaller font) to fit the screen.
    double ScaleY() const { return scaleY_; }

private:
    QWidget* content_ = nullptr;
    double scale_ = 1.0;
    double scaleY_ = 1.0;
    const DisplayImageBytes& image_;
    std::vector<std::pair<const StatusField*, QLabel*>> labels_;
};

// The "Output Status" button: creates the window into `window` on first use
// (owned by the application, destroyed when it quits, or earlier by the
// owner of `image`), restores it when minimised, shows it and brings it to
// the front. Returns the window.
TfrmOutputStatus* ShowOutputStatus(QPointer<TfrmOutputStatus>& window, const DisplayImageBytes& image);

} // namespace orvane
