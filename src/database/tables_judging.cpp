// The judging, scoring-rule and entry tables of the meet database. The
// scoring system keeps them; this program only carries their definition.
#include "database/table_builders.h"

namespace orvane {

// The judges with their addresses, disciplines and ratings; deleting a judge deletes the judge's panel places.
DataDictionary BuildJudgesDictionary(DictionaryProbe* probe)
{
    // Each builder runs in the same order: it builds the dictionary on the probe, adds fields in
    // order, adds indexes, picks the default index, adds references, then calls validate and
    // returns the dictionary by value. The third addField argument is the size given with the
    // type: 10, 5 and 3 for Int32, Int16 and Int8, a width for strings, and 0 for dates, booleans
    // and singles. In this file every field passed Required is part of a primary key or unique
    // index.
    DataDictionary d(probe);
    // JudgeID is a plain Int32 rather than AutoInc, so this table does not number judges itself.
    // JudgePanels.JudgeID has the same type and width, so the references between the two tables
    // can match.
    d.addField("JudgeID", FieldType::Int32, 10, Required);
    d.addField("Address", FieldType::ShortString, 40);
    d.addField("City", FieldType::ShortString, 20);
    d.addField("State", FieldType::ShortString, 2);
    d.addField("Zip", FieldType::ShortString, 10);
    d.addField("Phone", FieldType::ShortString, 14);
    d.addField("Fax", FieldType::ShortString, 14);
    d.addField("FirstName", FieldType::ShortString, 20);
    d.addField("LastName", FieldType::ShortString, 25);
    // Women through TNT are five discipline flags, and WRating through TRating below are five
    // rating strings that share their initials.
    d.addField("Women", FieldType::Boolean, 0);
    d.addField("Men", FieldType::Boolean, 0);
    d.addField("Rythmic", FieldType::Boolean, 0);
    d.addField("Acro", FieldType::Boolean, 0);
    d.addField("TNT", FieldType::Boolean, 0);
    d.addField("WRating", FieldType::ShortString, 10);
    d.addField("MRating", FieldType::ShortString, 10);
    d.addField("RRating", FieldType::ShortString, 10);
    d.addField("ARating", FieldType::ShortString, 10);
    d.addField("TRating", FieldType::ShortString, 10);
    d.addField("ProNumber", FieldType::ShortString, 8);
    // ProExpire, SafetyExpire and BackExpire have no index here, so finding judges by one of these
    // dates means reading every row.
    d.addField("ProExpire", FieldType::Date, 0);
    d.addField("SafetyExpire", FieldType::Date, 0);
    d.addField("Email", FieldType::ShortString, 255);
    d.addField("Country", FieldType::ShortString, 3);
    d.addField("BackExpire", FieldType::Date, 0);
    d.addField("U100", FieldType::Boolean, 0);
    // The primary key is JudgeID alone. Because the field is also Required, each stored judge has
    // a distinct number.
    d.addIndex(PrimaryKeyIndex, {"JudgeID"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    // Sorts by last name, then first name, ignoring case in both, with duplicates allowed. Two
    // judges with the same last name are ordered by first name, and two with identical names are
    // both kept.
    d.addIndex(
        "byLastName", {{"LastName", KeyCase::IgnoreCase}, {"FirstName", KeyCase::IgnoreCase}}, Duplicates::AllowDups);
    // Mirrors byLastName but is led by first name, so a lookup can start from either name.
    d.addIndex(
        "byFirstName", {{"FirstName", KeyCase::IgnoreCase}, {"LastName", KeyCase::IgnoreCase}}, Duplicates::AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);
    // On this master side the call names the detail table and the index there, xJudges on JudgeID,
    // which BuildJudgePanelsDictionary defines. The detail side is the TargetRequired reference
    // from JudgePanels back to this primary key. Renaming xJudges means changing both builders.
    d.addReference({"JudgeID"}, "JudgePanels", "xJudges", {RefAction::CascadeModify, RefAction::CascadeDelete});
    d.validate();
    return d;
}

// The duties a judge can hold on a panel.
DataDictionary BuildJudgeDutiesDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // Duty is the only field and the whole key, so each duty text can be stored once. Its width of
    // 20 equals JudgePanels.Duty.
    d.addField("Duty", FieldType::ShortString, 20, Required);
    d.addIndex(PrimaryKeyIndex, {"Duty"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    d.setDefaultIndex(PrimaryKeyIndex);
    d.validate();
    return d;
}

// The judges of each event of a session; rows go with their meet, session or judge.
DataDictionary BuildJudgePanelsDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // All four Required fields make up the primary key below.
    d.addField("MeetID", FieldType::Int32, 10, Required);
    d.addField("Session", FieldType::ShortString, 3, Required);
    d.addField("EventNum", FieldType::Int8, 3, Required);
    d.addField("JudgeID", FieldType::Int32, 10, Required);
    // This builder adds no reference from Duty to JudgeDuties, so nothing here ties a stored duty
    // to that table.
    d.addField("Duty", FieldType::ShortString, 20);
    d.addField("USAGVerified", FieldType::Boolean, 0);
    // Stores one row per meet, session, event number and judge. A judge can sit on several events,
    // but holds one Duty per event because Duty is not in the key. Session is compared with
    // IgnoreCasePlain here and with IgnoreCase in byDuty.
    d.addIndex(PrimaryKeyIndex, {"MeetID", {"Session", KeyCase::IgnoreCasePlain}, "EventNum", "JudgeID"},
        Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    // Meets, Sessions and Judges name xMeets, xSessions and xJudges in their own references. Their
    // keys are MeetID, MeetID plus Session, and JudgeID, and each name must stay in step with the
    // builder that names it.
    d.addIndex("xMeets", {"MeetID"}, Duplicates::AllowDups, SqlGeneratedKey);
    d.addIndex("xSessions", {"MeetID", "Session"}, Duplicates::AllowDups, SqlGeneratedKey);
    d.addIndex("xJudges", {"JudgeID"}, Duplicates::AllowDups, SqlGeneratedKey);
    // Within one meet, session and event, panel rows sort by duty ignoring case. Duplicates are
    // allowed, so several judges may share a duty.
    d.addIndex("byDuty", {"MeetID", {"Session", KeyCase::IgnoreCase}, "EventNum", {"Duty", KeyCase::IgnoreCase}},
        Duplicates::AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);
    // Each parent reference requires an existing target row.
    d.addReference({"MeetID"}, "Meets", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.addReference({"JudgeID"}, "Judges", PrimaryKeyIndex, {RefAction::TargetRequired});
    // The Sessions reference uses MeetID and Session together because Sessions is keyed on that
    // pair.
    d.addReference({"MeetID", "Session"}, "Sessions", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.validate();
    return d;
}

// Difficulty bonus rules, one row per event group and level.
DataDictionary BuildDBonusDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // There is no PrimaryKeyIndex here. The unique xEventLevel on EventID plus Level serves as the
    // default index instead.
    d.addField("EventID", FieldType::Int32, 10, Required);
    d.addField("Level", FieldType::ShortString, 3, Required);
    // Base, Factor and Curve each come as six values numbered 1 to 6, the same range as Event1 to
    // Event6 in Events. They are added as all Base fields, all Factor fields, LevelSort, then all
    // Curve fields.
    d.addField("Base1", FieldType::Single, 0);
    d.addField("Base2", FieldType::Single, 0);
    d.addField("Base3", FieldType::Single, 0);
    d.addField("Base4", FieldType::Single, 0);
    d.addField("Base5", FieldType::Single, 0);
    d.addField("Base6", FieldType::Single, 0);
    d.addField("Factor1", FieldType::Single, 0);
    d.addField("Factor2", FieldType::Single, 0);
    d.addField("Factor3", FieldType::Single, 0);
    d.addField("Factor4", FieldType::Single, 0);
    d.addField("Factor5", FieldType::Single, 0);
    d.addField("Factor6", FieldType::Single, 0);
    // LevelSort is a sort text kept apart from Level. xLevelSort orders one group's levels by it,
    // ignoring case and allowing ties.
    d.addField("LevelSort", FieldType::ShortString, 9);
    d.addField("Curve1", FieldType::Single, 10);
    d.addField("Curve2", FieldType::Single, 0);
    d.addField("Curve3", FieldType::Single, 0);
    d.addField("Curve4", FieldType::Single, 0);
    d.addField("Curve5", FieldType::Single, 0);
    d.addField("Curve6", FieldType::Single, 0);
    // The index is Unique rather than UniqueIgnoreNulls. Both fields are Required, so each row has
    // a group and a level, and only one row can exist per pair.
    d.addIndex("xEventLevel", {"EventID", "Level"}, Duplicates::Unique);
    d.addIndex("xLevelSort", {"EventID", {"LevelSort", KeyCase::IgnoreCasePlain}}, Duplicates::AllowDups);
    // Events names xEventID in its DBonus reference, which cascades deletes, so a group's bonus
    // rows go with the group.
    d.addIndex("xEventID", {"EventID"}, Duplicates::AllowDups);
    d.setDefaultIndex("xEventLevel");
    d.addReference({"EventID"}, "Events", PrimaryKeyIndex, {RefAction::TargetRequired});
    // Levels is looked up by EventID and Level together, so a row's level must belong to its own
    // group.
    d.addReference({"EventID", "Level"}, "Levels", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.validate();
    return d;
}

// Execution bonus rules, one row per event group and level.
DataDictionary BuildJNBonusDictionary(DictionaryProbe* probe)
{
    // Keys, indexes and references are the same as in DBonus; only the value fields differ.
    DataDictionary d(probe);
    d.addField("EventID", FieldType::Int32, 10, Required);
    d.addField("Level", FieldType::ShortString, 3, Required);
    d.addField("LevelSort", FieldType::ShortString, 9);
    // Adds 56 Single values. ER1 to ER4 and E1 to E4 come first. Then, for each n from 1 to 6,
    // EnR1 to EnR4 are followed by EnD1 to EnD4; for example, E3D2 is the second D value of the
    // third block.
    d.addField("ER1", FieldType::Single, 0);
    d.addField("ER2", FieldType::Single, 0);
    d.addField("ER3", FieldType::Single, 0);
    d.addField("ER4", FieldType::Single, 0);
    d.addField("E1", FieldType::Single, 0);
    d.addField("E2", FieldType::Single, 0);
    d.addField("E3", FieldType::Single, 0);
    d.addField("E4", FieldType::Single, 0);
    d.addField("E1R1", FieldType::Single, 0);
    d.addField("E1R2", FieldType::Single, 0);
    d.addField("E1R3", FieldType::Single, 0);
    d.addField("E1R4", FieldType::Single, 0);
    d.addField("E1D1", FieldType::Single, 0);
    d.addField("E1D2", FieldType::Single, 0);
    d.addField("E1D3", FieldType::Single, 0);
    d.addField("E1D4", FieldType::Single, 0);
    d.addField("E2R1", FieldType::Single, 0);
    d.addField("E2R2", FieldType::Single, 0);
    d.addField("E2R3", FieldType::Single, 0);
    d.addField("E2R4", FieldType::Single, 0);
    d.addField("E2D1", FieldType::Single, 0);
    d.addField("E2D2", FieldType::Single, 0);
    d.addField("E2D3", FieldType::Single, 0);
    d.addField("E2D4", FieldType::Single, 0);
    d.addField("E3R1", FieldType::Single, 0);
    d.addField("E3R2", FieldType::Single, 0);
    d.addField("E3R3", FieldType::Single, 0);
    d.addField("E3R4", FieldType::Single, 0);
    d.addField("E3D1", FieldType::Single, 0);
    d.addField("E3D2", FieldType::Single, 0);
    d.addField("E3D3", FieldType::Single, 0);
    d.addField("E3D4", FieldType::Single, 0);
    d.addField("E4R1", FieldType::Single, 0);
    d.addField("E4R2", FieldType::Single, 0);
    d.addField("E4R3", FieldType::Single, 0);
    d.addField("E4R4", FieldType::Single, 0);
    d.addField("E4D1", FieldType::Single, 0);
    d.addField("E4D2", FieldType::Single, 0);
    d.addField("E4D3", FieldType::Single, 0);
    d.addField("E4D4", FieldType::Single, 0);
    d.addField("E5R1", FieldType::Single, 0);
    d.addField("E5R2", FieldType::Single, 0);
    d.addField("E5R3", FieldType::Single, 0);
    d.addField("E5R4", FieldType::Single, 0);
    d.addField("E5D1", FieldType::Single, 0);
    d.addField("E5D2", FieldType::Single, 0);
    d.addField("E5D3", FieldType::Single, 0);
    d.addField("E5D4", FieldType::Single, 0);
    d.addField("E6R1", FieldType::Single, 0);
    d.addField("E6R2", FieldType::Single, 0);
    d.addField("E6R3", FieldType::Single, 0);
    d.addField("E6R4", FieldType::Single, 0);
    d.addField("E6D1", FieldType::Single, 0);
    d.addField("E6D2", FieldType::Single, 0);
    d.addField("E6D3", FieldType::Single, 0);
    d.addField("E6D4", FieldType::Single, 0);
    d.addIndex("xEventLevel", {"EventID", "Level"}, Duplicates::Unique);
    d.addIndex("xLevelSort", {"EventID", {"LevelSort", KeyCase::IgnoreCasePlain}}, Duplicates::AllowDups);
    // Events names xEventID in its JNBonus reference.
    d.addIndex("xEventID", {"EventID"}, Duplicates::AllowDups);
    d.setDefaultIndex("xEventLevel");
    d.addReference({"EventID"}, "Events", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.addReference({"EventID", "Level"}, "Levels", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.validate();
    return d;
}

// The default age divisions of each event group and level.
DataDictionary BuildDefAgesDictionary(DictionaryProbe* probe)
{
    // The key is EventID, Level and AgeID, so the same AgeID can appear again under another group
    // or level.
    DataDictionary d(probe);
    d.addField("EventID", FieldType::Int32, 10, Required);
    d.addField("Level", FieldType::ShortString, 3, Required);
    d.addField("AgeID", FieldType::Int32, 10, Required);
    d.addField("Name", FieldType::ShortString, 10);
    // Low_Age and High_Age give an age range, Start_Date and End_Date a date range, and the
    // Use_Dates flag sits beside them.
    d.addField("Low_Age", FieldType::Int16, 5);
    d.addField("High_Age", FieldType::Int16, 5);
    d.addField("Start_Date", FieldType::Date, 0);
    d.addField("End_Date", FieldType::Date, 0);
    d.addField("Use_Dates", FieldType::Boolean, 0);
    d.addIndex(PrimaryKeyIndex, {"EventID", "Level", "AgeID"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    // Two indexes share the key EventID. Events names the generated one in its DefAges reference,
    // which cascades deletes, so that index must keep this exact name.
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {"EventID"}, Duplicates::AllowDups, SqlGeneratedKey);
    d.addIndex("EventID", {"EventID"}, Duplicates::AllowDups);
    // xEventLevel lists the divisions of one group and level, the same pair the Levels reference
    // checks.
    d.addIndex("xEventLevel", {"EventID", "Level"}, Duplicates::AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);
    d.addReference({"EventID"}, "Events", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.addReference({"EventID", "Level"}, "Levels", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.validate();
    return d;
}

// Award colours with their score bounds, one row per event group (no primary key, no default index).
DataDictionary BuildPartAwrdDictionary(DictionaryProbe* probe)
{
    // xEventID is this table's only index. Being Unique, it allows one row per event group, and
    // Events names it when cascading deletes here.
    DataDictionary d(probe);
    d.addField("EventID", FieldType::Int32, 10, Required);
    // Holds six slots for events and six for AA. Slot n has a colour name plus Single low and high
    // bounds (EventLown and EventHighn, or AALown and AAHighn). Fields are added by kind (colours,
    // then lows, then highs), not slot by slot.
    d.addField("EventColor1", FieldType::ShortString, 10);
    d.addField("EventColor2", FieldType::ShortString, 10);
    d.addField("EventColor3", FieldType::ShortString, 10);
    d.addField("EventColor4", FieldType::ShortString, 10);
    d.addField("EventColor5", FieldType::ShortString, 10);
    d.addField("EventColor6", FieldType::ShortString, 10);
    d.addField("EventLow1", FieldType::Single, 0);
    d.addField("EventLow2", FieldType::Single, 0);
    d.addField("EventLow3", FieldType::Single, 0);
    d.addField("EventLow4", FieldType::Single, 0);
    d.addField("EventLow5", FieldType::Single, 0);
    d.addField("EventLow6", FieldType::Single, 0);
    d.addField("EventHigh1", FieldType::Single, 0);
    d.addField("EventHigh2", FieldType::Single, 0);
    d.addField("EventHigh3", FieldType::Single, 0);
    d.addField("EventHigh4", FieldType::Single, 0);
    d.addField("EventHigh5", FieldType::Single, 0);
    d.addField("EventHigh6", FieldType::Single, 0);
    d.addField("AAColor1", FieldType::ShortString, 10);
    d.addField("AAColor2", FieldType::ShortString, 10);
    d.addField("AAColor3", FieldType::ShortString, 10);
    d.addField("AAColor4", FieldType::ShortString, 10);
    d.addField("AAColor5", FieldType::ShortString, 10);
    d.addField("AAColor6", FieldType::ShortString, 10);
    d.addField("AALow1", FieldType::Single, 0);
    d.addField("AALow2", FieldType::Single, 0);
    d.addField("AALow3", FieldType::Single, 0);
    d.addField("AALow4", FieldType::Single, 0);
    d.addField("AALow5", FieldType::Single, 0);
    d.addField("AALow6", FieldType::Single, 0);
    d.addField("AAHigh1", FieldType::Single, 0);
    d.addField("AAHigh2", FieldType::Single, 0);
    d.addField("AAHigh3", FieldType::Single, 0);
    d.addField("AAHigh4", FieldType::Single, 0);
    d.addField("AAHigh5", FieldType::Single, 0);
    d.addField("AAHigh6", FieldType::Single, 0);
    d.addIndex("xEventID", {"EventID"}, Duplicates::Unique);
    d.addReference({"EventID"}, "Events", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.validate();
    return d;
}

// The roster of entries.
DataDictionary BuildRosterDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // RecID is AutoInc and the primary key, so the table numbers its own entries. No field here is
    // Required.
    d.addField("RecID", FieldType::AutoInc, 10);
    d.addField("First_Name", FieldType::ShortString, 20);
    d.addField("Last_Name", FieldType::ShortString, 25);
    d.addField("Level", FieldType::ShortString, 3);
    d.addField("Birthday", FieldType::Date, 0);
    d.addField("USAG", FieldType::ShortString, 8);
    d.addField("TSize", FieldType::ShortString, 2);
    // Events holds an event-group ID, not a count. Both references below look it up in the Events
    // primary key, once alone and once with Level.
    d.addField("Events", FieldType::Int32, 10);
    d.addField("USCitizen", FieldType::Boolean, 0);
    d.addField("Hometown", FieldType::ShortString, 40);
    d.addField("Country", FieldType::ShortString, 3);
    d.addField("State", FieldType::ShortString, 2);
    d.addField("AltID", FieldType::ShortString, 15);
    d.addField("Phonetic", FieldType::ShortString, 25);
    // E1Flag through E6Flag plus AAFlag follow the same six-plus-AA numbering as the Event and AA
    // slots in PartAwrd.
    d.addField("E1Flag", FieldType::Boolean, 0);
    d.addField("E2Flag", FieldType::Boolean, 0);
    d.addField("E3Flag", FieldType::Boolean, 0);
    d.addField("E4Flag", FieldType::Boolean, 0);
    d.addField("E5Flag", FieldType::Boolean, 0);
    d.addField("E6Flag", FieldType::Boolean, 0);
    d.addField("AAFlag", FieldType::Boolean, 0);
    d.addIndex(PrimaryKeyIndex, {"RecID"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    // The Events table names this generated index in its Roster reference. The "Events" index two
    // lines below is a second index on the same field.
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {"Events"}, Duplicates::AllowDups, SqlGeneratedKey);
    // byFirst and byLast each key on one name, ignoring case, with duplicates allowed.
    d.addIndex("byFirst", {{"First_Name", KeyCase::IgnoreCase}}, Duplicates::AllowDups);
    d.addIndex("byLast", {{"Last_Name", KeyCase::IgnoreCase}}, Duplicates::AllowDups);
    d.addIndex("Events", {"Events"}, Duplicates::AllowDups);
    d.addIndex("xEventLevel", {"Events", "Level"}, Duplicates::AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);
    d.addReference({"Events"}, "Events", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.addReference({"Events", "Level"}, "Levels", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.validate();
    return d;
}

// The working table of competitor renumbering.
DataDictionary BuildRenumberDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // This builder adds no references, so MeetID is not checked against Meets here. The key allows
    // each Num once per meet.
    d.addField("MeetID", FieldType::Int32, 10, Required);
    d.addField("Num", FieldType::Int16, 5, Required);
    d.addField("First_Name", FieldType::ShortString, 20);
    d.addField("Last_Name", FieldType::ShortString, 25);
    d.addField("Level", FieldType::ShortString, 3);
    d.addField("Birthday", FieldType::Date, 0);
    d.addField("USAG", FieldType::ShortString, 7);
    d.addField("Session", FieldType::ShortString, 3);
    d.addField("Gym", FieldType::Int32, 10);
    d.addField("Team1", FieldType::ShortString, 3);
    d.addField("Team2", FieldType::ShortString, 3);
    d.addField("Team3", FieldType::ShortString, 3);
    d.addField("TSize", FieldType::ShortString, 2);
    d.addField("Events", FieldType::Int32, 10);
    d.addField("Squad", FieldType::ShortString, 1);
    d.addField("Age", FieldType::Int16, 5);
    // The field name contains a space and must be spelled exactly so wherever the field is looked
    // up by name.
    d.addField("Age Division", FieldType::ShortString, 10);
    d.addField("Order", FieldType::Int16, 5);
    d.addIndex(PrimaryKeyIndex, {"MeetID", "Num"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    d.setDefaultIndex(PrimaryKeyIndex);
    d.validate();
    return d;
}

// The identifier counters: one row, no index beyond record order.
DataDictionary BuildNextIDDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // None of the seven Int32 fields is Required, and the table has no index at all. MeetID,
    // JudgeID and EventID share names with the keys of Meets, Judges and Events, which are plain
    // Int32 fields, while RecID, DataID, AppID and RotationID elsewhere are AutoInc.
    d.addField("MeetID", FieldType::Int32, 10);
    d.addField("GymID", FieldType::Int32, 10);
    d.addField("JudgeID", FieldType::Int32, 10);
    d.addField("EventID", FieldType::Int32, 10);
    d.addField("AgeID", FieldType::Int32, 10);
    d.addField("TransID", FieldType::Int32, 10);
    d.addField("CoachID", FieldType::Int32, 10);
    d.validate();
    return d;
}

// Time-stamped triggers of a meet.
DataDictionary BuildTriggersDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // RecID is AutoInc and the primary key. MeetID is neither Required nor referenced, so this
    // definition does not tie a trigger to an existing meet.
    d.addField("RecID", FieldType::AutoInc, 10);
    d.addField("MeetID", FieldType::Int32, 10);
    d.addField("TimeStamp", FieldType::DateTime, 0);
    // The name is spelled with one g and must be looked up that way.
    d.addField("TrigerType", FieldType::Int16, 5);
    d.addField("CompNum", FieldType::Int16, 5);
    d.addField("EventNum", FieldType::Int16, 5);
    d.addField("Rotation", FieldType::Int16, 5);
    d.addIndex(PrimaryKeyIndex, {"RecID"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    // Lists a meet's triggers in TimeStamp order, and equal stamps are allowed.
    d.addIndex("xStamp", {"MeetID", "TimeStamp"}, Duplicates::AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);
    d.validate();
    return d;
}

} // namespace orvane
