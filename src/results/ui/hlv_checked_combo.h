#pragma once
// The drop-down list of check boxes over CheckedComboModel: an edit showing
// the model's one-word summary, a drop-down list whose clicks go through the
// model's click rules (Shift and Ctrl as the operator holds them), and the
// "Select All" and "Select None" buttons (the latter only while no item may
// be left checked).
//
// The drop-down closes as a combo box's list does: a click outside it or on
// the field, Escape, or Return. Checks take effect as they are made, so every
// way of closing keeps them.
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include "results/checked_combo.h"

class QListWidget;
class QListWidgetItem;
class QToolButton;
class QPushButton;

namespace orvane {

// Where a drop-down list of the wanted size goes for a field (both in screen
// coordinates): below the field when it fits there, else above it when it
// fits there, else on the side with more room and cut to it (never lower
// than minHeight); always within the screen.
QRect DropDownGeometry(const QRect& field, QSize wanted, int minHeight, const QRect& screen);

// The drop-down window: a popup holding the list.
class CheckedComboDropDown : public QFrame {
    Q_OBJECT
public:
    CheckedComboDropDown(QWidget* combo, QWidget* field);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<QWidget> field_; // goes before the drop-down when the combo does
};

class THLVcxCheckedCombo : public QWidget {
    Q_OBJECT
public:
    explicit THLVcxCheckedCombo(QWidget* parent = nullptr);
    ~THLVcxCheckedCombo() override;

    CheckedComboModel& Model() { return model_; }
    const CheckedComboModel& Model() const { return model_; }

    void SetAllowNone(bool value);
    bool AllowNone() const { return model_.AllowNone(); }

    // The edit's text.
    QString Text() const;
    // The operator's click on item `index` of the drop-down list.
    void ClickItem(int index, Qt::KeyboardModifiers modifiers);
    // The drop-down list (objectName: the combo's name + "List") and the
    // popup window that holds it (the combo's name + "DropDown").
    QListWidget* List() const { return list_; }
    QWidget* DropDown() const { return dropDown_; }
    // Opens the drop-down under the field (above it when the screen has
    // more room there), at most MaxDropDownRows rows high and within the
    // screen.
    void ShowDropDown();
    void CloseDropDown();
    bool DroppedDown() const;
    static constexpr int MaxDropDownRows = 200;

signals:
    // After every change of the checks and after every rebuild.
    void SelectChange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void rebuildList();

    CheckedComboModel model_;
    QPushButton* edit_ = nullptr;
    QToolButton* selectAll_ = nullptr;
    QToolButton* selectNone_ = nullptr;
    CheckedComboDropDown* dropDown_ = nullptr;
    QListWidget* list_ = nullptr;
};

} // namespace orvane
