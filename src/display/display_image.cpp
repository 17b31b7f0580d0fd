#include "display/display_image.h"

#include <algorithm>
#include <cstring>

namespace orvane {

namespace {
std::array<char, DisplayImageSize> blankImage()
{
    std::array<char, DisplayImageSize> image;
    image.fill(' ');
    return image;
}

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

std::array<char, DisplayImageSize> DisplayImage = blankImage();

void ResetDisplayImage()
{
    DisplayImage.fill(' ');
}

void PutDisplayField(char* destination, int W, std::string_view text)
{
    if (W < 0)
        return;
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

void PutImageField(ImageField field, std::string_view text)
{
    PutDisplayField(DisplayImage.data() + field.offset, field.width - 1, text);
}

void PutImageField(ImageField field, const QByteArray& text)
{
    PutDisplayField(DisplayImage.data() + field.offset, field.width - 1, text);
}

QByteArray ImageBytes(int offset, int length)
{
    return QByteArray(DisplayImage.data() + offset, length);
}

void BlankImageRange(int offset, int length)
{
    std::memset(DisplayImage.data() + offset, ' ', static_cast<std::size_t>(length));
}

} // namespace orvane
