#include "display/ui/output_status_window.h"

#include "display/output_status.h"
#include "platform/codepage.h"
#include "platform/ui/screen_centre.h"

#include <QApplication>
#include <QGroupBox>
#include <QTimer>

namespace orvane {

QPointer<TfrmOutputStatus> frmOutputStatus;

namespace {

QColor ColourOf(StatusColour colour)
{
    switch (colour) {
    case StatusColour::Lime:
        return QColor(0, 255, 0);
    case StatusColour::Yellow:
        return QColor(255, 255, 0);
    case StatusColour::Red:
        return QColor(255, 0, 0);
    case StatusColour::White:
        break;
    }
    return QColor(255, 255, 255);
}

void ApplyLook(QLabel* label, const StatusLook& look)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ColourOf(look.colour));
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(look.bold);
    font.setUnderline(look.underlined);
    label->setFont(font);
}

// Places a label at (left, top) of its box: a left-justified label grows to
// the right with its text; a right-justified one keeps its right edge where
// the design placed it, wide enough for the whole field.
void Place(QLabel* label, int left, int top, int widthInChars, bool right)
{
    const QFontMetrics metrics(label->font());
    const int width = metrics.horizontalAdvance(QString(widthInChars, QLatin1Char('0')));
    label->setGeometry(left, top, width, metrics.height());
    label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

} // namespace

TfrmOutputStatus::TfrmOutputStatus(QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmOutputStatus"));
    setWindowTitle(QStringLiteral("Output Status"));
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(StatusWindowWidth, StatusWindowHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);

    std::vector<QGroupBox*> boxes;
    for (const StatusBox& b : StatusBoxes()) {
        auto* box = new QGroupBox(b.caption, this);
        box->setObjectName(b.name);
        box->setGeometry(b.left, b.top, b.width, b.height);
        boxes.push_back(box);
    }
    for (const StatusCaption& c : StatusCaptions()) {
        auto* label = new QLabel(c.text, boxes[c.box]);
        ApplyLook(label, c.look);
        label->move(c.left, c.top);
        label->adjustSize();
    }
    for (const StatusField& f : StatusFields()) {
        auto* label = new QLabel(StatusPlaceholder(f), boxes[f.box]);
        label->setObjectName(f.name);
        label->setTextFormat(Qt::PlainText);
        ApplyLook(label, f.look);
        Place(label, f.left, f.top, f.field.width, f.look.right);
        if (!f.look.right)
            label->adjustSize();
        labels_.emplace_back(&f, label);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(StatusRefreshMs);
    connect(Timer1, &QTimer::timeout, this, &TfrmOutputStatus::Timer1Timer);
    Timer1->start();
    CentreOnScreen(this);
}

void TfrmOutputStatus::Timer1Timer()
{
    if (isVisible())
        RefreshStatus();
}

void TfrmOutputStatus::RefreshStatus()
{
    for (const auto& [field, label] : labels_) {
        label->setText(FromWin1252(StatusText(*field)));
        if (!field->look.right)
            label->adjustSize();
    }
}

TfrmOutputStatus* ShowOutputStatus()
{
    if (!frmOutputStatus) {
        frmOutputStatus = new TfrmOutputStatus;
        TfrmOutputStatus* window = frmOutputStatus;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window] { window->deleteLater(); });
    }
    TfrmOutputStatus* window = frmOutputStatus;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace orvane
