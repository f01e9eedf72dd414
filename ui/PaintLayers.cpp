#include "ui/PaintLayers.h"

#include <cmath>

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
} // namespace hub::ui
