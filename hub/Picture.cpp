#include "hub/Picture.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <algorithm>
#include <cstring>

extern "C"
{
#include <jpeglib.h>
}

namespace hub::picture
{
namespace
{
uint32_t bigEndian16 (const uint8_t* p) { return (uint32_t (p[0]) << 8) | p[1]; }
uint32_t bigEndian32 (const uint8_t* p) { return (bigEndian16 (p) << 16) | bigEndian16 (p + 2); }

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
    return jpegSize (p, size);
}

namespace
{
bool withinLimits (uint64_t width, uint64_t height)
{
    return width > 0 && height > 0 && width <= (uint64_t) maxSide && height <= (uint64_t) maxSide
           && width * height <= (uint64_t) maxPixels;
}

/** Writes an opaque pixel by the form the image really has: the Mac's own images are ARGB
    even when RGB is asked for, and their memory is not cleared, so its alpha must be set. */
void setOpaque (const juce::Image::BitmapData& pixels, int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    auto* pixel = pixels.getPixelPointer (x, y);
    if (pixels.pixelFormat == juce::Image::ARGB)
        reinterpret_cast<juce::PixelARGB*> (pixel)->setARGB (255, r, g, b);
    else
        reinterpret_cast<juce::PixelRGB*> (pixel)->setARGB (255, r, g, b);
}

/** Straight (not premultiplied) RGBA rows, as both decoders deliver them. A picture without
    transparency is asked for in three bytes a pixel, where the platform keeps it so: three
    hundred of them stay in memory. */
juce::Image imageFromRgba (const uint8_t* rgba, int width, int height, bool hasAlpha, const juce::ImageType& type)
{
    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false, type);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const auto* src = rgba + (size_t) y * (size_t) width * 4;
        for (int x = 0; x < width; ++x, src += 4)
        {
            if (hasAlpha)
            {
                auto* dest = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
                dest->setARGB (src[3], src[0], src[1], src[2]);
                dest->premultiply();
            }
            else
            {
                setOpaque (pixels, x, y, src[0], src[1], src[2]);
            }
        }
    }
    return image;
}

/** libpng allocates the length a chunk claims before it reads the chunk, so a few hundred
    bytes claiming a 2 GB text chunk would cost 2 GB: every chunk up to the end must fit in the
    bytes there are. */
