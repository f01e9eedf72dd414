#include "tests/support/Pixels.h"
#include "toolkit/Theme.h"
#include "ui/PaintLayers.h"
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

TEST (ProductArt, KeptLayersDrawAsAFreshPaintAndAreSharedByCardsOfASize)
{
    struct Case
    {
        juce::uint32 accent;
        juce::Rectangle<float> area;
        float scale;
        bool hero;
    };
    const Case cases[] { { 0xffd4894a, { 9.0f, 9.0f, 438.0f, 236.6f }, 1.0f, false },
                         { 0xffd4894a, { 21.0f, 40.0f, 438.0f, 236.6f }, 1.0f, false }, // another card of the size
                         { 0xff4a9fd4, { 9.0f, 9.0f, 438.0f, 236.6f }, 1.0f, false },
                         { 0xffe04040, { 0.5f, 0.0f, 300.0f, 160.0f }, 2.0f, false },
                         { 0xff7ad44a, { 0.0f, 0.0f, 640.0f, 240.0f }, 1.0f, true } };
    const auto draw = [] (const Case& c)
    {
        hub::Product product;
        product.name = "Moon Drive";
        product.accent = juce::Colour (c.accent);
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((c.area.getRight() + 1.0f) * c.scale),
                           juce::roundToInt ((c.area.getBottom() + 1.0f) * c.scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (c.scale));
        hub::ui::drawProductArt (g, product, {}, c.area, 14.0f, c.hero);
        return image;
    };

    std::vector<juce::Image> fresh; // nothing keeps the layers between these paints
    for (const auto& c : cases)
        fresh.push_back (draw (c));

    const juce::SharedResourcePointer<hub::ui::PaintLayers> layers;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < std::size (cases); ++i)
        {
            SCOPED_TRACE (juce::String (pass) + " " + juce::String ((int) i));
            const auto kept = draw (cases[i]);
            int worst = 0;
            for (int y = 0; y < kept.getHeight(); ++y)
                for (int x = 0; x < kept.getWidth(); ++x)
                {
                    const auto a = kept.getPixelAt (x, y), b = fresh[i].getPixelAt (x, y);
                    worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                        std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
                }
            EXPECT_EQ (worst, 0);
        }
    // A field per accent and size and a shade per size: the second card of a size made none.
    EXPECT_EQ (layers->size(), 4u + 3u);
}

TEST (PaintLayers, KeepsTheMostRecentlyUsedWithinItsLimit)
{
    hub::ui::PaintLayers layers;
    int made = 0;
    const auto make = [&made]
    {
        ++made;
        return juce::Image (juce::Image::ARGB, 512, 512, true, juce::SoftwareImageType()); // 1 MiB
    };
    const auto count = (int) (hub::ui::PaintLayers::maxBytes >> 20);
    for (int i = 0; i < count; ++i)
        layers.get (juce::String (i), make);
    EXPECT_EQ (layers.keptBytes(), hub::ui::PaintLayers::maxBytes);

    layers.get ("0", make); // used again: the oldest is now "1"
    EXPECT_EQ (made, count);
    layers.get ("new", make);
    EXPECT_EQ (layers.size(), (size_t) count);
    EXPECT_LE (layers.keptBytes(), hub::ui::PaintLayers::maxBytes);
    layers.get ("0", make);
    EXPECT_EQ (made, count + 1);
    layers.get ("1", make);
    EXPECT_EQ (made, count + 2);

    // A layer over the limit alone is still given, and kept until the next one.
    const auto large = layers.get ("large", [] { return juce::Image (juce::Image::ARGB, 2048, 2048, true); });
    EXPECT_TRUE (large.isValid());
    EXPECT_EQ (layers.size(), 1u);
}

TEST (PaintLayers, ALayerKeptAsItsEndsDrawsAsTheWholeOne)
{
    // A card's background and an artwork's shade are kept as their ends and a tile of their
    // middle; drawn back, every pixel is as the whole layer's, at sub-pixel offsets and
    // display scales, and over a repaint that cuts through the middle.
    struct Case
    {
        juce::Rectangle<float> area;
        float scale;
        float radius;
        juce::Rectangle<int> repainted {};
    };
    for (const auto& c : { Case { { 8.0f, 8.0f, 440.0f, 380.0f }, 1.0f, 14.0f },
                           Case { { 8.3f, 7.6f, 301.5f, 200.0f }, 1.0f, 14.0f },
                           Case { { 8.5f, 8.0f, 300.0f, 160.0f }, 2.0f, 14.0f },
                           Case { { 3.0f, 2.0f, 200.0f, 90.0f }, 1.25f, 13.0f },
                           Case { { 0.0f, 0.0f, 50.0f, 40.0f }, 1.0f, 14.0f }, // too narrow to cut: kept whole
                           Case { { 8.0f, 8.0f, 440.0f, 380.0f }, 1.0f, 14.0f, { 100, 40, 90, 60 } } })
    {
        SCOPED_TRACE (c.area.toString() + " at " + juce::String (c.scale));
        const auto pw = juce::roundToInt ((c.area.getRight() + 2.0f) * c.scale), ph = juce::roundToInt ((c.area.getBottom() + 2.0f) * c.scale);
        const auto paint = [&c] (juce::Graphics& g) { vandrell::ui::drawCard (g, c.area, c.radius, false); };

        juce::Image whole (juce::Image::ARGB, pw, ph, true), ends (juce::Image::ARGB, pw, ph, true);
        int keptWidth = 0;
        for (auto* image : { &whole, &ends })
        {
            juce::Graphics g (*image);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            if (! c.repainted.isEmpty())
                g.reduceClipRegion (c.repainted);
            const auto place = hub::ui::LayerPlace::of (g, c.area);
            if (image == &whole)
            {
                place.blit (g, place.draw (paint));
            }
            else
            {
                const auto layer = place.drawEnds (c.radius + 1.0f, paint);
                keptWidth = layer.getWidth();
                place.blitEnds (g, layer, c.radius + 1.0f);
            }
        }

        int worst = 0;
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x)
            {
                const auto a = whole.getPixelAt (x, y), b = ends.getPixelAt (x, y);
                worst = std::max ({ worst, std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                                    std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
            }
        EXPECT_EQ (worst, 0);
        if (c.area.getWidth() > 250.0f)
        {
            EXPECT_LT (keptWidth, 0.6f * c.area.getWidth() * c.scale) << "only the ends and a tile are kept";
        }
    }
}
