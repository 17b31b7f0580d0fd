/*
 * Saves and loads a results window's state (its queue of lines, cycling flag, interval, leader
 * lines and name format) in one section of a registry-style ini file. Save writes a count and then
 * lines numbered from 1, which is the layout Load reads back.
 */
#include "display/results_window_state.h"

#include "platform/registry_ini.h"

namespace orvane {

void ResultsWindowState::Save(RegistryIniFile& registry, const QString& section) const
{
    namespace k = restart_results_keys;
    RegistryIniFile::UpdateScope once(registry);
    registry.WriteInteger(section, k::Count.Name(), int(queue.size()));
    for (qsizetype i = 0; i < queue.size(); ++i)
        registry.WriteString(section, k::Line.Name(int(i + 1)), queue[i]);
    registry.WriteBool(section, k::Cycling.Name(), cycling);
    registry.WriteInteger(section, k::Interval.Name(), intervalSeconds);
    registry.WriteInteger(section, k::LeaderLines.Name(), leaderLines);
    registry.WriteInteger(section, k::NameFormat.Name(), nameFormat);
}

std::optional<ResultsWindowState> ResultsWindowState::Load(const RegistryIniFile& registry, const QString& section)
{
    namespace k = restart_results_keys;
    const RegistryIniFile::ReadScope once(registry);
    // A missing section gives nullopt, so the caller can tell a state never saved from a saved
    // empty queue.
    if (!registry.SectionExists(section))
        return std::nullopt;
    ResultsWindowState s;
    const int count = registry.ReadInteger(section, k::Count);
    // A count of zero or below reads no lines.
    for (int i = 1; i <= count; ++i) {
        const QString name = k::Line.Name(i);
        // A line that is not there is skipped rather than shown as an empty
        // screen.
        if (registry.ValueExists(section, name))
            s.queue << registry.ReadString(section, name);
    }
    // Cycling falls back to its key's default when the value is absent.
    s.cycling = registry.ReadBool(section, k::Cycling.Name(), k::Cycling.DefaultBool());
    s.intervalSeconds = registry.ReadInteger(section, k::Interval);
    s.leaderLines = registry.ReadInteger(section, k::LeaderLines);
    s.nameFormat = registry.ReadInteger(section, k::NameFormat);
    return s;
}

} // namespace orvane
