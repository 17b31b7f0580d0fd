/*
 * Wraps the display image in STX and ETX and sends it over the device link as one whole-image
 * frame, the only update the Barco board takes.
 */
#include "display/barco.h"

#include "display/device_link.h"
#include "display/display_context.h"
#include "display/display_image.h"
#include "display/whole_image.h"
#include "platform/log_categories.h"

namespace orvane {

QByteArray BarcoFrame(DisplayContext& ctx)
{
    return STX + ImageBytes(ctx.image, 0, DisplayImageSize) + ETX;
}

std::int32_t BarcoSendImage(DisplayContext& ctx)
{
    return ctx.link.SendFrames({BarcoFrame(ctx)}, SerialFrame::WholeImage);
}

std::optional<QString> BarcoOutput::SendWholeImage()
{
    BarcoSendImage(ctx_);
    return std::nullopt;
}

std::optional<QString> BarcoOutput::WholeImageTick()
{
    std::int32_t& lastCode = ctx_.lastWholeImageCode;
    const std::int32_t code = BarcoSendImage(ctx_);
    // Logs only when the code differs from the context's last one: a port failing every tick warns
    // once, and the next success logs once.
    if (code != lastCode) {
        if (code != DeviceSuccess)
            qCWarning(lcOutput).noquote() << "Barco image not sent:" << DeviceErrorText(code);
        else
            qCInfo(lcOutput) << "Barco image sent again";
        lastCode = code;
    }
    return std::nullopt;
}

} // namespace orvane
