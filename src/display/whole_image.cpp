#include "display/whole_image.h"

#include "display/display_context.h"
#include "display/device_link.h"
#include "display/display_image.h"
#include "display/generator_state.h"
#include "display/output_file.h"
#include "display/xml_output.h"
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

QByteArray ImageFileContent(DisplayContext& ctx, bool stxEtx)
{
    const QByteArray image = ImageBytes(ctx.image, 0, DisplayImageSize);
    return (stxEtx ? STX + image + ETX : image) + "\r\n";
}

std::int32_t WriteImageFile(DisplayContext& ctx)
{
    const GeneratorState& g = ctx.generator;
    ReplaceOutputFile(g.OutputFileName, ImageFileContent(ctx, g.chkSTXETX));
    return 0;
}

std::optional<QString> Timer2Timer(DisplayContext& ctx)
{
    switch (ctx.generator.output) {
    case OutputType::Barco: {
        // The board gets the whole image again on the next tick, so a failed
        // send is not put before the operator; the log notes each change of
        // the result (not every tick of a dead port).
        std::int32_t& lastCode = ctx.lastWholeImageCode;
        const std::int32_t code = BarcoSendImage(ctx);
        if (code != lastCode) {
            if (code != DeviceSuccess)
                qCWarning(lcOutput).noquote() << "Barco image not sent:" << DeviceErrorText(code);
            else
                qCInfo(lcOutput) << "Barco image sent again";
            lastCode = code;
        }
        return std::nullopt;
    }
    case OutputType::File:
        WriteImageFile(ctx);
        return std::nullopt;
    case OutputType::Xml:
        return QString::fromLatin1(WriteXmlFile(ctx) == 0 ? XmlStatusSuccess : XmlStatusFailed);
    default:
        return std::nullopt;
    }
}

} // namespace orvane
