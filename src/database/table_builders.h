#pragma once
// The 38 tables of the meet database: one builder per table, each returning a
// new, independent, validated dictionary (a builder that fails throws and
// leaves nothing behind), and TableBuilders, which pairs every table name with
// its builder. Every table comes after the tables that its "target required"
// references point to. A builder given a probe makes its dictionary with it,
// so that a test can watch or fail the build; the program passes none.
#include "database/dictionary.h"

#include <QLatin1String>
#include <array>

namespace orvane {

using BuildProcType = DataDictionary (*)(DictionaryProbe* probe);

struct TableInfo {
    QLatin1String TableName;
    BuildProcType BuildProc;
};

inline constexpr std::size_t TableCount = 38;

extern const std::array<TableInfo, TableCount> TableBuilders;

// The entry of `tableName` (matched without regard to case); null when none.
const TableInfo* FindTable(const QString& tableName);

// Score queue, meets, sessions, events, rotations, host and version.
DataDictionary BuildScoreQueueDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildQueueDoneDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildScoreAppsDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildMeetsDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildSessionsDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildEventsDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildRotationsDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildHostDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildDBVersionDictionary(DictionaryProbe* probe = nullptr);

// Competitors, clubs, levels and age divisions.
DataDictionary BuildGymnastsDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildGymsDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildLevelsDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildAgeGrpDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildSessAgeGrpDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildAgeDateDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildAttendDictionary(DictionaryProbe* probe = nullptr);

// Judging, scoring rules and entries.
DataDictionary BuildJudgesDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildJudgeDutiesDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildJudgePanelsDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildDBonusDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildJNBonusDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildDefAgesDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildPartAwrdDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildRosterDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildRenumberDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildNextIDDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildTriggersDictionary(DictionaryProbe* probe = nullptr);

// Meet office.
DataDictionary BuildCoachesDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildCoachAttendDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildBudgetsDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildCategoryDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildTransactDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildCountriesDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildStatesDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildEmailTemplatesDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildLabelsDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildLabelSetupDictionary(DictionaryProbe* probe = nullptr);
DataDictionary BuildReportQueueDictionary(DictionaryProbe* probe = nullptr);

} // namespace orvane
