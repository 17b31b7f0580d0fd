#pragma once
// The discovery responder program (tools/meet-responder) for the tests that
// locate servers: started on 127.0.0.1 and a free port, killed with the
// object. A test program that uses it names the program's file in
// MEET_RESPONDER. A port where nothing answers: ClosedPort (closed_port.h).
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>

#ifndef MEET_RESPONDER
#error "MEET_RESPONDER must name the meet-responder program"
#endif

namespace orvane::test {

class Responder {
public:
    // `args` choose what it answers (--name, --address).
    explicit Responder(const QStringList& args)
    {
        process_.setProgram(QStringLiteral(MEET_RESPONDER));
        process_.setArguments(args
            + QStringList {
                QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")});
        process_.start();
        if (!process_.waitForStarted() || !process_.waitForReadyRead(30000))
            return;
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        port_ = line.section(QLatin1Char(':'), -1).toUShort();
    }
    Responder(const QString& name, const QString& address)
        : Responder(QStringList {QStringLiteral("--name"), name, QStringLiteral("--address"), address})
    {
    }
    ~Responder()
    {
        process_.kill();
        process_.waitForFinished();
    }
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    // The port it listens on; 0 when it did not start.
    quint16 Port() const { return port_; }

private:
    QProcess process_;
    quint16 port_ = 0;
};

} // namespace orvane::test
