// Competitors, clubs and their attendance, levels and age divisions.
#include "database/table_builders.h"

namespace orvane {

namespace {

using enum FieldType;
using enum Duplicates;
using enum RefAction;
using enum KeyCase;

// eventField(3, "Adj") gives "E3Adj". The event is written in decimal with no padding, so 10 would
// give "E10Adj".
QString eventField(int event, const char* suffix)
{
    return QStringLiteral("E%1%2").arg(event).arg(QLatin1String(suffix));
}

// `E1<suffix>` to `E<last><suffix>`, each of the same type.
void addEventFields(DataDictionary& d, int last, const char* suffix, FieldType type, int units)
{
    // Adds the fields in event order. A `last` of 7 gives E1 to E7, and a `last` of 0 or less adds
    // nothing.
    for (int event = 1; event <= last; ++event)
        d.addField(eventField(event, suffix), type, units);
}

} // namespace

// One row per gymnast per meet, keyed by MeetID and Num. After 24 plain fields, the loops and
// addEventFields calls add the per-event columns, for 196 addField calls in all. Event 7 is the
// all-around.
DataDictionary BuildGymnastsDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("MeetID", Int32, 10, Required);
    d.addField("Num", Int16, 5, Required);
    d.addField("First_Name", ShortString, 20);
    d.addField("Last_Name", ShortString, 25);
    d.addField("Level", ShortString, 3);
    d.addField("Birthday", Date, 0);
    d.addField("USAG", ShortString, 8);
    d.addField("Session", ShortString, 3);
    d.addField("Gym", Int32, 10);
    d.addField("Team1", ShortString, 3);
    d.addField("Team2", ShortString, 3);
    d.addField("Team3", ShortString, 3);
    d.addField("TSize", ShortString, 2);
    d.addField("Scratched", Boolean, 0);
    d.addField("Events", Int32, 10);
    d.addField("USCitizen", Boolean, 0);
    d.addField("Squad", ShortString, 1);
    d.addField("Order", Int16, 5);
    d.addField("Hometown", ShortString, 40);
    d.addField("Country", ShortString, 3);
    d.addField("State", ShortString, 2);
    d.addField("Flight", ShortString, 1);
    d.addField("AltID", ShortString, 15);
    d.addField("Phonetic", ShortString, 25);
    // Per event: the seven judges' scores, the adjustment and the final.
    for (int event = 1; event <= 6; ++event) {
        // Names like E2S5, for event 2 and judge 5. With Adj and Final this makes nine fields per
        // event, 54 for events 1 to 6.
        for (int judge = 1; judge <= 7; ++judge)
            d.addField(QStringLiteral("E%1S%2").arg(event).arg(judge), Single, 0);
        d.addField(eventField(event, "Adj"), Single, 0);
        d.addField(eventField(event, "Final"), Single, 0);
    }
    // The all-around.
    for (int judge = 1; judge <= 7; ++judge)
        d.addField(QStringLiteral("E7S%1").arg(judge), Single, 0);
    // The all-around has E7AAFinal where other events have a Final, and it adds AAAdj and AA.
    d.addField("E7Adj", Single, 0);
    d.addField("E7AAFinal", Single, 0);
    d.addField("AAAdj", Single, 0);
    d.addField("AA", Single, 0);
    // Flag and Order stop at event 6, with AAFlag standing for the all-around's flag. The later
    // per-event groups run to 7.
    addEventFields(d, 6, "Flag", Boolean, 0);
    d.addField("AAFlag", Boolean, 0);
    addEventFields(d, 6, "Order", Int16, 5);
    addEventFields(d, 7, "Start", Single, 0);
    d.addField("MSOUpdate", Boolean, 0);
    addEventFields(d, 7, "BScore", Single, 0);
    d.addField("USAGVerified", Boolean, 0);
    addEventFields(d, 7, "Hold", Int16, 5);
    addEventFields(d, 7, "Cover", Int16, 5);
    // The six time groups each add seven DateTime fields, 42 in all.
    addEventFields(d, 7, "SelectTime", DateTime, 0);
    addEventFields(d, 7, "HoldTime", DateTime, 0);
    addEventFields(d, 7, "ReadyTime", DateTime, 0);
    addEventFields(d, 7, "StartTime", DateTime, 0);
    addEventFields(d, 7, "StopTime", DateTime, 0);
    addEventFields(d, 7, "SaveTime", DateTime, 0);
    addEventFields(d, 7, "Status", ShortString, 8);
    addEventFields(d, 7, "DBonus", Single, 0);
    d.addField("TwoAttempts", Boolean, 0);
    addEventFields(d, 7, "EBonus", Single, 0);

