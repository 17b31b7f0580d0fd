/*
 * Checks the status layout tables: each field names a byte range of the display image, a box, a
 * design position and a look, and the boxes group those fields on the window. One test walks every
 * field to prove that names are unique, that no byte is shown twice and that only a listed set of
 * bytes goes unshown. Others spot-check positions, check that the boxes fit the window apart from
 * each other, and check that StatusText reads a field's bytes, trimming only where its look asks.
 */
#include "display/output_status.h"

#include <QRect>
#include <QSet>
#include <gtest/gtest.h>

using namespace orvane;
using namespace orvane::layout;

namespace {

// Looks a field up by name; an unknown name records a failure but still returns the first field,
// so the caller's checks keep running on a real reference.
const StatusField& FieldNamed(const char* name)
{
    for (const StatusField& f : StatusFields())
        if (f.name == QLatin1String(name))
            return f;
    ADD_FAILURE() << "no field " << name;
    return StatusFields().front();
}

} // namespace

TEST(OutputStatus, ShowsEveryFieldOnceIn396LabelsOf17Boxes)
{
    const auto& fields = StatusFields();
    ASSERT_EQ(fields.size(), 396u);
    ASSERT_EQ(StatusBoxes().size(), 17u);
    int trimmed = 0;
    int perBox[17] = {};
    QSet<QString> names;
    std::vector<int> owner(DisplayImageSize, -1);
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        const StatusField& f = fields[i];
        names.insert(f.name);
        // The set grows only on a new name, so its size equals i + 1 after each insert only while
        // no earlier field had the same name.
        EXPECT_EQ(names.size(), i + 1) << "duplicate " << f.name.toStdString();
        ASSERT_GE(f.box, 0);
        ASSERT_LT(f.box, 17);
        ++perBox[f.box];
        trimmed += f.look.trimmed;
        // No two labels show the same byte.
        for (int b = f.field.offset; b < f.field.offset + f.field.width; ++b) {
            // Stops before owner[b] could be read or written past the image's end.
            ASSERT_LT(b, DisplayImageSize) << f.name.toStdString();
            EXPECT_EQ(owner[b], -1) << f.name.toStdString() << " overlaps " << fields[owner[b]].name.toStdString();
            owner[b] = i;
        }
    }
    // Adding the bool counts the fields whose look trims, 51 of the 396.
    EXPECT_EQ(trimmed, 51);
    // These add up to the 396 fields checked above: 6 x 10 + 3 x 34 + 78 + 6 x 22 + 24 = 60 + 102
    // + 78 + 132 + 24.
    const int expected[17] = {10, 10, 10, 10, 10, 10, 34, 34, 34, 78, 22, 22, 22, 22, 22, 22, 24};
    for (int b = 0; b < 17; ++b)
        EXPECT_EQ(perBox[b], expected[b]) << StatusBoxes()[b].name.toStdString();

    // Exactly the bytes left out are not shown: the spare bytes of the event
    // slots, the matrix headers' short names, the ninth leader line and the
    // tail after NCAA block 1.
    QList<ImageField> hidden;
    for (int s = 1; s <= 6; ++s)
        hidden << At(EventSlot(s), slot::Spare);
    for (int i = 1; i <= 6; ++i)
        hidden << At(NcaaMatrixBase + matrix::Header(i), matrix::HeaderShortName);
    for (int b = 1; b <= 3; ++b)
        hidden << At(LeaderBoardBlock(b), board::NinthLine);
    // The tail begins right after NCAA block 1's team block and runs NcaaBlock1TailSize bytes.
    hidden << ImageField {NcaaBlock1Base + NcaaTeamBlockSize, NcaaBlock1TailSize};
    std::vector<bool> isHidden(DisplayImageSize, false);
    for (const ImageField& h : hidden)
        for (int b = h.offset; b < h.offset + h.width; ++b)
            isHidden[b] = true;
    // Checks both ways: every hidden byte is unowned, and every unowned byte is hidden.
    for (int b = 0; b < DisplayImageSize; ++b)
        EXPECT_EQ(owner[b] == -1, isHidden[b]) << "byte " << b;
}

