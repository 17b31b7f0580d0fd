#pragma once
// The output choice the main window keeps in the section "Options" of
// Orvane.conf: one flag for each output type (named by its row in
// output_types.cpp), and what goes with the choice. A new output type's flag
// is one line here and its place in the list.
#include "platform/setting_catalogue.h"

namespace orvane::output_choice_keys {

using options::BoolKey;
using options::Key;
using options::TextKey;

inline constexpr BoolKey UseVireon {{.section = &setting_catalogue::Options, .name = "UseVireon", .number = 1}};
inline constexpr BoolKey UseBarco {{.section = &setting_catalogue::Options, .name = "UseBarco"}};
inline constexpr BoolKey UseWhiteWay {{.section = &setting_catalogue::Options, .name = "UseWhiteWay"}};
inline constexpr BoolKey UseFile {{.section = &setting_catalogue::Options, .name = "UseFile"}};
inline constexpr BoolKey UseXML {{.section = &setting_catalogue::Options, .name = "UseXML"}};
inline constexpr BoolKey UseXpression {{.section = &setting_catalogue::Options, .name = "UseXpression"}};
inline constexpr BoolKey NCAAMode {{.section = &setting_catalogue::Options, .name = "NCAAMode"}};
inline constexpr TextKey OutputFileName {{.section = &setting_catalogue::Options, .name = "OutputFileName"}};
inline constexpr BoolKey STXETX {{.section = &setting_catalogue::Options, .name = "STXETX"}};

inline constexpr std::array<const Key*, 9> All {
    &UseVireon, &UseBarco, &UseWhiteWay, &UseFile, &UseXML, &UseXpression, &NCAAMode, &OutputFileName, &STXETX};
static_assert(options::detail::AllSound(All), "a name used twice, or a default of the wrong type");

// The section's values with the setup dialog's (options::All): no name twice.
static_assert(
    [] {
        for (const Key* a : All)
            for (const Key* b : options::All)
                if (options::detail::SameName(a->name, b->name))
                    return false;
        return true;
    }(),
    "a name of the output choice is also a name of the setup dialog");

} // namespace orvane::output_choice_keys
