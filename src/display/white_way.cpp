/*
 * Builds one White Way text record per display area from the current image bytes and sends each
 * record as a single device-link frame. A builder checks the slot or board number, opens a Record
 * with the area's record number, appends the area's fields in a fixed order and closes the record.
 * Each sender chooses the bonus fields from the selected meet before building. WhiteWayOutput
 * hands the five senders to AreaOutput.
 */
#include "display/white_way.h"

#include "display/device_link.h"
#include "display/display_context.h"
#include "display/display_image.h"

#include <stdexcept>
#include <string>

namespace orvane {

namespace {

using namespace layout;

void checkNumber(int value, int count, const char* what)
{
    // Callers pass only valid numbers; anything else would read outside the
    // area it names, past the end of the image for a seventh now-up slot.
    if (value < 1 || value > count)
        throw std::out_of_range(std::string("White Way record: no ") + what + " " + std::to_string(value));
}

// Builds one record field by field.
class Record {
public:
    // Keeps a reference to the image, so a Record must not outlive it. The header is built here:
    // for event slot 3 the number is 103 and the bytes start w\99999\103.
    Record(const DisplayImageBytes& image, int number)
        : image_(image)
    {
        bytes_ = "w\\99999\\" + QByteArray::number(number);
    }
    Record& field(ImageField f)
    {
        // The separator goes before each field, so the header number and every field are split by
        // exactly one backslash and no field ends with one.
        bytes_.append('\\');
        bytes_.append(ImageBytes(image_, f));
        return *this;
    }
    // Closes with two backslashes and then CR LF after the last field's own bytes.
    QByteArray finish() const { return bytes_ + "\\\\\r\n"; }

private:
    const DisplayImageBytes& image_;
    QByteArray bytes_;
};

std::int32_t send(DisplayContext& ctx, const QByteArray& record)
{
    // The record goes out as a list of one frame, and the link's result code is returned
    // unchanged.
    return ctx.link.SendFrames({record});
}

} // namespace

QByteArray WhiteWayEventScoreRecord(DisplayContext& ctx, int s, bool dBonusField, bool eBonusField)
{
    checkNumber(s, EventSlotCount, "event slot");
    const int base = EventSlot(s);
    Record r(ctx.image, 100 + s);
    for (const ImageField f : {slot::Title, slot::Number, slot::Name, slot::Final, slot::D, slot::E, slot::ND})
        r.field(At(base, f));
    // The team cell lies outside the slot's own area, so it is addressed by its own offset and
    // size rather than through At.
    r.field({EventTeamCell(s), EventTeamCellSize});
    // E+ can only follow D+: with eBonusField but without dBonusField, neither bonus field is
    // written. The senders never pass that pair, because the JN bonus also sets dBonusField.
    if (dBonusField) {
        r.field({DBonusCell(s), DBonusCellSize});
        if (eBonusField)
            r.field({EBonusCell(s), EBonusCellSize});
    }
    return r.finish();
}

QByteArray WhiteWayNowUpRecord(DisplayContext& ctx, int s)
{
    checkNumber(s, EventSlotCount, "now-up slot");
    const int base = NowUpSlot(s);
    Record r(ctx.image, 500 + s);
    for (const ImageField f : {nowup::Title, nowup::Number, nowup::Name, nowup::Team})
        r.field(At(base, f));
    return r.finish();
}

QByteArray WhiteWayLeaderBoardRecord(DisplayContext& ctx, int b)
{
    checkNumber(b, LeaderBoardCount, "leader board");
    const int base = LeaderBoardBlock(b);
    Record r(ctx.image, 200 + b);
    r.field(At(base, board::Title1)).field(At(base, board::Title2));
    for (int k = 1; k <= LeaderLineCount; ++k) {
        const int line = base + board::Line(k);
        // Each leader line gives place, name, team and score, and the team comes from a separate
        // cell for each board and line.
        r.field(At(line, board::Place))
            .field(At(line, board::Name))
            .field({LeaderTeamCell(b, k), LeaderTeamCellSize})
            .field(At(line, board::Score));
    }
    return r.finish();
}

QByteArray WhiteWayNcaaLineupsRecord(DisplayContext& ctx)
{
    Record r(ctx.image, 301);
    for (int k = 1; k <= NcaaTeamCount; ++k) {
        const int base = NcaaTeamBlock(k);
        r.field(At(base, ncaa::TeamName)).field(At(base, ncaa::Event));
        for (int i = 1; i <= ncaa::LineupCount; ++i) {
            const int entry = base + ncaa::Lineup(i);
            r.field(At(entry, ncaa::LineupName)).field(At(entry, ncaa::LineupScore));
        }
        r.field(At(base, ncaa::EventTotal)).field(At(base, ncaa::TeamTotal));
    }
    return r.finish();
}

QByteArray WhiteWayNcaaMatrixRecord(DisplayContext& ctx)
{
    Record r(ctx.image, 401);
    // Six headers are read whatever the NCAA team count, each giving a title and a short name.
    // Every row then gives place, team and total before its six event scores.
    for (int i = 1; i <= 6; ++i) {
        const int header = NcaaMatrixBase + matrix::Header(i);
        r.field(At(header, matrix::HeaderTitle)).field(At(header, matrix::HeaderShortName));
    }
    for (int k = 1; k <= NcaaMatrixRowCount; ++k) {
        const int row = NcaaMatrixBase + matrix::Row(k);
        r.field(At(row, matrix::Place)).field(At(row, matrix::Team)).field(At(row, matrix::Total));
        for (int i = 1; i <= 6; ++i)
            r.field(At(row, matrix::EventScore(i)));
    }
    return r.finish();
}

std::int32_t WhiteWaySendEventScore(DisplayContext& ctx, int slot)
{
    // The JN bonus turns on both bonus fields. With it the record carries D+ and E+, with the D
    // bonus alone only D+, and with neither no bonus field.
    const bool jnBonus = ctx.generator.MeetUsesJNBonus();
    return send(ctx, WhiteWayEventScoreRecord(ctx, slot, ctx.generator.MeetUsesDBonus() || jnBonus, jnBonus));
}

std::int32_t WhiteWaySendNowUp(DisplayContext& ctx, int slot)
{
    return send(ctx, WhiteWayNowUpRecord(ctx, slot));
}

std::int32_t WhiteWaySendLeaderBoard(DisplayContext& ctx, int board)
{
    return send(ctx, WhiteWayLeaderBoardRecord(ctx, board));
}

std::int32_t WhiteWaySendNcaaLineups(DisplayContext& ctx)
{
    return send(ctx, WhiteWayNcaaLineupsRecord(ctx));
}

std::int32_t WhiteWaySendNcaaMatrix(DisplayContext& ctx)
{
    return send(ctx, WhiteWayNcaaMatrixRecord(ctx));
}

// ---- The White Way output --------------------------------------------------------

WhiteWayOutput::WhiteWayOutput(DisplayContext& ctx)
    : AreaOutput(ctx, OutputType::WhiteWay,
        {WhiteWaySendEventScore, WhiteWaySendNowUp, WhiteWaySendLeaderBoard, WhiteWaySendNcaaLineups,
            WhiteWaySendNcaaMatrix})
{
}

} // namespace orvane
