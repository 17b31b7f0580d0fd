#pragma once
// What every main window under test is given: its now-up feeds listen on
// 127.0.0.1 on free ports (never the program's fixed ones), and its
// connection procedure reaches the throwaway MariaDB.
#include "app/ov_main.h"
#include "database/server_connection.h"
#include "database/meet_client.h"
#include "support/testdb.h"

#include <QHostAddress>

namespace orvane::test {

inline void UseTestFeeds(MainWindowOptions& options)
{
    options.feeds.bindAddress = QHostAddress(QHostAddress::LocalHost);
    options.feeds.xmlPort = 0;
    options.feeds.textPort = 0;
}

// The meet server settings for the throwaway server, its account from its
// option file.
inline MeetServerSettings TestDbServerSettings()
{
    MeetServerSettings settings = MeetServerSettings::Defaults();
    settings.port = testDb().port;
    settings.optionFile = testDb().optionFile;
    return settings;
}

// A connection link owns its UI; this one hands every call on to the
// test's own, which outlives the link.
class ForwardingUi : public ServerConnectionUi {
public:
    explicit ForwardingUi(ServerConnectionUi& ui)
        : ui_(ui)
    {
    }
    int ShowTaskDialog(const TaskDialogContent& c) override { return ui_.ShowTaskDialog(c); }
    bool RunManageServers(RegistryIniFile& r, QString* n) override { return ui_.RunManageServers(r, n); }
    void SetCaption(const QString& c) override { ui_.SetCaption(c); }
    void ShowException(const QString& m) override { ui_.ShowException(m); }
    void ShowErrorMessage(const QString& c, const QString& t) override { ui_.ShowErrorMessage(c, t); }
    void RestartProgram(const QStringList& a) override { ui_.RestartProgram(a); }

private:
    ServerConnectionUi& ui_;
};

} // namespace orvane::test
