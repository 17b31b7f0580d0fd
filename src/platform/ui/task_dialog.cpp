/*
 * Builds the modal Yes/No task dialog from a TaskDialogContent: an icon, a bold enlarged
 * instruction, the content body and, when there is expanded text, a flat toggle button over a
 * hidden label that SetExpanded shows or hides. Both buttons and reject end the dialog through
 * done() with one of the three result codes, which exec() then returns. ShowTaskDialog hands the
 * content to the test hook kept in the application's UiServices when one is installed, and builds
 * the dialog only without one.
 */
#include "platform/ui/task_dialog.h"

#include "platform/ui/ui_services.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

namespace orvane {

namespace {

// None falls through to SP_CustomBase, but the constructor never asks for it because it skips the
// icon for None.
QStyle::StandardPixmap IconPixmap(TaskDialogIcon icon)
{
    switch (icon) {
    case TaskDialogIcon::Information:
        return QStyle::SP_MessageBoxInformation;
    case TaskDialogIcon::Warning:
        return QStyle::SP_MessageBoxWarning;
    case TaskDialogIcon::Error:
        return QStyle::SP_MessageBoxCritical;
    case TaskDialogIcon::Question:
        return QStyle::SP_MessageBoxQuestion;
    case TaskDialogIcon::None:
        break;
    }
    return QStyle::SP_CustomBase;
}

} // namespace

TaskDialog::TaskDialog(const TaskDialogContent& content, QWidget* parent)
    : QDialog(parent)
    , content_(content)
{
    setObjectName(QStringLiteral("TaskDialog"));
    setWindowTitle(content.title);
    setModal(true);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("lblIcon"));
    // With no icon the label is still added to the row, just without a pixmap.
    if (content.icon != TaskDialogIcon::None) {
        const QIcon i = style()->standardIcon(IconPixmap(content.icon), nullptr, this);
        icon->setPixmap(i.pixmap(32, 32));
    }
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);

    auto* texts = new QVBoxLayout;
    auto* instruction = new QLabel(content.instruction, this);
    instruction->setObjectName(QStringLiteral("lblInstruction"));
    instruction->setTextFormat(Qt::PlainText);
    instruction->setWordWrap(true);
    QFont f = instruction->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    instruction->setFont(f);
    texts->addWidget(instruction);

    // Plain text, so markup characters in the content show as written.
    auto* body = new QLabel(TaskDialogLines(content.content), this);
    body->setObjectName(QStringLiteral("lblContent"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    texts->addWidget(body);

    // The toggle and its label exist only with expanded text; otherwise both pointers stay null,
    // which SetExpanded checks.
    if (!content.expandedText.isEmpty()) {
        btnExpand_ = new QPushButton(content.collapsedControlText, this);
        btnExpand_->setObjectName(QStringLiteral("btnExpand"));
        btnExpand_->setFlat(true);
        // Not auto-default, so Enter does not go to the toggle in place of a dialog button.
        btnExpand_->setAutoDefault(false);
        connect(btnExpand_, &QPushButton::clicked, this, [this] { SetExpanded(!expanded_); });
        texts->addWidget(btnExpand_, 0, Qt::AlignLeft);
        lblExpanded_ = new QLabel(content.expandedText, this);
        lblExpanded_->setObjectName(QStringLiteral("lblExpanded"));
        lblExpanded_->setTextFormat(Qt::PlainText);
        lblExpanded_->setWordWrap(true);
        lblExpanded_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Starts hidden to match expanded_ being false.
        lblExpanded_->setVisible(false);
        texts->addWidget(lblExpanded_);
    }
    top->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* yes = new QPushButton(tr("&Yes"), this);
    yes->setObjectName(QStringLiteral("btnYes"));
    auto* no = new QPushButton(tr("&No"), this);
    no->setObjectName(QStringLiteral("btnNo"));
    // done() ends exec() with that code.
    connect(yes, &QPushButton::clicked, this, [this] { done(TaskDialogResultYes); });
    connect(no, &QPushButton::clicked, this, [this] { done(TaskDialogResultNo); });
    buttons->addWidget(yes);
    buttons->addWidget(no);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    const QMargins margins = layout->contentsMargins();
    // The strut sets the layout's minimum width; the margins are taken off so the whole window is
    // 420, e.g. margins of 11 and 11 give a strut of 398.
    layout->addStrut(420 - margins.left() - margins.right()); // at least 420 wide
    // Fixed at the size its content needs: a resizable dialog gets a
    // window manager's resize strip below its buttons, and there is nothing
    // to gain by resizing it (expanding the reason resizes it itself).
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TaskDialog::SetExpanded(bool expanded)
{
    // Without expanded text the call is ignored and expanded_ keeps its value.
    if (!lblExpanded_)
        return;
    expanded_ = expanded;
    lblExpanded_->setVisible(expanded);
    btnExpand_->setText(expanded ? content_.expandedControlText : content_.collapsedControlText);
    // With the fixed-size constraint this grows or shrinks the dialog to the shown text.
    adjustSize();
}

void TaskDialog::reject()
{
    // Escape and the window's close button come here, giving the cancel code instead of QDialog's
    // usual 0.
    done(TaskDialogResultCancel);
}

int ShowTaskDialog(QWidget* owner, const TaskDialogContent& content)
{
    // The hook's return stands as the result; no widget is made.
    if (const TaskDialogHook& hook = AppUi().taskDialogHook)
        return hook(content);
    TaskDialog dialog(content, owner);
    return dialog.exec();
}

TaskDialogHook SetTaskDialogHook(TaskDialogHook hook)
{
    return std::exchange(AppUi().taskDialogHook, std::move(hook));
}

} // namespace orvane
