#pragma once
// The results window's own settings: the "Custom" section of the family key.
// Each value is written when its control changes and read when the window
// opens; an absent or unusable value reads as its default.
#include "results/results_window_state.h"
#include "platform/setting_catalogue.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace orvane {

class RegistryIniFile;

struct ResultsCustomSettings {
    static inline const QString Section = setting_catalogue::Custom.Name();

    int TeamScoresCount = custom_keys::TeamScoresCount.number; // EditCount
    int TeamScoresAA = custom_keys::TeamScoresAA.number; // EditAA
    int TeamDesignate = custom_keys::TeamDesignate.number; // rgrpDesignate: 0 by Gym, 1 by ID, 2 by AA
    int TeamID = custom_keys::TeamID.number; // rgrpTeam: 0..2 Team1..Team3, 3 None

    static ResultsCustomSettings Load(const RegistryIniFile& registry);

    // The edits' texts as they are written: an integer, 0 when the text is
    // not a number.
    static void WriteTeamScoresCount(RegistryIniFile& registry, const QString& editText);
    static void WriteTeamScoresAA(RegistryIniFile& registry, const QString& editText);
    static void WriteTeamDesignate(RegistryIniFile& registry, int itemIndex);
    static void WriteTeamID(RegistryIniFile& registry, int itemIndex);
};


} // namespace orvane
