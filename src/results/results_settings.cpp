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

} // namespace orvane
