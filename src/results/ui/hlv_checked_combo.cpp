/*
 * Builds a combo of check boxes on top of CheckedComboModel. It has a push-button field that shows
 * the model's summary text, Select All and Select None tool buttons, and a popup frame that holds
 * a list widget. Clicks and Space on the list go to the model's ClickCheck with the Shift and Ctrl
 * state. The model then calls back: OnSelectChange redraws the check marks and the field's text
 * and emits SelectChange, and OnItemsChanged rebuilds the rows. An event filter on the field and
 * the list opens and closes the popup by key, as a combo box does, and DropDownGeometry keeps the
 * popup on the screen.
 */
#include "results/ui/hlv_checked_combo.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orvane {

namespace {

// The keys that close an open drop-down, as on a combo box.
bool ClosesDropDown(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F4:
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Plain Up and Down only move within the list; Alt with either arrow closes it. The masked
        // value converts to bool.
        return key->modifiers() & Qt::AltModifier;
    default:
        return false;
    }
}

// The keys that open a closed drop-down, as on a combo box (besides Space,
// which presses the field).
bool OpensDropDown(const QKeyEvent* key)
{
    // The keypad flag is masked out, so Alt with an arrow on the numeric keypad counts the same as
    // the main arrow keys.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_F4:
        return modifiers == Qt::NoModifier;
    case Qt::Key_Up:
    case Qt::Key_Down:
        return modifiers == Qt::AltModifier;
    default:
        return false;
    }
}

} // namespace

QRect DropDownGeometry(const QRect& field, QSize wanted, int minHeight, const QRect& screen)
{
    // Width and height are first cut to the screen, so the clamps below always get ordered bounds:
    // std::clamp needs lo <= hi.
    const int w = std::min(wanted.width(), screen.width());
    int h = std::min(wanted.height(), screen.height());
    // QRect's bottom() is top + height - 1, hence the +1. Example: a screen of 0..767 and a field
    // of 700..720 give roomBelow 47 and roomAbove 700. A wanted height of 300 then goes above the
    // field, at y = 400.
    const int roomBelow = screen.bottom() + 1 - (field.bottom() + 1);
    const int roomAbove = field.top() - screen.top();
    int y = field.bottom() + 1;
    if (h <= roomBelow) {
        // Below the field.
    } else if (h <= roomAbove) {
        y = field.top() - h;
    } else if (roomBelow >= roomAbove) {
        // Neither side fits, so the list is cut to the larger room, but never below minHeight. At
        // that minimum the clamp below may push it over the field.
        h = std::min(std::max(roomBelow, minHeight), screen.height());
    } else {
        h = std::min(std::max(roomAbove, minHeight), screen.height());
        y = field.top() - h;
    }
    y = std::clamp(y, screen.top(), screen.bottom() + 1 - h);
    const int x = std::clamp(field.left(), screen.left(), screen.right() + 1 - w);
    return QRect(x, y, w, h);
}

// The Qt::Popup flag makes the frame a popup window. It takes the mouse while open, so it also
// receives presses outside its own rectangle.
CheckedComboDropDown::CheckedComboDropDown(QWidget* combo, QWidget* field)
    : QFrame(combo, Qt::Popup)
    , field_(field)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void CheckedComboDropDown::mousePressEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint()) && field_) {
        // A click on the field closes the list and must not open it again;
        // a click anywhere else also goes on to what was clicked.
        const QPoint onField = field_->mapFromGlobal(event->globalPosition().toPoint());
        // Qt replays a press that closes a popup to the widget under the cursor unless this
        // attribute is set. ShowDropDown clears it again before each opening.
        setAttribute(Qt::WA_NoMouseReplay, field_->rect().contains(onField));
        event->accept();
        close();
        return;
    }
    QFrame::mousePressEvent(event);
}

