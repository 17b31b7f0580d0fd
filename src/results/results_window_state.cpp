/*
 * Writes the results window's queue and cycle settings into the restart section of the registry
 * file and reads them back. Load returns nothing when the section is absent. Save writes the line
 * count first and then the lines numbered from 1, which is the numbering Load walks.
 */
#include "results/results_window_state.h"

#include "platform/registry_ini.h"

namespace orvane {

void ResultsWindowState::Save(RegistryIniFile& registry) const
{
    namespace k = restart_results_keys;
    RegistryIniFile::UpdateScope once(registry);
    registry.Write(k::Count, int(queue.size()));
    for (qsizetype i = 0; i < queue.size(); ++i)
        registry.Write(k::Line, queue[i], {.first = int(i + 1)});
    registry.Write(k::Cycling, cycling);
    registry.Write(k::Interval, intervalSeconds);
    registry.Write(k::LeaderLines, leaderLines);
    registry.Write(k::NameFormat, nameFormat);
}

std::optional<ResultsWindowState> ResultsWindowState::Load(const RegistryIniFile& registry)
{
    namespace k = restart_results_keys;
    const RegistryIniFile::ReadScope once(registry);
    if (!registry.Exists(setting_catalogue::RestartResults))
        return std::nullopt;
    ResultsWindowState s;
    const int count = registry.Read(k::Count);
    // The loop runs up to the stored Count value; a count of 0 or below reads no lines, and the
    // queue stays empty.
    for (int i = 1; i <= count; ++i) {
        // A line that is not there is skipped rather than shown as an empty
        // screen.
        if (registry.Exists(k::Line, {.first = i}))
            s.queue << registry.Read(k::Line, {.first = i});
    }
    // These four values are read only after the queue, and each one is taken as Read returns it.
    s.cycling = registry.Read(k::Cycling);
    s.intervalSeconds = registry.Read(k::Interval);
    s.leaderLines = registry.Read(k::LeaderLines);
    s.nameFormat = registry.Read(k::NameFormat);
    return s;
}

} // namespace orvane