    d.addIndex(PrimaryKeyIndex, {"MeetID", "Num"}, UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Gyms", {"Gym"}, AllowDups, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#1$Events", {"Events"}, AllowDups, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#2$Meets", {"MeetID"}, AllowDups, SqlGeneratedKey);
    // A field written as {name, KeyCase} carries its own case rule, and a bare name carries none.
    // bySquadOrder compares only Squad with IgnoreCase.
    d.addIndex("bySquadOrder", {"MeetID", {"Squad", IgnoreCase}, "Order"}, AllowDups);
    d.addIndex("byFirst", {"MeetID", {"First_Name", IgnoreCase}}, AllowDups);
    d.addIndex("GymLink", {"MeetID", "Gym"}, AllowDups);
    d.addIndex("byLast", {"MeetID", {"Last_Name", IgnoreCase}}, AllowDups);
    d.addIndex("Events", {"Events"}, AllowDups);
    d.addIndex("Gym", {"Gym"}, AllowDups);
    // Unlike the indexes above, byLastFirst and xUSAG leave out MeetID and so span every meet.
    // They use IgnoreCasePlain rather than IgnoreCase.
    d.addIndex("byLastFirst", {{"Last_Name", IgnoreCasePlain}, {"First_Name", IgnoreCasePlain}}, AllowDups);
    d.addIndex("xEventLevel", {"Events", "Level"}, AllowDups);
    d.addIndex("xUSAG", {{"USAG", IgnoreCasePlain}}, AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);

    d.addReference({"Gym"}, "Gyms", PrimaryKeyIndex, {TargetRequired});
    d.addReference({"Events"}, "Events", PrimaryKeyIndex, {TargetRequired});
    d.addReference({"MeetID"}, "Meets", PrimaryKeyIndex, {TargetRequired});
    d.addReference({"Events", "Level"}, "Levels", PrimaryKeyIndex, {TargetRequired});
    // Runs last, after every field, index and reference is in place, so a builder that fails
    // throws before returning anything.
    d.validate();
    return d;
}

// One row per club, keyed by GymID. The table only refers down to tables that hold a gym number.
DataDictionary BuildGymsDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("GymID", Int32, 10, Required);
    // This name and "Short Name" contain spaces, while Attend's copy is spelled Short_Name. Each
    // is kept as it stands.
    d.addField("Official Name", ShortString, 40);
    d.addField("Short Name", ShortString, 20);
    d.addField("Address1", ShortString, 40);
    d.addField("Address2", ShortString, 40);
    d.addField("City", ShortString, 20);
    d.addField("State", ShortString, 2);
    d.addField("Zip", ShortString, 10);
    d.addField("Phone", ShortString, 14);
    d.addField("Fax", ShortString, 14);
    d.addField("Contact", ShortString, 30);
    d.addField("Contact_Phone", ShortString, 14);
    d.addField("ClubNum", ShortString, 8);
    d.addField("Email", ShortString, 255);
    d.addField("WebURL", ShortString, 40);
    d.addField("Women", Boolean, 0);
    d.addField("Men", Boolean, 0);
    d.addField("Rythmic", Boolean, 0);
    d.addField("Acro", Boolean, 0);
    d.addField("TNT", Boolean, 0);
    d.addField("MyGym", Boolean, 0);
    d.addField("Zone", Int16, 5);

