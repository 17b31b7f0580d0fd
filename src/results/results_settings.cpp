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

// A radio group index read back: one outside the group reads as the default.
int ItemIndex(const RegistryIniFile& registry, const QString& name, int count, int defaultValue)
{
    const int v = registry.ReadInteger(ResultsCustomSettings::Section, name, defaultValue);
    return v >= 0 && v < count ? v : defaultValue;
}

// An edit holds at most `digits` digits; anything else reads as 0.
int EditValue(const RegistryIniFile& registry, const QString& name, int max)
{
    const int v = registry.ReadInteger(ResultsCustomSettings::Section, name, 0);
    return v >= 0 && v <= max ? v : 0;
}

} // namespace

ResultsCustomSettings ResultsCustomSettings::Load(const RegistryIniFile& registry)
{
    ResultsCustomSettings s;
    s.TeamScoresCount = EditValue(registry, QStringLiteral("TeamScoresCount"), 999);
    s.TeamScoresAA = EditValue(registry, QStringLiteral("TeamScoresAA"), 99);
    s.TeamDesignate = ItemIndex(registry, QStringLiteral("TeamDesignate"), 3, 0);
    s.TeamID = ItemIndex(registry, QStringLiteral("TeamID"), 4, 3);
    return s;
}

void ResultsCustomSettings::WriteTeamScoresCount(RegistryIniFile& registry, const QString& editText)
{
    registry.WriteInteger(Section, QStringLiteral("TeamScoresCount"), EditInteger(editText));
}

void ResultsCustomSettings::WriteTeamScoresAA(RegistryIniFile& registry, const QString& editText)
{
    registry.WriteInteger(Section, QStringLiteral("TeamScoresAA"), EditInteger(editText));
}

void ResultsCustomSettings::WriteTeamDesignate(RegistryIniFile& registry, int itemIndex)
{
    registry.WriteInteger(Section, QStringLiteral("TeamDesignate"), itemIndex);
}

void ResultsCustomSettings::WriteTeamID(RegistryIniFile& registry, int itemIndex)
{
    registry.WriteInteger(Section, QStringLiteral("TeamID"), itemIndex);
}

void ResultsWindowState::Save(RegistryIniFile& registry, const QString& section) const
{
    RegistryIniFile::UpdateScope once(registry);
    registry.WriteInteger(section, QStringLiteral("Count"), int(queue.size()));
    for (qsizetype i = 0; i < queue.size(); ++i)
        registry.WriteString(section, QStringLiteral("Line%1").arg(i + 1), queue[i]);
    registry.WriteBool(section, QStringLiteral("Cycling"), cycling);
    registry.WriteInteger(section, QStringLiteral("Interval"), intervalSeconds);
    registry.WriteInteger(section, QStringLiteral("LeaderLines"), leaderLines);
    registry.WriteInteger(section, QStringLiteral("NameFormat"), nameFormat);
}

std::optional<ResultsWindowState> ResultsWindowState::Load(const RegistryIniFile& registry, const QString& section)
{
    const RegistryIniFile::ReadScope once(registry);
    if (!registry.SectionExists(section))
        return std::nullopt;
    ResultsWindowState s;
    const int count = registry.ReadIntegerInRange(section, QStringLiteral("Count"), 0, 0, 100000);
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("Line%1").arg(i);
        // A line that is not there is skipped rather than shown as an empty
        // screen.
        if (registry.ValueExists(section, name))
            s.queue << registry.ReadString(section, name);
    }
    s.cycling = registry.ReadBool(section, QStringLiteral("Cycling"), false);
    s.intervalSeconds = registry.ReadIntegerInRange(section, QStringLiteral("Interval"), s.intervalSeconds, 5, 99);
    s.leaderLines = registry.ReadIntegerInRange(section, QStringLiteral("LeaderLines"), s.leaderLines, 4, 8);
    s.nameFormat = registry.ReadIntegerInRange(
        section, QStringLiteral("NameFormat"), 0, 0, 3, RegistryIniFile::OutOfRange::Default);
    return s;
}

} // namespace orvane
