// A program with the real application object: exceptions thrown from a
// timer tick and from a socket's event reach the installed handler, and the
// program goes on to end normally. A guarded slot's exception reaches the
// same handler without crossing Qt's delivery.
#include "platform/errors.h"
#include "platform/slot_guard.h"
#include "platform/ui/app_exception.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    orvane::OrvaneApplication app(argc, argv);
    int handled = 0;
    app.SetExceptionHandler([&](QObject* sender, std::exception_ptr e) {
        ++handled;
        std::printf("handled %s from %s\n", qPrintable(orvane::ExceptionText(e)),
            sender ? qPrintable(sender->objectName()) : "-");
        std::fflush(stdout);
    });

    QTimer tick;
    tick.setObjectName(QStringLiteral("Timer1"));
    tick.setSingleShot(true);
    QObject::connect(&tick, &QTimer::timeout,
        [] { throw orvane::DatabaseError(QStringLiteral("connection lost"), orvane::DatabaseError::ConnectionLost); });
    tick.start(0);

    QTimer guarded;
    guarded.setObjectName(QStringLiteral("Timer2"));
    guarded.setSingleShot(true);
    orvane::ConnectGuarded(&guarded, &QTimer::timeout, &guarded,
        [] { throw orvane::FileError(QStringLiteral("disk full"), QStringLiteral("board.txt")); });
    guarded.start(0);

    QUdpSocket receiver;
    receiver.setObjectName(QStringLiteral("udp"));
    receiver.bind(QHostAddress::LocalHost, 0);
    QObject::connect(&receiver, &QUdpSocket::readyRead, [&] {
        receiver.receiveDatagram();
        throw std::runtime_error("bad datagram");
    });
    QUdpSocket sender;
    sender.writeDatagram("x", QHostAddress::LocalHost, receiver.localPort());

    QTimer::singleShot(2000, &app, [&] { app.quit(); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (handled == 3)
            app.quit();
    });
    poll.start(10);
    const int rc = app.exec();
    std::printf("exit %d\n", rc);
    return handled == 3 ? 0 : 1;
}
