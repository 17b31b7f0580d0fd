#pragma once
// What every main window under test is given: its now-up feeds listen on
// 127.0.0.1 on free ports (never the program's fixed ones), and its
// connection procedure reaches the throwaway MariaDB.
#include "app/ov_main.h"
#include "platform/meet_client.h"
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

} // namespace orvane::test