    d.addIndex(PrimaryKeyIndex, {"GymID"}, UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("byOfficialName", {{"Official Name", IgnoreCase}}, AllowDups);
    d.addIndex("byShortName", {{"Short Name", IgnoreCase}}, AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);

    // Each reference names the detail table's #0 foreign-key index on its gym column. For Gymnasts
    // that index is on Gym, not GymID, so the field is matched through the index and not by name.
    // All three references are marked CascadeModify and BlockDelete.
    d.addReference({"GymID"}, "Attend", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Gyms", {CascadeModify, BlockDelete});
    d.addReference({"GymID"}, "Coaches", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Gyms", {CascadeModify, BlockDelete});
    d.addReference({"GymID"}, "Gymnasts", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Gyms", {CascadeModify, BlockDelete});
    d.validate();
    return d;
}

// One row per event and level, keyed by EventID and Level. It refers up to Events and down to the
// age, roster, gymnast and bonus tables.
DataDictionary BuildLevelsDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("EventID", Int32, 10, Required);
    d.addField("Level", ShortString, 3, Required);
    d.addField("TAMethod", ShortString, 1);
    d.addField("TAMethodAA", ShortString, 1);
    d.addField("Color", Int32, 10);
    d.addField("LevelSort", ShortString, 9);
    d.addField("AgeDate", Date, 0);
    d.addField("StartingNum", Int16, 5);
    d.addField("UseDBonus", Boolean, 0);
    d.addField("UseJNBonus", Boolean, 0);

    d.addIndex(PrimaryKeyIndex, {"EventID", "Level"}, UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {"EventID"}, AllowDups, SqlGeneratedKey);
    d.addIndex("xLevelSort", {"EventID", {"LevelSort", IgnoreCase}}, AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);

    // The only TargetRequired reference here, which puts Events before Levels in TableBuilders.
    d.addReference({"EventID"}, "Events", PrimaryKeyIndex, {TargetRequired});
    // The references down go through each detail table's xEventLevel index on (EventID, Level).
    d.addReference({"EventID", "Level"}, "AgeDate", "xEventLevel", {CascadeDelete, CascadeModify});
    d.addReference({"EventID", "Level"}, "AgeGrp", "xEventLevel", {CascadeDelete, CascadeModify});
    d.addReference({"EventID", "Level"}, "DefAges", "xEventLevel", {CascadeDelete, CascadeModify});
    d.addReference({"EventID", "Level"}, "SessAgeGrp", "xEventLevel", {CascadeDelete, CascadeModify});
    // Roster and Gymnasts are marked BlockDelete, where the age and bonus tables are marked
    // CascadeDelete.
    d.addReference({"EventID", "Level"}, "Roster", "xEventLevel", {BlockDelete, CascadeModify});
    d.addReference({"EventID", "Level"}, "Gymnasts", "xEventLevel", {BlockDelete, CascadeModify});
    d.addReference({"EventID", "LevelSort"}, "AgeDate", "xLevelSort", {CascadeModify});
    // The one reference that wraps its CascadeModify in Unmarked and lists it first. Its target
    // index is the same xEventLevel as the others.
    d.addReference({"EventID", "Level"}, "DBonus", "xEventLevel", {Unmarked(CascadeModify), CascadeDelete});
    d.addReference({"EventID", "Level"}, "JNBonus", "xEventLevel", {CascadeDelete, CascadeModify});
    d.validate();
    return d;
}

// One row per age group, keyed by EventID, Level, MeetID and AgeID. All three of its references
// are TargetRequired, to Events, Meets and Levels.
DataDictionary BuildAgeGrpDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("EventID", Int32, 10, Required);
    d.addField("Level", ShortString, 3, Required);
    d.addField("MeetID", Int32, 10, Required);
    d.addField("AgeID", Int32, 10, Required);
    d.addField("Name", ShortString, 10);
    d.addField("Low_Age", Int16, 5);
    d.addField("High_Age", Int16, 5);
    d.addField("Start_Date", Date, 0);
    d.addField("End_Date", Date, 0);
    d.addField("Use_Dates", Boolean, 0);

    // The key runs from event to meet to age group, so one level can have its own groups in each
    // meet.
    d.addIndex(PrimaryKeyIndex, {"EventID", "Level", "MeetID", "AgeID"}, UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {"EventID"}, AllowDups, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {"MeetID"}, AllowDups, SqlGeneratedKey);
    // Within an event and level, rows sort by Low_Age, with Level compared without regard to case.
    d.addIndex("byEventLevelLow", {"EventID", {"Level", IgnoreCase}, "Low_Age"}, AllowDups);
    d.addIndex("MeetID", {"MeetID"}, AllowDups);
    d.addIndex("EventID", {"EventID"}, AllowDups);
    d.addIndex("xEventLevel", {"EventID", "Level"}, AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);

    d.addReference({"EventID"}, "Events", PrimaryKeyIndex, {TargetRequired});
    d.addReference({"MeetID"}, "Meets", PrimaryKeyIndex, {TargetRequired});
    d.addReference({"EventID", "Level"}, "Levels", PrimaryKeyIndex, {TargetRequired});
    d.validate();
    return d;
}

DataDictionary BuildSessAgeGrpDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("EventID", Int32, 10, Required);
    d.addField("Level", ShortString, 3, Required);
    d.addField("MeetID", Int32, 10, Required);
    d.addField("Session", ShortString, 3, Required);
    d.addField("AgeID", Int32, 10, Required);
    d.addField("Name", ShortString, 10);
    d.addField("Low_Age", Int16, 5);
    d.addField("High_Age", Int16, 5);
    d.addField("Start_Date", Date, 0);
    d.addField("End_Date", Date, 0);
    d.addField("Use_Dates", Boolean, 0);

    d.addIndex(PrimaryKeyIndex, {"EventID", "Level", "MeetID", "Session", "AgeID"}, UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {"EventID"}, AllowDups, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {"MeetID"}, AllowDups, SqlGeneratedKey);
    d.addIndex("byEventLevelLow", {"EventID", {"Level", IgnoreCase}, "Low_Age"}, AllowDups);
    d.addIndex("MeetID", {"MeetID"}, AllowDups);
    d.addIndex("xEventLevel", {"EventID", "Level"}, AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);

    d.addReference({"EventID"}, "Events", PrimaryKeyIndex, {TargetRequired});
    d.addReference({"MeetID"}, "Meets", PrimaryKeyIndex, {TargetRequired});
    d.addReference({"EventID", "Level"}, "Levels", PrimaryKeyIndex, {TargetRequired});
    d.validate();
    return d;
}

// One row per event, level and meet, holding that level's Age_Date and LevelSort for the meet.
DataDictionary BuildAgeDateDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("EventID", Int32, 10, Required);
    d.addField("Level", ShortString, 3, Required);
    d.addField("MeetID", Int32, 10, Required);
    d.addField("Age_Date", Date, 0);
    d.addField("LevelSort", ShortString, 9);

