#include "toolkit/LookAndFeel.h"
#include "toolkit/TooltipWindow.h"
#include "tests/support/Pixels.h"
#include "toolkit/Theme.h"

#include <gtest/gtest.h>

namespace ui = vandrell::ui;
using vandrell::test::countNear;
using vandrell::test::near;

namespace
{
class LookAndFeelTest : public ::testing::Test
{
protected:
    /** One popup menu item drawn alone into a 240 x 30 image. */
    juce::Image menuItem (bool active, bool highlighted, bool ticked)
    {
        juce::Image image (juce::Image::ARGB, 240, 30, true);
        juce::Graphics g (image);
        lf.drawPopupMenuItem (g, { 0, 0, 240, 30 }, false, active, highlighted, ticked, false, "Check for updates", {}, nullptr, nullptr);
        return image;
    }

    ui::LookAndFeel lf;
    const juce::Rectangle<int> screen { 0, 0, 1000, 800 };
};
} // namespace

TEST_F (LookAndFeelTest, StockWidgetsTakeThePalette)
{
    juce::TextEditor editor;
    editor.setLookAndFeel (&lf);
    EXPECT_EQ (editor.findColour (juce::TextEditor::backgroundColourId), ui::colour::well);
    EXPECT_EQ (editor.findColour (juce::TextEditor::highlightColourId), ui::colour::copper.withAlpha (0.35f));
    EXPECT_EQ (editor.findColour (juce::CaretComponent::caretColourId), ui::colour::copper);
    editor.setLookAndFeel (nullptr);

    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId), ui::colour::card);
    EXPECT_EQ (lf.findColour (juce::TooltipWindow::outlineColourId), ui::colour::lineHi);
    EXPECT_EQ (lf.findColour (juce::TextButton::textColourOffId), ui::colour::text);
    EXPECT_EQ (lf.getDefaultScrollbarWidth(), 10);
}

TEST_F (LookAndFeelTest, OnlyTheDefaultSansSerifBecomesInter)
{
    const auto inter = ui::typeface (ui::TypefaceSlot::interMedium);
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (14.0f)), inter);
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 20.0f, juce::Font::bold)), inter);
    EXPECT_NE (lf.getTypefaceForFont (juce::Font (juce::Font::getDefaultMonospacedFontName(), 14.0f, juce::Font::plain)), inter);
}

TEST_F (LookAndFeelTest, TooltipsSitBesideTheMouseTowardsTheMiddle)
{
    const auto tip = juce::String ("Refresh");
    const struct
    {
        juce::Point<int> mouse;
        bool left, above;
    } corners[] = {
        { { 10, 10 }, false, false },
        { { 990, 10 }, true, false },
        { { 10, 790 }, false, true },
        { { 990, 790 }, true, true },
    };

    for (const auto& c : corners)
    {
        const auto box = lf.getTooltipBounds (tip, c.mouse, screen);
        EXPECT_TRUE (screen.contains (box)) << box.toString();
        if (c.left)
            EXPECT_EQ (box.getRight(), c.mouse.x - 12);
        else
            EXPECT_EQ (box.getX(), c.mouse.x + 24);
        if (c.above)
            EXPECT_EQ (box.getBottom(), c.mouse.y - 6);
        else
            EXPECT_EQ (box.getY(), c.mouse.y + 6);
    }

    // Just one line of the tip's own size, plus the padding.
    const auto box = lf.getTooltipBounds (tip, { 10, 10 }, screen);
    EXPECT_EQ (box.getWidth(), (int) (ui::glyphWidth (ui::font (13.0f, 500), tip) + 2.0f) + 20);
    EXPECT_EQ (box.getHeight(), (int) ui::textHeight (tip, ui::font (13.0f, 500), box.getWidth() - 20.0f) + 14);
}

