#include "tests/support/Pixels.h"
#include "toolkit/Theme.h"
#include "ui/ProductArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
juce::Image drawArt (const hub::Product& product, const juce::Image& picture, int w, int h, bool hero)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    hub::ui::drawProductArt (g, product, picture, { 0.0f, 0.0f, (float) w, (float) h }, 14.0f, hero);
    return image;
}

/** The rows in which some pixel is nearly white: where the initials' upper half is. */
juce::Range<int> brightRows (const juce::Image& image)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        if (vandrell::test::countNear (image, vandrell::ui::colour::text, { 0, y, image.getWidth(), 1 }, 40) > 0)
        {
            first = first < 0 ? y : first;
            last = y;
        }
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}
} // namespace

TEST (ProductArt, InitialsScaleWithTheAreaAndAPictureReplacesThem)
{
    hub::Product product;
    product.name = "Moon Drive";

    for (const auto height : { 160, 320 })
    {
        SCOPED_TRACE (height);
        const auto art = drawArt (product, {}, 400, height, false);
        const auto rows = brightRows (art);
        // The capitals are about 70 % of the font height (42 % of the area), the bright part
        // the upper part of them; centred, so they start in the upper half.
        ASSERT_FALSE (rows.isEmpty());
        EXPECT_GT (rows.getStart(), height * 0.25);
        EXPECT_LT (rows.getStart(), height * 0.5);
        EXPECT_GT (rows.getLength(), height * 0.08);

        // Rounded card corners are clipped away; the bottom shade ends near the card colour.
        EXPECT_EQ (art.getPixelAt (0, 0).getAlpha(), 0);
        EXPECT_TRUE (vandrell::test::near (art.getPixelAt (200, height - 1), vandrell::ui::colour::card, 10));
    }

    juce::Image picture (juce::Image::ARGB, 100, 50, true);
    picture.clear (picture.getBounds(), juce::Colours::red);
    const auto art = drawArt (product, picture, 400, 200, false);
    EXPECT_TRUE (vandrell::test::near (art.getPixelAt (200, 80), juce::Colours::red, 8));
    EXPECT_TRUE (brightRows (art).isEmpty());
    // Fitted inside the insets: the sides stay dark.
    EXPECT_FALSE (vandrell::test::near (art.getPixelAt (10, 80), juce::Colours::red, 60));

    // The banner keeps its bottom corners square.
    const auto banner = drawArt (product, {}, 400, 200, true);
    EXPECT_EQ (banner.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (banner.getPixelAt (0, 199).getAlpha(), 255);
}

TEST (ProductArt, TheFieldLooksAsTheRendererWouldFillIt)
{
    // The field is computed pixel by pixel; here it is filled the renderer's way (the dark
    // gradient, the glow's radial gradient) for a few accents, sizes, offsets and scales, and
    // for a repaint of a part of it.
    struct Case
    {
        juce::uint32 accent;
        juce::Rectangle<float> area;
        float scale;
        bool hero;
        juce::Rectangle<int> repainted {};
    };
    for (const auto& c : { Case { 0xffd4894a, { 0.0f, 0.0f, 438.0f, 236.6f }, 1.0f, false },
                           Case { 0xff4a9fd4, { 8.0f, 8.0f, 264.0f, 143.0f }, 1.0f, false },
                           Case { 0xffe04040, { 0.5f, 0.0f, 300.0f, 160.0f }, 2.0f, false },
                           Case { 0xff7ad44a, { 0.0f, 0.0f, 640.0f, 240.0f }, 1.0f, true },
                           Case { 0xffd4894a, { 8.0f, 8.0f, 438.0f, 236.6f }, 1.0f, false, { 230, 100, 90, 50 } } })
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.accent) + " " + c.area.toString() + " at " + juce::String (c.scale));
        hub::Product product; // no name: no initials over the field
        product.accent = juce::Colour (c.accent);
        const auto pw = juce::roundToInt ((c.area.getRight() + 1.0f) * c.scale), ph = juce::roundToInt ((c.area.getBottom() + 1.0f) * c.scale);

        juce::Image drawn (juce::Image::ARGB, pw, ph, true), filled (juce::Image::ARGB, pw, ph, true);
        {
            juce::Graphics g (drawn);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            if (! c.repainted.isEmpty())
                g.reduceClipRegion (c.repainted);
            g.setColour (juce::Colours::transparentWhite); // as a card may leave it
            hub::ui::drawProductArt (g, product, {}, c.area, 14.0f, c.hero);
        }
        {
            juce::Graphics g (filled);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            const auto x = c.area.getX(), y = c.area.getY(), w = c.area.getWidth(), h = c.area.getHeight();
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff0f1217), y, juce::Colour (0xff090b0e), y + h));
            g.fillRect (c.area);
            vandrell::ui::drawGlow (g, { x + 0.5f * w, y + 0.68f * h }, 0.62f * w, product.accent, c.hero ? 0.22f : 0.18f);
        }

        // Away from the rounded corners and above the bottom shade.
        const auto inset = juce::roundToInt (16.0f * c.scale);
        auto compared = juce::Rectangle<int>::leftTopRightBottom (juce::roundToInt (c.area.getX() * c.scale) + inset, juce::roundToInt (c.area.getY() * c.scale) + 1,
                                                                  juce::roundToInt (c.area.getRight() * c.scale) - inset,
                                                                  juce::roundToInt ((c.area.getY() + 0.68f * c.area.getHeight()) * c.scale));
        if (! c.repainted.isEmpty())
        {
            compared = compared.getIntersection (c.repainted);
            // Outside the repainted part nothing is drawn.
            EXPECT_EQ (drawn.getPixelAt (c.repainted.getX() - 2, c.repainted.getCentreY()).getAlpha(), 0);
        }
        int worst = 0;
        for (int y = compared.getY(); y < compared.getBottom(); ++y)
            for (int x = compared.getX(); x < compared.getRight(); ++x)
            {
                const auto a = drawn.getPixelAt (x, y), b = filled.getPixelAt (x, y);
                worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                    std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
            }
        EXPECT_LE (worst, 2);
    }
}
