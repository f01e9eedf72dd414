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
    gives an invalid image. */
juce::Image decode (const void* data, size_t size, int maxWidth, int maxHeight);
} // namespace picture
} // namespace hub
