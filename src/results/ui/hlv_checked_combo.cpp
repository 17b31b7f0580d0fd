#include "results/ui/hlv_checked_combo.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace orvane {

THLVcxCheckedCombo::THLVcxCheckedCombo(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    edit_ = new QPushButton(QStringLiteral("None"), this);
    edit_->setStyleSheet(QStringLiteral("text-align: left; padding-left: 4px"));
    edit_->setMinimumHeight(21);
    layout->addWidget(edit_, 1);
    selectAll_ = new QToolButton(this);
    selectAll_->setText(QStringLiteral("\u2713"));
    selectAll_->setToolTip(QStringLiteral("Select All"));
    layout->addWidget(selectAll_);
    selectNone_ = new QToolButton(this);
    selectNone_->setText(QStringLiteral("\u2717"));
    selectNone_->setToolTip(QStringLiteral("Select None"));
    selectNone_->setVisible(false);
    layout->addWidget(selectNone_);

    list_ = new QListWidget(this);
    list_->setWindowFlags(Qt::Popup);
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
        edit_->setObjectName(name + QStringLiteral("Edit"));
        selectAll_->setObjectName(name + QStringLiteral("SelectAll"));
        selectNone_->setObjectName(name + QStringLiteral("SelectNone"));
    });
    model_.OnItemsChanged = [this] { rebuildList(); };
    model_.OnSelectChange = [this] {
        refresh();
        emit SelectChange();
    };
}

THLVcxCheckedCombo::~THLVcxCheckedCombo()
{
    model_.OnItemsChanged = {};
    model_.OnSelectChange = {};
}

bool THLVcxCheckedCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && list_->currentRow() >= 0) {
            ClickItem(list_->currentRow(), key->modifiers());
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
    const int rows = std::min(model_.ItemCount(), 200);
    const int rowHeight = list_->sizeHintForRow(0) > 0 ? list_->sizeHintForRow(0) : fontMetrics().height() + 2;
    list_->resize(std::max(width(), 120), std::min(rows, 20) * rowHeight + 2 * list_->frameWidth() + 2);
    list_->move(mapToGlobal(QPoint(0, height())));
    list_->show();
    list_->setFocus();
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
    if (list_->count() != model_.ItemCount())
        rebuildList();
    for (int i = 0; i < list_->count(); ++i)
        list_->item(i)->setCheckState(model_.IsItemChecked(i) ? Qt::Checked : Qt::Unchecked);
    edit_->setText(model_.DisplayText());
}

} // namespace orvane
