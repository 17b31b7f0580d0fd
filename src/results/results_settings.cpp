#include "results/results_settings.h"

#include "platform/registry_ini.h"

namespace orvane {

namespace {

int EditInteger(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A radio group index or an edit's number read back: one outside its limits
// reads as the default, without a word in the log (the window shows it).
int ReadChoice(const RegistryIniFile& registry, const options::Key& key)
{
    const int v = registry.ReadInteger(ResultsCustomSettings::Section, key.Name(), key.number);
    return v >= key.min && v <= key.max ? v : key.number;
}

} // namespace

ResultsCustomSettings ResultsCustomSettings::Load(const RegistryIniFile& registry)
{
    ResultsCustomSettings s;
    s.TeamScoresCount = ReadChoice(registry, custom_keys::TeamScoresCount);
    s.TeamScoresAA = ReadChoice(registry, custom_keys::TeamScoresAA);
    s.TeamDesignate = ReadChoice(registry, custom_keys::TeamDesignate);
    s.TeamID = ReadChoice(registry, custom_keys::TeamID);
    return s;
}

void ResultsCustomSettings::WriteTeamScoresCount(RegistryIniFile& registry, const QString& editText)
{
    registry.WriteInteger(Section, custom_keys::TeamScoresCount.Name(), EditInteger(editText));
}

void ResultsCustomSettings::WriteTeamScoresAA(RegistryIniFile& registry, const QString& editText)
{
    registry.WriteInteger(Section, custom_keys::TeamScoresAA.Name(), EditInteger(editText));
}

void ResultsCustomSettings::WriteTeamDesignate(RegistryIniFile& registry, int itemIndex)
{
    registry.WriteInteger(Section, custom_keys::TeamDesignate.Name(), itemIndex);
}

void ResultsCustomSettings::WriteTeamID(RegistryIniFile& registry, int itemIndex)
{
    registry.WriteInteger(Section, custom_keys::TeamID.Name(), itemIndex);
}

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
    if (!registry.SectionExists(section))
        return std::nullopt;
    ResultsWindowState s;
    const int count = registry.ReadInteger(section, k::Count);
    for (int i = 1; i <= count; ++i) {
        const QString name = k::Line.Name(i);
        // A line that is not there is skipped rather than shown as an empty
        // screen.
        if (registry.ValueExists(section, name))
            s.queue << registry.ReadString(section, name);
    }
    s.cycling = registry.ReadBool(section, k::Cycling.Name(), k::Cycling.DefaultBool());
    s.intervalSeconds = registry.ReadInteger(section, k::Interval);
    s.leaderLines = registry.ReadInteger(section, k::LeaderLines);
    s.nameFormat = registry.ReadInteger(section, k::NameFormat);
    return s;
}

} // namespace orvane
