#include "tests/support/Pixels.h"
#include "toolkit/CodeEntry.h"
#include "toolkit/HubButton.h"
#include "toolkit/IconButton.h"
#include "toolkit/LookAndFeel.h"
#include "toolkit/Switch.h"
#include "toolkit/TextInput.h"
#include "toolkit/Theme.h"

#include <gtest/gtest.h>

namespace ui = vandrell::ui;
using Style = ui::HubButton::Style;
using vandrell::test::render;

namespace
{
/** Sum over the channels of the difference between the two images, pixel by pixel. */
long difference (const juce::Image& a, const juce::Image& b)
{
    long sum = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                   + std::abs (p.getBlue() - q.getBlue()) + std::abs (p.getAlpha() - q.getAlpha());
        }
    return sum;
}

/** Highest alpha on the row y between x0 and x1. */
int rowAlpha (const juce::Image& image, int y, int x0, int x1)
{
    int best = 0;
    for (int x = x0; x < x1; ++x)
        best = juce::jmax (best, (int) image.getPixelAt (x, y).getAlpha());
    return best;
}

void focusFrom (juce::Component& c, juce::Component::FocusChangeType cause)
{
    c.focusGained (cause);
}
} // namespace

TEST (FocusRing, ShowsOnEveryFocusableControlOnlyWhenFocusCameFromTheKeyboard)
{
    ui::HubButton primary ("Install", Style::primary, ui::Icon::none);
    ui::HubButton secondary ("Install", Style::secondary, ui::Icon::none);
    ui::HubButton link ("Product page", Style::link, ui::Icon::external);
    ui::IconButton icon (ui::Icon::refresh, "Refresh");
    ui::Switch toggle;
    const std::pair<juce::Component*, juce::Rectangle<int>> controls[] = {
        { &primary, { 160, 40 } }, { &secondary, { 160, 40 } }, { &link, { 160, 40 } }, { &icon, { 36, 36 } }, { &toggle, { 60, 30 } }
    };

    for (auto [control, size] : controls)
    {
        SCOPED_TRACE (control == &icon ? "icon" : (control == &toggle ? "switch" : "button"));
        control->setBounds (size);
        const auto plain = render (*control);

        focusFrom (*control, juce::Component::focusChangedByMouseClick);
        EXPECT_EQ (difference (render (*control), plain), 0) << "a click shows no ring";

        focusFrom (*control, juce::Component::focusChangedByTabKey);
        const auto focused = render (*control);
        // A ring the eye sees: many strong copper pixels, all inside the bounds.
        EXPECT_GT (vandrell::test::countNear (focused, ui::colour::copper.withAlpha (0.9f), focused.getBounds(), 60), 40);
        EXPECT_GT (difference (focused, plain), 20000);

        control->focusLost (juce::Component::focusChangedDirectly);
        EXPECT_EQ (difference (render (*control), plain), 0);
    }
}

TEST (FocusRing, AKeyPressedOnAClickedButtonShowsIt)
{
    ui::HubButton button ("Install", Style::secondary, ui::Icon::none);
    button.setSize (160, 40);
    const auto plain = render (button);
    focusFrom (button, juce::Component::focusChangedByMouseClick);
    static_cast<juce::Component&> (button).keyPressed (juce::KeyPress ('x'));
    EXPECT_GT (difference (render (button), plain), 20000);
}

TEST (Halos, StayInsideTheBounds)
{
    // Primary hover halo: a ring in the outer two pixels, round the whole pill.
    ui::HubButton primary ("Install", Style::primary, ui::Icon::none);
    primary.setSize (160, 40);
    primary.setState (juce::Button::buttonOver);
    const auto hover = render (primary);
    EXPECT_GT (rowAlpha (hover, 0, 40, 120), 20) << "top";
    EXPECT_GT (rowAlpha (hover, 39, 40, 120), 20) << "bottom";
    EXPECT_GT (hover.getPixelAt (0, 20).getAlpha(), 20) << "left";
    EXPECT_GT (hover.getPixelAt (159, 20).getAlpha(), 20) << "right";
    // ...with the pill itself clear of it.
    EXPECT_TRUE (vandrell::test::near (hover.getPixelAt (80, 5), ui::colour::copper.brighter (0.2f), 40));

    // The active code box: its halo shows above, below and outside the first and last box.
    ui::CodeEntry entry;
    entry.setSize (350, 58);
    focusFrom (entry.editor, juce::Component::focusChangedByTabKey);
    const auto empty = render (entry);
    EXPECT_GT (rowAlpha (empty, 1, 5, 50), 10) << "above the first box";
    EXPECT_GT (rowAlpha (empty, 56, 5, 50), 10) << "below the first box";
    EXPECT_GT (empty.getPixelAt (1, 29).getAlpha(), 10) << "left of the first box";
    entry.editor.setText ("123456", false);
    EXPECT_GT (render (entry).getPixelAt (348, 29).getAlpha(), 10) << "right of the last box";

    // The text field's well leaves a pixel for the 3 px halo centred on its edge.
    ui::LookAndFeel lf;
    ui::TextInput input;
    input.setLookAndFeel (&lf);
    input.setSize (200, 44);
    const auto field = render (input);
    EXPECT_EQ (field.getPixelAt (0, 22).getAlpha(), 0);
    EXPECT_TRUE (vandrell::test::near (field.getPixelAt (4, 22), ui::colour::well, 3));
    input.setLookAndFeel (nullptr);
}
