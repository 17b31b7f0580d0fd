#pragma once
// The scan of "Locate Server": the local machine first, then the discovery
// broadcast; and the address part of a found entry.
#include "database/meet_client.h"

#include <QString>
#include <QStringList>

namespace orvane {

inline const QString LocalServerEntry = QStringLiteral("NexusDB@127.0.0.1");
inline constexpr int ServerScanTimeoutMs = 2000;

// Probes the meet server's port on 127.0.0.1 through `transport` (entry
// "NexusDB@127.0.0.1" when it answers; a transport error is ignored), then
// appends the discovery answers in the order they came, repeats kept.
QStringList ScanForServers(Transport& transport, int timeoutMs = ServerScanTimeoutMs);

// The part after the first "@" (at most 999 characters), or the whole entry
// when it has none.
QString ServerEntryAddress(const QString& entry);

} // namespace orvane
