#include "display/barco.h"

#include "display/device_link.h"
#include "display/display_image.h"
#include "display/whole_image.h"
#include "platform/log_categories.h"

namespace orvane {

QByteArray BarcoFrame()
{
    return STX + ImageBytes(0, DisplayImageSize) + ETX;
}

std::int32_t BarcoSendImage()
{
    return SendFrames({BarcoFrame()}, SerialFrame::WholeImage);
}

std::optional<QString> BarcoOutput::SendWholeImage()
{
    BarcoSendImage();
    return std::nullopt;
}

std::optional<QString> BarcoOutput::WholeImageTick()
{
    const std::int32_t code = BarcoSendImage();
    if (code != lastCode_) {
        if (code != DeviceSuccess)
            qCWarning(lcOutput).noquote() << "Barco image not sent:" << DeviceErrorText(code);
        else
            qCInfo(lcOutput) << "Barco image sent again";
        lastCode_ = code;
    }
    return std::nullopt;
}

} // namespace orvane