bool pngChunksFit (const uint8_t* p, size_t size)
{
    size_t at = 8;
    while (at + 12 <= size)
    {
        const auto length = (size_t) bigEndian32 (p + at);
        if (length > size - at - 12)
            return false;
        if (memcmp (p + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + length;
    }
    return false;
}

/** libpng's simplified reader keeps its own error handling, so a damaged file can only fail. */
juce::Image decodePng (const void* data, size_t size, const juce::ImageType& type, bool& opaque)
{
    if (! pngChunksFit (static_cast<const uint8_t*> (data), size))
        return {};

    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory (&png, data, size) == 0)
        return {};

    if (! withinLimits (png.width, png.height))
    {
        png_image_free (&png);
        return {};
    }

    const auto hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    opaque = ! hasAlpha;
    png.format = PNG_FORMAT_RGBA;
    juce::HeapBlock<uint8_t> rgba (PNG_IMAGE_SIZE (png));
    if (png_image_finish_read (&png, nullptr, rgba.get(), 0, nullptr) == 0)
    {
        png_image_free (&png);
        return {};
    }
    return imageFromRgba (rgba.get(), (int) png.width, (int) png.height, hasAlpha, type);
}

struct JpegErrors
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void jpegFailed (j_common_ptr info)
{
    std::longjmp (reinterpret_cast<JpegErrors*> (info->err)->jump, 1);
}

void jpegQuiet (j_common_ptr) {}

/** A warning (level -1) means damaged data that libjpeg would fill in with grey, at the cost
    of decoding the whole claimed size: such a picture is refused at once. */
void jpegMessage (j_common_ptr info, int level)
{
    if (level < 0)
        jpegFailed (info);
}

/** The decoded JPEG's pixels, in a plain buffer that the jump out of libjpeg can leave. */
struct JpegPixels
{
    uint8_t* rgba = nullptr;
    uint8_t* row = nullptr;
    int width = 0;
    int height = 0;
};

/** libjpeg reports a damaged file by a jump back here; nothing in this frame has a
    destructor that the jump could skip. */
bool readJpeg (const void* data, size_t size, int maxWidth, int maxHeight, JpegPixels& out)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error (&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.output_message = jpegQuiet;
    errors.manager.emit_message = jpegMessage;

    if (setjmp (errors.jump) != 0)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    jpeg_create_decompress (&info);
    jpeg_mem_src (&info, static_cast<const unsigned char*> (data), (unsigned long) size);
    if (jpeg_read_header (&info, TRUE) != JPEG_HEADER_OK || ! withinLimits (info.image_width, info.image_height))
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    info.out_color_space = JCS_RGB;
    // A picture far larger than its place is decoded at a half, quarter or eighth of its
    // size straight away, which is much quicker than decoding it whole.
    info.scale_num = 1;
    info.scale_denom = 1;
    while (info.scale_denom < 8 && info.image_width / (info.scale_denom * 2) >= (unsigned) maxWidth
           && info.image_height / (info.scale_denom * 2) >= (unsigned) maxHeight)
        info.scale_denom *= 2;
    jpeg_start_decompress (&info);
    if (info.output_components != 3 || ! withinLimits (info.output_width, info.output_height))
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    out.width = (int) info.output_width;
    out.height = (int) info.output_height;
    out.rgba = static_cast<uint8_t*> (std::malloc ((size_t) out.width * (size_t) out.height * 4));
    out.row = static_cast<uint8_t*> (std::malloc ((size_t) out.width * 3));
    if (out.rgba == nullptr || out.row == nullptr)
    {
        jpeg_destroy_decompress (&info);
        return false;
    }

    while (info.output_scanline < info.output_height)
    {
        auto* line = out.row;
        const auto y = (size_t) info.output_scanline;
        if (jpeg_read_scanlines (&info, &line, 1) != 1)
            break;
        auto* dest = out.rgba + y * (size_t) out.width * 4;
        for (int x = 0; x < out.width; ++x)
        {
            dest[x * 4 + 0] = out.row[x * 3 + 0];
            dest[x * 4 + 1] = out.row[x * 3 + 1];
            dest[x * 4 + 2] = out.row[x * 3 + 2];
            dest[x * 4 + 3] = 255;
        }
    }

    const bool complete = info.output_scanline == info.output_height;
    jpeg_finish_decompress (&info);
    jpeg_destroy_decompress (&info);
    return complete;
}

juce::Image decodeJpeg (const void* data, size_t size, int maxWidth, int maxHeight, const juce::ImageType& type)
{
    JpegPixels pixels;
    juce::Image image;
    if (readJpeg (data, size, maxWidth, maxHeight, pixels))
        image = imageFromRgba (pixels.rgba, pixels.width, pixels.height, false, type);
    std::free (pixels.rgba);
    std::free (pixels.row);
    return image;
}
/** Resampling into an image kept as ARGB leaves the edge pixels of an opaque picture partly
    covered: they are made opaque again, in their own colour. */
void makeOpaque (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (x, y));
            if (pixel->getAlpha() != 255)
            {
                pixel->unpremultiply();
                pixel->setAlpha (255);
            }
        }
    }
}
} // namespace

juce::Image decode (const void* data, size_t size, int maxWidth, int maxHeight, const juce::ImageType& type)
{
    const auto claimed = dimensions (data, size);
    if (! claimed || ! withinLimits ((uint64_t) claimed->x, (uint64_t) claimed->y) || maxWidth <= 0 || maxHeight <= 0)
        return {};

    // The framework's own readers let the libraries carry on (or jump into a finished call)
    // after a damaged file, so pictures from outside are read here with proper error handling.
    const auto* bytes = static_cast<const uint8_t*> (data);
    auto opaque = true;
    auto image = bytes[0] == 0x89 ? decodePng (data, size, type, opaque) : decodeJpeg (data, size, maxWidth, maxHeight, type);
    if (! image.isValid())
        return {};

    const auto scale = juce::jmin (1.0, (double) maxWidth / image.getWidth(), (double) maxHeight / image.getHeight());
    if (scale < 1.0)
    {
        const auto w = juce::jmax (1, juce::roundToInt (image.getWidth() * scale));
        const auto h = juce::jmax (1, juce::roundToInt (image.getHeight() * scale));
        image = image.rescaled (w, h, juce::Graphics::highResamplingQuality);
        if (opaque && image.getFormat() == juce::Image::ARGB)
            makeOpaque (image);
    }
    return image;
}

