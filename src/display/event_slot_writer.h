#pragma once
// What the pollers and the now-up feeds call to put a slot on the boards.
// Production composes into the display image and sends the slot
// (CompositionWriter in score_poller.h); tests count the calls.
#include <QByteArray>

namespace orvane {

struct TDisplay_Data;

class EventSlotWriter {
public:
    virtual ~EventSlotWriter() = default;
    virtual void SendEventScore(const TDisplay_Data& record, int side) = 0;
    virtual void BlankEventScore(int event, int side) = 0;
    virtual void SendNowUpLine(
        int event, int side, const QByteArray& number, const QByteArray& name, const QByteArray& team)
        = 0;
    // Empties display slot `slot` (1..6), title and now-up line too, as at
    // start-up: a slot that no event shown now has. By default nothing.
    virtual void EmptyDisplaySlot(int slot, int side)
    {
        (void)slot;
        (void)side;
    }
};

} // namespace orvane
