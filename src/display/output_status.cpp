/*
 * Builds the layout tables of the Output Status window and the texts and widths its labels are
 * sized from. MakeBoxes, MakeFields and MakeCaptions each produce one table, and the push order in
 * MakeBoxes fixes the indexes that EventBox, LeaderBox, MatrixBox, NcaaBox and NowUpBox compute.
 * The three public getters build their table on the first call and return the same vector
 * afterwards. StatusText reads a field's bytes from the image on each refresh, while the
 * placeholder, sample and design-width functions work only from a field's name and width.
 */
#include "display/output_status.h"

namespace orvane {

namespace {

using namespace layout;

// StatusLook is filled positionally as colour, bold, underlined, right, trimmed, so an omitted
// member keeps its default: White is plain, unjustified, untrimmed white.
constexpr StatusLook White {};
constexpr StatusLook Lime {StatusColour::Lime};
constexpr StatusLook Yellow {StatusColour::Yellow};
// Right-justified but not trimmed, so the padding bytes of the field stay in the label text.
constexpr StatusLook YellowRight {StatusColour::Yellow, false, false, true};
constexpr StatusLook YellowRightTrimmed {StatusColour::Yellow, false, false, true, true};
constexpr StatusLook YellowBold {StatusColour::Yellow, true};
constexpr StatusLook YellowBoldRightTrimmed {StatusColour::Yellow, true, false, true, true};
constexpr StatusLook LimeRightTrimmed {StatusColour::Lime, false, false, true, true};
constexpr StatusLook Red {StatusColour::Red};
constexpr StatusLook WhiteRight {StatusColour::White, false, false, true};
// The only looks with the underline flag; the leader, matrix and matrix-heading captions use them.
constexpr StatusLook RedHeading {StatusColour::Red, false, true};
constexpr StatusLook RedHeadingRightTrimmed {StatusColour::Red, false, true, true, true};

// Box indexes in StatusBoxes().
int EventBox(int s)
{
    // These index formulas must match the push order in MakeBoxes: six event boxes at 0 to 5, so
    // slot 1 is box 0.
    return s - 1;
}
int LeaderBox(int b)
{
    // Leader boxes follow the event boxes: leader 2 gives 6 + 2 - 1 = 7.
    return 6 + b - 1;
}
// The matrix box comes right after the three leader boxes (6, 7, 8).
constexpr int MatrixBox = 9;
int NcaaBox(int k)
{
    // NCAA boxes take 10 to 15, so NCAA 6 gives 15 and the now-up box below is 16.
    return 10 + k - 1;
}
constexpr int NowUpBox = 16;

std::vector<StatusBox> MakeBoxes()
{
    std::vector<StatusBox> boxes;
    // Event boxes stack in one column 64 pixels apart: slot 3 has top 8 + 64 * 2 = 136.
    for (int s = 1; s <= EventSlotCount; ++s)
        boxes.push_back(
            {QStringLiteral("grpEvent%1").arg(s), QStringLiteral("Event #%1").arg(s), 8, 8 + 64 * (s - 1), 345, 57});
    // Leader boxes stand in a column at left 629, 187 pixels apart: leader 3 has top 180 + 374 =
    // 554.
    for (int b = 1; b <= LeaderBoardCount; ++b)
        boxes.push_back({QStringLiteral("grpLeader%1").arg(b), QStringLiteral("Leader %1").arg(b), 629,
            180 + 187 * (b - 1), 257, 181});
    boxes.push_back({QStringLiteral("grpMatrix"), QStringLiteral("NCAA Matrix"), 359, 8, 527, 165});
    for (int k = 1; k <= NcaaTeamCount; ++k) {
        // NCAA boxes form two rows of three: team 5 gets column 1, so left 8 + 207 = 215, and top
        // 592 because it is past the third.
        const int column = (k - 1) % 3;
        boxes.push_back({QStringLiteral("grpNcaa%1").arg(k), QStringLiteral("NCAA %1").arg(k), 8 + 207 * column,
            k <= 3 ? 391 : 592, 201, 195});
    }
    // Pushed last, so its index is 16, the value NowUpBox assumes.
    boxes.push_back({QStringLiteral("grpNowUp"), QStringLiteral("Now Up"), 359, 181, 264, 204});
    return boxes;
}

std::vector<StatusField> MakeFields()
{
    std::vector<StatusField> f;
    // The lambda captures the vector by reference, so every call appends to the table being
    // returned.
    const auto add = [&f](QString name, int box, ImageField field, int left, int top, StatusLook look) {
        f.push_back({std::move(name), box, field, left, top, look});
    };

    for (int s = 1; s <= EventSlotCount; ++s) {
        const int base = EventSlot(s);
        const int box = EventBox(s);
        const QString p = QStringLiteral("lblEvent%1").arg(s);
        add(p + QStringLiteral("Title"), box, At(base, slot::Title), 16, 16, Lime);
        add(p + QStringLiteral("Number"), box, At(base, slot::Number), 64, 16, White);
        add(p + QStringLiteral("Name"), box, At(base, slot::Name), 104, 16, White);
        // Team, D+ and E+ are given as an explicit cell and size from their own functions instead
        // of through At with the slot's base.
        add(p + QStringLiteral("Team"), box, {EventTeamCell(s), EventTeamCellSize}, 205, 16, White);
        add(p + QStringLiteral("Final"), box, At(base, slot::Final), 288, 24, YellowBold);
        add(p + QStringLiteral("D"), box, At(base, slot::D), 33, 32, Yellow);
        add(p + QStringLiteral("E"), box, At(base, slot::E), 86, 32, Yellow);
        add(p + QStringLiteral("DBonus"), box, {DBonusCell(s), DBonusCellSize}, 151, 32, Yellow);
        add(p + QStringLiteral("EBonus"), box, {EBonusCell(s), EBonusCellSize}, 210, 32, Yellow);
        add(p + QStringLiteral("ND"), box, At(base, slot::ND), 259, 32, Yellow);
    }

    for (int b = 1; b <= LeaderBoardCount; ++b) {
        const int base = LeaderBoardBlock(b);
        const int box = LeaderBox(b);
        const QString p = QStringLiteral("lblLeader%1").arg(b);
        add(p + QStringLiteral("Title1"), box, At(base, board::Title1), 16, 16, Lime);
        add(p + QStringLiteral("Title2"), box, At(base, board::Title2), 219, 16, LimeRightTrimmed);
        for (int k = 1; k <= LeaderLineCount; ++k) {
            const int line = base + board::Line(k);
            // Leader lines are 16 pixels apart starting at 48, one row below the captions at top
            // 32.
            const int top = 48 + 16 * (k - 1);
            add(p + QStringLiteral("Place%1").arg(k), box, At(line, board::Place), 16, top, White);
            add(p + QStringLiteral("Name%1").arg(k), box, At(line, board::Name), 40, top, White);
            add(p + QStringLiteral("Team%1").arg(k), box, {LeaderTeamCell(b, k), LeaderTeamCellSize}, 136, top, White);
            add(p + QStringLiteral("Score%1").arg(k), box, At(line, board::Score), 212, top, YellowRightTrimmed);
        }
    }

    // Headings start 9 pixels left of their score column (203 against 212), both stepping by 50.
    for (int i = 1; i <= 6; ++i)
        add(QStringLiteral("lblMatrixHeader%1").arg(i), MatrixBox,
            At(NcaaMatrixBase + matrix::Header(i), matrix::HeaderTitle), 203 + 50 * (i - 1), 16,
            RedHeadingRightTrimmed);
    for (int k = 1; k <= NcaaMatrixRowCount; ++k) {
        const int row = NcaaMatrixBase + matrix::Row(k);
        // Matrix rows start at 32, one row below the headings at top 16.
        const int top = 32 + 16 * (k - 1);
        add(QStringLiteral("lblMatrixPlace%1").arg(k), MatrixBox, At(row, matrix::Place), 17, top, White);
        add(QStringLiteral("lblMatrixTeam%1").arg(k), MatrixBox, At(row, matrix::Team), 41, top, White);
        add(QStringLiteral("lblMatrixTotal%1").arg(k), MatrixBox, At(row, matrix::Total), 151, top, YellowRight);
        for (int i = 1; i <= 6; ++i)
            add(QStringLiteral("lblMatrixScore%1_%2").arg(k).arg(i), MatrixBox, At(row, matrix::EventScore(i)),
                212 + 50 * (i - 1), top, YellowRight);
    }

    for (int k = 1; k <= NcaaTeamCount; ++k) {
        const int base = NcaaTeamBlock(k);
        const int box = NcaaBox(k);
        const QString p = QStringLiteral("lblNcaa%1").arg(k);
        add(p + QStringLiteral("TeamName"), box, At(base, ncaa::TeamName), 16, 16, Lime);
        add(p + QStringLiteral("Event"), box, At(base, ncaa::Event), 161, 16, LimeRightTrimmed);
        for (int i = 1; i <= ncaa::LineupCount; ++i) {
            const int entry = base + ncaa::Lineup(i);
            const int top = 32 + 16 * (i - 1);
            add(p + QStringLiteral("Name%1").arg(i), box, At(entry, ncaa::LineupName), 16, top, White);
            add(p + QStringLiteral("Score%1").arg(i), box, At(entry, ncaa::LineupScore), 156, top, YellowRight);
        }
        add(p + QStringLiteral("EventTotal"), box, At(base, ncaa::EventTotal), 149, 128, YellowBoldRightTrimmed);
        add(p + QStringLiteral("TeamTotal"), box, At(base, ncaa::TeamTotal), 142, 144, YellowBoldRightTrimmed);
        // E1 to E6 fill three columns of two rows: odd numbers sit at top 160, even at 176, and (i
        // - 1) / 2 picks the column, so E4 goes to left 95, top 176.
        const int lefts[3] = {34, 95, 156};
        for (int i = 1; i <= 6; ++i)
            add(p + QStringLiteral("E%1").arg(i), box, {NcaaEventScoreCell(k, i), NcaaEventScoreCellSize},
                lefts[(i - 1) / 2], i % 2 ? 160 : 176, YellowRight);
    }

    for (int s = 1; s <= 6; ++s) {
        const int base = NowUpSlot(s);
        // Now-up slots are 31 pixels apart; each team label sits 13 pixels below its name on the
        // same left.
        const int top = 15 + 31 * (s - 1);
        const QString p = QStringLiteral("lblNowUp%1").arg(s);
        add(p + QStringLiteral("Title"), NowUpBox, At(base, nowup::Title), 43, top, Lime);
        add(p + QStringLiteral("Number"), NowUpBox, At(base, nowup::Number), 96, top, White);
        add(p + QStringLiteral("Name"), NowUpBox, At(base, nowup::Name), 132, top, White);
        add(p + QStringLiteral("Team"), NowUpBox, At(base, nowup::Team), 132, top + 13, White);
    }
    return f;
}

std::vector<StatusCaption> MakeCaptions()
{
    std::vector<StatusCaption> c;
    for (int s = 1; s <= EventSlotCount; ++s) {
        // The event captions share top 32 with the D, E, D+, E+ and ND values, each some pixels
        // left of its value.
        const std::pair<const char*, int> labels[] = {{"D:", 16}, {"E:", 70}, {"D+:", 129}, {"E+:", 188}, {"ND:", 235}};
        for (const auto& [text, left] : labels)
            c.push_back({EventBox(s), QString::fromLatin1(text), left, 32, Red});
    }
    for (int b = 1; b <= LeaderBoardCount; ++b) {
        const std::pair<const char*, int> labels[] = {{"PL", 16}, {"Name", 40}, {"Gym", 136}, {"Score", 218}};
        for (const auto& [text, left] : labels)
            c.push_back({LeaderBox(b), QString::fromLatin1(text), left, 32, RedHeading});
    }
    const std::pair<const char*, int> matrixLabels[] = {{"PL", 17}, {"Gym", 41}, {"Total", 160}};
    for (const auto& [text, left] : matrixLabels)
        c.push_back({MatrixBox, QString::fromLatin1(text), left, 16, RedHeading});
    for (int k = 1; k <= NcaaTeamCount; ++k) {
        c.push_back({NcaaBox(k), QStringLiteral("EVENT TOTAL:"), 70, 128, WhiteRight});
        c.push_back({NcaaBox(k), QStringLiteral("TEAM TOTAL:"), 70, 144, WhiteRight});
        // Each E caption stands 18 pixels left of its value (16 against 34), at the same two tops
        // as MakeFields uses.
        const int lefts[3] = {16, 77, 138};
        for (int i = 1; i <= 6; ++i)
            c.push_back({NcaaBox(k), QStringLiteral("E%1:").arg(i), lefts[(i - 1) / 2], i % 2 ? 160 : 176, White});
    }
    for (int s = 1; s <= 6; ++s)
        c.push_back({NowUpBox, QStringLiteral("#%1:").arg(s), 16, 15 + 31 * (s - 1), Red});
    return c;
}

bool IsBlank(char c)
{
    // The cast makes bytes 128 to 255 count as characters; with a signed char they would be
    // negative and taken as blank.
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

const std::vector<StatusBox>& StatusBoxes()
{
    // A function-local static is built once, on the first call, and the returned reference stays
    // valid for the rest of the run.
    static const std::vector<StatusBox> boxes = MakeBoxes();
    return boxes;
}

const std::vector<StatusField>& StatusFields()
{
    static const std::vector<StatusField> fields = MakeFields();
    return fields;
}

const std::vector<StatusCaption>& StatusCaptions()
{
    static const std::vector<StatusCaption> captions = MakeCaptions();
    return captions;
}

QByteArray StatusText(const DisplayImageBytes& image, const StatusField& field)
{
    QByteArray text = ImageBytes(image, field.field);
    // Untrimmed fields keep every byte of the field, padding included.
    if (!field.look.trimmed)
        return text;
    qsizetype first = 0;
    qsizetype last = text.size();
    // Blanks go from both ends; a field of only blanks yields an empty text.
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

QString StatusPlaceholder(const StatusField& field)
{
    const QString& n = field.name;
    // The order of the tests matters: "lblNcaa1TeamName" also contains "Name" and "Team", and must
    // give "Gym" before the Name test catches it.
    if (n.endsWith(QLatin1String("TeamName")))
        return QStringLiteral("Gym");
    if (n.endsWith(QLatin1String("Number")))
        return QStringLiteral("Num");
    if (n.contains(QLatin1String("Name")))
        return QStringLiteral("Name");
    // The Total exclusion keeps "lblNcaa1TeamTotal" out, so it falls through to a score
    // placeholder by width.
    if (n.contains(QLatin1String("Team")) && !n.contains(QLatin1String("Total")))
        return QStringLiteral("Gym");
    // "lblNcaa1Event" ends with "Event" and gets "Event", while "lblNcaa1EventTotal" ends with
    // "Total" and gets a score.
    if (n.contains(QLatin1String("Title")) || n.contains(QLatin1String("Header")) || n.endsWith(QLatin1String("Event")))
        return QStringLiteral("Event");
    if (n.contains(QLatin1String("Place")))
        return QStringLiteral("1");
    // A score as wide as the field allows: "00.000", "0.000", "0.00", "0.0".
    const int width = field.field.width;
    // A 7-wide score also gets "00.000", one digit narrower than its sample "000.000".
    if (width >= 6)
        return QStringLiteral("00.000");
    if (width == 5)
        return QStringLiteral("0.000");
    return width == 4 ? QStringLiteral("0.00") : QStringLiteral("0.0");
}

QString StatusSample(const StatusField& field)
{
    const QString& n = field.name;
    const int width = field.field.width;
    // A 10-wide title gets "ALL-AROUND"; a narrower one gets "POMMEL" cut to its width, so a
    // 4-wide title gives "POMM".
    if (n.contains(QLatin1String("Title")) || n.contains(QLatin1String("Header")) || n.endsWith(QLatin1String("Event")))
        return width >= 10 ? QStringLiteral("ALL-AROUND").left(width) : QStringLiteral("POMMEL").left(width);
    // Tested after titles, so a title of 20 or more gets "ALL-AROUND", while any other field of
    // that width gets a row of 'M'.
    if (StatusLongText(field))
        return QString(width, QLatin1Char('M'));
    if (n.contains(QLatin1String("Place")) || n.endsWith(QLatin1String("Number")))
        return QString(width, QLatin1Char('0'));
    // Scores: three decimals, as many integer digits as the field leaves.
    if (width >= 5)
        return QString(width - 4, QLatin1Char('0')) + QStringLiteral(".000");
    return QString(width, QLatin1Char('0'));
}

bool StatusLongText(const StatusField& field)
{
    return field.field.width >= 20;
}

int StatusDesignWidth(const QString& text, bool bold)
{
    // The tests run in order, so 'M' and 'W' get 9 before the upper-case rule, and only lower-case
    // t, i and l count 3. Example: "00.000" regular is five digits at 6 plus the dot at 3, 33
    // pixels.
    int width = 0;
    for (const QChar c : text) {
        if (c.isDigit())
            width += bold ? 7 : 6;
        else if (c == QLatin1Char('.') || c == QLatin1Char(':') || c == QLatin1Char(' '))
            width += 3;
        else if (c == QLatin1Char('-'))
            width += 4;
        else if (c == QLatin1Char('M') || c == QLatin1Char('W'))
            width += 9;
        else if (c.isUpper())
            width += bold ? 8 : 7;
        else if (c == QLatin1Char('t') || c == QLatin1Char('i') || c == QLatin1Char('l'))
            width += 3;
        else
            width += bold ? 6 : 5;
    }
    return width;
}

int StatusDesignRight(const StatusField& field)
{
    const QString& n = field.name;
    // A matrix heading stands over its column of event scores.
    if (n.startsWith(QLatin1String("lblMatrixHeader"))) {
        // The 15 characters of "lblMatrixHeader" are skipped to read the column: heading 3 ends at
        // 212 + 100 + 33 = 345, the right edge of its score column.
        const int column = n.mid(15).toInt();
        return 212 + 50 * (column - 1) + StatusDesignWidth(QStringLiteral("00.000"), false);
    }
    // A title's design caption is a short one; a number's is as wide as its
    // field (scores end in the same column whatever their size).
    const bool title = n.contains(QLatin1String("Title")) || n.endsWith(QLatin1String("Event"));
    // Titles use their short placeholder, every other field its sample: a regular 6-wide score at
    // left 212 uses "00.000" and ends at 245.
    return field.left + StatusDesignWidth(title ? StatusPlaceholder(field) : StatusSample(field), field.look.bold);
}

int StatusDesignRight(const StatusCaption& caption)
{
    // Example: "EVENT TOTAL:" regular is ten upper-case letters at 7, a blank and a colon at 3
    // each, 76 pixels, so from left 70 it ends at 146.
    return caption.left + StatusDesignWidth(caption.text, caption.look.bold);
}

} // namespace orvane
