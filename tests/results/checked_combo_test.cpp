// The checked combo's click rules, its one-word summary and its lists.
#include "fixtures.h"
#include "platform/errors.h"
#include "results/checked_combo.h"
#include "results/query_dataset.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace orvane {
namespace {

// Records held in memory: one map per record; counts the moves.
class MemoryRecords : public ComboRecords {
public:
    explicit MemoryRecords(QList<QVariantMap> rows = {})
        : rows(std::move(rows))
    {
    }
    bool Active() const override { return active; }
    int RecordCount() const override { return int(rows.size()); }
    // Only records the index, so tests can read which record the combo moved to.
    void MoveTo(int index) override { current = index; }
    // A missing field throws DatabaseError, which is how GetCheckedList fails for an unknown
    // field.
    QVariant Value(int index, const QString& field) const override
    {
        if (!rows.at(index).contains(field))
            throw DatabaseError(QStringLiteral("no field ") + field);
        return rows.at(index).value(field);
    }
    QList<QVariantMap> rows;
    // A test clears this to make the records unusable.
    bool active = true;
    // Stays -1 until the combo first moves.
    int current = -1;
};

// Builds one record per name, with IDs counting up from 10: {"4", "5"} gives {Level 4, ID 10} and
// {Level 5, ID 11}.
QList<QVariantMap> Levels(const QStringList& names)
{
    QList<QVariantMap> rows;
    int id = 10;
    for (const QString& n : names)
        rows.append(QVariantMap {{"Level", n}, {"ID", id++}});
    return rows;
}

struct ComboFixture : ::testing::Test {
    // The select-change handler is set before RefreshItems so the events of the first fill are
    // counted; checkAll goes straight to the refresh.
    void bind(const QStringList& names, bool checkAll = true)
    {
        records.rows = Levels(names);
        combo.SetRecords(&records);
        combo.SetDataField(QStringLiteral("Level"));
        combo.OnSelectChange = [this] { ++events; };
        combo.RefreshItems(checkAll);
    }
    // One character per item, x for checked and . for not, e.g. "x.x".
    QString checks() const
    {
        QString s;
        for (int i = 0; i < combo.ItemCount(); ++i)
            s += combo.IsItemChecked(i) ? QLatin1Char('x') : QLatin1Char('.');
        return s;
    }
    MemoryRecords records;
    CheckedComboModel combo;
    int events = 0;
};

TEST_F(ComboFixture, SummaryAndSelStateFollowTheChecks)
{
    struct Case {
        QStringList items;
        QString checks; // x checked
        bool allItemsMode;
        QString text;
        // In the cases selState goes with the text: 0 None, 1 a single name, 2 Multiple, 3 All.
        int selState;
    };
    const Case cases[] = {
        {{}, "", false, "None", 0},
        {{"4"}, "x", false, "4", 1},
        {{"4", "5", "6"}, "...", false, "None", 0},
        {{"4", "5", "6"}, ".x.", false, "5", 1},
        {{"4", "5", "6"}, "x.x", false, "Multiple", 2},
        {{"4", "5", "6"}, "xxx", false, "All", 3},
        {{"4", "5", "6"}, "x..", true, "All", 3},
        {{"4", "5", "6"}, "...", true, "All", 3},
    };
    for (const Case& c : cases) {
        CheckedComboModel combo;
        MemoryRecords records(Levels(c.items));
        // None is allowed so that a case can start with nothing checked.
        combo.SetAllowNone(true);
        combo.SetRecords(&records);
        combo.SetDataField("Level");
        combo.RefreshItems(false);
        for (int i = 0; i < c.checks.size(); ++i)
            combo.SetItemChecked(i, c.checks[i] == 'x');
        // All-items mode is switched on and then the checks are applied again, so "x.." reads All
        // and 3 while CheckedCount still counts one.
        if (c.allItemsMode) {
            combo.CheckAll(true);
            for (int i = 0; i < c.checks.size(); ++i)
                combo.SetItemChecked(i, c.checks[i] == 'x');
        }
        SCOPED_TRACE(c.checks.toStdString());
        EXPECT_EQ(combo.DisplayText(), c.text);
        EXPECT_EQ(combo.SelState(), c.selState);
        EXPECT_EQ(combo.CheckedCount(), int(c.checks.count('x')));
    }
}

// A plain click on item 2 of three checked items leaves it checked alone and moves the records to
// record 2.
TEST_F(ComboFixture, OneCheckedItemLeavesTheRecordsOnItsRecord)
{
    bind({"4", "5", "6"});
    combo.ClickCheck(2, false, false);
    EXPECT_EQ(records.current, 2);
    EXPECT_EQ(combo.SelState(), 1);
}

TEST_F(ComboFixture, ClickRules)
{
    struct Case {
        bool allowNone;
        QString before;
        int index;
        bool shift;
        bool ctrl;
        int anchor; // -1: no earlier click
        QString after;
    };
    // A Shift range runs from the anchor, or from item 0 when there was no earlier click, to the
    // clicked item and only adds checks; Ctrl toggles one item but never removes the last checked
    // one unless None is allowed.
    const Case cases[] = {
        {false, "xxxx", 2, false, false, -1, "..x."}, // plain click leaves only this one
        {false, "..x.", 2, false, false, -1, "..x."}, // plain click on the only checked one
        {false, "x.x.", 1, false, true, -1, "xxx."}, // Ctrl adds
        {false, "x.x.", 2, false, true, -1, "x..."}, // Ctrl removes
        {false, "..x.", 2, false, true, -1, "..x."}, // the last checked item stays
        {true, "..x.", 2, false, true, -1, "...."}, // unless none is allowed
        {false, "...x", 2, true, false, -1, "xxxx"}, // first Shift click: from item 0
        {false, ".x..", 0, true, false, 3, "xxxx"}, // Shift below the anchor
        {false, "x...", 2, true, false, 1, "xxx."}, // Shift never unchecks
        {false, "x...", 3, true, false, 9, "x..x"}, // anchor past the list: range stays inside
    };
    for (const Case& c : cases) {
        CheckedComboModel m;
        MemoryRecords r(Levels({"1", "2", "3", "4"}));
        // None is allowed while the starting checks are laid down; the case's own rule is set only
        // afterwards, since turning None off with nothing checked checks the first item.
        m.SetAllowNone(true);
        m.SetRecords(&r);
        m.SetDataField("Level");
        m.RefreshItems(false);
        // The Ctrl click only sets the anchor; the loop below overwrites the check it made.
        if (c.anchor >= 0)
            m.ClickCheck(c.anchor, false, true); // sets the anchor
        for (int i = 0; i < 4; ++i)
            m.SetItemChecked(i, c.before[i] == 'x');
        m.SetAllowNone(c.allowNone);
        // To put the anchor past the end, it is set on a ten-item list that then shrinks to four;
        // item 0 is checked again after the rebuild, and the Shift click on item 3 then adds only
        // item 3.
        if (c.anchor == 9) {
            r.rows = Levels({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
            m.RefreshItems(false);
            m.ClickCheck(9, false, true);
            r.rows = Levels({"1", "2", "3", "4"});
            m.RefreshItems(false);
            m.SetItemChecked(0, true);
        }
        int events = 0;
        m.OnSelectChange = [&events] { ++events; };
        m.ClickCheck(c.index, c.shift, c.ctrl);
        QString s;
        for (int i = 0; i < m.ItemCount(); ++i)
            s += m.IsItemChecked(i) ? QLatin1Char('x') : QLatin1Char('.');
        SCOPED_TRACE(c.before.toStdString() + " click " + std::to_string(c.index));
        EXPECT_EQ(s, c.after);
        EXPECT_EQ(m.CheckedCount(), int(c.after.count('x')));
        // Every click, whether plain, Shift or Ctrl, becomes the new anchor.
        EXPECT_EQ(m.ClickAnchor(), c.index);
        // Exactly one change event per click, even when the checks end as they were.
        EXPECT_EQ(events, 1);
    }
}

TEST_F(ComboFixture, SelectNoneKeepsTheFirstItemUnlessNoneIsAllowed)
{
    bind({"4", "5", "6"});
    // Without None allowed, SelectNone leaves the first item checked.
    combo.SelectNone();
    EXPECT_EQ(checks(), "x..");
    combo.SetAllowNone(true);
    combo.SelectNone();
    EXPECT_EQ(checks(), "...");
    EXPECT_EQ(combo.DisplayText(), "None");
    combo.SetAllowNone(false); // nothing checked: the first item gets checked
    EXPECT_EQ(checks(), "x..");
}

TEST_F(ComboFixture, RebuildKeepsChecksForTheSameValuesAndStillRaisesTheEvent)
{
    bind({"4", "5", "6"});
    combo.ClickCheck(1, false, false);
    events = 0;
    // The same values in the same order keep ".x." although checkAll is true, and the event still
    // fires.
    combo.RefreshItems(true);
    EXPECT_EQ(checks(), ".x.");
    EXPECT_GE(events, 1);

    records.rows = Levels({"5", "4", "6"}); // another order is a change
    combo.RefreshItems(false);
    // After a change the checks start over; with checkAll false only the first item is checked.
    EXPECT_EQ(checks(), "x..");
    EXPECT_EQ(combo.ItemText(0), "5");

    records.rows = Levels({"7", "8"});
    // New values with checkAll true are all checked.
    combo.RefreshItems(true);
    EXPECT_EQ(checks(), "xx");
    EXPECT_EQ(combo.DisplayText(), "All");
}

TEST_F(ComboFixture, NothingHappensWithoutUsableRecords)
{
    bind({"4", "5"});
    events = 0;
    // With inactive records, the refresh, the locate and the list do nothing and raise no event.
    records.active = false;
    combo.RefreshItems(false);
    combo.LocateItemRecord(1);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(combo.GetCheckedList("Level", PlainList), "");
    combo.SetRecords(nullptr);
    combo.RefreshItems(false);
    EXPECT_EQ(combo.GetCheckedList("Level", PlainList), "");
    // The items from before stay in the list, even with no records at all.
    EXPECT_EQ(combo.ItemCount(), 2);
}

TEST_F(ComboFixture, CheckedListsInTheThreeModes)
{
    records.rows = {QVariantMap {{"Level", "A"}, {"ID", 1}, {"Name", "O'Neil"}},
        QVariantMap {{"Level", "B"}, {"ID", 2}, {"Name", "Bo"}},
        QVariantMap {{"Level", "C"}, {"ID", 3}, {"Name", "Cy"}}};
    combo.SetRecords(&records);
    combo.SetDataField("Level");
    combo.RefreshItems(true);
    EXPECT_EQ(combo.GetCheckedList("Level", PlainList), "A,B,C");
    // Single quotes go around each value and a quote inside is doubled, so O'Neil becomes
    // 'O''Neil'; double quotes leave it as it is.
    EXPECT_EQ(combo.GetCheckedList("Level", SingleQuoted), "'A','B','C'");
    EXPECT_EQ(combo.GetCheckedList("Name", SingleQuoted), "'O''Neil','Bo','Cy'");
    EXPECT_EQ(combo.GetCheckedList("Name", DoubleQuoted), "\"O'Neil\",\"Bo\",\"Cy\"");
    // A mode outside the named ones, here 7, gives the plain list.
    EXPECT_EQ(combo.GetCheckedList("ID", 7), "1,2,3");
    combo.ClickCheck(2, false, false);
    // The plain click leaves C checked alone, then Ctrl adds A, so the IDs read 1,3.
    combo.ClickCheck(0, false, true);
    EXPECT_EQ(combo.GetCheckedList("ID", PlainList), "1,3");
    EXPECT_THROW(combo.GetCheckedList("Missing", PlainList), DatabaseError);
    combo.SetAllowNone(true);
    combo.SelectNone();
    // With None allowed and nothing checked, the list is empty.
    EXPECT_EQ(combo.GetCheckedList("ID", PlainList), "");
}

TEST_F(ComboFixture, DuplicateTextsLocateTheFirstRecord)
{
    records.rows = {QVariantMap {{"Level", "A"}, {"ID", 1}}, QVariantMap {{"Level", "A"}, {"ID", 2}}};
    combo.SetRecords(&records);
    combo.SetDataField("Level");
    combo.RefreshItems(true);
    EXPECT_EQ(combo.ItemCount(), 2);
    // Items locate records by their text, so the second "A" finds record 0, and each checked
    // item's ID is read from that same record, giving "1,1".
    combo.LocateItemRecord(1);
    EXPECT_EQ(records.current, 0);
    EXPECT_EQ(combo.GetCheckedList("ID", PlainList), "1,1");
}

TEST_F(ComboFixture, AllItemsModeReadsAllWhileTheListHoldsTheRealChecks)
{
    bind({"4", "5", "6"});
    combo.ClickCheck(0, false, false);
    combo.CheckAll(true);
    EXPECT_EQ(checks(), "xxx");
    // In all-items mode a Ctrl click still changes the real checks, while the text and the state
    // keep reading All.
    combo.ClickCheck(1, false, true);
    EXPECT_EQ(combo.DisplayText(), "All");
    EXPECT_EQ(combo.SelState(), 3);
    // The list follows the real checks, "4,6", not the All that is shown.
    EXPECT_EQ(combo.GetCheckedList("Level", PlainList), "4,6");
    combo.CheckAll(false); // keeps the checks
    EXPECT_EQ(checks(), "x.x");
    EXPECT_EQ(combo.DisplayText(), "Multiple");
}

TEST(QueryDatasetCombo, ItemsComeFromABoundQuery)
{
    QSqlDatabase db = test::OpenMemoryDb(QStringLiteral("combo_query"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("create table L (Level text, Sort int)"));
    // 'X''s' in SQL stores X's; the Sort values are 2, 1 and 3.
    ASSERT_TRUE(q.exec("insert into L values ('5', 2), ('4', 1), ('X''s', 3)"));
    QueryDataset levels;
    levels.SetConnection(db);
    SqlText sql;
    // Binding 2 keeps the rows with Sort 2 and 3, ordered by Sort: 5, then X's.
    sql.add("select Level from L where Sort >= ? order by Sort", {2});
    levels.SetSql(sql);
    levels.Open();
    int scrolls = 0;
    levels.afterScroll = [&scrolls] { ++scrolls; };
    CheckedComboModel combo;
    combo.SetRecords(&levels);
    combo.SetDataField("Level");
    combo.RefreshItems(true);
    EXPECT_EQ(combo.ItemValues(), QStringList({"5", "X's"}));
    // The quote inside X's is doubled again in a single-quoted list.
    EXPECT_EQ(combo.GetCheckedList("Level", SingleQuoted), "'5','X''s'");
    combo.ClickCheck(1, false, false);
    // A plain click on item 1 moves the dataset to that item's record, which also runs
    // afterScroll.
    EXPECT_EQ(levels.FieldByName("Level").toString(), "X's");
    EXPECT_GT(scrolls, 0);
}

} // namespace
} // namespace orvane
