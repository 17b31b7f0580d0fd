// The score queue and its consumers, meets, sessions, event groups,
// rotations, the host record and the database version.
#include "database/table_builders.h"

namespace orvane {

namespace {

using enum FieldType;
using enum Duplicates;
using enum RefAction;
using enum KeyCase;

// `<prefix>1<suffix>` to `<prefix><last><suffix>`, each of the same type.
void addNumbered(
    DataDictionary& d, const char* prefix, int first, int last, const char* suffix, FieldType type, int units)
{
    // The range runs from first to last inclusive, and nothing is added when first is greater than
    // last. Each name is prefix, then the decimal number, then suffix. For example, "Ev", 1, 6,
    // "ScoreIDs" adds Ev1ScoreIDs through Ev6ScoreIDs in that order, all with the same type and
    // units.
    for (int n = first; n <= last; ++n)
        d.addField(QLatin1String(prefix) + QString::number(n) + QLatin1String(suffix), type, units);
}

} // namespace

// DataID is AutoInc and the primary key, so the queue numbers its own rows. MeetID, EventID,
// Event, Session and DT are Required, so every row has every field of byMeetGroupEventSess.
DataDictionary BuildScoreQueueDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("DataID", AutoInc, 10);
    d.addField("MeetID", Int32, 10, Required);
    d.addField("EventID", Int32, 10, Required);
    d.addField("Event", Int16, 5, Required);
    d.addField("Session", ShortString, 3, Required);
    d.addField("DT", DateTime, 0, Required);
    d.addField("Num", Int16, 5);
    d.addField("Level", ShortString, 3);
    d.addField("Score", Single, 0);
    d.addField("Changed", Boolean, 0);
    d.addField("FName", ShortString, 20);
    d.addField("LName", ShortString, 25);
    // Adds Judge1 through Judge7 as seven Single values.
    addNumbered(d, "Judge", 1, 7, "", Single, 0);
    d.addField("Adjust", Single, 0);
    d.addField("Start", Single, 0);
    d.addField("BScore", Single, 0);
    d.addField("DBonus", Single, 0);
    d.addField("EBonus", Single, 0);

    d.addIndex(PrimaryKeyIndex, {"DataID"}, UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Meets", {"MeetID"}, AllowDups, SqlGeneratedKey);
    // Orders rows by meet, group, event and session (ignoring case), then by DT. One event's rows
    // in a session therefore read in DT order, and equal times are allowed.
    d.addIndex("byMeetGroupEventSess", {"MeetID", "EventID", "Event", {"Session", IgnoreCase}, "DT"}, AllowDups);
    d.addIndex("byDT", {"DT"}, AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);

    d.addReference({"MeetID"}, "Meets", PrimaryKeyIndex, {TargetRequired});
    // Deleting a queue row deletes its QueueDone rows through the index QueueDone defines on
    // DataID. QueueDone's own reference back here requires the queue row to exist.
    d.addReference(
        {"DataID"}, "QueueDone", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$ScoreQueue", {CascadeDelete, CascadeModify});
    d.validate();
    return d;
}

// Keyed on AppID plus DataID, so one app can hold at most one row per queue entry. DataID is Int32
// here to match ScoreQueue's AutoInc DataID, and both fields must point at existing parents.
DataDictionary BuildQueueDoneDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("AppID", Int32, 10, Required);
    d.addField("DataID", Int32, 10, Required);

    d.addIndex(PrimaryKeyIndex, {"AppID", "DataID"}, UniqueIgnoreNulls, SqlGeneratedKey);
    // ScoreQueue and ScoreApps name these two generated indexes in their references, so renaming
    // one means changing that builder as well.
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$ScoreQueue", {"DataID"}, AllowDups, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$ScoreApps", {"AppID"}, AllowDups, SqlGeneratedKey);
    d.setDefaultIndex(PrimaryKeyIndex);

    d.addReference({"DataID"}, "ScoreQueue", PrimaryKeyIndex, {TargetRequired});
    d.addReference({"AppID"}, "ScoreApps", PrimaryKeyIndex, {TargetRequired});
    d.validate();
    return d;
}

// AppID is AutoInc, so apps are numbered by the table. Deleting an app cascades to its QueueDone
// rows through QueueDone's AppID index.
DataDictionary BuildScoreAppsDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("AppID", AutoInc, 10);
    d.addField("AppName", NullString, 25);

    d.addIndex(PrimaryKeyIndex, {"AppID"}, UniqueIgnoreNulls, SqlGeneratedKey);
    d.setDefaultIndex(PrimaryKeyIndex);

    d.addReference({"AppID"}, "QueueDone", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$ScoreApps", {CascadeDelete, CascadeModify});
    d.validate();
    return d;
}

