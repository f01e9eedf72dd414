#include "tests/support/Pixels.h"
#include "toolkit/Theme.h"
#include "ui/ProductArt.h"

#include <gtest/gtest.h>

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