TEST(OutputStatus, FieldsSitWhereTheirBoxesShowThem)
{
    struct Case {
        const char* name;
        int offset;
        int width;
        int box;
        int left;
        int top;
        bool right;
        bool trimmed;
    };
    // Offsets are written as a base plus a position within it; event 1 at 0, event 2 at 81 and
    // event 6 at 5 * 81 put the event slots 81 bytes apart.
    const Case cases[] = {
        {"lblEvent1Title", 0, 6, 0, 16, 16, false, false},
        {"lblEvent2Name", 81 + 10, 40, 1, 104, 16, false, false},
        {"lblEvent3Team", 2261 + 40, 20, 2, 205, 16, false, false},
        {"lblEvent6Final", 5 * 81 + 50, 6, 5, 288, 24, false, false},
        {"lblEvent4DBonus", 3429 + 18, 6, 3, 151, 32, false, false},
        {"lblEvent5EBonus", 5681 + 12, 3, 4, 210, 32, false, false},
        {"lblEvent1ND", 67, 4, 0, 259, 32, false, false},
        {"lblLeader1Title2", 486 + 20, 10, 6, 219, 16, true, true},
        {"lblLeader2Score8", 486 + 471 + 30 + 49 * 7 + 42, 7, 7, 212, 160, true, true},
        {"lblLeader3Team5", 2381 + 320 + 80, 20, 8, 136, 112, false, false},
        {"lblMatrixHeader6", 2861 + 40, 6, 9, 453, 16, true, true},
        {"lblMatrixTotal8", 2861 + 48 + 65 * 7 + 22, 7, 9, 151, 144, true, false},
        {"lblMatrixScore1_3", 2861 + 48 + 29 + 12, 6, 9, 312, 32, true, false},
        {"lblNcaa1EventTotal", 1899 + 302, 7, 10, 149, 128, true, true},
        {"lblNcaa2TeamName", 3465, 20, 11, 16, 16, false, false},
        {"lblNcaa6Score6", 3465 + 316 * 4 + 26 + 46 * 5 + 40, 6, 15, 156, 112, true, false},
        {"lblNcaa4E4", 5045 + 36 * 3 + 18, 6, 13, 95, 176, true, false},
        {"lblNcaa4E5", 5045 + 36 * 3 + 24, 6, 13, 156, 160, true, false},
        {"lblNowUp6Team", 5261 + 350 + 50, 20, 16, 132, 183, false, false},
    };
    for (const Case& c : cases) {
        const StatusField& f = FieldNamed(c.name);
        EXPECT_EQ(f.field.offset, c.offset) << c.name;
        EXPECT_EQ(f.field.width, c.width) << c.name;
        EXPECT_EQ(f.box, c.box) << c.name;
        EXPECT_EQ(f.left, c.left) << c.name;
        EXPECT_EQ(f.top, c.top) << c.name;
        EXPECT_EQ(f.look.right, c.right) << c.name;
        EXPECT_EQ(f.look.trimmed, c.trimmed) << c.name;
    }
}

TEST(OutputStatus, BoxesFitTheWindowWithoutOverlapping)
{
    const auto& boxes = StatusBoxes();
    const QRect client(0, 0, StatusWindowWidth, StatusWindowHeight);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const QRect a(boxes[i].left, boxes[i].top, boxes[i].width, boxes[i].height);
        EXPECT_TRUE(client.contains(a)) << boxes[i].name.toStdString();
        // Starting j after i tests each pair of boxes once.
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const QRect b(boxes[j].left, boxes[j].top, boxes[j].width, boxes[j].height);
            EXPECT_FALSE(a.intersects(b)) << boxes[i].name.toStdString() << " " << boxes[j].name.toStdString();
        }
    }
    EXPECT_EQ(boxes[12].caption, QStringLiteral("NCAA 3"));
    EXPECT_EQ(boxes[12].left, 422);
    EXPECT_EQ(boxes[13].top, 592);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Event #1"));
}

TEST(OutputStatus, TextIsTheFieldsBytesTrimmedOnlyWhereAsked)
{
    DisplayImageBytes image = BlankDisplayImage();
    const StatusField& score = FieldNamed("lblLeader1Score1");
    const StatusField& name = FieldNamed("lblLeader1Name1");
    const StatusField& header = FieldNamed("lblMatrixHeader1");
    // The score field is 7 bytes and trims, so "  9.500" reads back as "9.500"; the 40-byte name
    // field does not trim, so its text comes back padded with spaces to 40.
    PutImageField(image, score.field, "  9.500");
    PutImageField(image, name.field, "Emma Lopez");
    PutImageField(image, header.field, std::string_view("\x01VAULT", 6));
    EXPECT_EQ(StatusText(image, score), QByteArray("9.500"));
    EXPECT_EQ(StatusText(image, name), QByteArray("Emma Lopez").leftJustified(40, ' '));
    // The header's leading 0x01 byte is not part of the text read back.
    EXPECT_EQ(StatusText(image, header), QByteArray("VAULT"));
    const StatusField& blank = FieldNamed("lblEvent1DBonus");
    EXPECT_EQ(StatusText(image, blank), QByteArray(6, ' '));
    // This field reads back as empty, unlike the untrimmed six spaces of the blank field above.
    EXPECT_EQ(StatusText(image, FieldNamed("lblNcaa1TeamTotal")), QByteArray());
}
