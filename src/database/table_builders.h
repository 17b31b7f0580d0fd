#pragma once
// The 38 tables of the meet database: one builder per table, each returning a
// new, independent, validated dictionary (a builder that fails throws and
// leaves nothing behind), and TableBuilders, which pairs every table name with
// its builder. Every table comes after the tables that its "target required"
// references point to.
#include "database/dictionary.h"

#include <QLatin1String>
#include <array>

namespace orvane {

using BuildProcType = DataDictionary (*)();

struct TableInfo {
    QLatin1String TableName;
    BuildProcType BuildProc;
};

inline constexpr std::size_t TableCount = 38;

extern const std::array<TableInfo, TableCount> TableBuilders;

// The entry of `tableName` (matched without regard to case); null when none.
const TableInfo* FindTable(const QString& tableName);

// Score queue, meets, sessions, events, rotations, host and version.
DataDictionary BuildScoreQueueDictionary();
DataDictionary BuildQueueDoneDictionary();
DataDictionary BuildScoreAppsDictionary();
DataDictionary BuildMeetsDictionary();
DataDictionary BuildSessionsDictionary();
DataDictionary BuildEventsDictionary();
DataDictionary BuildRotationsDictionary();
DataDictionary BuildHostDictionary();
DataDictionary BuildDBVersionDictionary();

// Competitors, clubs, levels and age divisions.
DataDictionary BuildGymnastsDictionary();
DataDictionary BuildGymsDictionary();
DataDictionary BuildLevelsDictionary();
DataDictionary BuildAgeGrpDictionary();
DataDictionary BuildSessAgeGrpDictionary();
DataDictionary BuildAgeDateDictionary();
DataDictionary BuildAttendDictionary();

// Judging, scoring rules and entries.
DataDictionary BuildJudgesDictionary();
DataDictionary BuildJudgeDutiesDictionary();
DataDictionary BuildJudgePanelsDictionary();
DataDictionary BuildDBonusDictionary();
DataDictionary BuildJNBonusDictionary();
DataDictionary BuildDefAgesDictionary();
DataDictionary BuildPartAwrdDictionary();
DataDictionary BuildRosterDictionary();
DataDictionary BuildRenumberDictionary();
DataDictionary BuildNextIDDictionary();
DataDictionary BuildTriggersDictionary();

// Meet office.
DataDictionary BuildCoachesDictionary();
DataDictionary BuildCoachAttendDictionary();
DataDictionary BuildBudgetsDictionary();
DataDictionary BuildCategoryDictionary();
DataDictionary BuildTransactDictionary();
DataDictionary BuildCountriesDictionary();
DataDictionary BuildStatesDictionary();
DataDictionary BuildEmailTemplatesDictionary();
DataDictionary BuildLabelsDictionary();
DataDictionary BuildLabelSetupDictionary();
DataDictionary BuildReportQueueDictionary();

} // namespace orvane
