// The main window's NCAA rotation and its "Clear Events" / "Show Sample"
// buttons: the controls and their binding to the core.
#include "app/ov_main.h"
#include "display/clear_sample.h"
#include "platform/slot_guard.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

QWidget* TfrmOVMain::buildDisplayTestGroup()
{
    auto* group = new QGroupBox(QStringLiteral("Display"));
    group->setObjectName(QStringLiteral("dxRibbonGroupDisplay"));
    auto* layout = new QVBoxLayout(group);
    btnClear = new QPushButton(QStringLiteral("Clear Events"));
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnShowTest = new QPushButton(QStringLiteral("Show Sample"));
    btnShowTest->setObjectName(QStringLiteral("btnShowTest"));
    chkEventTest = new QCheckBox(QStringLiteral("Event Display Test Mode"));
    chkEventTest->setObjectName(QStringLiteral("chkEventTest"));
    layout->addWidget(btnClear);
    layout->addWidget(btnShowTest);
    layout->addWidget(chkEventTest);
    return group;
}

void TfrmOVMain::bindNcaaAndSample()
{
    ConnectGuarded(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    ConnectGuarded(btnShowTest, &QPushButton::clicked, this, [this] { btnShowTestClick(); });
    ConnectGuarded(Timer4, &QTimer::timeout, this, [this] { Timer4Timer(); });
    // Start in NCAA mode lists the teams once; the rotation timer reads the
    // rest afresh on every tick.
    scoring_->hooks.startNcaa = [this] { ncaa_->Start(); };
}

void TfrmOVMain::btnClearClick()
{
    syncGenerator();
    if (const auto status = ClearDisplay(display_))
        lblStatus->setText(*status);
}

void TfrmOVMain::btnShowTestClick()
{
    syncGenerator();
    if (const auto status = ShowSample(display_, chkEventTest->isChecked(), chkNCAA->isChecked()))
        lblStatus->setText(*status);
}

void TfrmOVMain::Timer4Timer()
{
    ncaa_->Timer4Timer();
}

} // namespace orvane
