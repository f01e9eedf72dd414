#include "toolkit/Theme.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

namespace ui = vandrell::ui;
using vandrell::test::near;

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}
} // namespace

TEST (Theme, UpperCasesLatinPolishAndCyrillicWithoutTheLocale)
{
    const std::pair<const char*, const char*> cases[] = {
        { "za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 g\xc4\x99\xc5\x9bl\xc4\x85 ja\xc5\xba\xc5\x84", // zażółć gęślą jaźń
          "ZA\xc5\xbb\xc3\x93\xc5\x81\xc4\x86 G\xc4\x98\xc5\x9aL\xc4\x84 JA\xc5\xb9\xc5\x83" },
        { "stra\xc3\x9f"
          "e 42",
          "STRA\xc3\x9f"
          "E 42" }, // ß and digits stay
        { "\xc4\xb1", "I" }, // dotless i
        { "\xc3\xbf", "\xc5\xb8" }, // ÿ to Ÿ
        { "\xc3\xb7", "\xc3\xb7" }, // the division sign is no letter
        { "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd1\x91\xd0\xb6 \xd2\x91", // привет ёж ґ
          "\xd0\x9f\xd0\xa0\xd0\x98\xd0\x92\xd0\x95\xd0\xa2 \xd0\x81\xd0\x96 \xd2\x90" },
        { "\xe2\x82\xac \xe4\xb8\xad \xf0\x9f\x8e\xb8", "\xe2\x82\xac \xe4\xb8\xad \xf0\x9f\x8e\xb8" }, // kept
        { "", "" },
    };

    for (const auto& [in, out] : cases)
        EXPECT_EQ (ui::upper (utf8 (in)), utf8 (out)) << in;
}

TEST (Theme, DotSeparatorIsAMiddleDotBetweenTwoSpacesEachSide)
{
    EXPECT_EQ (ui::dotSeparator(), juce::String::charToString (0xb7).paddedLeft (' ', 3).paddedRight (' ', 5));
}

TEST (Theme, FontsComeFromTheEmbeddedTypefacesByWeight)
{
    const struct
    {
        juce::Font font;
        const char* family;
        const char* style;
    } cases[] = {
        { ui::font (14.0f, 400), "Inter", "Medium" },
        { ui::font (14.0f, 599), "Inter", "Medium" },
        { ui::font (14.0f, 600), "Inter", "SemiBold" },
        { ui::font (14.0f, 699), "Inter", "SemiBold" },
        { ui::font (14.0f, 700), "Inter", "Bold" },
        { ui::labelFont (12.0f, 500), "Barlow Semi Condensed", "Medium" },
        { ui::labelFont (12.0f, 600), "Barlow Semi Condensed", "SemiBold" },
    };

    for (const auto& c : cases)
    {
        ASSERT_NE (c.font.getTypefacePtr(), nullptr);
        EXPECT_EQ (c.font.getTypefacePtr()->getName(), c.family);
        EXPECT_EQ (c.font.getTypefacePtr()->getStyle(), c.style);
    }

    EXPECT_FLOAT_EQ (ui::font (17.5f, 500).getHeight(), 17.5f);
    EXPECT_FLOAT_EQ (ui::labelFont (12.0f, 600).getExtraKerningFactor(), 0.08f);
    EXPECT_FLOAT_EQ (ui::font (12.0f, 600).getExtraKerningFactor(), 0.0f);

    // The embedded Inter carries the Polish letters (no fallback boxes).
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    ui::font (14.0f, 500).getGlyphPositions (utf8 ("\xc5\x82\xc4\x85\xc5\xbc"), glyphs, offsets);
    ASSERT_EQ (glyphs.size(), 3);
    for (auto glyph : glyphs)
        EXPECT_GT (glyph, 0);
}

TEST (Theme, TextHeightIsZeroForNothingToLayOutAndGrowsWithWrapping)
{
    const auto f = ui::font (14.0f, 500);
    EXPECT_EQ (ui::textHeight ({}, f, 200.0f), 0.0f);
    EXPECT_EQ (ui::textHeight ("Some text", f, 0.0f), 0.0f);
    EXPECT_EQ (ui::textHeight ("Some text", f, -5.0f), 0.0f);

    const auto one = ui::textHeight ("Some text", f, 400.0f);
    EXPECT_GE (one, 14.0f);
    EXPECT_EQ (one, std::ceil (one));

    const auto wrapped = ui::textHeight ("Some text that needs several lines at this width", f, 80.0f);
    EXPECT_GE (wrapped, 3.0f * 14.0f + 2.0f * 2.0f);
}

TEST (Theme, PillWidthMeasuresTheUpperCaseLabelPlusPadding)
{
    EXPECT_EQ (ui::pillWidth ({}), 18.0f);
    EXPECT_FLOAT_EQ (ui::pillWidth ("installed"), ui::pillWidth ("INSTALLED"));
    EXPECT_GT (ui::pillWidth ("installed"), ui::pillWidth ("new"));
}

