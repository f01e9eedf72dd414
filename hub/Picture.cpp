#include "hub/Picture.h"

namespace hub::picture
{
namespace
{
uint32_t bigEndian16 (const uint8_t* p) { return (uint32_t (p[0]) << 8) | p[1]; }
uint32_t bigEndian32 (const uint8_t* p) { return (bigEndian16 (p) << 16) | bigEndian16 (p + 2); }
uint32_t littleEndian16 (const uint8_t* p) { return uint32_t (p[0]) | (uint32_t (p[1]) << 8); }

std::optional<juce::Point<int>> sized (uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return std::nullopt;
    return juce::Point<int> ((int) width, (int) height);
}

std::optional<juce::Point<int>> pngSize (const uint8_t* p, size_t size)
{
    // Signature, then the first chunk, which must be IHDR: length, type, width, height.
    static const uint8_t signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (size < 24 || memcmp (p, signature, sizeof (signature)) != 0 || memcmp (p + 12, "IHDR", 4) != 0)
        return std::nullopt;
    return sized (bigEndian32 (p + 16), bigEndian32 (p + 20));
}

std::optional<juce::Point<int>> gifSize (const uint8_t* p, size_t size)
{
    if (size < 10 || (memcmp (p, "GIF87a", 6) != 0 && memcmp (p, "GIF89a", 6) != 0))
        return std::nullopt;
    return sized (littleEndian16 (p + 6), littleEndian16 (p + 8));
}

std::optional<juce::Point<int>> jpegSize (const uint8_t* p, size_t size)
{
    if (size < 4 || p[0] != 0xff || p[1] != 0xd8)
        return std::nullopt;

    // Walk the marker segments up to the first start-of-frame, which holds the size.
    size_t at = 2;
    while (at + 4 <= size)
    {
        if (p[at] != 0xff)
            return std::nullopt;

        const auto marker = p[at + 1];
        if (marker == 0xff) // fill byte
        {
            ++at;
            continue;
        }
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) // no length
        {
            at += 2;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) // end of image, or scan data before any frame
            return std::nullopt;

        const auto length = bigEndian16 (p + at + 2);
        if (length < 2)
            return std::nullopt;

        const bool startOfFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (startOfFrame)
        {
            if (length < 7 || at + 9 > size)
                return std::nullopt;
            return sized (bigEndian16 (p + at + 7), bigEndian16 (p + at + 5));
        }

        at += 2 + length;
    }
    return std::nullopt;
}
} // namespace

std::optional<juce::Point<int>> dimensions (const void* data, size_t size)
{
    if (data == nullptr)
        return std::nullopt;

    const auto* p = static_cast<const uint8_t*> (data);
    if (auto s = pngSize (p, size))
        return s;
    if (auto s = gifSize (p, size))
        return s;
    return jpegSize (p, size);
}

juce::Image decode (const void* data, size_t size, int maxWidth, int maxHeight)
{
    const auto claimed = dimensions (data, size);
    if (! claimed || claimed->x > maxSide || claimed->y > maxSide
        || (int64_t) claimed->x * claimed->y > maxPixels || maxWidth <= 0 || maxHeight <= 0)
        return {};

    juce::MemoryInputStream stream (data, size, false);
    auto* format = juce::ImageFileFormat::findImageFormatForStream (stream);
    if (format == nullptr)
        return {};

    stream.setPosition (0);
    auto image = format->decodeImage (stream);

    // The decoder may be led to another size than the header's (a JPEG with a second frame,
    // say): what it made is held to the same limits.
    if (! image.isValid() || image.getWidth() > maxSide || image.getHeight() > maxSide)
        return {};

    const auto scale = juce::jmin (1.0, (double) maxWidth / image.getWidth(), (double) maxHeight / image.getHeight());
    if (scale < 1.0)
    {
        const auto w = juce::jmax (1, juce::roundToInt (image.getWidth() * scale));
        const auto h = juce::jmax (1, juce::roundToInt (image.getHeight() * scale));
        image = image.rescaled (w, h, juce::Graphics::highResamplingQuality);
    }

    // One pixel format for every picture, so drawing never converts it.
    return image.convertedToFormat (juce::Image::ARGB);
}
} // namespace hub::picture
