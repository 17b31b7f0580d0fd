#pragma once
// Checks what an operator reads on a window: every shown label and line
// edit shows its whole text inside its own rectangle with the font in use,
// and that rectangle lies inside its parent's.
#include "display/ui/elided_label.h"

#include <QAbstractSpinBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
#include <gtest/gtest.h>

namespace orvane::test {

inline QString Describe(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        if (const auto* label = qobject_cast<const QLabel*>(w))
            name = QStringLiteral("label \"%1\"").arg(label->text());
    return QStringLiteral("%1 (%2) in %3")
        .arg(name, QString::fromLatin1(w->metaObject()->className()),
            w->parentWidget() ? w->parentWidget()->objectName() : QString());
}

// The room a line edit gives its text.
inline int LineEditTextWidth(const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect text = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    constexpr int HorizontalMargin = 2; // the line edit's own inner margin on each side
    return text.width() - margins.left() - margins.right() - 2 * HorizontalMargin;
}

// Problems found in `top` and its children, one line each; empty when all fits.
inline QStringList LayoutProblems(QWidget* top)
{
    QStringList problems;
    const auto checkInside = [&problems](QWidget* w) {
        QWidget* parent = w->parentWidget();
        // A scroll area's panel may be larger than the part in view.
        if (!parent || w->isWindow() || parent->objectName() == QLatin1String("qt_scrollarea_viewport"))
            return;
        if (!parent->rect().contains(w->geometry()))
            problems << QStringLiteral("%1: rectangle %2,%3 %4x%5 outside its parent %6x%7")
                            .arg(Describe(w))
                            .arg(w->x())
                            .arg(w->y())
                            .arg(w->width())
                            .arg(w->height())
                            .arg(parent->width())
                            .arg(parent->height());
    };
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(top) || w->isWindow())
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() && label->pixmap().isNull())
                continue;
            checkInside(w);
            if (!label->pixmap().isNull() || label->wordWrap() || label->textFormat() == Qt::RichText)
                continue;
            QString shown = label->text();
            // A shortened label shows the whole text in its tooltip.
            if (auto* elided = qobject_cast<ElidedLabel*>(label))
                shown = elided->displayedText();
            shown.remove(QLatin1Char('&'));
            while (shown.endsWith(QLatin1Char(' ')))
                shown.chop(1);
            const int need = label->fontMetrics().horizontalAdvance(shown);
            const int room = label->contentsRect().width() - 2 * label->margin();
            if (need > room)
                problems
                    << QStringLiteral("%1: \"%2\" needs %3 px, has %4").arg(Describe(w), shown).arg(need).arg(room);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
                continue;
            checkInside(w);
            const QString shown = edit->displayText();
            const int need = edit->fontMetrics().horizontalAdvance(shown);
            const int room = LineEditTextWidth(edit);
            if (need > room)
                problems
                    << QStringLiteral("%1: \"%2\" needs %3 px, has %4").arg(Describe(w), shown).arg(need).arg(room);
        } else {
            checkInside(w);
        }
    }
    return problems;
}

// For EXPECT_TRUE: the problems, one a line, when there are any.
inline ::testing::AssertionResult FitsItsRoom(QWidget* top)
{
    const QStringList problems = LayoutProblems(top);
    if (problems.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace orvane::test
