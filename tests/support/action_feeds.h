#pragma once
// Now-up feeds whose lines go to a function of the test, not to a display.
#include "display/event_slot_writer.h"
#include "display/now_up_feeds.h"

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <utility>

namespace orvane::test {

// What a test does with a now-up line: (event, side, number, name, team).
using NowUpAction = std::function<void(
    std::int32_t event, std::int32_t side, const QByteArray& number, const QByteArray& name, const QByteArray& team)>;

// A slot writer that hands the now-up lines to `action` and ignores the rest.
class ActionWriter : public EventSlotWriter {
public:
    explicit ActionWriter(NowUpAction action)
        : action_(std::move(action))
    {
    }
    void SendEventScore(const TDisplay_Data&, int) override { }
    void BlankEventScore(int, int) override { }
    void SendNowUpLine(
        int event, int side, const QByteArray& number, const QByteArray& name, const QByteArray& team) override
    {
        if (action_)
            action_(event, side, number, name, team);
    }

private:
    NowUpAction action_;
};

// The writer is a base made before the feeds, so it outlives them.
struct ActionWriterHolder {
    ActionWriter actionWriter;
};

class ActionFeeds : private ActionWriterHolder, public NowUpFeeds {
public:
    ActionFeeds(NowUpAction action, NameFormatSource nameFormat, NowUpFeedsConfig config = {})
        : ActionWriterHolder {ActionWriter(std::move(action))}
        , NowUpFeeds(actionWriter, std::move(nameFormat), config)
    {
    }
};

} // namespace orvane::test
