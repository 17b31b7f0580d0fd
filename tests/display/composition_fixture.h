#pragma once
// Shared set-up of the composition and output tests: a display context of
// their own (blank image, fresh generator state whose meet flags feed the
// device link), the start-up
// output sinks, and captured operator messages.
#include "display/device_link.h"
#include "display/display_image.h"
#include "display/generator_state.h"
#include "display/slot_output.h"
#include "support/device_link_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::test {

// Records every slot it is asked to send, with the slot's bytes at that moment.
class FakeSlotOutput : public SlotOutputSink {
public:
    struct Call {
        std::string kind; // "event" or "nowup"
        int slot;
        int side;
    };
    std::int32_t SendEventScore(DisplayContext&, int slot, int side) override
    {
        calls.push_back({"event", slot, side});
        return result;
    }
    std::int32_t SendNowUp(DisplayContext&, int slot, int side) override
    {
        calls.push_back({"nowup", slot, side});
        return result;
    }
    std::vector<Call> calls;
    std::int32_t result = 0;
};

class CompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dc.UseGeneratorMeetFlags();
        ResetSlotOutputs();
        dc.link.SetOutputErrorReporter(
            [this](const QString& caption, const QString& message) { messages.append(caption + "|" + message); });
        dc.generator.EventDisp1 = group(4, {"Vault", "Bars", "beam", "Floor"});
        dc.generator.EventDisp2 = group(4, {"vt", "ub", "bb", "fx"});
    }
    void TearDown() override { ResetSlotOutputs(); }

    static EventGroupRecord group(int numEvents, std::vector<QByteArray> names)
    {
        EventGroupRecord r;
        r.NumEvents = numEvents;
        for (std::size_t i = 0; i < names.size() && i < 6; ++i)
            r.Event[i] = names[i];
        return r;
    }
    // Checks the listed events of a side (and clears the others).
    void check(int side, std::vector<int> events)
    {
        for (int e = 1; e <= 6; ++e)
            dc.generator.setChkEvent(e, side, false);
        for (int e : events)
            dc.generator.setChkEvent(e, side, true);
    }
    // Installs a fake sink for `type` and chooses that output.
    std::shared_ptr<FakeSlotOutput> useFakeOutput(OutputType type = OutputType::Vireon)
    {
        auto fake = std::make_shared<FakeSlotOutput>();
        SetSlotOutput(type, fake);
        dc.generator.output = type;
        return fake;
    }
    void put(ImageField f, std::string_view text) { PutImageField(dc.image, f, text); }
    std::string bytes(int offset, int length) const { return ImageBytes(dc.image, offset, length).toStdString(); }
    std::string bytes(ImageField f) const { return ImageBytes(dc.image, f).toStdString(); }
    static std::string pad(const std::string& text, std::size_t width)
    {
        return text.size() >= width ? text.substr(0, width) : text + std::string(width - text.size(), ' ');
    }

    TestDisplayContext dc;
    QStringList messages;
};

} // namespace orvane::test
