#include "tests/support/Pixels.h"
#include "toolkit/IconButton.h"
#include "toolkit/Spinner.h"
#include "toolkit/Switch.h"
#include "toolkit/TextInput.h"
#include "toolkit/Theme.h"

#include <gtest/gtest.h>

namespace ui = vandrell::ui;
using vandrell::test::countNear;
using vandrell::test::near;
using vandrell::test::render;

TEST (IconButton, NamesItselfAfterItsTooltipAndSpinsInCopper)
{
    ui::IconButton button (ui::Icon::refresh, "Refresh");
    EXPECT_EQ (button.getName(), "Refresh");
    EXPECT_EQ (button.getTooltip(), "Refresh");
    EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    button.setSize (36, 36);
    EXPECT_EQ (countNear (render (button), ui::colour::copper, { 0, 0, 36, 36 }, 30), 0);
    EXPECT_GT (countNear (render (button), ui::colour::text2, { 0, 0, 36, 36 }, 30), 10);

    button.setSpinning (true);
    EXPECT_TRUE (button.isSpinning());
    EXPECT_GT (countNear (render (button), ui::colour::copper, { 0, 0, 36, 36 }, 30), 10);

    button.setEnabled (false);
    button.setSpinning (false);
    EXPECT_GT (countNear (render (button), ui::colour::text4, { 0, 0, 36, 36 }, 30), 10);
}

TEST (Switch, ClickingTogglesAndTheKnobMoves)
{
    ui::Switch toggle;
    toggle.setSize (60, 30);
    EXPECT_TRUE (toggle.getClickingTogglesState());
    EXPECT_TRUE (toggle.getButtonText().isEmpty());

    // Off: the knob sits left (x 3..21), the track is lineHi on the right.
    auto image = render (toggle);
    EXPECT_TRUE (near (image.getPixelAt (12, 15), ui::colour::text2, 3));
    EXPECT_TRUE (near (image.getPixelAt (33, 15), ui::colour::lineHi, 3));

    toggle.setToggleState (true, juce::dontSendNotification);
    image = render (toggle);
    EXPECT_TRUE (near (image.getPixelAt (29, 15), juce::Colours::white, 3));
    EXPECT_TRUE (near (image.getPixelAt (8, 15), ui::colour::copper, 3));

    // Disabled: the same drawing at a third of its strength.
    toggle.setEnabled (false);
    EXPECT_NEAR (render (toggle).getPixelAt (8, 15).getAlpha(), 89, 3);
}

TEST (Spinner, TurnsAllItsLife)
{
    ui::Spinner spinner;
    EXPECT_TRUE (spinner.isTurning());
    spinner.setSize (28, 28);
    EXPECT_GT (countNear (render (spinner), ui::colour::copper, { 0, 0, 28, 28 }, 30), 20);
}

TEST (TextInput, IsAnEmptySingleLineFieldWithAFaintPlaceholder)
{
    ui::TextInput input ("you@example.com");
    EXPECT_TRUE (input.getText().isEmpty());
    EXPECT_FALSE (input.isMultiLine());
    EXPECT_EQ (input.getTextToShowWhenEmpty(), "you@example.com");
    EXPECT_EQ (input.getLeftIndent(), 14);
    EXPECT_EQ (input.getFont().getTypefacePtr(), ui::typeface (ui::TypefaceSlot::interMedium));
    EXPECT_FLOAT_EQ (input.getFont().getHeight(), 15.0f);
}
