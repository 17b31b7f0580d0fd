#pragma once
// Shared set-up of the composition and output tests: a display context of
// their own (blank image, fresh generator state, no output made, the
// state's meet flags feed the device link), and captured operator messages.
#include "display/board_output.h"
#include "display/output_types.h"
#include "display/display_context.h"
#include "display/device_link.h"
#include "display/display_image.h"
#include "display/generator_state.h"
#include "support/device_link_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::test {

// The output of a given type with its event and now-up slot senders
// replaced: it records every slot it is asked to send; everything else goes
// to the real output of that type (for Xpression, which needs a graphics
// server, nowhere).
class FakeSlotOutput : public BoardOutput {
public:
    explicit FakeSlotOutput(DisplayContext& ctx, OutputType type = OutputType::Vireon)
        : type_(type)
        , real_(type == OutputType::Xpression ? nullptr : MakeBoardOutput(type, ctx))
    {
    }
    OutputType Type() const override { return type_; }
    bool Open() override { return real().Open(); }
    void Close() override { real().Close(); }
    std::int32_t SendLeaderBoard(int board) override { return real().SendLeaderBoard(board); }
    void SendLeaderBoards() override { real().SendLeaderBoards(); }
    std::int32_t SendClearedLeaderBoard(int board) override { return real().SendClearedLeaderBoard(board); }
    std::int32_t SendNcaaLineups() override { return real().SendNcaaLineups(); }
    std::int32_t SendNcaaMatrix() override { return real().SendNcaaMatrix(); }
    bool UsesWholeImageTimer() const override { return real_ && real_->UsesWholeImageTimer(); }
    std::optional<QString> SendWholeImage() override { return real().SendWholeImage(); }
    std::optional<QString> WholeImageTick() override { return real().WholeImageTick(); }
    struct Call {
        std::string kind; // "event" or "nowup"
        int slot;
        int side;
    };
    std::int32_t SendEventScore(int slot, int side) override
    {
        calls.push_back({"event", slot, side});
        return result;
    }
    std::int32_t SendNowUp(int slot, int side) override
    {
        calls.push_back({"nowup", slot, side});
        return result;
    }
    std::vector<Call> calls;
    std::int32_t result = 0;

private:
    BoardOutput& real() { return real_ ? *real_ : NoBoardOutput(); }
    OutputType type_;
    std::unique_ptr<BoardOutput> real_;
};

class CompositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dc.link.SetOutputErrorReporter(
            [this](const QString& caption, const QString& message) { messages.append(caption + "|" + message); });
        dc.generator.EventDisp1 = group(4, {"Vault", "Bars", "beam", "Floor"});
        dc.generator.EventDisp2 = group(4, {"vt", "ub", "bb", "fx"});
    }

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
    // Chooses output type `type` with a fake in place of its output.
    std::shared_ptr<FakeSlotOutput> useFakeOutput(OutputType type = OutputType::Vireon)
    {
        auto fake = std::make_shared<FakeSlotOutput>(dc, type);
        dc.generator.output = type;
        dc.board = fake;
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
