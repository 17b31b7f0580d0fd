#pragma once
// The drop-down list of check boxes over CheckedComboModel: an edit showing
// the model's one-word summary, a drop-down list whose clicks go through the
// model's click rules (Shift and Ctrl as the operator holds them), and the
// "Select All" and "Select None" buttons (the latter only while no item may
// be left checked).
#include <QWidget>

#include "results/checked_combo.h"

class QListWidget;
class QListWidgetItem;
class QToolButton;
class QPushButton;

namespace orvane {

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
    // The drop-down list (objectName: the combo's name + "List").
    QListWidget* List() const { return list_; }
    void ShowDropDown();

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
    QListWidget* list_ = nullptr;
};

} // namespace orvane