TEST (Theme, EmbeddedImagesHaveTheirSizes)
{
    EXPECT_EQ (ui::logo().getBounds(), juce::Rectangle<int> (424, 88));
    EXPECT_EQ (ui::appIcon().getBounds(), juce::Rectangle<int> (128, 128));

    // Both carry artwork, with transparent surroundings.
    const auto icon = ui::appIcon();
    EXPECT_EQ (icon.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_EQ (icon.getPixelAt (64, 64).getAlpha(), 255);
    EXPECT_TRUE (near (icon.getPixelAt (64, 64), ui::colour::copper, 60));
}

class DrawImageFit : public ::testing::Test
{
protected:
    /** 200 x 100: left half red, right half blue. */
    static juce::Image picture (int width = 200, int height = 100)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::red);
        g.fillRect (0, 0, width / 2, height);
        g.setColour (juce::Colours::blue);
        g.fillRect (width / 2, 0, width - width / 2, height);
        return image;
    }

    juce::Image canvas { juce::Image::ARGB, 160, 160, true };
};

TEST_F (DrawImageFit, DrawsNothingForAnInvalidImageOrAnEmptyArea)
{
    juce::Graphics g (canvas);
    ui::drawImageFit (g, {}, { 0, 0, 160, 160 }, false, 1.0f);
    ui::drawImageFit (g, picture(), { 10, 10, 0, 100 }, false, 1.0f);
    ui::drawImageFit (g, picture(), { 10, 10, 100, -1 }, true, 1.0f);
    EXPECT_TRUE (vandrell::test::isTransparent (canvas));
}

TEST_F (DrawImageFit, FitShowsTheWholeImageCentred)
{
    {
        juce::Graphics g (canvas);
        ui::drawImageFit (g, picture(), { 20, 20, 100, 100 }, false, 1.0f);
    }
    // Drawn 100 x 50, centred vertically in the area: rows 45..94.
    EXPECT_EQ (canvas.getPixelAt (70, 40).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (70, 99).getAlpha(), 0);
    EXPECT_TRUE (near (canvas.getPixelAt (25, 70), juce::Colours::red));
    EXPECT_TRUE (near (canvas.getPixelAt (115, 70), juce::Colours::blue));
    EXPECT_TRUE (near (canvas.getPixelAt (22, 47), juce::Colours::red));
    EXPECT_TRUE (near (canvas.getPixelAt (117, 92), juce::Colours::blue));
    EXPECT_EQ (canvas.getPixelAt (10, 70).getAlpha(), 0);
}

TEST_F (DrawImageFit, CoverFillsTheAreaAndClipsTheOverflow)
{
    {
        juce::Graphics g (canvas);
        ui::drawImageFit (g, picture(), { 40, 20, 80, 120 }, true, 1.0f);
    }
    // Scaled to 240 x 120 around the area's centre: the middle of the picture shows.
    for (auto y : { 20, 79, 139 })
    {
        EXPECT_TRUE (near (canvas.getPixelAt (41, y), juce::Colours::red)) << y;
        EXPECT_TRUE (near (canvas.getPixelAt (118, y), juce::Colours::blue)) << y;
    }
    EXPECT_EQ (canvas.getPixelAt (38, 80).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (121, 80).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (80, 18).getAlpha(), 0);
    EXPECT_EQ (canvas.getPixelAt (80, 141).getAlpha(), 0);
}

TEST_F (DrawImageFit, LargeImagesAreShrunkFirstAndStillLandInPlace)
{
    {
        juce::Graphics g (canvas);
        ui::drawImageFit (g, picture (4000, 2000), { 0, 0, 160, 160 }, false, 0.5f);
    }
    EXPECT_EQ (canvas.getPixelAt (80, 30).getAlpha(), 0);
    const auto left = canvas.getPixelAt (20, 80);
    const auto right = canvas.getPixelAt (140, 80);
    EXPECT_NEAR (left.getAlpha(), 128, 3);
    EXPECT_GT (left.getRed(), 200);
    EXPECT_GT (right.getBlue(), 200);
}

TEST (Theme, GlowFadesFromTheCentreToNothingAtItsRadius)
{
    juce::Image canvas (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (canvas);
        ui::drawGlow (g, { 50.0f, 50.0f }, 40.0f, ui::colour::copper, 0.8f);
    }
    EXPECT_NEAR (canvas.getPixelAt (50, 50).getAlpha(), 204, 6);
    EXPECT_NEAR (canvas.getPixelAt (68, 50).getAlpha(), (int) (204 * 0.35), 8);
    EXPECT_LT (canvas.getPixelAt (89, 50).getAlpha(), 8);
    EXPECT_EQ (canvas.getPixelAt (95, 50).getAlpha(), 0);
}
