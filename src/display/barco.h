#pragma once
// The Barco output: the whole display image as one frame over the device
// link, STX, the 5,699 image bytes, ETX. The board takes no partial updates:
// the whole-image timer sends the image every 2 seconds while scoring runs,
// and Clear Events and Show Sample send it once.
#include "display/board_output.h"

#include <QByteArray>
#include <cstdint>

namespace orvane {

// STX, the 5,699 image bytes, ETX.
QByteArray BarcoFrame(DisplayContext& ctx);
// Sends one Barco frame (debug copy first when on) as a whole image: over a
// serial port it replaces an image still waiting for the line. The
// device-link code.
std::int32_t BarcoSendImage(DisplayContext& ctx);

class BarcoOutput : public BoardOutput {
public:
    explicit BarcoOutput(DisplayContext& ctx)
        : ctx_(ctx)
    {
    }
    OutputType Type() const override { return OutputType::Barco; }
    bool UsesWholeImageTimer() const override { return true; }
    // The frame; its code is not looked at.
    std::optional<QString> SendWholeImage() override;
    // The frame. The board gets the whole image again on the next tick, so
    // a failed send is not put before the operator; the log notes each
    // change of the result (not every tick of a dead port; the last result
    // is the context's, so it outlasts a change of the output type).
    std::optional<QString> WholeImageTick() override;

private:
    DisplayContext& ctx_;
};

} // namespace orvane