void CheckedComboDropDown::keyPressEvent(QKeyEvent* event)
{
    if (ClosesDropDown(event)) {
        event->accept();
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void CheckedComboDropDown::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // The keyboard goes back to the field the list was opened from.
    if (field_ && field_->isEnabled() && field_->isVisible())
        field_->setFocus(Qt::PopupFocusReason);
}

THLVcxCheckedCombo::THLVcxCheckedCombo(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // "None" is shown only until the model's first selection change calls refresh.
    edit_ = new QPushButton(QStringLiteral("None"), this);
    edit_->setStyleSheet(QStringLiteral("text-align: left; padding-left: 4px"));
    edit_->setMinimumHeight(21);
    // The field opens the list; it is never a window's default button, so
    // Return typed elsewhere in the window does not open it.
    edit_->setAutoDefault(false);
    edit_->setDefault(false);
    edit_->installEventFilter(this);
    layout->addWidget(edit_, 1);
    selectAll_ = new QToolButton(this);
    selectAll_->setText(QStringLiteral("\u2713"));
    selectAll_->setToolTip(QStringLiteral("Select All"));
    layout->addWidget(selectAll_);
    selectNone_ = new QToolButton(this);
    selectNone_->setText(QStringLiteral("\u2717"));
    selectNone_->setToolTip(QStringLiteral("Select None"));
    // Stays hidden until SetAllowNone(true).
    selectNone_->setVisible(false);
    layout->addWidget(selectNone_);

    // The popup is a child of the combo, so it is deleted with it. The field is passed in so that
    // focus and click handling can refer back to it.
    dropDown_ = new CheckedComboDropDown(this, edit_);
    list_ = new QListWidget(dropDown_);
    list_->setFrameShape(QFrame::NoFrame);
    // The list is as high as its rows, however few (not a scroll area's
    // usual minimum).
    list_->setMinimumSize(1, 1);
    dropDown_->layout()->addWidget(list_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->installEventFilter(this);

    connect(edit_, &QPushButton::clicked, this, [this] { ShowDropDown(); });
    connect(selectAll_, &QToolButton::clicked, this, [this] { model_.SelectAll(); });
    connect(selectNone_, &QToolButton::clicked, this, [this] { model_.SelectNone(); });
    // The model decides every toggle: the list's own check handling is off.
    connect(list_, &QListWidget::itemClicked, this,
        [this](QListWidgetItem* item) { ClickItem(list_->row(item), QApplication::keyboardModifiers()); });

    // The parts are named after the combo, so tests find them by name.
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        list_->setObjectName(name + QStringLiteral("List"));
        dropDown_->setObjectName(name + QStringLiteral("DropDown"));
        edit_->setObjectName(name + QStringLiteral("Edit"));
        selectAll_->setObjectName(name + QStringLiteral("SelectAll"));
        selectNone_->setObjectName(name + QStringLiteral("SelectNone"));
    });
    // Both callbacks capture this. A rebuild resets every row to unchecked, and only a selection
    // change redraws the marks and notifies listeners.
    model_.OnItemsChanged = [this] { rebuildList(); };
    model_.OnSelectChange = [this] {
        refresh();
        emit SelectChange();
    };
}

THLVcxCheckedCombo::~THLVcxCheckedCombo()
{
    // The callbacks are emptied so that nothing the model does while the combo is torn down
    // reaches a half-destroyed widget.
    model_.OnItemsChanged = {};
    model_.OnSelectChange = {};
}

bool THLVcxCheckedCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        if (OpensDropDown(static_cast<QKeyEvent*>(event))) {
            // An open key is swallowed even when the list is already open, so the button never
            // sees it.
            if (!DroppedDown())
                ShowDropDown();
            return true;
        }
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Space toggles through the model's click rules and is consumed, so the list widget's own
        // Space handling never runs.
        if (key->key() == Qt::Key_Space && list_->currentRow() >= 0) {
            ClickItem(list_->currentRow(), key->modifiers());
            return true;
        }
        // The list has the focus while it is open, so it sees these keys first. They are handled
        // here before the list can use Return or the arrows itself.
        if (ClosesDropDown(key)) {
            CloseDropDown();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void THLVcxCheckedCombo::SetAllowNone(bool value)
{
    model_.SetAllowNone(value);
    selectNone_->setVisible(value);
}

QString THLVcxCheckedCombo::Text() const
{
    return edit_->text();
}

void THLVcxCheckedCombo::ClickItem(int index, Qt::KeyboardModifiers modifiers)
{
    model_.ClickCheck(index, modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier);
}

void THLVcxCheckedCombo::ShowDropDown()
{
    // At least one row high, so an empty list still shows a strip. Example: 5 items of 18 px with
    // a 1 px frame give 5 * 18 + 2 = 92 px.
    const int rows = std::clamp(model_.ItemCount(), 1, MaxDropDownRows);
    // With no rows, sizeHintForRow gives no positive height, so the font's height plus 2 is used
    // instead.
    const int rowHeight = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : fontMetrics().height() + 2;
    const int frame = 2 * dropDown_->frameWidth();
    const int h = rows * rowHeight + frame;
    // At least as wide as the combo and 120 px, widened to fit the longest item plus a vertical
    // scroll bar and the frame.
    int w = std::max(width(), 120);
    if (list_->count() > 0)
        w = std::max(w, list_->sizeHintForColumn(0) + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + frame);

    const QRect field(mapToGlobal(QPoint(0, 0)), size());
    // The smallest height is one row plus the frame.
    const QRect place = DropDownGeometry(field, QSize(w, h), rowHeight + frame, screen()->availableGeometry());
    dropDown_->setAttribute(Qt::WA_NoMouseReplay, false);
    dropDown_->setGeometry(place);
    // A current row is needed for Space to have something to toggle.
    if (list_->currentRow() < 0 && list_->count() > 0)
        list_->setCurrentRow(0);
    dropDown_->show();
    list_->setFocus(Qt::PopupFocusReason);
}

void THLVcxCheckedCombo::CloseDropDown()
{
    dropDown_->close();
}

bool THLVcxCheckedCombo::DroppedDown() const
{
    return dropDown_->isVisible();
}

void THLVcxCheckedCombo::rebuildList()
{
    list_->clear();
    for (int i = 0; i < model_.ItemCount(); ++i) {
        auto* item = new QListWidgetItem(model_.ItemText(i), list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

void THLVcxCheckedCombo::refresh()
{
    // A change in the item count means the rows are stale, so they are rebuilt before the marks
    // are copied from the model.
    if (list_->count() != model_.ItemCount())
        rebuildList();
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(model_.IsItemChecked(i) ? Qt::Checked : Qt::Unchecked);
    edit_->setText(model_.DisplayText());
}

} // namespace orvane
