#pragma once

#include "hub/Records.h"

#include <juce_graphics/juce_graphics.h>

namespace hub::ui
{
/** Up to two initials of a product name: the first letters of its first two words (split at
    spaces and hyphens), upper-cased; empty for a name without words. */
juce::String initialsOf (const juce::String& name);

/** A product's artwork: its picture when image is valid, else large initials, over a dark
    gradient with a glow in the product's accent. hero is true for the product panel's banner,
    whose bottom corners stay square. */
void drawProductArt (juce::Graphics& g, const Product& product, const juce::Image& image, juce::Rectangle<float> area, float radius, bool hero);

/** The place drawProductArt fits a picture into in an artwork area: its middle 88 % by 84 %,
    in the physical pixels of g (for ImageCache::get). */
juce::Point<int> picturePlace (const juce::Graphics& g, juce::Rectangle<float> area);
} // namespace hub::ui
