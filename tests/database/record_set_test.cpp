/*
 * Tests RecordSet's cursor, field lookup and lifecycle through Rows, a subclass that feeds it
 * in-memory QSqlRecords. The fixture fills three rows and counts afterScroll notices, zeroing the
 * count after the fill so each test sees only its own moves. The tests check these rules. Each
 * successful move fires one notice, even to the same record or past the end. Failed moves and
 * failed Locate calls fire none. A missing field throws DatabaseError with code 0, prefixed by the
 * set's name. Dropping rows keeps the set active, while clearing does not.
 */
#include "database/record_set.h"

#include "platform/errors.h"

#include <QSqlField>
#include <functional>
#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Builds a record whose fields are named ID, Name and Score in that order, each typed by its
// value's metatype. Callers may pass at most three values, since names has only three entries.
QSqlRecord Row(const QVariantList& values)
{
    static const QStringList names {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Score")};
    QSqlRecord record;
    for (qsizetype i = 0; i < values.size(); ++i) {
        QSqlField field(names.at(i), values.at(i).metaType());
        field.setValue(values.at(i));
        record.append(field);
    }
    return record;
}

// Rows given by the test instead of a statement.
class Rows : public RecordSet {
public:
    using RecordSet::RecordSet;
    // Installs the rows and then calls Scrolled, the same step a move takes, so a fill repositions
    // the cursor like a scroll would.
    void Fill(QList<QSqlRecord> rows)
    {
        SetRows(std::move(rows));
        Scrolled();
    }
    void Drop() { DropRows(); }
    void Clear() { ClearRows(); }
};

struct RecordSetTest : ::testing::Test {
    RecordSetTest()
    {
        rows.afterScroll = [this] { ++notices; };
        // The third row's ID is a qlonglong and its name is lowercase ann. This lets Locate be
        // tested across integer types and for case-sensitive text; Bo's null Score covers null
        // matching.
        rows.Fill({Row({1, QStringLiteral("Ann"), 9.5}), Row({2, QStringLiteral("Bo"), QVariant()}),
            Row({qlonglong(3), QStringLiteral("ann"), 9.25})});
        // Filling already puts the set on its first record; zeroing here keeps any notice from
        // that fill out of the tests' counts.
        notices = 0;
    }
    Rows rows {QStringLiteral("Gymnasts")};
    int notices = 0;
};

} // namespace

TEST_F(RecordSetTest, MovesOverTheRecordsWithANoticeForEachMove)
{
    EXPECT_TRUE(rows.Active());
    EXPECT_EQ(rows.RecNo(), 0);
    rows.Next();
    rows.Next();
    EXPECT_EQ(rows.FieldByName(QStringLiteral("name")).toString(), QStringLiteral("ann"));
    rows.Next();
    EXPECT_TRUE(rows.Eof());
    EXPECT_TRUE(rows.FieldByName(QStringLiteral("Name")).isNull()); // no record: null, not an error
    rows.Next(); // stays past the end
    EXPECT_EQ(rows.RecNo(), 3);
    // Four Next calls give four notices: three real moves plus the call that left RecNo at 3, past
    // the last record.
    EXPECT_EQ(notices, 4);

    // Indexes outside 0 to 2 return false, do not move the cursor and fire no notice, so the count
    // stays at 4.
    EXPECT_FALSE(rows.MoveTo(3));
    EXPECT_FALSE(rows.MoveTo(-1));
    EXPECT_EQ(notices, 4);
    EXPECT_TRUE(rows.MoveTo(1));
    EXPECT_TRUE(rows.MoveTo(1)); // the same record again is still a move
    EXPECT_EQ(notices, 6);
    // Record 1 is Bo, whose Score was built from an empty QVariant, so the field reads back as
    // null.
    EXPECT_TRUE(rows.FieldByName(QStringLiteral("Score")).isNull());
    rows.First();
    EXPECT_EQ(rows.IntField(QStringLiteral("ID")), 1);
    EXPECT_EQ(notices, 7);
}