TEST_F (LookAndFeelTest, LongTooltipsWrapWithinTheWidthCapAndTheArea)
{
    const auto longTip = juce::String::repeatedString ("word ", 80).trim();
    const auto box = lf.getTooltipBounds (longTip, { 500, 400 }, screen);
    EXPECT_EQ (box.getWidth(), 440);
    EXPECT_GT (box.getHeight(), 3 * 13);
    EXPECT_TRUE (screen.contains (box));

    // Several lines: the widest sets the width.
    const auto lines = lf.getTooltipBounds ("a\nmuch longer line\nb", { 10, 10 }, screen);
    EXPECT_EQ (lines.getWidth(), (int) (ui::glyphWidth (ui::font (13.0f, 500), "much longer line") + 2.0f) + 20);

    // An area smaller than the box cuts it to the area.
    const juce::Rectangle<int> small (100, 100, 200, 30);
    const auto cut = lf.getTooltipBounds (longTip, { 290, 120 }, small);
    EXPECT_EQ (cut, small);

    EXPECT_EQ (lf.getTooltipBounds ({}, { 10, 10 }, screen).getWidth(), 22);
}

TEST_F (LookAndFeelTest, PopupItemsHighlightOnlyWhenActive)
{
    const auto fill = ui::colour::cardHi.brighter (0.06f);
    const auto highlighted = menuItem (true, true, false);
    EXPECT_TRUE (near (highlighted.getPixelAt (8, 15), fill, 2));
    EXPECT_GT (countNear (highlighted, ui::colour::text, { 18, 0, 200, 30 }, 30), 10);

    const auto disabled = menuItem (false, true, false);
    EXPECT_EQ (disabled.getPixelAt (8, 15).getAlpha(), 0);
    EXPECT_EQ (countNear (disabled, ui::colour::text, disabled.getBounds(), 40), 0);
    EXPECT_GT (countNear (disabled, ui::colour::text4, { 18, 0, 200, 30 }, 30), 10);

    // A ticked item gets the copper dot at the right, centred on the row.
    const auto ticked = menuItem (true, false, true);
    EXPECT_TRUE (near (ticked.getPixelAt (222, 15), ui::colour::copper, 10));
    EXPECT_EQ (menuItem (true, false, false).getPixelAt (222, 15).getAlpha(), 0);
}

TEST_F (LookAndFeelTest, ADisabledSliderIsGreyWhateverItsTrackColour)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lf);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    slider.setSize (200, 30);
    slider.setColour (juce::Slider::trackColourId, juce::Colours::green);

    const auto trackAt = [&slider]
    { return vandrell::test::render (slider).getPixelAt (40, 15); };
    const auto thumbAt = [&slider]
    { return vandrell::test::render (slider).getPixelAt (100, 15); };
    EXPECT_TRUE (near (trackAt(), juce::Colours::green, 2));
    EXPECT_TRUE (near (thumbAt(), ui::colour::text, 2));

    slider.setEnabled (false);
    EXPECT_TRUE (near (trackAt(), ui::colour::text4, 2));
    EXPECT_TRUE (near (thumbAt(), ui::colour::text3, 2));
    slider.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, ScrollbarsDrawOnlyTheirThumb)
{
    juce::ScrollBar bar (true);
    juce::Image image (juce::Image::ARGB, 10, 100, true);
    {
        juce::Graphics g (image);
        lf.drawScrollbar (g, bar, 0, 0, 10, 100, true, 20, 40, false, false);
    }
    EXPECT_TRUE (near (image.getPixelAt (5, 40), ui::colour::lineHi.withAlpha (0.9f), 3));
    EXPECT_EQ (image.getPixelAt (1, 40).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 70).getAlpha(), 0);
}

TEST_F (LookAndFeelTest, MenuItemsAreSizedForTheirWholeText)
{
    for (const auto& text : { juce::String ("Open Vandrell Audio Manager"), juce::String::fromUTF8 ("Zako\xc5\x84\x63z program Vandrell Audio Manager"), juce::String() })
    {
        int w = 0, h = 0;
        lf.getIdealPopupMenuItemSize (text, false, -1, w, h);
        // The text goes 18 pixels in, into the item's width less 48.
        EXPECT_GE ((float) (w - 48), ui::glyphWidth (lf.getPopupMenuFont(), text)) << text;
        EXPECT_GE (h, 26);
    }
}

TEST (TooltipWindow, IsSeeThroughOutsideItsRoundedBox)
{
    // The framework's own window is opaque and would show the box's corners black.
    ui::TooltipWindow tip (nullptr, 0);
    EXPECT_FALSE (tip.isOpaque());
}
