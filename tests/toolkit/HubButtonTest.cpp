#include "toolkit/HubButton.h"
#include "toolkit/Animation.h"
#include "tests/support/Pixels.h"
#include "toolkit/Theme.h"

#include <gtest/gtest.h>

namespace ui = vandrell::ui;
using Style = ui::HubButton::Style;
using vandrell::test::near;
using vandrell::test::render;

namespace
{
/** Highest alpha among the pixels of area. */
int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
{
    int best = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());
    return best;
}

/** Bounds of the pixels whose alpha is above threshold. */
juce::Rectangle<int> inkBounds (const juce::Image& image, int threshold = 100)
{
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > threshold)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    return ink;
}
} // namespace

TEST (HubButton, IdealWidthFitsLabelPaddingAndIcon)
{
    const auto label = ui::glyphWidth (ui::font (14.0f, 600), "Install");
    const auto compactLabel = ui::glyphWidth (ui::font (13.0f, 600), "Install");
    ASSERT_GT (label, compactLabel);

    const struct
    {
        ui::Icon icon;
        bool compact;
        float expected;
    } cases[] = {
        { ui::Icon::none, false, label + 40.0f },
        { ui::Icon::download, false, label + 40.0f + 24.0f },
        { ui::Icon::none, true, compactLabel + 28.0f },
        { ui::Icon::download, true, compactLabel + 28.0f + 24.0f },
    };

    for (const auto& c : cases)
    {
        ui::HubButton button ("Install", Style::primary, c.icon);
        button.compact = c.compact;
        EXPECT_EQ (button.idealWidth(), (int) std::ceil (c.expected)) << (int) c.icon << c.compact;
    }

    ui::HubButton iconOnly ({}, Style::primary, ui::Icon::download);
    EXPECT_EQ (iconOnly.idealWidth(), 64);

    // A busy button makes room for its arc even without an icon.
    ui::HubButton busy ("Install", Style::primary, ui::Icon::none);
    busy.setBusy (true);
    EXPECT_EQ (busy.idealWidth(), (int) std::ceil (label + 64.0f));
}

TEST (HubButton, ProgressIgnoresTinyChangesAndANegativeValueRemovesTheFill)
{
    ui::HubButton button ("Install", Style::secondary, ui::Icon::none);
    button.setSize (200, 40);
    const auto plain = render (button);
    EXPECT_EQ (button.getProgress(), -1.0);

    button.setProgress (0.0);
    button.setProgress (0.0005);
    EXPECT_EQ (button.getProgress(), 0.0);
    button.setProgress (0.0011);
    EXPECT_DOUBLE_EQ (button.getProgress(), 0.0011);

    button.setProgress (0.5);
    const auto filled = render (button);
    // The fill covers the left half only, and tints it towards copper.
    EXPECT_GT (filled.getPixelAt (30, 20).getRed(), plain.getPixelAt (30, 20).getRed() + 20);
    EXPECT_TRUE (near (filled.getPixelAt (170, 20), plain.getPixelAt (170, 20), 2));

    button.setProgress (-1.0);
    EXPECT_TRUE (near (render (button).getPixelAt (30, 20), plain.getPixelAt (30, 20), 2));
}

TEST (HubButton, DisabledPrimaryTurnsGrey)
{
    ui::HubButton button ("Install", Style::primary, ui::Icon::none);
    button.setSize (200, 40);
    // A point on the fill, left of the label.
    EXPECT_TRUE (near (render (button).getPixelAt (25, 24), ui::colour::copper, 40));

    button.setEnabled (false);
    const auto grey = render (button).getPixelAt (25, 24);
    EXPECT_TRUE (near (grey, ui::colour::cardHi, 10)) << grey.toDisplayString (true);
}

TEST (HubButton, DisabledLabelsFadeUnlessProgressOrBusyShows)
{
    const auto labelAlpha = [] (Style style, bool enabled, double progress, bool busy)
    {
        ui::HubButton button ("Install", style, ui::Icon::none);
        button.setSize (160, 40);
        button.setEnabled (enabled);
        button.setProgress (progress);
        button.setBusy (busy);
        return maxAlpha (render (button), { 40, 8, 80, 24 });
    };

    for (auto style : { Style::ghost, Style::link })
    {
        EXPECT_EQ (labelAlpha (style, true, -1.0, false), 255);
        EXPECT_NEAR (labelAlpha (style, false, -1.0, false), 102, 3);
        EXPECT_EQ (labelAlpha (style, false, 0.3, false), 255);
        EXPECT_EQ (labelAlpha (style, false, -1.0, true), 255);
    }
}

