#include "display/ui/output_status_window.h"

#include "display/output_status.h"
#include "display/ui/elided_label.h"
#include "platform/codepage.h"
#include "platform/ui/screen_centre.h"

#include <QApplication>
#include <QGroupBox>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace orvane {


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
    label->setAlignment((look.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
}

// One label of a box as the layout sees it. Positions are in design pixels
// (the window's own table); widths in pixels of the font in use.
struct Item {
    QLabel* label;
    int left; // design left edge
    int right; // design right edge of a right-justified label
    int top;
    bool alignRight;
    bool elastic; // long text: takes the room up to the next label
    int width; // the widest text it must show
};

constexpr int Gap = 3; // between two labels of a line
// The closest two lines of the design come: the name and team lines of a
// now-up slot. A label is one font height tall, so the vertical scale may
// shrink only while that height still fits this pitch.
constexpr int TightestPitch = 13;
constexpr int DesignPixelSize = 11;
constexpr int SmallestPixelSize = 8;

struct VerticalFit {
    int pixelSize = DesignPixelSize;
    double scaleY = 1.0;
};

// The design font where the whole window fits `roomHeight` at its design
// pitch (or the pitch a taller font needs); otherwise the rows move closer
// together and the font shrinks until its lines fit between them. Where not
// even the smallest font fits, the design font stays and the window scrolls.
VerticalFit FitHeight(const QFont& base, int roomHeight)
{
    const auto naturalScale = [&base](int pixelSize) {
        QFont font = base;
        font.setPixelSize(pixelSize);
        return std::pair {QFontMetrics(font).height(), std::max(1.0, QFontMetrics(font).height() / 13.0)};
    };
    const VerticalFit design {DesignPixelSize, naturalScale(DesignPixelSize).second};
    if (StatusWindowHeight * design.scaleY <= roomHeight)
        return design;
    const double squeezed = double(roomHeight) / StatusWindowHeight;
    for (int size = DesignPixelSize; size >= SmallestPixelSize; --size) {
        const auto [height, natural] = naturalScale(size);
        if (StatusWindowHeight * natural <= roomHeight)
            return {size, natural};
        if (height <= TightestPitch * squeezed)
            return {size, squeezed};
    }
    return design;
}
constexpr int BoxMargin = 3; // inside a group box's border

bool SameLine(const Item& a, const Item& b)
{
    const int ha = a.label->fontMetrics().height();
    const int hb = b.label->fontMetrics().height();
    return a.top < b.top + hb && b.top < a.top + ha;
}

// The horizontal scale that keeps every label of the box clear of its
// neighbours and inside the box: the design positions times the factor.
double NeededScale(const std::vector<Item>& items, int boxWidth)
{
    double scale = 1.0;
    const auto need = [&scale](double span, double width) {
        if (span > 0)
            scale = std::max(scale, width / span);
    };
    for (const Item& a : items) {
        if (a.elastic)
            continue;
        // a's end is aEnd * scale + aExtra.
        const double aEnd = a.alignRight ? a.right : a.left;
        const double aExtra = a.alignRight ? 0 : a.width;
        need(boxWidth - BoxMargin - aEnd, aExtra);
        if (a.alignRight)
            need(a.right - BoxMargin, a.width);
        for (const Item& b : items) {
            if (&a == &b || b.left <= a.left || !SameLine(a, b))
                continue;
            // b's start is bStart * scale - bLess.
            const double bStart = b.alignRight && !b.elastic ? b.right : b.left;
            const double bLess = b.alignRight && !b.elastic ? b.width : 0;
            need(bStart - aEnd, aExtra + Gap + bLess);
        }
    }
    return scale;
}

int Scaled(int design, double scale)
{
    return static_cast<int>(std::lround(design * scale));
}

} // namespace

