#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <list>
#include <unordered_map>

namespace hub::ui
{
/** What the paints of the cards and the product panel draw the same way again and again (an
    artwork's field and shade, a card's background), drawn once into an image and kept while
    it is used: the least recently used go first once the kept pixels pass a limit. One is
    shared by every holder of a juce::SharedResourcePointer to it, so the layers live while
    any card does and go with the last. Message thread only. */
class PaintLayers final
{
public:
    /** The bytes of pixels kept at most. */
    static constexpr size_t maxBytes = 3 << 20; // a card's background and a few accents' fields

    /** The layer kept under key, or the one make draws, then kept under key. */
    juce::Image get (const juce::String& key, const std::function<juce::Image()>& make);

    /** The bytes of the pixels kept. */
    size_t keptBytes() const noexcept { return bytes; }

    /** The number of layers kept. */
    size_t size() const noexcept { return order.size(); }

private:
    struct Kept
    {
        juce::String key;
        juce::Image image;
        size_t bytes;
    };

    std::list<Kept> order; // most recently used first
    std::unordered_map<juce::String, std::list<Kept>::iterator> byKey;
    size_t bytes = 0;
};

/** A layer image of the physical pixels that area covers under g's transform, and where to
    draw it again: the image's top-left corner in physical pixels. */
struct LayerPlace
{
    int left, top, width, height;
    float scale;

    /** The place of area under g's physical scale. */
    static LayerPlace of (const juce::Graphics& g, juce::Rectangle<float> area);

    /** A key for layers of this size and sub-pixel offset. */
    juce::String key() const;

    /** An empty image of the place whose Graphics draws in the logical coordinates of g. */
    juce::Image draw (const std::function<void (juce::Graphics&)>& paint) const;

    /** Draws layer where it was made, pixel for pixel. */
    void blit (juce::Graphics& g, const juce::Image& layer) const;

    /** As draw, for a paint whose columns are all alike but within `ends` logical pixels of
        either side (a vertical gradient in a rounded rectangle): only the two ends and a tile
        of the middle are kept, a third of the whole for a card. */
    juce::Image drawEnds (float ends, const std::function<void (juce::Graphics&)>& paint) const;

    /** Draws a layer made by drawEnds for the same ends where it was made, pixel for pixel:
        its ends, and its tile repeated between them. */
    void blitEnds (juce::Graphics& g, const juce::Image& layer, float ends) const;

    float fractionX, fractionY; // of the area's origin, in physical pixels

private:
    static constexpr int tileWidth = 128; // a card's middle in three or four copies

    /** The physical width of each end kept by drawEnds; 0 when the whole is kept. */
    int endWidth (float ends) const;
};
} // namespace hub::ui
