#include "ui/ProductArt.h"

#include "toolkit/Theme.h"

namespace hub::ui
{
juce::String initialsOf (const juce::String& name)
{
    juce::StringArray words;
    words.addTokens (name, " -", {});
    words.removeEmptyStrings();

    juce::String initials;
    for (const auto& word : words)
    {
        if (initials.length() >= 2)
            break;
        initials << vandrell::ui::upper (juce::String::charToString (word[0]));
    }
    return initials;
}

namespace
{
juce::Rectangle<float> pictureArea (juce::Rectangle<float> area)
{
    return area.reduced (juce::jmax (0.0f, 0.06f * area.getWidth()), juce::jmax (0.0f, 0.08f * area.getHeight()));
}
} // namespace

juce::Point<int> picturePlace (const juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto place = pictureArea (area) * g.getInternalContext().getPhysicalPixelScaleFactor();
    return { juce::roundToInt (place.getWidth()), juce::roundToInt (place.getHeight()) };
}

void drawProductArt (juce::Graphics& g, const Product& product, const juce::Image& image, juce::Rectangle<float> area, float radius, bool hero)
{
    namespace colour = vandrell::ui::colour;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;

    juce::Graphics::ScopedSaveState state (g);

    juce::Path clip;
    clip.addRoundedRectangle (x, y, w, h, radius, radius, true, true, ! hero, ! hero);
    g.reduceClipRegion (clip);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff0f1217), y, juce::Colour (0xff090b0e), y + h));
    g.fillRect (area);

    vandrell::ui::drawGlow (g, { x + 0.5f * w, y + 0.68f * h }, 0.62f * w, product.accent, hero ? 0.22f : 0.18f);

    if (image.isValid())
        vandrell::ui::drawImageFit (g, image, pictureArea (area), false, 1.0f);
    else
    {
        juce::ColourGradient fill (colour::text, 0.0f, y + 0.25f * h, colour::text4, 0.0f, y + 0.8f * h, false);
        fill.addColour (0.55, colour::text2);
        g.setGradientFill (fill);
        g.setFont (vandrell::ui::font (0.42f * h, 700));
        g.drawText (initialsOf (product.name), area, juce::Justification::centred, false);
    }

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::transparentBlack, y + 0.7f * h,
                                                       colour::card.withAlpha (0.85f), y + h));
    g.fillRect (juce::Rectangle<float> (x, y + 0.7f * h, w, juce::jmax (0.0f, 0.3f * h)));
}
} // namespace hub::ui
