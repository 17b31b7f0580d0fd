/*
 * Loads the four team settings of the Custom section from the registry file in one call, and
 * writes each one separately as its control changes. Edit texts are turned into integers before
 * they are written.
 */
#include "results/results_settings.h"

#include "platform/registry_ini.h"

namespace orvane {

namespace {

int EditInteger(const QString& text)
{
    bool ok = false;
    // The trimmed text must parse as a whole integer. For example, " 4 " gives 4, while "3a" or ""
    // gives 0.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

ResultsCustomSettings ResultsCustomSettings::Load(const RegistryIniFile& registry)
{
    ResultsCustomSettings s;
    s.TeamScoresCount = registry.Read(custom_keys::TeamScoresCount);
    s.TeamScoresAA = registry.Read(custom_keys::TeamScoresAA);
    s.TeamDesignate = registry.Read(custom_keys::TeamDesignate);
    s.TeamID = registry.Read(custom_keys::TeamID);
    return s;
}

void ResultsCustomSettings::WriteTeamScoresCount(RegistryIniFile& registry, const QString& editText)
{
    registry.Write(custom_keys::TeamScoresCount, EditInteger(editText));
}

void ResultsCustomSettings::WriteTeamScoresAA(RegistryIniFile& registry, const QString& editText)
{
    registry.Write(custom_keys::TeamScoresAA, EditInteger(editText));
}

void ResultsCustomSettings::WriteTeamDesignate(RegistryIniFile& registry, int itemIndex)
{
    registry.Write(custom_keys::TeamDesignate, itemIndex);
}

void ResultsCustomSettings::WriteTeamID(RegistryIniFile& registry, int itemIndex)
{
    registry.Write(custom_keys::TeamID, itemIndex);
}

} // namespace orvane
