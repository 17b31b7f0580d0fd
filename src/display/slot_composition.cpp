/*
 * Lays a competitor's score, a blank slot, or the competitor up next into fixed-width fields of
 * the shared display image, then asks the output chosen now to send that slot. DisplaySlot turns
 * an event and side into a slot number, and the event-based writers return without touching the
 * image when it gives 0. Each writer fills the image first and dispatches last, so the sender
 * reads the finished slot. InsertTopScore and SumTopScores keep and total a six-entry descending
 * list of best scores.
 */
#include "display/slot_composition.h"

#include "display/board_output.h"
#include "display/display_context.h"
#include "display/device_link.h"
#include "display/display_image.h"
#include "display/field_format.h"
#include "display/now_up_messages.h"

#include <algorithm>

namespace orvane {

namespace {

using namespace layout;

bool isNoValue(double value)
{
    return value == TDisplay_Data::NoValue;
}

QByteArray bonusText(double value, int decimals)
{
    return isNoValue(value) ? QByteArray() : FormatFixed(value, decimals);
}

enum class SlotKind { EventScore, NowUp };

// Hands slot `slot` to the sender of the output chosen now and reports a
// failure with `errorText`.
void dispatch(DisplayContext& ctx, SlotKind kind, int slot, int side, const char* errorText)
{
    BoardOutput& output = ctx.Board();
    const std::int32_t code
        = kind == SlotKind::EventScore ? output.SendEventScore(slot, side) : output.SendNowUp(slot, side);
    // Any nonzero result code is shown through the device link; the slot already written into the
    // image stays as it is either way.
    if (code != 0)
        ctx.link.ShowOutputError(QString::fromLatin1(errorText), code);
}

} // namespace

int DisplaySlot(DisplayContext& ctx, int event, int side)
{
    return DisplaySlot(ctx.generator, event, side);
}

int DisplaySlot(const GeneratorState& g, int event, int side)
{
    // A group has at most six events, whatever its record says.
    const int numEvents1 = std::min(g.EventDisp1.NumEvents, 6);
    const int numEvents2 = std::min(g.EventDisp2.NumEvents, 6);
    int k = 0;
    // Only checked events take slots, side 1 first. Example: side 1 has events 1 and 3 checked,
    // and dual mode has side 2 event 2 checked; side 1 event 3 then gets slot 2 and side 2 event 2
    // gets slot 3.
    for (int i = 1; i <= numEvents1; ++i) {
        if (g.chkEvent(i, 1)) {
            ++k;
            // An unchecked event never matches, because this test sits inside the check; a checked
            // event counted past EventSlotCount gets 0.
            if (side == 1 && i == event)
                return k <= EventSlotCount ? k : 0;
        }
    }
    if (g.chkDual) {
        for (int i = 1; i <= numEvents2; ++i) {
            if (g.chkEvent(i, 2)) {
                ++k;
                if (side == 2 && i == event)
                    return k <= EventSlotCount ? k : 0;
            }
        }
    }
    return 0;
}

QByteArray EventTitle(DisplayContext& ctx, int event, int side)
{
    // The event number indexes the six-entry name array from 1, so a number outside 1..6 yields an
    // empty title rather than an out-of-range read.
    if (event < 1 || event > 6)
        return {};
    QByteArray title = ctx.generator.eventDisp(side).Event[static_cast<std::size_t>(event - 1)];
    for (char& c : title) {
        // Only ASCII a to z are raised; any other byte passes through unchanged.
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return title;
}

void SendEventScore(DisplayContext& ctx, const TDisplay_Data& record, int side)
{
    const int s = DisplaySlot(ctx, record.Event, side);
    if (s == 0)
        return;
    const int base = EventSlot(s);
    PutImageField(ctx.image, At(base, slot::Title), EventTitle(ctx, record.Event, side));
    PutImageField(ctx.image, At(base, slot::Number), QByteArray::number(record.Num));
    PutImageField(ctx.image, At(base, slot::Name), FormatNowUpName(ctx.generator.NameFormat, record.FName, record.LName));
    // Only the final score is right-aligned within its field; the other numbers are written as
    // formatted.
    PutImageField(ctx.image, At(base, slot::Final), RightAligned(FormatFixed(record.Score, 3), slot::Final.width));
    PutImageField(ctx.image, At(base, slot::D), FormatFixed(record.Start, 2));
    PutImageField(ctx.image, At(base, slot::E), FormatFixed(record.BScore, 3));
    // The bonus cells and the team cell lie outside the slot's block and are addressed per slot; a
    // NoValue bonus writes an empty text.
    PutImageField(ctx.image, {DBonusCell(s), DBonusCellSize}, bonusText(record.DBonus, 3));
    PutImageField(ctx.image, {EBonusCell(s), EBonusCellSize}, bonusText(record.EBonus, 1));
    PutImageField(ctx.image, At(base, slot::ND), bonusText(record.Adjust, 1));
    PutImageField(ctx.image, {EventTeamCell(s), EventTeamCellSize}, record.ShortName);
    dispatch(ctx, SlotKind::EventScore, s, side, ErrorSendingEventScore);
}

void BlankEventScore(DisplayContext& ctx, int event, int side)
{
    const int s = DisplaySlot(ctx, event, side);
    if (s == 0)
        return;
    const int base = EventSlot(s);
    PutImageField(ctx.image, At(base, slot::Title), EventTitle(ctx, event, side));
    for (const ImageField field : {slot::Number, slot::Name, slot::Final, slot::D, slot::E, slot::ND})
        PutImageField(ctx.image, At(base, field), QByteArray());
    PutImageField(ctx.image, {DBonusCell(s), DBonusCellSize}, QByteArray());
    PutImageField(ctx.image, {EBonusCell(s), EBonusCellSize}, QByteArray());
    PutImageField(ctx.image, {EventTeamCell(s), EventTeamCellSize}, QByteArray());
    dispatch(ctx, SlotKind::EventScore, s, side, ErrorBlankingEventScore);
}

void EmptyDisplaySlot(DisplayContext& ctx, int slot, int side)
{
    if (slot < 1 || slot > EventSlotCount)
        return;
    const auto empty = [&ctx](std::initializer_list<ImageField> fields) {
        bool changed = false;
        for (const ImageField field : fields) {
            if (ImageBytes(ctx.image, field) != QByteArray(field.width, ' ')) {
                BlankImageRange(ctx.image, field.offset, field.width);
                changed = true;
            }
        }
        return changed;
    };
    // The event part and the now-up part are checked and sent separately, so a part that is
    // already blank is not sent again.
    if (empty({{EventSlot(slot), EventSlotSize}, {DBonusCell(slot), DBonusCellSize}, {EBonusCell(slot), EBonusCellSize},
            {EventTeamCell(slot), EventTeamCellSize}}))
        dispatch(ctx, SlotKind::EventScore, slot, side, ErrorBlankingEventScore);
    if (empty({{NowUpSlot(slot), NowUpSlotSize}}))
        dispatch(ctx, SlotKind::NowUp, slot, side, ErrorBlankingEventScore);
}

void SendNowUpLine(DisplayContext& ctx, int event, int side, const QByteArray& number, const QByteArray& name, const QByteArray& team)
{
    const int s = DisplaySlot(ctx, event, side);
    if (s == 0)
        return;
    const int base = NowUpSlot(s);
    const QByteArray title = EventTitle(ctx, event, side);
    // The trimmed image text is compared with the new values, so repeated calls with the same
    // competitor send nothing.
    const bool unchanged = TrimDisplayText(ImageBytes(ctx.image, At(base, nowup::Title))) == title
        && TrimDisplayText(ImageBytes(ctx.image, At(base, nowup::Number))) == number
        && TrimDisplayText(ImageBytes(ctx.image, At(base, nowup::Name))) == name
        && TrimDisplayText(ImageBytes(ctx.image, At(base, nowup::Team))) == team;
    if (unchanged)
        return;
    PutImageField(ctx.image, At(base, nowup::Title), title);
    PutImageField(ctx.image, At(base, nowup::Number), number);
    PutImageField(ctx.image, At(base, nowup::Name), name);
    PutImageField(ctx.image, At(base, nowup::Team), team);
    dispatch(ctx, SlotKind::NowUp, s, side, ErrorSendingEventScore);
}

void InsertTopScore(BestScores& list, double value)
{
    std::size_t p = 0;
    // p stops at the first entry strictly smaller than value, so a value equal to existing entries
    // goes after them. Example: {9.5, 9.2, 9.0, 0, 0, 0} with 9.3 stops at p = 1 and becomes {9.5,
    // 9.3, 9.2, 9.0, 0, 0}.
    while (p < list.size() && !(list[p] < value))
        ++p;
    if (p == list.size())
        return;
    for (std::size_t i = list.size() - 1; i > p; --i)
        list[i] = list[i - 1];
    list[p] = value;
}

double SumTopScores(int count, const BestScores& list)
{
    int n = count;
    // A negative count leaves n negative, so the loop adds nothing and the sum is 0.
    if (count == 0 || count > 6)
        n = 6;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum = FormatFixed(sum + list[static_cast<std::size_t>(i)], 3).toDouble();
    return sum;
}

} // namespace orvane