TfrmOutputStatus::TfrmOutputStatus(const DisplayImageBytes& image, QWidget* parent, QSize room)
    : QWidget(parent,
        Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , image_(image)
{
    setObjectName(QStringLiteral("frmOutputStatus"));
    setWindowTitle(QStringLiteral("Output Status"));
    // Closing the main window ends the program even while this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    // White on black; the scroll bars keep the desktop's colours.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    // The design font; where it is missing the font in use sizes the labels.
    // A screen too short for the design (a 1366 x 768 laptop) gets closer
    // rows and a smaller font rather than a window to scroll.
    if (room.isEmpty())
        room = ScreenRoomFor(this);
    QFont font(QStringLiteral("MS Sans Serif"));
    const VerticalFit fit = FitHeight(font, room.height());
    font.setPixelSize(fit.pixelSize);
    setFont(font);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollStatus"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setPalette(palette);
    scroll->viewport()->setAutoFillBackground(true);
    content_ = new QWidget(scroll);
    content_->setObjectName(QStringLiteral("pnlStatus"));
    content_->setPalette(palette);
    content_->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    std::vector<QGroupBox*> boxes;
    for (const StatusBox& b : StatusBoxes()) {
        auto* box = new QGroupBox(b.caption, content_);
        box->setObjectName(b.name);
        boxes.push_back(box);
    }
    std::vector<std::vector<Item>> items(boxes.size());
    for (const StatusCaption& c : StatusCaptions()) {
        auto* label = new QLabel(c.text, boxes[c.box]);
        ApplyLook(label, c.look);
        const int width = label->fontMetrics().horizontalAdvance(c.text);
        items[c.box].push_back({label, c.left, StatusDesignRight(c), c.top, c.look.right, false, width});
    }
    for (const StatusField& f : StatusFields()) {
        auto* label = new ElidedLabel(boxes[f.box]);
        label->setObjectName(f.name);
        ApplyLook(label, f.look);
        label->setText(StatusPlaceholder(f));
        const QFontMetrics metrics = label->fontMetrics();
        const int width
            = std::max(metrics.horizontalAdvance(StatusSample(f)), metrics.horizontalAdvance(StatusPlaceholder(f)));
        items[f.box].push_back({label, f.left, StatusDesignRight(f), f.top, f.look.right, StatusLongText(f), width});
        labels_.emplace_back(&f, label);
    }

    // One scale for the whole window keeps the boxes' columns in line.
    double scaleX = 1.0;
    for (std::size_t b = 0; b < boxes.size(); ++b)
        scaleX = std::max(scaleX, NeededScale(items[b], StatusBoxes()[b].width));
    const double scaleY = fit.scaleY;
    scale_ = scaleX;
    scaleY_ = scaleY;

    for (std::size_t b = 0; b < boxes.size(); ++b) {
        const StatusBox& design = StatusBoxes()[b];
        boxes[b]->setGeometry(Scaled(design.left, scaleX), Scaled(design.top, scaleY), Scaled(design.width, scaleX),
            Scaled(design.height, scaleY));
        const int boxRight = boxes[b]->width() - BoxMargin;
        for (const Item& item : items[b]) {
            const int height = item.label->fontMetrics().height();
            const int top = Scaled(item.top, scaleY);
            if (item.alignRight && !item.elastic) {
                const int right = Scaled(item.right, scaleX);
                item.label->setGeometry(right - item.width, top, item.width, height);
                continue;
            }
            const int left = Scaled(item.left, scaleX);
            int width = item.width;
            if (item.elastic) {
                // The room up to the next label of the line, or the box's edge.
                int end = boxRight;
                for (const Item& next : items[b])
                    if (next.left > item.left && SameLine(item, next))
                        end = std::min(end,
                            (next.alignRight && !next.elastic ? Scaled(next.right, scaleX) - next.width
                                                              : Scaled(next.left, scaleX))
                                - Gap);
                width = end - left;
            }
            item.label->setGeometry(left, top, width, height);
        }
    }
    content_->setFixedSize(Scaled(StatusWindowWidth, scaleX), Scaled(StatusWindowHeight, scaleY));
    scroll->setWidget(content_);

    // The whole window when the screen has room for it; otherwise as much
    // as fits, and the rest scrolls into view.
    const QSize whole = content_->size();
    if (whole.width() <= room.width() && whole.height() <= room.height()) {
        setFixedSize(whole);
    } else {
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QSize most(std::min(whole.width() + bar, room.width()), std::min(whole.height() + bar, room.height()));
        setMaximumSize(whole.width() + bar, whole.height() + bar);
        resize(most);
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
    for (const auto& [field, label] : labels_)
        label->setText(FromWin1252(StatusText(image_, *field)));
}

TfrmOutputStatus* ShowOutputStatus(QPointer<TfrmOutputStatus>& slot, const DisplayImageBytes& image)
{
    if (!slot) {
        slot = new TfrmOutputStatus(image);
        TfrmOutputStatus* window = slot;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [window] { window->deleteLater(); });
    }
    TfrmOutputStatus* window = slot;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace orvane
