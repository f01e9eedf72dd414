#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vandrell::ui
{
/** Restyles JUCE's stock widgets (text editors, scrollbars, popup menus, linear sliders,
    alert windows, text buttons, tooltips) with the toolkit's palette and fonts. The
    application makes one instance the default look-and-feel for the whole run. */
class LookAndFeel final : public juce::LookAndFeel_V4
{
public:
    /** Fills the colour table with the palette. */
    LookAndFeel();
    ~LookAndFeel() override;

    /** Room a text editor's well keeps free inside its bounds for the focus halo. */
    static constexpr float editorHaloMargin = 1.0f;

    /** A rounded thumb only: no track, no buttons. */
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    /** 10 pixels. */
    int getDefaultScrollbarWidth() override;

    /** Inter Medium for the default sans-serif font; every other typeface is left alone. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** A rounded well in the editor's background colour. */
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    /** A hairline, or a copper ring while the editor has focus and can be edited. */
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    /** A vandrell::ui::Caret, which blinks only while its field has the focus and can be seen. */
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override;

    /** A flat card with a one-pixel border. */
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    /** A rounded highlight, the text and a copper dot for a ticked item. */
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;
    /** Inter Medium, 14 pixels. */
    juce::Font getPopupMenuFont() override;
    /** Wide enough for the whole text inside the item's margins, and rows tall enough for
        the rounded highlight. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight) override;

    /** A thin rail, a copper track and a round thumb, always horizontal. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    /** 7 pixels. */
    int getSliderThumbRadius (juce::Slider&) override;

    /** A box that fits the wrapped tip (at most 440 pixels wide) beside the mouse, on the side
        towards the middle of parentArea, and kept inside it. */
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea) override;
    /** A rounded box with the wrapped text. */
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
} // namespace vandrell::ui
