#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace hub
{
/** Product pictures as they arrive from the network or the disk cache: outside bytes. */
namespace picture
{
/** The largest picture accepted, in pixels per side and in all; a picture claiming more is
    refused before the decoder allocates anything for it. */
constexpr int maxSide = 8192;
constexpr int64_t maxPixels = 16'000'000;

/** The size that a PNG or JPEG file says its picture has, read from its header only;
    nothing for any other data, a cut-off header or a size of 0. */
std::optional<juce::Point<int>> dimensions (const void* data, size_t size);

/** Decodes a PNG or JPEG picture (ARGB when it has transparency, else RGB) and shrinks it, keeping its
    proportions, to fit within maxWidth x maxHeight pixels; a smaller picture keeps its size.
    Anything that is not such a picture, is damaged, or is larger than maxSide / maxPixels
    gives an invalid image. The image is made by type, which may keep an RGB picture as ARGB
    (the Mac's own images do); it is opaque then. */
juce::Image decode (const void* data, size_t size, int maxWidth, int maxHeight, const juce::ImageType& type = juce::NativeImageType());

/** A decoded picture as the disk cache keeps it beside its original, so a start draws it
    without decoding the original again. */
struct Decoded
{
    juce::Image image;         // ARGB (premultiplied) or RGB
    juce::Point<int> original; // the size of the picture it was decoded from
};

/** The stored form of a decoded picture: "VPIC", a version byte, the format byte (3 for RGB,
    4 for ARGB), two zero bytes, then width, height, original width and original height as
    32-bit little-endian numbers, then the rows of pixels without padding (B, G, R and, for
    ARGB, premultiplied alpha). */
juce::MemoryBlock storeDecoded (const Decoded& decoded);

/** Reads what storeDecoded wrote. The file is outside input like any other: anything but
    exactly that form with a size within maxSide / maxPixels, the original at least as large
    as the picture, and exactly as many bytes as the sizes say gives nothing. The image is made
    by type, as decode's is. */
std::optional<Decoded> readDecoded (const void* data, size_t size, const juce::ImageType& type = juce::NativeImageType());
} // namespace picture
} // namespace hub