namespace
{
constexpr char decodedMagic[] = { 'V', 'P', 'I', 'C', 1 };
constexpr size_t decodedHeader = 24;

void putLittle32 (uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t) (v >> (8 * i));
}

uint32_t little32 (const uint8_t* p)
{
    return uint32_t (p[0]) | (uint32_t (p[1]) << 8) | (uint32_t (p[2]) << 16) | (uint32_t (p[3]) << 24);
}
} // namespace

juce::MemoryBlock storeDecoded (const Decoded& decoded)
{
    const auto& image = decoded.image;
    if (! image.isValid() || (image.getFormat() != juce::Image::ARGB && image.getFormat() != juce::Image::RGB))
        return {};

    const auto bpp = image.getFormat() == juce::Image::ARGB ? 4 : 3;
    const auto w = image.getWidth(), h = image.getHeight();
    const auto rowBytes = (size_t) w * (size_t) bpp;
    juce::MemoryBlock block (decodedHeader + rowBytes * (size_t) h, true);
    auto* p = static_cast<uint8_t*> (block.getData());
    memcpy (p, decodedMagic, sizeof (decodedMagic));
    p[5] = (uint8_t) bpp;
    putLittle32 (p + 8, (uint32_t) w);
    putLittle32 (p + 12, (uint32_t) h);
    putLittle32 (p + 16, (uint32_t) decoded.original.x);
    putLittle32 (p + 20, (uint32_t) decoded.original.y);

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        memcpy (p + decodedHeader + rowBytes * (size_t) y, pixels.getLinePointer (y), rowBytes);
    return block;
}

std::optional<Decoded> readDecoded (const void* data, size_t size, const juce::ImageType& type)
{
    if (data == nullptr || size < decodedHeader)
        return std::nullopt;

    const auto* p = static_cast<const uint8_t*> (data);
    const auto bpp = p[5];
    if (memcmp (p, decodedMagic, sizeof (decodedMagic)) != 0 || (bpp != 3 && bpp != 4) || p[6] != 0 || p[7] != 0)
        return std::nullopt;

    const uint64_t w = little32 (p + 8), h = little32 (p + 12), ow = little32 (p + 16), oh = little32 (p + 20);
    if (! withinLimits (w, h) || ! withinLimits (ow, oh) || ow < w || oh < h || size != decodedHeader + w * h * bpp)
        return std::nullopt;

    juce::Image image (bpp == 4 ? juce::Image::ARGB : juce::Image::RGB, (int) w, (int) h, false, type);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    const auto rowBytes = (size_t) w * bpp;
    for (int y = 0; y < (int) h; ++y)
    {
        const auto* row = p + decodedHeader + rowBytes * (size_t) y;
        auto* line = pixels.getLinePointer (y);
        if ((size_t) pixels.pixelStride != bpp)
        {
            // Three bytes a pixel into the four of an image that the platform keeps as ARGB.
            for (int x = 0; x < (int) w; ++x)
            {
                const auto* rgb = reinterpret_cast<const juce::PixelRGB*> (row + (size_t) x * 3);
                setOpaque (pixels, x, y, rgb->getRed(), rgb->getGreen(), rgb->getBlue());
            }
            continue;
        }

        memcpy (line, row, rowBytes);
        // Premultiplied colour never exceeds its alpha; a file that says otherwise is mended.
        if (bpp == 4)
            for (size_t x = 0; x < rowBytes; x += 4)
                for (size_t c = 0; c < 3; ++c)
                    line[x + c] = std::min (line[x + c], line[x + 3]);
    }
    return Decoded { image, { (int) ow, (int) oh } };
}
} // namespace hub::picture