// MeetID is a Required plain Int32, not AutoInc. Def_EventID links a meet to a default event
// group, and BannerImage, LeftImage and RightImage are Blob fields of size 0.
DataDictionary BuildMeetsDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("MeetID", Int32, 10, Required);
    d.addField("Name", ShortString, 40);
    d.addField("Facility", ShortString, 40);
    d.addField("Address1", ShortString, 40);
    d.addField("Address2", ShortString, 40);
    d.addField("City", ShortString, 20);
    d.addField("State", ShortString, 2);
    d.addField("Zip", ShortString, 10);
    d.addField("Phone", ShortString, 14);
    d.addField("Fax", ShortString, 14);
    d.addField("Start_Date", Date, 0);
    d.addField("End_Date", Date, 0);
    d.addField("Director", ShortString, 40);
    d.addField("UseAgeDiv", Boolean, 0);
    d.addField("Num_Judges", Int16, 5);
    d.addField("Def_EventID", Int32, 10);
    d.addField("ProNumber", ShortString, 8);
    d.addField("Sanction", ShortString, 8);
    d.addField("MSOEventID", Int32, 10);
    d.addField("MSOMeetID", Int32, 10);
    d.addField("MSOPassword", ShortString, 10);
    d.addField("ScoreMethod", Int16, 5);
    d.addField("BannerImage", Blob, 0);
    // Adds Comp1 through Comp4 as Booleans between BannerImage and InternationalStyle.
    addNumbered(d, "Comp", 1, 4, "", Boolean, 0);
    d.addField("InternationalStyle", Boolean, 0);
    d.addField("LockRenumber", Boolean, 0);
    d.addField("GUID", ShortString, 38);
    d.addField("Email", ShortString, 80);
    d.addField("SanctionKey", ShortString, 10);
    d.addField("RTNMeetID", Int32, 10);
    d.addField("RTNPassword", ShortString, 10);
    d.addField("MeetCode", ShortString, 6);
    d.addField("NCAAMode", Boolean, 0);
    d.addField("SanctionOrg", ShortString, 6);
    d.addField("UseDBonus", Boolean, 0);
    d.addField("UseJNBonus", Boolean, 0);
    d.addField("LeftImage", Blob, 0);
    d.addField("RightImage", Blob, 0);
    d.addField("ScoreCatAPIKey", ShortString, 20);
    d.addField("ScoreCatMeetID", ShortString, 8);

    d.addIndex(PrimaryKeyIndex, {"MeetID"}, UniqueIgnoreNulls, SqlGeneratedKey);
    // Events names this index in its BlockDelete reference, so it can find the meets that use a
    // group as their default.
    d.addIndex("Def_EventID", {"Def_EventID"}, AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);

    // The next nine child tables are reached through generated indexes with CascadeModify and
    // BlockDelete. Each index name must match the one on the child: Sessions defines "#1$Meets",
    // Gymnasts is named with "#2$Meets", and ScoreQueue uses "#0$Meets".
    d.addReference({"MeetID"}, "AgeDate", "$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {CascadeModify, BlockDelete});
    d.addReference({"MeetID"}, "AgeGrp", "$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {CascadeModify, BlockDelete});
    d.addReference({"MeetID"}, "Attend", "$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {CascadeModify, BlockDelete});
    d.addReference({"MeetID"}, "Budgets", "$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {CascadeModify, BlockDelete});
    d.addReference({"MeetID"}, "CoachAttend", "$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {CascadeModify, BlockDelete});
    d.addReference({"MeetID"}, "Gymnasts", "$SQL$FOREIGNKEY$DETAIL$INDEX#2$Meets", {CascadeModify, BlockDelete});
    d.addReference({"MeetID"}, "SessAgeGrp", "$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {CascadeModify, BlockDelete});
    d.addReference({"MeetID"}, "Sessions", "$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {CascadeModify, BlockDelete});
    d.addReference({"MeetID"}, "Transact", "$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {CascadeModify, BlockDelete});
    // JudgePanels, ReportQueue and ScoreQueue use CascadeDelete instead. JudgePanels is reached
    // through its own xMeets index.
    d.addReference({"MeetID"}, "JudgePanels", "xMeets", {CascadeModify, CascadeDelete});
    d.addReference({"MeetID"}, "ReportQueue", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Meets", {CascadeModify, CascadeDelete});
    d.addReference({"MeetID"}, "ScoreQueue", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Meets", {CascadeDelete, CascadeModify});
    // Def_EventID must name an existing event group.
    d.addReference({"Def_EventID"}, "Events", PrimaryKeyIndex, {TargetRequired});
    d.validate();
    return d;
}

// Keyed on MeetID plus Session. Each session may name an event group and a rotation plan, and both
// must exist.
DataDictionary BuildSessionsDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("MeetID", Int32, 10, Required);
    d.addField("Session", ShortString, 3, Required);
    d.addField("Desc", ShortString, 20);
    d.addField("SDate", Date, 0);
    d.addField("Open_Warmup", Time, 0);
    d.addField("Timed_Warmup", Time, 0);
    d.addField("March_In", Time, 0);
    d.addField("Awards", Time, 0);
    d.addField("EventID", Int32, 10);
    d.addField("NumFlights", Int8, 3);
    d.addField("RotationID", Int32, 10);

    d.addIndex(PrimaryKeyIndex, {"MeetID", "Session"}, UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {"EventID"}, AllowDups, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {"MeetID"}, AllowDups, SqlGeneratedKey);
    // Events names the generated EventID index in its Sessions reference; this plain index shares
    // the same key.
    d.addIndex("EventID", {"EventID"}, AllowDups);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Rotations", {"RotationID"}, AllowDups, SqlGeneratedKey);
    d.setDefaultIndex(PrimaryKeyIndex);

    d.addReference({"EventID"}, "Events", PrimaryKeyIndex, {TargetRequired});
    d.addReference({"MeetID"}, "Meets", PrimaryKeyIndex, {TargetRequired});
    d.addReference({"RotationID"}, "Rotations", PrimaryKeyIndex, {TargetRequired});
    // Uses MeetID and Session together, matching JudgePanels' xSessions index, so a session's
    // panels cascade with it.
    d.addReference({"MeetID", "Session"}, "JudgePanels", "xSessions", {CascadeModify, CascadeDelete});
    d.validate();
    return d;
}

DataDictionary BuildEventsDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // The block size is set before any field is added.
    d.setBlockSize(16384);
    d.addField("EventID", Int32, 10, Required);
    d.addField("Group", ShortString, 10);
    d.addField("Level_Name", ShortString, 6);
    // Each addNumbered call finishes one family before the next starts. Event1 through Event6 come
    // before NumEvents, and Ev1ScoreIDs through Ev6ScoreIDs come before Ev1KeypadIDs.
    addNumbered(d, "Event", 1, 6, "", ShortString, 6);
    d.addField("NumEvents", Int16, 5);
    addNumbered(d, "Ev", 1, 6, "ScoreIDs", ShortString, 200);
    // KeypadIDs are NullString of 1000, while ScoreIDs and MiniIDs are ShortString of 200.
    addNumbered(d, "Ev", 1, 6, "KeypadIDs", NullString, 1000);
    d.addField("TwoScore", Int16, 5);
    d.addField("AlphaID1", ShortString, 2);
    d.addField("AlphaID2", ShortString, 2);
    d.addField("AlphaRow1", Int16, 5);
    d.addField("AlphaCol1", Int16, 5);
    d.addField("AlphaRow2", Int16, 5);
    d.addField("AlphaCol2", Int16, 5);
    d.addField("GridLayoutFile", ShortString, 80);
    d.addField("AlphaHeight1", Int16, 5);
    d.addField("AlphaWidth1", Int16, 5);
    d.addField("AlphaHeight2", Int16, 5);
    d.addField("AlphaWidth2", Int16, 5);
    d.addField("NCAAScores", Int16, 5);
    addNumbered(d, "Ev", 1, 6, "MiniIDs", ShortString, 200);
    addNumbered(d, "Ev", 1, 6, "Short", ShortString, 2);
    d.addField("HighScoreLimit", Single, 0);
    d.addField("LowScoreLimit", Single, 0);
    d.addField("AlphaIPAddress1", ShortString, 15);
    // The six Blob icons, Event1Icon through Event6Icon, are the last fields.
    addNumbered(d, "Event", 1, 6, "Icon", Blob, 0);

    d.addIndex(PrimaryKeyIndex, {"EventID"}, UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("byGroup", {{"Group", IgnoreCase}}, AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);

    // DefAges, Levels, Rotations, PartAwrd, DBonus and JNBonus get CascadeDelete. AgeDate, AgeGrp,
    // Gymnasts, SessAgeGrp, Sessions, Roster and Meets get BlockDelete.
    d.addReference({"EventID"}, "AgeDate", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {CascadeModify, BlockDelete});
    d.addReference({"EventID"}, "AgeGrp", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {CascadeModify, BlockDelete});
    d.addReference({"EventID"}, "DefAges", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {CascadeModify, CascadeDelete});
    d.addReference({"EventID"}, "Gymnasts", "$SQL$FOREIGNKEY$DETAIL$INDEX#1$Events", {CascadeModify, BlockDelete});
    d.addReference({"EventID"}, "Levels", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {CascadeModify, CascadeDelete});
    d.addReference({"EventID"}, "SessAgeGrp", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {CascadeModify, BlockDelete});
    d.addReference({"EventID"}, "Sessions", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {CascadeModify, BlockDelete});
    d.addReference({"EventID"}, "Roster", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {CascadeModify, BlockDelete});
    d.addReference({"EventID"}, "Rotations", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {CascadeModify, CascadeDelete});
    d.addReference({"EventID"}, "PartAwrd", "xEventID", {CascadeModify, CascadeDelete});
    // Meets is reached through Def_EventID rather than MeetID, so a group that is a meet's default
    // is matched here.
    d.addReference({"EventID"}, "Meets", "Def_EventID", {BlockDelete, CascadeModify});
    d.addReference({"EventID"}, "DBonus", "xEventID", {Unmarked(CascadeModify), CascadeDelete});
    d.addReference({"EventID"}, "JNBonus", "xEventID", {CascadeDelete, CascadeModify});
    d.validate();
    return d;
}

DataDictionary BuildRotationsDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // The engine numbers rotation plans from 10.
    d.setAutoIncrement(10, 1);
    // RotationID is AutoInc and the primary key; Sessions refer to it through their own
    // RotationID.
    d.addField("RotationID", AutoInc, 10);
    d.addField("EventID", Int32, 10, Required);
    d.addField("Name", ShortString, 40);
    d.addField("NumSquads", Int16, 5);
    d.addField("NumByes", Int16, 5);
    // Adds nine Squad fields, each a 9-character string, beside NumSquads and NumByes.
    addNumbered(d, "Squad", 1, 9, "", ShortString, 9);

    d.addIndex(PrimaryKeyIndex, {"RotationID"}, UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {"EventID"}, AllowDups, SqlGeneratedKey);
    d.addIndex("EventID", {"EventID"}, AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);

    d.addReference({"EventID"}, "Events", PrimaryKeyIndex, {TargetRequired});
    // Sessions that use a rotation are BlockDelete, while changed RotationIDs cascade to them.
    d.addReference(
        {"RotationID"}, "Sessions", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Rotations", {CascadeModify, BlockDelete});
    d.validate();
    return d;
}

// Only fields are defined here: no index, key, default index or reference. RenumField, RenumSort
// and RenumBreak each come in five slots.
DataDictionary BuildHostDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("Name", ShortString, 40);
    d.addField("Address1", ShortString, 40);
    d.addField("Address2", ShortString, 40);
    d.addField("City", ShortString, 20);
    d.addField("State", ShortString, 2);
    d.addField("Zip", ShortString, 10);
    d.addField("Phone", ShortString, 14);
    d.addField("Fax", ShortString, 14);
    d.addField("Director", ShortString, 40);
    d.addField("Coordinator", ShortString, 40);
    d.addField("EnableScoreboards", Boolean, 0);
    d.addField("LastMeet", Int32, 10);
    addNumbered(d, "RenumField", 1, 5, "", Int16, 5);
    addNumbered(d, "RenumSort", 1, 5, "", ShortString, 1);
    addNumbered(d, "RenumBreak", 1, 5, "", Boolean, 0);
    d.addField("RenumStart", Int16, 5);
    // Only three Goto fields follow, RenumBreak1Goto through RenumBreak3Goto.
    addNumbered(d, "RenumBreak", 1, 3, "Goto", Int16, 5);
    d.addField("RenumUseLevel", Boolean, 0);
    d.addField("ShadingLevel", Int16, 5);
    d.addField("CheckEvents", Boolean, 0);
    d.addField("TieBreak", ShortString, 1);
    addNumbered(d, "SessTime", 1, 4, "", ShortString, 12);
    d.addField("ProNumber", ShortString, 8);
    d.addField("AverageAll", Boolean, 0);
    d.addField("EmailFrom", ShortString, 40);
    d.addField("EmailName", ShortString, 40);
    d.addField("EmailSMTPServer", ShortString, 40);
    d.addField("EmailSMTPPort", Int16, 5);
    d.addField("EmailSMTPAuth", Boolean, 0);
    d.addField("EmailUserID", ShortString, 80);
    d.addField("EmailPassword", ShortString, 40);
    d.addField("EmailUseSSL", Boolean, 0);
    d.addField("LogEmail", Boolean, 0);
    d.addField("PercentChoice", Int8, 3);
    addNumbered(d, "FillTeam", 1, 3, "", Boolean, 0);
    // Team1 through Team3 have the same 3-character width as Renumber's Team1 through Team3.
    addNumbered(d, "Team", 1, 3, "", ShortString, 3);
    d.validate();
    return d;
}

// A single Word32 Version field, with no index.
DataDictionary BuildDBVersionDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("Version", Word32, 10);
    d.validate();
    return d;
}

} // namespace orvane