TEST_F(RecordSetTest, LocateComparesNumbersByValueAndTextExactly)
{
    struct Case {
        const char* what;
        QStringList fields;
        QVariantList values;
        int found; // -1: none, and no move
    };
    // found is the expected row index. For example, ID given as qlonglong 2 matches row 1, whose
    // ID was built from int 2. Score 9 matches neither 9.5 nor 9.25, because numbers compare by
    // value rather than by rounding.
    const Case cases[] = {
        {"a number by value across types", {"ID"}, {qlonglong(2)}, 1},
        {"a number given as text", {"ID"}, {QStringLiteral("3")}, 2},
        {"text is case-sensitive", {"Name"}, {QStringLiteral("ann")}, 2},
        {"a fraction", {"Score"}, {9.25}, 2},
        {"an integer against a fraction", {"Score"}, {9}, -1},
        {"null matches null only", {"Score"}, {QVariant()}, 1},
        {"every field must match", {"ID", "Name"}, {1, QStringLiteral("ann")}, -1},
        {"two fields", {"ID", "Name"}, {3, QStringLiteral("ann")}, 2},
    };
    for (const Case& c : cases) {
        // Every case restarts at record 0, so a failed Locate can be shown to leave RecNo at 0
        // with no notice.
        ASSERT_TRUE(rows.MoveTo(0));
        notices = 0;
        EXPECT_EQ(rows.Locate(c.fields, c.values), c.found >= 0) << c.what;
        EXPECT_EQ(rows.RecNo(), c.found >= 0 ? c.found : 0) << c.what;
        EXPECT_EQ(notices, c.found >= 0 ? 1 : 0) << c.what;
    }
}

TEST_F(RecordSetTest, AFieldTheRowsLackIsAnErrorNamingTheRows)
{
    // Runs use and expects a DatabaseError with code 0, returning its message. Falling past the
    // try means nothing was thrown, which is recorded as a failure.
    const auto message = [](const std::function<void()>& use) {
        try {
            use();
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.code(), 0);
            return e.message();
        }
        ADD_FAILURE() << "no error";
        return QString();
    };
    const QString gymnasts = QStringLiteral("Gymnasts: field 'Nope' not found");
    EXPECT_EQ(message([&] { rows.FieldByName(QStringLiteral("Nope")); }), gymnasts);
    // Locate with an unknown field name raises the same error as FieldByName, rather than just
    // returning false.
    EXPECT_EQ(message([&] { rows.Locate(QStringLiteral("Nope"), 1); }), gymnasts);
    // Built without a name, this set yields the bare "Field 'Nope' not found" message with no
    // prefix.
    Rows unnamed;
    unnamed.Fill({Row({1})});
    EXPECT_EQ(message([&] { unnamed.Value(0, QStringLiteral("Nope")); }), QStringLiteral("Field 'Nope' not found"));
}

TEST_F(RecordSetTest, DroppedRowsStayActiveAndClearedRowsDoNot)
{
    rows.Drop();
    EXPECT_TRUE(rows.Active());
    EXPECT_TRUE(rows.IsEmpty());
    // After Drop the set stays active but empty, and a RecNo of -1 marks that there is no current
    // record.
    EXPECT_EQ(rows.RecNo(), -1);
    rows.Fill({});
    EXPECT_TRUE(rows.Active());
    // An empty fill keeps the set active but leaves it with no record; the one-row fill after it
    // puts the cursor on record 0.
    EXPECT_FALSE(rows.HasRecord());
    rows.Fill({Row({5})});
    EXPECT_EQ(rows.RecNo(), 0);
    rows.Clear();
    // Clear, unlike Drop, deactivates the set and leaves zero records.
    EXPECT_FALSE(rows.Active());
    EXPECT_EQ(rows.RecordCount(), 0);
}
