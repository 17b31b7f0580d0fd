#pragma once
// A label that never asks for more room than it is given: text wider than
// the label is drawn shortened with an ellipsis, and its tooltip then shows
// the whole text. text() always holds the whole text. Trailing blanks (a
// fixed-width field padded with spaces) are invisible and do not count.
#include <QLabel>

namespace orvane {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // Where the ellipsis goes: the right end (names) or the middle (paths,
    // so the file name at the end stays readable).
    void setElideMode(Qt::TextElideMode mode);
    // The width the label asks for in a layout, in pixels; it still shrinks
    // below it (to a few characters) and never grows with its text.
    void setPreferredWidth(int width);

    // What the label shows now: the whole text or its shortened form.
    QString displayedText() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QString visibleText() const;

    Qt::TextElideMode mode_ = Qt::ElideRight;
    int preferredWidth_ = -1;
};

} // namespace orvane
