// Draws the program's own pictures as PNG files into the folder given:
//   orvane-<n>.png       the program icon (a score board) at 16 .. 256 px
//   server-48.png        the header picture of "Manage Servers"
//   locate-server-48.png the header picture of "Locate Server"
//   setup-32.png         the header picture of "Setup"
//   help-16.png, help-32.png  the glyph of the "Help" buttons
// Every picture is drawn on a 64 x 64 grid and scaled, so each size is drawn
// afresh rather than shrunk from a large image.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using Drawing = std::function<void(QPainter&)>;

bool Save(const QString& folder, const QString& name, int size, const Drawing& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 64.0, size / 64.0);
    draw(p);
    p.end();
    const QString path = QDir(folder).filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "draw-images: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// A score board: a dark frame, a lime title bar, a yellow score and a row of
// lamps.
void Board(QPainter& p)
{
    QLinearGradient frame(0, 2, 0, 62);
    frame.setColorAt(0, QColor(0x2b, 0x3a, 0x55));
    frame.setColorAt(1, QColor(0x12, 0x1a, 0x2b));
    p.setPen(QPen(QColor(0x0b, 0x10, 0x1c), 1.5));
    p.setBrush(frame);
    p.drawRoundedRect(QRectF(3, 5, 58, 54), 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x05, 0x07, 0x0c));
    p.drawRoundedRect(QRectF(8, 10, 48, 44), 4, 4);
    p.setBrush(QColor(0x3c, 0xe0, 0x3c));
    p.drawRoundedRect(QRectF(12, 14, 40, 7), 2, 2);
    // "9.9" as lamp segments, readable down to 16 px.
    p.setBrush(QColor(0xff, 0xd4, 0x1e));
    const auto digitNine = [&p](double x) {
        p.drawRect(QRectF(x, 25, 12, 3)); // top
        p.drawRect(QRectF(x, 25, 3, 12)); // upper left
        p.drawRect(QRectF(x + 9, 25, 3, 24)); // right
        p.drawRect(QRectF(x, 35, 12, 3)); // middle
        p.drawRect(QRectF(x, 46, 12, 3)); // bottom
    };
    digitNine(13);
    p.drawRect(QRectF(29.5, 46, 4, 3)); // the point
    digitNine(38);
}

// A server: a cabinet with three drawers and their lamps.
void Server(QPainter& p, double x, double y, double w, double h)
{
    QLinearGradient body(x, 0, x + w, 0);
    body.setColorAt(0, QColor(0x6d, 0x7b, 0x8f));
    body.setColorAt(0.5, QColor(0xb9, 0xc4, 0xd2));
    body.setColorAt(1, QColor(0x59, 0x65, 0x77));
    p.setPen(QPen(QColor(0x2c, 0x34, 0x40), 1.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(x, y, w, h), 3, 3);
    const double drawer = (h - 8) / 3;
    for (int i = 0; i < 3; ++i) {
        const double top = y + 4 + i * drawer;
        p.setPen(QPen(QColor(0x2c, 0x34, 0x40), 1));
        p.setBrush(QColor(0x3a, 0x44, 0x52));
        p.drawRoundedRect(QRectF(x + 4, top + 1, w - 8, drawer - 2), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(i == 0 ? QColor(0x3c, 0xe0, 0x3c) : QColor(0xff, 0xb0, 0x1e));
        p.drawEllipse(QPointF(x + w - 9, top + drawer / 2), 2, 2);
        p.setBrush(QColor(0x9a, 0xa6, 0xb6));
        p.drawRect(QRectF(x + 8, top + drawer / 2 - 1, w - 22, 2));
    }
}

// The network: a cable from the server to a small globe of lines.
void Network(QPainter& p)
{
    p.setPen(QPen(QColor(0x1f, 0x5f, 0xbf), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(32, 56), QPointF(32, 61));
    p.drawLine(QPointF(10, 61), QPointF(54, 61));
}

void ManageServers(QPainter& p)
{
    Server(p, 16, 3, 32, 52);
    Network(p);
}

void LocateServer(QPainter& p)
{
    Server(p, 6, 3, 32, 52);
    Network(p);
    // A magnifying glass over the corner.
    p.setPen(QPen(QColor(0x30, 0x22, 0x10), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(50, 50), QPointF(60, 60));
    p.setPen(QPen(QColor(0x23, 0x2b, 0x36), 3.5));
    p.setBrush(QColor(0xcf, 0xe8, 0xff, 200));
    p.drawEllipse(QPointF(42, 42), 11, 11);
    p.setPen(QPen(QColor(255, 255, 255, 220), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(35, 35, 14, 14), 100 * 16, 70 * 16);
}

// A gear in front of a small board.
void Setup(QPainter& p)
{
    p.save();
    p.scale(0.62, 0.62);
    Board(p);
    p.restore();
    QPainterPath gear;
    const QPointF c(42, 42);
    constexpr int Teeth = 8;
    for (int i = 0; i < Teeth * 2; ++i) {
        const double r = i % 2 ? 15.0 : 20.0;
        const double a0 = (i - 0.5) * M_PI / Teeth;
        const double a1 = (i + 0.5) * M_PI / Teeth;
        const QPointF p0(c.x() + r * std::cos(a0), c.y() + r * std::sin(a0));
        const QPointF p1(c.x() + r * std::cos(a1), c.y() + r * std::sin(a1));
        if (i == 0)
            gear.moveTo(p0);
        else
            gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    gear.addEllipse(c, 6, 6);
    gear.setFillRule(Qt::OddEvenFill);
    QLinearGradient metal(22, 22, 62, 62);
    metal.setColorAt(0, QColor(0xd7, 0xde, 0xe8));
    metal.setColorAt(1, QColor(0x6d, 0x7b, 0x8f));
    p.setPen(QPen(QColor(0x2c, 0x34, 0x40), 2));
    p.setBrush(metal);
    p.drawPath(gear);
}

// A blue disc with a white question mark.
void Help(QPainter& p)
{
    QRadialGradient disc(QPointF(26, 22), 34);
    disc.setColorAt(0, QColor(0x5a, 0x9c, 0xf0));
    disc.setColorAt(1, QColor(0x16, 0x4f, 0xb0));
    p.setPen(QPen(QColor(0x0e, 0x35, 0x78), 3));
    p.setBrush(disc);
    p.drawEllipse(QPointF(32, 32), 28, 28);
    QPainterPath mark;
    mark.moveTo(22, 24);
    mark.cubicTo(22, 12, 42, 11, 42, 23);
    mark.cubicTo(42, 31, 32, 31, 32, 40);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(mark);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 50), 4.5, 4.5);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-images FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        ok &= Save(folder, QStringLiteral("orvane-%1.png").arg(size), size, Board);
    ok &= Save(folder, QStringLiteral("server-48.png"), 48, ManageServers);
    ok &= Save(folder, QStringLiteral("locate-server-48.png"), 48, LocateServer);
    ok &= Save(folder, QStringLiteral("setup-32.png"), 32, Setup);
    ok &= Save(folder, QStringLiteral("help-16.png"), 16, Help);
    ok &= Save(folder, QStringLiteral("help-32.png"), 32, Help);
    return ok ? 0 : 1;
}
