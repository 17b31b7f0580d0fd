/*
 * Fills, writes and reads the fixed display image; each field write pads with spaces and turns
 * zero bytes into spaces, so the image never holds a zero byte, and a compile-time check proves
 * the layout areas cover it exactly.
 */
#include "display/display_image.h"

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {
// Each area must start where the one before ended and the last must end at DisplayImageSize, so a
// changed offset or size fails the build instead of moving board addresses.
static_assert([] {
    int next = 0;
    for (const auto& area : layout::Areas) {
        if (area.offset != next)
            return false;
        next += area.size;
    }
    return next == DisplayImageSize;
}(), "the image areas must tile the image exactly");
} // namespace

DisplayImageBytes BlankDisplayImage()
{
    DisplayImageBytes image;
    image.fill(' ');
    return image;
}

void ResetDisplayImage(DisplayImageBytes& image)
{
    image.fill(' ');
}

void PutDisplayField(char* destination, int W, std::string_view text)
{
    if (W < 0)
        return;
    // W = 5 means a 6-byte field: "AB" writes 2 bytes and 4 spaces, and an 8-byte text is cut to
    // 6.
    const std::size_t width = static_cast<std::size_t>(W) + 1;
    const std::size_t copied = std::min(text.size(), width);
    for (std::size_t i = 0; i < copied; ++i)
        destination[i] = text[i] == '\0' ? ' ' : text[i];
    std::memset(destination + copied, ' ', width - copied);
}

void PutDisplayField(char* destination, int W, const QByteArray& text)
{
    PutDisplayField(destination, W, std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

void PutImageField(DisplayImageBytes& image, ImageField field, std::string_view text)
{
    PutDisplayField(image.data() + field.offset, field.width - 1, text);
}

void PutImageField(DisplayImageBytes& image, ImageField field, const QByteArray& text)
{
    PutDisplayField(image.data() + field.offset, field.width - 1, text);
}

QByteArray ImageBytes(const DisplayImageBytes& image, int offset, int length)
{
    return QByteArray(image.data() + offset, length);
}

void BlankImageRange(DisplayImageBytes& image, int offset, int length)
{
    std::memset(image.data() + offset, ' ', static_cast<std::size_t>(length));
}

} // namespace orvane
