/*
 * Measures the text, without its trailing whitespace, against the contents width. When it does not
 * fit, paintEvent draws the font-metrics elided form and the tooltip shows the full text. The size
 * hints put the preferred width in place of the text's width.
 */
#include "display/ui/elided_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace orvane {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    // Plain text keeps the measured width equal to what is drawn; rich text would be measured as
    // its markup.
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    mode_ = mode;
    update();
}

void ElidedLabel::setPreferredWidth(int width)
{
    preferredWidth_ = width;
    updateGeometry();
}

QString ElidedLabel::visibleText() const
{
    QString text = this->text();
    qsizetype end = text.size();
    // Example: "ABC   " becomes "ABC", so padding alone never makes a label count as elided.
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

bool ElidedLabel::isElided() const
{
    return fontMetrics().horizontalAdvance(visibleText()) > contentsRect().width();
}

QString ElidedLabel::displayedText() const
{
    const QString visible = visibleText();
    if (!isElided())
        return visible;
    return fontMetrics().elidedText(visible, mode_, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    if (preferredWidth_ >= 0)
        size.setWidth(preferredWidth_);
    return size;
}

QSize ElidedLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    if (preferredWidth_ >= 0)
        size.setWidth(std::min(preferredWidth_, fontMetrics().horizontalAdvance(QStringLiteral("MMMM\u2026"))));
    return size;
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect();
    style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
        isEnabled(), displayedText(), foregroundRole());
}

bool ElidedLabel::event(QEvent* event)
{
    // This applies only when no tooltip was set explicitly. The event is consumed either way, and
    // hideText clears a tip left from an earlier elided state.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (isElided())
            QToolTip::showText(help->globalPos(), visibleText(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

} // namespace orvane
