#include "ui/PaintLayers.h"

#include <cmath>
#include <cstring>

namespace hub::ui
{
juce::Image PaintLayers::get (const juce::String& key, const std::function<juce::Image()>& make)
{
    if (const auto found = byKey.find (key); found != byKey.end())
    {
        order.splice (order.begin(), order, found->second);
        return found->second->image;
    }

    auto image = make();
    if (! image.isValid())
        return image;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto size = (size_t) pixels.lineStride * (size_t) pixels.height;
    order.push_front ({ key, image, size });
    byKey[key] = order.begin();
    bytes += size;

    // The one just made stays even when it alone is over the limit: it is drawn now.
    while (bytes > maxBytes && order.size() > 1)
    {
        bytes -= order.back().bytes;
        byKey.erase (order.back().key);
        order.pop_back();
    }
    return image;
}

LayerPlace LayerPlace::of (const juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto x = area.getX() * scale, y = area.getY() * scale;
    const auto left = std::floor (x), top = std::floor (y);
    LayerPlace place;
    place.left = (int) left;
    place.top = (int) top;
    place.width = juce::jmax (1, (int) std::ceil (area.getRight() * scale - left));
    place.height = juce::jmax (1, (int) std::ceil (area.getBottom() * scale - top));
    place.scale = scale;
    // A sixteenth of a pixel is below what antialiasing shows.
    place.fractionX = std::round ((x - left) * 16.0f) / 16.0f;
    place.fractionY = std::round ((y - top) * 16.0f) / 16.0f;
    return place;
}

juce::String LayerPlace::key() const
{
    return juce::String (width) + "x" + juce::String (height) + "@" + juce::String (scale, 3) + "+" + juce::String (fractionX, 4) + ","
           + juce::String (fractionY, 4);
}

juce::Image LayerPlace::draw (const std::function<void (juce::Graphics&)>& paint) const
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale).translated ((float) -left, (float) -top));
    paint (g);
    return image;
}

void LayerPlace::blit (juce::Graphics& g, const juce::Image& layer) const
{
    // An image is drawn at the current colour's opacity; a whole-pixel translation in the
    // device's pixels is copied without resampling.
    g.setColour (juce::Colours::black);
    g.drawImageTransformed (layer, juce::AffineTransform::translation ((float) left, (float) top).scaled (1.0f / scale));
}

int LayerPlace::endWidth (float ends) const
{
    // Two pixels more than the ends cover: the antialiased edge of what ends there, at any
    // sub-pixel offset.
    const auto end = (int) std::ceil (juce::jmax (0.0f, ends) * scale) + 2;
    return width > 2 * end + tileWidth ? end : 0;
}

juce::Image LayerPlace::drawEnds (float ends, const std::function<void (juce::Graphics&)>& paint) const
{
    const auto end = endWidth (ends);
    if (end == 0)
        return draw (paint);

    // The left end with the tile beside it, then the right end, each painted a few columns
    // wider than kept (the renderer's last column before the edge of an image or a clip is
    // not always that of a wider paint) and copied in.
    const auto keptWidth = 2 * end + tileWidth;
    juce::Image image (juce::Image::ARGB, keptWidth, height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData kept (image, juce::Image::BitmapData::writeOnly);
    const auto copyIn = [&] (int from, int count, int to)
    {
        constexpr int margin = 2;
        const auto first = juce::jmax (0, from - margin), last = juce::jmin (width, from + count + margin);
        juce::Image part (juce::Image::ARGB, last - first, height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (part);
            g.addTransform (juce::AffineTransform::scale (scale).translated ((float) (-left - first), (float) -top));
            paint (g);
        }
        const juce::Image::BitmapData pixels (part, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < height; ++y)
            memcpy (kept.getPixelPointer (to, y), pixels.getPixelPointer (from - first, y), (size_t) (count * kept.pixelStride));
    };
    copyIn (0, end + tileWidth, 0);
    copyIn (width - end, end, end + tileWidth);
    return image;
}

void LayerPlace::blitEnds (juce::Graphics& g, const juce::Image& layer, float ends) const
{
    const auto end = endWidth (ends);
    if (end == 0 || layer.getWidth() != 2 * end + tileWidth)
        return blit (g, layer);

    const auto at = [this] (int x) { return juce::AffineTransform::translation ((float) x, (float) top).scaled (1.0f / scale); };
    g.setColour (juce::Colours::black);
    g.drawImageTransformed (layer.getClippedImage ({ 0, 0, end, height }), at (left));
    g.drawImageTransformed (layer.getClippedImage ({ end + tileWidth, 0, end, height }), at (left + width - end));

    // The middle: the tile over and over, each copied pixel for pixel as the ends are (a
    // straight copy, where a repeating fill reads every pixel through a modulo); the last one
    // cut at the right end.
    const auto tile = layer.getClippedImage ({ end, 0, tileWidth, height });
    const auto middleEnd = left + width - end;
    for (auto x = left + end; x < middleEnd; x += tileWidth)
    {
        const auto part = juce::jmin (tileWidth, middleEnd - x);
        g.drawImageTransformed (part == tileWidth ? tile : layer.getClippedImage ({ end, 0, part, height }), at (x));
    }
}
} // namespace hub::ui
