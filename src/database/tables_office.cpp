// The meet office tables of the meet database (coaches, budgets, lists,
// labels, reports). The scoring system keeps them; this program only carries
// their definition.
#include "database/table_builders.h"

namespace orvane {

// The coaches of the clubs; a coach cannot be deleted while attendance rows refer to the coach.
DataDictionary BuildCoachesDictionary(DictionaryProbe* probe)
{
    // Every builder here works in the same order: fields, then indexes, then the default index,
    // then references, with validate last before the dictionary is returned by value. The third
    // argument of addField is 10 for each Int32 and 5 for each Int16, which are the digit counts
    // of 2147483647 and 32767. It is a width for strings, and 0 for Date, Boolean, Single and
    // BlobMemo.
    DataDictionary d(probe);
    // CoachID is the only Required field, and it is the field the primary key is built on.
    d.addField("CoachID", FieldType::Int32, 10, Required);
    d.addField("GymID", FieldType::Int32, 10);
    d.addField("FirstName", FieldType::ShortString, 20);
    d.addField("LastName", FieldType::ShortString, 25);
    d.addField("Address", FieldType::ShortString, 40);
    d.addField("City", FieldType::ShortString, 20);
    // State has the same width as States.State (2), but no reference to the States table is
    // declared.
    d.addField("State", FieldType::ShortString, 2);
    d.addField("Zip", FieldType::ShortString, 10);
    d.addField("Phone", FieldType::ShortString, 14);
    d.addField("Fax", FieldType::ShortString, 14);
    d.addField("ProNumber", FieldType::ShortString, 8);
    d.addField("ProExpire", FieldType::Date, 0);
    d.addField("SafetyExpire", FieldType::Date, 0);
    d.addField("Email", FieldType::ShortString, 255);
    d.addField("BackExpire", FieldType::Date, 0);
    d.addField("U100", FieldType::Boolean, 0);
    // Every primary key in this file uses UniqueIgnoreNulls with SqlGeneratedKey.
    d.addIndex(PrimaryKeyIndex, {"CoachID"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    // This SqlGeneratedKey index over GymID serves the reference to Gyms. The plain GymID index
    // below covers the same field without that flag.
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Gyms", {"GymID"}, Duplicates::AllowDups, SqlGeneratedKey);
    // The two name indexes order by last name then first, and by first name then last, both
    // ignoring case. So "smith, anna" and "Smith, Anna" sort together. Duplicates are allowed
    // because several coaches may share a name.
    d.addIndex(
        "byLastName", {{"LastName", KeyCase::IgnoreCase}, {"FirstName", KeyCase::IgnoreCase}}, Duplicates::AllowDups);
    d.addIndex(
        "byFirstName", {{"FirstName", KeyCase::IgnoreCase}, {"LastName", KeyCase::IgnoreCase}}, Duplicates::AllowDups);
    // Coaches of one gym in name order: GymID is compared as stored, and the name parts are
    // compared without case.
    d.addIndex("byGymLastFirst", {"GymID", {"LastName", KeyCase::IgnoreCase}, {"FirstName", KeyCase::IgnoreCase}},
        Duplicates::AllowDups);
    d.addIndex("GymID", {"GymID"}, Duplicates::AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);
    // TargetRequired on this detail side means a coach's GymID must match a row in the Gyms
    // primary key.
    d.addReference({"GymID"}, "Gyms", PrimaryKeyIndex, {RefAction::TargetRequired});
    // The index name must be spelled exactly as BuildCoachAttendDictionary adds it over CoachID.
    // That dictionary declares the same link back to Coaches with TargetRequired.
    d.addReference({"CoachID"}, "CoachAttend", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Coaches",
        {RefAction::CascadeModify, RefAction::BlockDelete});
    d.validate();
    return d;
}

// The coaches attending each meet.
DataDictionary BuildCoachAttendDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("MeetID", FieldType::Int32, 10, Required);
    d.addField("CoachID", FieldType::Int32, 10, Required);
    d.addField("USAGVerified", FieldType::Boolean, 0);
    // The key is the pair of meet and coach, so a CoachID may appear for many meets but only once
    // within each meet.
    d.addIndex(PrimaryKeyIndex, {"MeetID", "CoachID"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    // The Coaches dictionary names this CoachID index by this exact string in its reference, so it
    // cannot be renamed on one side only.
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Coaches", {"CoachID"}, Duplicates::AllowDups, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {"MeetID"}, Duplicates::AllowDups, SqlGeneratedKey);
    d.addIndex("CoachID", {"CoachID"}, Duplicates::AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);
    // Both references require their target: an attendance row must name an existing coach and an
    // existing meet.
    d.addReference({"CoachID"}, "Coaches", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.addReference({"MeetID"}, "Meets", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.validate();
    return d;
}

// The budget of each meet per category.
DataDictionary BuildBudgetsDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("MeetID", FieldType::Int32, 10, Required);
    d.addField("Category", FieldType::ShortString, 30, Required);
    d.addField("Budget", FieldType::Currency, 16);
    // One budget per category per meet. For example, (12, "Travel") may occur once, while another
    // meet may reuse "Travel".
    d.addIndex(PrimaryKeyIndex, {"MeetID", "Category"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    // The Category dictionary's reference to Budgets names this index by exactly this string.
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Category", {"Category"}, Duplicates::AllowDups, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {"MeetID"}, Duplicates::AllowDups, SqlGeneratedKey);
    // Here Category is compared with case kept, while the Category table's own byCategory index
    // ignores case.
    d.addIndex("Category", {{"Category", KeyCase::CaseKept}}, Duplicates::AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);
    d.addReference({"Category"}, "Category", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.addReference({"MeetID"}, "Meets", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.validate();
    return d;
}

// The budget categories; a category cannot be deleted while budgets or transactions use it.
DataDictionary BuildCategoryDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // Category is the key, and it is the same 30-wide value that Budgets and Transact store in
    // their own Category fields.
    d.addField("Category", FieldType::ShortString, 30, Required);
    d.addField("Type", FieldType::ShortString, 1);
    d.addField("Include", FieldType::Boolean, 0);
    d.addIndex(PrimaryKeyIndex, {"Category"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("byCategory", {{"Category", KeyCase::IgnoreCase}}, Duplicates::AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);
    // Budgets and Transact each have an index with the same name. Because every reference also
    // names its table, the two do not collide.
    d.addReference({"Category"}, "Budgets", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Category",
        {RefAction::CascadeModify, RefAction::BlockDelete});
    d.addReference({"Category"}, "Transact", "$SQL$FOREIGNKEY$DETAIL$INDEX#0$Category",
        {RefAction::CascadeModify, RefAction::BlockDelete});
    d.validate();
    return d;
}

// The money transactions of the meets.
DataDictionary BuildTransactDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // RecNo alone is Required here. MeetID and Category are optional, unlike in Budgets, where
    // both are Required.
    d.addField("RecNo", FieldType::Int32, 10, Required);
    d.addField("MeetID", FieldType::Int32, 10);
    d.addField("Date", FieldType::Date, 0);
    d.addField("Account", FieldType::Int32, 10);
    d.addField("Category", FieldType::ShortString, 30);
    d.addField("Amount", FieldType::Currency, 16);
    d.addField("Memo", FieldType::ShortString, 40);
    d.addField("RefAccount", FieldType::Int32, 10);
    d.addField("RefRecNo", FieldType::Int32, 10);
    d.addIndex(PrimaryKeyIndex, {"RecNo"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Category", {"Category"}, Duplicates::AllowDups, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#1$Meets", {"MeetID"}, Duplicates::AllowDups, SqlGeneratedKey);
    // Rows sort by meet, then date, then RecNo. Since RecNo is unique, two transactions of one
    // meet on the same day keep a fixed order: (5, same day, 40) comes before (5, same day, 41).
    // No two keys tie even though duplicates are allowed.
    d.addIndex("byMeetDateRecno", {"MeetID", "Date", "RecNo"}, Duplicates::AllowDups);
    d.addIndex("Category", {{"Category", KeyCase::CaseKept}}, Duplicates::AllowDups);
    d.addIndex("MeetID", {"MeetID"}, Duplicates::AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);
    // These references point one way only. The reverse links from Category, with BlockDelete, are
    // declared in BuildCategoryDictionary.
    d.addReference({"Category"}, "Category", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.addReference({"MeetID"}, "Meets", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.validate();
    return d;
}

// Country codes and names.
DataDictionary BuildCountriesDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // A three-character code is the whole key; no other table in this file refers to it.
    d.addField("Country", FieldType::ShortString, 3, Required);
    d.addField("FullCountry", FieldType::ShortString, 50);
    d.addIndex(PrimaryKeyIndex, {"Country"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    d.setDefaultIndex(PrimaryKeyIndex);
    d.validate();
    return d;
}

// State codes and names.
DataDictionary BuildStatesDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("State", FieldType::ShortString, 2, Required);
    d.addField("FullState", FieldType::ShortString, 20);
    d.addField("APState", FieldType::ShortString, 20);
    d.addIndex(PrimaryKeyIndex, {"State"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    d.setDefaultIndex(PrimaryKeyIndex);
    d.validate();
    return d;
}

// The e-mail templates; Message is the only large-text field of the database.
DataDictionary BuildEmailTemplatesDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("Name", FieldType::ShortString, 40, Required);
    d.addField("Message", FieldType::BlobMemo, 0);
    d.addIndex(PrimaryKeyIndex, {"Name"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    d.setDefaultIndex(PrimaryKeyIndex);
    d.validate();
    return d;
}

// Label sheet formats.
DataDictionary BuildLabelsDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // ID is a four-character key, the same width as LabelSetup.LabelID, though no reference joins
    // the two tables.
    d.addField("ID", FieldType::ShortString, 4, Required);
    d.addField("Desc", FieldType::ShortString, 20);
    d.addField("NumAcross", FieldType::Int16, 5);
    d.addField("NumDown", FieldType::Int16, 5);
    // Each of the six measurements (height, width, top margin, side margin, horizontal pitch,
    // vertical pitch) appears twice. It is stored once as a Single and once as three Int16 fields
    // named Whole, Numerator and Denominator. The dictionary declares no rule linking the two
    // forms.
    d.addField("LabelHeight", FieldType::Single, 0);
    d.addField("HeightWhole", FieldType::Int16, 5);
    d.addField("HeightNumerator", FieldType::Int16, 5);
    d.addField("HeightDenominator", FieldType::Int16, 5);
    d.addField("LabelWidth", FieldType::Single, 0);
    d.addField("WidthWhole", FieldType::Int16, 5);
    d.addField("WidthNumerator", FieldType::Int16, 5);
    d.addField("WidthDenominator", FieldType::Int16, 5);
    d.addField("TopMargin", FieldType::Single, 0);
    d.addField("TopWhole", FieldType::Int16, 5);
    d.addField("TopNumerator", FieldType::Int16, 5);
    d.addField("TopDenominator", FieldType::Int16, 5);
    d.addField("SideMargin", FieldType::Single, 0);
    d.addField("SideWhole", FieldType::Int16, 5);
    d.addField("SideNumerator", FieldType::Int16, 5);
    d.addField("SideDenominator", FieldType::Int16, 5);
    d.addField("HorizontalPitch", FieldType::Single, 0);
    d.addField("HorizontalWhole", FieldType::Int16, 5);
    d.addField("HorizontalNumerator", FieldType::Int16, 5);
    d.addField("HorizontalDenominator", FieldType::Int16, 5);
    d.addField("VerticalPitch", FieldType::Single, 0);
    d.addField("VerticalWhole", FieldType::Int16, 5);
    d.addField("VerticalNumerator", FieldType::Int16, 5);
    d.addField("VerticalDenominator", FieldType::Int16, 5);
    d.addField("Landscape", FieldType::Boolean, 0);
    d.addIndex(PrimaryKeyIndex, {"ID"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    d.setDefaultIndex(PrimaryKeyIndex);
    d.validate();
    return d;
}

// The settings of each kind of label.
DataDictionary BuildLabelSetupDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    // LabelType, an Int16, is the whole key, so there is one setup row per label type.
    d.addField("LabelType", FieldType::Int16, 5, Required);
    d.addField("LabelID", FieldType::ShortString, 4);
    d.addField("LabelFont", FieldType::ShortString, 32);
    d.addField("LabelSize1", FieldType::Int16, 5);
    d.addField("LabelSize2", FieldType::Int16, 5);
    d.addField("LabelVAdj", FieldType::Int16, 5);
    d.addField("LabelHAdj", FieldType::Int16, 5);
    d.addIndex(PrimaryKeyIndex, {"LabelType"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    d.setDefaultIndex(PrimaryKeyIndex);
    d.validate();
    return d;
}

// The queued reports of a meet; deleted with their meet.
DataDictionary BuildReportQueueDictionary(DictionaryProbe* probe)
{
    DataDictionary d(probe);
    d.addField("RecID", FieldType::AutoInc, 10);
    d.addField("MeetID", FieldType::Int32, 10);
    // Queue (400) and Option (1024) are the widest string fields in this file.
    d.addField("Queue", FieldType::NullString, 400);
    d.addField("RptType", FieldType::Int16, 5);
    d.addField("Marked", FieldType::Boolean, 0);
    d.addField("Option", FieldType::NullString, 1024);
    d.addField("Title", FieldType::ShortString, 80);
    d.addField("RptOrder", FieldType::Int16, 5);
    d.addIndex(PrimaryKeyIndex, {"RecID"}, Duplicates::UniqueIgnoreNulls, SqlGeneratedKey);
    d.addIndex("$SQL$FOREIGNKEY$DETAIL$INDEX#0$Meets", {"MeetID"}, Duplicates::AllowDups, SqlGeneratedKey);
    // Both queue indexes begin with MeetID so that one meet's reports come together. QueueOrder
    // then follows RptOrder: reports of meet 7 with RptOrder 1, 2 and 3 come in that order.
    d.addIndex("Queue", {"MeetID", {"Queue", KeyCase::IgnoreCase}}, Duplicates::AllowDups);
    d.addIndex("QueueOrder", {"MeetID", "RptOrder"}, Duplicates::AllowDups);
    d.setDefaultIndex(PrimaryKeyIndex);
    // On this side, MeetID only has to name an existing meet.
    d.addReference({"MeetID"}, "Meets", PrimaryKeyIndex, {RefAction::TargetRequired});
    d.validate();
    return d;
}

} // namespace orvane
