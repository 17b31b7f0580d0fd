/*
 * Builds the list that Locate Server shows. A probe-only activation on LocalServerEntry is listed
 * only if it does not throw TransportError. The transport is then set inactive again, and whatever
 * GetServerNames gathers within the time-out follows it.
 */
#include "database/server_scan.h"

namespace orvane {

QStringList ScanForServers(Transport& transport, int timeoutMs)
{
    QStringList found;
    transport.SetActive(false);
    transport.SetProbeOnly(true);
    transport.SetServerName(LocalServerEntry);
    try {
        transport.SetActive(true);
        found << LocalServerEntry;
    } catch (const TransportError&) {
        // No meet server on this machine: go on with the broadcast.
    }
    transport.SetActive(false);
    QStringList answers;
    transport.GetServerNames(answers, timeoutMs);
    found << answers;
    return found;
}

QString ServerEntryAddress(const QString& entry)
{
    const qsizetype at = entry.indexOf(QLatin1Char('@'));
    if (at < 0)
        return entry;
    return entry.mid(at + 1, 999);
}

} // namespace orvane
