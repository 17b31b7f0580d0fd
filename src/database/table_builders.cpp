/*
 * Builds TableBuilders, which pairs each of the 38 table names with the function that builds its
 * dictionary, and FindTable, which looks up an entry by name. Following the header's rule, an
 * entry comes after every table its target-required references point to: Gymnasts follows Gyms,
 * Events, Meets and Levels.
 */
#include "database/table_builders.h"

namespace orvane {

// Writes the name once for both parts: ORVANE_TABLE(Gyms) becomes TableInfo{QLatin1String("Gyms"),
// BuildGymsDictionary}, with # making the text and ## building the function name.
#define ORVANE_TABLE(name)                                                                                             \
    TableInfo                                                                                                          \
    {                                                                                                                  \
        QLatin1String(#name), Build##name##Dictionary                                                                  \
    }

// A list shorter than TableCount still compiles, and the missing entries get null builders, so a
// new table needs both TableCount raised and its entry added here.
const std::array<TableInfo, TableCount> TableBuilders = {
    ORVANE_TABLE(Category),
    ORVANE_TABLE(Countries),
    ORVANE_TABLE(DBVersion),
    ORVANE_TABLE(EmailTemplates),
    ORVANE_TABLE(Events),
    ORVANE_TABLE(Gyms),
    ORVANE_TABLE(Coaches),
    ORVANE_TABLE(Host),
    ORVANE_TABLE(JudgeDuties),
    ORVANE_TABLE(Judges),
    ORVANE_TABLE(Labels),
    ORVANE_TABLE(LabelSetup),
    ORVANE_TABLE(Levels),
    ORVANE_TABLE(JNBonus),
    ORVANE_TABLE(DefAges),
    ORVANE_TABLE(DBonus),
    ORVANE_TABLE(Meets),
    ORVANE_TABLE(Gymnasts),
    ORVANE_TABLE(CoachAttend),
    ORVANE_TABLE(Budgets),
    ORVANE_TABLE(Attend),
    ORVANE_TABLE(AgeGrp),
    ORVANE_TABLE(AgeDate),
    ORVANE_TABLE(NextID),
    ORVANE_TABLE(PartAwrd),
    ORVANE_TABLE(Renumber),
    ORVANE_TABLE(ReportQueue),
    ORVANE_TABLE(Roster),
    ORVANE_TABLE(Rotations),
    ORVANE_TABLE(ScoreApps),
    ORVANE_TABLE(ScoreQueue),
    ORVANE_TABLE(QueueDone),
    ORVANE_TABLE(SessAgeGrp),
    ORVANE_TABLE(Sessions),
    ORVANE_TABLE(JudgePanels),
    ORVANE_TABLE(States),
    ORVANE_TABLE(Transact),
    ORVANE_TABLE(Triggers),
};

#undef ORVANE_TABLE

const TableInfo* FindTable(const QString& tableName)
{
    // A linear scan of 38 entries. The first match is returned, and no two names differ only in
    // case.
    for (const TableInfo& t : TableBuilders) {
        if (tableName.compare(t.TableName, Qt::CaseInsensitive) == 0)
            return &t;
    }
    // Also returned for an empty name.
    return nullptr;
}

} // namespace orvane