TEST (HubButton, AnIconWithoutLabelIsCentredAlone)
{
    ui::HubButton button ({}, Style::ghost, ui::Icon::plus);
    button.setSize (40, 40);
    const auto ink = inkBounds (render (button));
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_NEAR (ink.getCentreX(), 20, 1);
    EXPECT_NEAR (ink.getCentreY(), 20, 1);
}

TEST (HubButton, TurnsItsArcOnlyWhileBusyAndSeen)
{
    ui::HubButton button ("Install", Style::primary, ui::Icon::download);
    EXPECT_FALSE (button.isBusy());
    button.setBusy (true);
    EXPECT_TRUE (button.isBusy());
    // Not on a window: busy, but nothing wakes the message thread for it.
    EXPECT_EQ (ui::AnimationTimer::tickingCount(), 0);
    button.setBusy (false);
    EXPECT_FALSE (button.isBusy());
}

TEST (HubButton, ProgressShowsClearlyInsideThePillOfEveryStyle)
{
    const auto distance = [] (juce::Colour a, juce::Colour b)
    { return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue()); };

    for (auto style : { Style::primary, Style::secondary, Style::ghost, Style::danger, Style::link })
    {
        for (auto enabled : { true, false })
        {
            SCOPED_TRACE ((int) style * 2 + (enabled ? 0 : 1));
            ui::HubButton button ("Install", style, ui::Icon::none);
            button.setSize (200, 40);
            button.setEnabled (enabled);
            button.setProgress (0.5);
            const auto image = render (button, ui::colour::bg);
            const auto filled = image.getPixelAt (30, 20), rest = image.getPixelAt (170, 20);
            EXPECT_GT (distance (filled, rest), 60) << filled.toDisplayString (true) << " " << rest.toDisplayString (true);
            // The remaining part still reads as part of the bar: it differs from the page.
            EXPECT_GT (distance (rest, ui::colour::bg), 12) << rest.toDisplayString (true);
            // Nothing spills past the pill's rounded ends.
            EXPECT_TRUE (near (image.getPixelAt (3, 3), ui::colour::bg, 2));
        }
    }
}

TEST (HubButton, BusyArcKeepsTurningAfterDaysOfUptime)
{
    ui::HubButton button ("Install", Style::primary, ui::Icon::download);
    button.setSize (160, 40);
    button.setBusy (true);
    const auto week = 7.0 * 24 * 3600 * 1000;
    const auto frameAt = [&] (double ms)
    {
        ui::FrozenAnimationTime frozen (ms);
        return render (button);
    };
    // One frame at 60 Hz later, the arc has moved.
    const auto a = frameAt (week), b = frameAt (week + 1000.0 / 60.0);
    auto changed = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x)
            changed += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, 5);
    // And a frozen clock draws the same frame every time.
    const auto again = frameAt (week);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ (a.getPixelAt (x, y), again.getPixelAt (x, y));
}

TEST (HubButton, LinkUnderlineSitsJustUnderTheText)
{
    ui::HubButton button ("Install", Style::link, ui::Icon::none);
    button.setSize (160, 40);
    const auto plain = render (button);
    button.setState (juce::Button::buttonOver);
    const auto hover = render (button);

    auto textBottom = -1, underline = -1;
    for (int y = 0; y < 40; ++y)
    {
        if (maxAlpha (plain, { 0, y, 160, 1 }) > 100)
            textBottom = y;
        auto run = 0;
        for (int x = 0; x < 160; ++x)
            run += (hover.getPixelAt (x, y).getAlpha() > 100 && plain.getPixelAt (x, y).getAlpha() < 20) ? 1 : 0;
        if (run > 30 && underline < 0)
            underline = y;
    }
    ASSERT_GE (textBottom, 0);
    ASSERT_GE (underline, 0);
    EXPECT_GE (underline - textBottom, 1);
    EXPECT_LE (underline - textBottom, 3);
}

TEST (HubButton, ALabelTooWideIsShortenedInsideThePill)
{
    // The owner gave less than idealWidth: the label must not run over the pill's ends.
    ui::HubButton button (juce::String::fromUTF8 ("Aktualizuj wszystko"), Style::secondary, ui::Icon::none);
    button.setSize (110, 40);
    ASSERT_GT (button.idealWidth(), 110);
    const auto image = render (button);
    for (int y = 0; y < 40; ++y)
        for (int x : { 0, 1, 2, 107, 108, 109 })
            EXPECT_LT (image.getPixelAt (x, y).getAlpha(), 250) << x << "," << y;
    EXPECT_GT (maxAlpha (image, { 20, 12, 70, 16 }), 200) << "the shortened label shows";
}
