#include "display/slot_composition.h"

#include "display/board_output.h"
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
void dispatch(SlotKind kind, int slot, int side, const char* errorText)
{
    BoardOutput& output = Generator().Board();
    const std::int32_t code
        = kind == SlotKind::EventScore ? output.SendEventScore(slot, side) : output.SendNowUp(slot, side);
    if (code != 0)
        ShowOutputError(QString::fromLatin1(errorText), code);
}

} // namespace

int DisplaySlot(int event, int side)
{
    const GeneratorState& g = Generator();
    // A group has at most six events, whatever its record says.
    const int numEvents1 = std::min(g.EventDisp1.NumEvents, 6);
    const int numEvents2 = std::min(g.EventDisp2.NumEvents, 6);
    int k = 0;
    for (int i = 1; i <= numEvents1; ++i) {
        if (g.chkEvent(i, 1)) {
            ++k;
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

QByteArray EventTitle(int event, int side)
{
    if (event < 1 || event > 6)
        return {};
    QByteArray title = Generator().eventDisp(side).Event[static_cast<std::size_t>(event - 1)];
    for (char& c : title) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return title;
}

void SendEventScore(const TDisplay_Data& record, int side)
{
    const int s = DisplaySlot(record.Event, side);
    if (s == 0)
        return;
    const int base = EventSlot(s);
    PutImageField(At(base, slot::Title), EventTitle(record.Event, side));
    PutImageField(At(base, slot::Number), QByteArray::number(record.Num));
    PutImageField(At(base, slot::Name), FormatNowUpName(Generator().NameFormat, record.FName, record.LName));
    PutImageField(At(base, slot::Final), RightAligned(FormatFixed(record.Score, 3), slot::Final.width));
    PutImageField(At(base, slot::D), FormatFixed(record.Start, 2));
    PutImageField(At(base, slot::E), FormatFixed(record.BScore, 3));
    PutImageField({DBonusCell(s), DBonusCellSize}, bonusText(record.DBonus, 3));
    PutImageField({EBonusCell(s), EBonusCellSize}, bonusText(record.EBonus, 1));
    PutImageField(At(base, slot::ND), bonusText(record.Adjust, 1));
    PutImageField({EventTeamCell(s), EventTeamCellSize}, record.ShortName);
    dispatch(SlotKind::EventScore, s, side, ErrorSendingEventScore);
}

void BlankEventScore(int event, int side)
{
    const int s = DisplaySlot(event, side);
    if (s == 0)
        return;
    const int base = EventSlot(s);
    PutImageField(At(base, slot::Title), EventTitle(event, side));
    for (const ImageField field : {slot::Number, slot::Name, slot::Final, slot::D, slot::E, slot::ND})
        PutImageField(At(base, field), QByteArray());
    PutImageField({DBonusCell(s), DBonusCellSize}, QByteArray());
    PutImageField({EBonusCell(s), EBonusCellSize}, QByteArray());
    PutImageField({EventTeamCell(s), EventTeamCellSize}, QByteArray());
    dispatch(SlotKind::EventScore, s, side, ErrorBlankingEventScore);
}

void SendNowUpLine(int event, int side, const QByteArray& number, const QByteArray& name, const QByteArray& team)
{
    const int s = DisplaySlot(event, side);
    if (s == 0)
        return;
    const int base = NowUpSlot(s);
    const QByteArray title = EventTitle(event, side);
    const bool unchanged = TrimDisplayText(ImageBytes(At(base, nowup::Title))) == title
        && TrimDisplayText(ImageBytes(At(base, nowup::Number))) == number
        && TrimDisplayText(ImageBytes(At(base, nowup::Name))) == name
        && TrimDisplayText(ImageBytes(At(base, nowup::Team))) == team;
    if (unchanged)
        return;
    PutImageField(At(base, nowup::Title), title);
    PutImageField(At(base, nowup::Number), number);
    PutImageField(At(base, nowup::Name), name);
    PutImageField(At(base, nowup::Team), team);
    dispatch(SlotKind::NowUp, s, side, ErrorSendingEventScore);
}

void InsertTopScore(BestScores& list, double value)
{
    std::size_t p = 0;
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
    if (count == 0 || count > 6)
        n = 6;
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum = FormatFixed(sum + list[static_cast<std::size_t>(i)], 3).toDouble();
    return sum;
}

} // namespace orvane
