/*
 * Renders the gallery's button sheet at 1x and 2x and checks that the filled and unfilled parts of
 * its progress buttons contrast by at least 3 to 1. On either side of a button's progress edge a
 * thin strip of the snapshot is averaged, and the two mean colours are turned into luminances and
 * then a ratio. The render scale outlives the test, so it is set before the sheet is built and put
 * back to 1 at the end.
 */
#include "tools/toolkit-gallery/Sheet.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
double luminance (juce::Colour c)
{
    // Undoes the sRGB curve, since luminance is a sum of linear light. The darkest values take the
    // straight branch: 10 gives 0.039, under the limit, so about 0.003.
    const auto channel = [] (juce::uint8 v)
    {
        const auto x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = luminance (a), lb = luminance (b);
    // The brighter colour goes on top, so argument order does not matter. Black against white
    // gives 1.05 / 0.05 = 21.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

/** The mean colour of area (physical pixels). */
juce::Colour meanOf (const juce::Image& image, juce::Rectangle<int> area)
{
    // The area must hold at least one pixel, as n is the divisor below.
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x, ++n)
        {
            const auto c = image.getPixelAt (x, y);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
        }
    return juce::Colour ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n));
}
} // namespace

TEST (ProgressContrast, TheDonePartStandsOutFromTheRestOnEveryGalleryButton)
{
    // Measured where the label is not: a band across the upper part of the pill, inside its
    // rounded ends, left of the fill's edge and right of it.
    for (const auto scale : { 1.0f, 2.0f })
    {
        gallery::renderScale() = scale;
        auto sheet = gallery::buttonSheet();
        const auto image = gallery::snapshot (*sheet, sheet->getLocalBounds());
        auto measured = 0;

        for (auto* child : sheet->getChildren())
        {
            auto* button = dynamic_cast<gallery::ui::HubButton*> (child);

            if (button == nullptr || button->getProgress() < 0.0)
                continue;

            const auto b = button->getBounds().reduced (3).toFloat();
            const auto edge = b.getX() + b.getWidth() * (float) button->getProgress();
            const auto band = [&] (float from, float to)
            {
                // Button bounds are logical while the image is in physical pixels, hence the
                // scaling. Trimming one column at each end drops columns that the rounding
                // outwards covered only in part.
                return juce::Rectangle<float>::leftTopRightBottom (from, b.getY() + b.getHeight() * 0.22f, to, b.getY() + b.getHeight() * 0.3f)
                    .transformedBy (juce::AffineTransform::scale (scale))
                    .getSmallestIntegerContainer()
                    .reduced (1, 0);
            };
            const auto ends = b.getHeight() / 2.0f;
            const auto done = meanOf (image, band (b.getX() + ends * 0.6f, edge - 3.0f));
            const auto rest = meanOf (image, band (edge + 3.0f, b.getRight() - ends * 0.6f));

            SCOPED_TRACE (juce::String ((int) button->style) + (button->isEnabled() ? " enabled" : " disabled") + " at " + juce::String (scale) + "x: "
                          + done.toDisplayString (false) + " against " + rest.toDisplayString (false));
            EXPECT_GE (contrast (done, rest), 3.0);
            ++measured;
        }

        // Without this count the test would pass if no button were found.
        EXPECT_EQ (measured, 10); // five styles, enabled and disabled
    }

    gallery::renderScale() = 1.0f;
}
