// meet-responder: answers server discovery for the meet server beside it.
//
//   meet-responder [--name NAME] [--address ADDRESS] [--port PORT] [--bind ADDRESS]
//
// NAME defaults to this machine's host name, ADDRESS to nothing (the client
// then uses the address the answer came from), PORT to the discovery port of
// the program's settings, --bind to every IPv4 address. With --port 0 a free
// port is chosen. The first line on standard output says where it listens.
#include "database/meet_client.h"
#include "platform/server_discovery.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHostInfo>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("meet-responder"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Answers meet server discovery requests."));
    parser.addHelpOption();
    const QCommandLineOption nameOption(QStringLiteral("name"), QStringLiteral("Server name to answer with."),
        QStringLiteral("name"), QHostInfo::localHostName());
    const QCommandLineOption addressOption(QStringLiteral("address"),
        QStringLiteral("Address to answer with (default: the sender's view of this machine)."),
        QStringLiteral("address"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("UDP port to listen on."),
        QStringLiteral("port"), QString::number(orvane::MeetServerSettings::LoadUser().discoveryPort));
    const QCommandLineOption bindOption(QStringLiteral("bind"), QStringLiteral("Local address to listen on."),
        QStringLiteral("address"), QStringLiteral("0.0.0.0"));
    parser.addOptions({nameOption, addressOption, portOption, bindOption});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    const QHostAddress bind(parser.value(bindOption));
    if (!portOk || port > 65535 || bind.isNull()) {
        err << "meet-responder: bad --port or --bind\n";
        return 2;
    }

    orvane::DiscoveryResponder responder(parser.value(nameOption), parser.value(addressOption));
    if (!responder.Listen(bind, quint16(port))) {
        err << "meet-responder: cannot listen: " << responder.ErrorString() << "\n";
        return 1;
    }
    out << "listening on " << bind.toString() << ":" << responder.Port() << Qt::endl;

    return app.exec();
}