    d.addIndex(PrimaryKeyIndex, {"EventID", "Level", "MeetID"}, UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Events", {"EventID"}, AllowDups, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {"MeetID"}, AllowDups, SqlGeneratedKey);
    d.addIndex("MeetID", {"MeetID"}, AllowDups);
    d.addIndex("xLevelSort", {"EventID", {"LevelSort", IgnoreCase}, "MeetID"}, AllowDups);
    d.addIndex("xEventLevel", {"EventID", "Level"}, AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);

    d.addReference({"EventID"}, "Events", PrimaryKeyIndex, {TargetRequired});
    d.addReference({"MeetID"}, "Meets", PrimaryKeyIndex, {TargetRequired});
    d.addReference({"EventID", "Level"}, "Levels", PrimaryKeyIndex, {TargetRequired});
    d.validate();
    return d;
}

// One row per gym attending a meet, keyed by MeetID and GymID, with counts per size code and a
// second set of AddTSize counts.
DataDictionary BuildAttendDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("MeetID", Int32, 10, Required);
    d.addField("GymID", Int32, 10, Required);
    d.addField("Short_Name", ShortString, 20);
    d.addField("Reg_Rcvd", Boolean, 0);
    d.addField("TSize_CS", Int16, 5);
    d.addField("TSize_CM", Int16, 5);
    d.addField("TSize_CL", Int16, 5);
    d.addField("TSize_CX", Int16, 5);
    d.addField("TSize_AS", Int16, 5);
    d.addField("TSize_AM", Int16, 5);
    d.addField("TSize_AL", Int16, 5);
    d.addField("TSize_AX", Int16, 5);
    d.addField("Comment", ShortString, 40);
    d.addField("TSize_XS", Int16, 5);
    d.addField("TSize_2X", Int16, 5);
    d.addField("TSize_3X", Int16, 5);
    d.addField("AutoCalc", Boolean, 0);
    d.addField("AddTSize_XS", Int16, 5);
    d.addField("AddTSize_CS", Int16, 5);
    d.addField("AddTSize_CM", Int16, 5);
    d.addField("AddTSize_CL", Int16, 5);
    d.addField("AddTSize_CX", Int16, 5);
    d.addField("AddTSize_AS", Int16, 5);
    d.addField("AddTSize_AM", Int16, 5);
    d.addField("AddTSize_AL", Int16, 5);
    d.addField("AddTSize_AX", Int16, 5);
    d.addField("AddTSize_2X", Int16, 5);
    d.addField("AddTSize_3X", Int16, 5);
    d.addField("SquadOrder", ShortString, 255);
    d.addField("TeamND", Single, 0);
    d.addField("Email", ShortString, 255);

    d.addIndex(PrimaryKeyIndex, {"MeetID", "GymID"}, UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Gyms", {"GymID"}, AllowDups, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {"MeetID"}, AllowDups, SqlGeneratedKey);
    d.addIndex("MeetIDName", {"MeetID", {"Short_Name", IgnoreCase}}, AllowDups);
    d.addIndex("GymID", {"GymID"}, AllowDups);
    d.addIndex("MeetID", {"MeetID"}, AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);

    // Both are TargetRequired, so Gyms and Meets come before Attend in TableBuilders.
    d.addReference({"GymID"}, "Gyms", PrimaryKeyIndex, {TargetRequired});
    d.addReference({"MeetID"}, "Meets", PrimaryKeyIndex, {TargetRequired});
    d.validate();
    return d;
}

} // namespace orvane
