#include "toolkit/Icons.h"
#include "tests/support/Pixels.h"

#include <gtest/gtest.h>

namespace ui = vandrell::ui;
using ui::Icon;

TEST (Icons, OnlyTheNamedIconsHaveShapes)
{
    const juce::Rectangle<float> area (0, 0, 48, 48);
    EXPECT_TRUE (ui::iconPath (Icon::none, area).isEmpty());
    EXPECT_TRUE (ui::iconPath (static_cast<Icon> (52), area).isEmpty());
    EXPECT_TRUE (ui::iconPath (static_cast<Icon> (-1), area).isEmpty());

    for (int i = 1; i <= 51; ++i)
    {
        const auto path = ui::iconPath (static_cast<Icon> (i), area);
        ASSERT_FALSE (path.isEmpty()) << i;
        // Every shape keeps inside its box.
        EXPECT_TRUE (area.contains (path.getBounds())) << i << " " << path.getBounds().toString();
        EXPECT_GT (path.getBounds().getWidth(), 4.0f) << i;
        EXPECT_GT (path.getBounds().getHeight(), 4.0f) << i;
    }
    EXPECT_EQ (ui::lastIcon, 51);
}

TEST (Icons, ScaleEachAxisSeparatelyAndMoveToTheArea)
{
    // stop is the rectangle 6.5, 6.5, 11, 11 in the 24-unit box.
    const auto bounds = ui::iconPath (Icon::stop, { 10, 20, 48, 24 }).getBounds();
    EXPECT_FLOAT_EQ (bounds.getX(), 10 + 6.5f * 2);
    EXPECT_FLOAT_EQ (bounds.getY(), 20 + 6.5f);
    EXPECT_FLOAT_EQ (bounds.getWidth(), 22.0f);
    EXPECT_FLOAT_EQ (bounds.getHeight(), 11.0f);
}

TEST (Icons, SolidIconsAreFilledAndTheRestStrokedAtTheirWeight)
{
    const auto draw = [] (Icon icon, float weight)
    {
        juce::Image image (juce::Image::ARGB, 48, 48, true);
        juce::Graphics g (image);
        ui::drawIcon (g, icon, { 0, 0, 48, 48 }, juce::Colours::white, weight);
        return image;
    };

    for (auto icon : { Icon::play, Icon::pause, Icon::stop })
    {
        EXPECT_TRUE (ui::isFilledIcon (icon));
        // A point well inside each shape, away from any outline.
        const auto inside = icon == Icon::pause ? juce::Point<int> (17, 24) : juce::Point<int> (24, 24);
        EXPECT_EQ (draw (icon, 1.7f).getPixelAt (inside.x, inside.y).getAlpha(), 255) << (int) icon;
    }

    // An outline icon stays hollow: window is a framed square with one bar near its top.
    EXPECT_FALSE (ui::isFilledIcon (Icon::window));
    EXPECT_EQ (draw (Icon::window, 1.7f).getPixelAt (24, 30).getAlpha(), 0);

    // plus at 48 px and weight 2: lines 48 x 2 / 20 = 4.8 px wide.
    const auto plus = draw (Icon::plus, 2.0f);
    int covered = 0;
    for (int y = 0; y < 48; ++y)
        covered += plus.getPixelAt (14, y).getAlpha();
    EXPECT_NEAR (covered / 255.0, 4.8, 0.3);
}

TEST (Icons, NoneDrawsNothingAndLeavesTheColourAlone)
{
    juce::Image image (juce::Image::ARGB, 24, 24, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::red);
    ui::drawIcon (g, Icon::none, { 0, 0, 24, 24 }, juce::Colours::blue, 2.0f);
    EXPECT_TRUE (vandrell::test::isTransparent (image));
    g.fillAll();
    EXPECT_EQ (image.getPixelAt (3, 3), juce::Colours::red);
}

TEST (Icons, TheDotsOfInfoAndWarningAreSolid)
{
    // Large enough that a stroked dot would show the hole in its middle.
    const struct
    {
        Icon icon;
        juce::Point<int> dot;
    } cases[] = { { Icon::info, { 48, 31 } }, { Icon::warning, { 48, 68 } } };

    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 96, 96, true);
        {
            juce::Graphics g (image);
            ui::drawIcon (g, c.icon, { 0, 0, 96, 96 }, juce::Colours::white, 1.7f);
        }
        for (int dx = -3; dx <= 3; ++dx)
            EXPECT_EQ (image.getPixelAt (c.dot.x + dx, c.dot.y).getAlpha(), 255) << (int) c.icon << " " << dx;
    }
}
