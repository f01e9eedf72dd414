#include "toolkit/LookAndFeel.h"

#include "toolkit/Caret.h"
#include "toolkit/Theme.h"

#include <cmath>

namespace vandrell::ui
{
namespace
{
juce::Font tooltipFont()
{
    return font (13.0f, 500);
}
} // namespace

LookAndFeel::LookAndFeel()
{
    const std::pair<int, juce::Colour> table[] = {
        { juce::ResizableWindow::backgroundColourId, colour::bg },
        { juce::DocumentWindow::textColourId, colour::text2 },
        { juce::TextEditor::textColourId, colour::text },
        { juce::TextEditor::highlightColourId, colour::copper.withAlpha (0.35f) },
        { juce::TextEditor::highlightedTextColourId, colour::text },
        { juce::CaretComponent::caretColourId, colour::copper },
        { juce::TextEditor::backgroundColourId, colour::well },
        { juce::TextEditor::outlineColourId, colour::line },
        { juce::TextEditor::focusedOutlineColourId, colour::copper },
        { juce::ScrollBar::thumbColourId, colour::lineHi },
        { juce::PopupMenu::backgroundColourId, colour::card },
        { juce::PopupMenu::textColourId, colour::text2 },
        { juce::PopupMenu::highlightedBackgroundColourId, colour::cardHi },
        { juce::PopupMenu::highlightedTextColourId, colour::text },
        { juce::TooltipWindow::backgroundColourId, colour::cardHi },
        { juce::TooltipWindow::textColourId, colour::text2 },
        { juce::TooltipWindow::outlineColourId, colour::lineHi },
        { juce::Slider::trackColourId, colour::copper },
        { juce::Slider::thumbColourId, colour::text },
        { juce::Slider::backgroundColourId, colour::lineHi },
        { juce::AlertWindow::backgroundColourId, colour::card },
        { juce::AlertWindow::textColourId, colour::text2 },
        { juce::AlertWindow::outlineColourId, colour::lineHi },
        { juce::TextButton::buttonColourId, colour::cardHi },
        { juce::TextButton::textColourOffId, colour::text },
    };

    for (const auto& [id, c] : table)
        setColour (id, c);
}

LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height, bool vertical, int thumbStart, int thumbSize, bool mouseOver, bool mouseDown)
{
    const auto thumbColour = mouseDown ? colour::text4 : (mouseOver ? colour::lineHi.brighter (0.25f) : colour::lineHi);
    const auto thumb = vertical ? juce::Rectangle<float> ((float) x + 3.0f, (float) thumbStart, (float) width - 6.0f, (float) thumbSize)
                                : juce::Rectangle<float> ((float) thumbStart, (float) y + 3.0f, (float) thumbSize, (float) height - 6.0f);
    if (thumb.isEmpty())
        return;

    g.setColour (thumbColour.withAlpha (0.9f));
    g.fillRoundedRectangle (thumb, juce::jmin (thumb.getWidth(), thumb.getHeight()) / 2.0f);
}

int LookAndFeel::getDefaultScrollbarWidth()
{
    return 10;
}

juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& f)
{
    if (f.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return typeface (TypefaceSlot::interMedium);

    return juce::LookAndFeel_V4::getTypefaceForFont (f);
}

void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<float> ((float) width, (float) height).reduced (editorHaloMargin), 10.0f);
}

juce::CaretComponent* LookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    if (keyFocusOwner == nullptr)
        return juce::LookAndFeel_V4::createCaretComponent (nullptr);
    return new Caret (*keyFocusOwner);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The well keeps editorHaloMargin free, so the 3 px halo centred on its edge stays inside.
    const auto r = halfPixelInset (juce::Rectangle<float> ((float) width, (float) height).reduced (editorHaloMargin));

    if (! editor.hasKeyboardFocus (true) || editor.isReadOnly())
    {
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawRoundedRectangle (r, 10.0f, 1.0f);
        return;
    }

    g.setColour (colour::copper.withAlpha (0.18f));
    g.drawRoundedRectangle (r, 10.0f, 3.0f);
    g.setColour (colour::copper.withAlpha (0.9f));
    g.drawRoundedRectangle (r, 10.0f, 1.2f);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (colour::card);
    g.setColour (colour::lineHi);
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool separator, bool active, bool highlighted, bool ticked, bool, const juce::String& text, const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    if (separator)
    {
        g.setColour (colour::line);
        g.fillRect (area.getX() + 10, area.getY() + (area.getHeight() - 1) / 2, juce::jmax (area.getWidth() - 20, 0), 1);
        return;
    }

    const juce::Rectangle<int> inner (area.getX() + 4, area.getY() + 1, juce::jmax (area.getWidth() - 8, 0), juce::jmax (area.getHeight() - 2, 0));

    if (active && highlighted)
    {
        g.setColour (colour::cardHi.brighter (0.06f));
        g.fillRoundedRectangle (inner.toFloat(), 6.0f);
    }

    g.setColour (! active ? colour::text4 : (highlighted ? colour::text : colour::text2));
    g.setFont (font (14.0f, 500));
    g.drawText (text, juce::Rectangle<int> (area.getX() + 18, inner.getY(), juce::jmax (area.getWidth() - 48, 0), inner.getHeight()), juce::Justification::centredLeft, true);

    if (ticked)
    {
        g.setColour (colour::copper);
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre ({ (float) (inner.getRight() - 14), (float) (inner.getY() + inner.getHeight() / 2) }));
    }
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return font (14.0f, 500);
}

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto cy = (float) y + (float) height / 2.0f;
    const auto enabled = slider.isEnabled();

    g.setColour (colour::lineHi);
    g.fillRoundedRectangle ((float) x, cy - 2.0f, (float) width, 4.0f, 2.0f);

    g.setColour (enabled ? slider.findColour (juce::Slider::trackColourId) : colour::text4);
    g.fillRoundedRectangle (juce::jmin ((float) x, sliderPos), cy - 2.0f, juce::jmax (sliderPos - (float) x, 0.0f), 4.0f, 2.0f);

    const auto diameter = (slider.isMouseOverOrDragging() ? 14.0f : 12.0f);
    const auto thumb = juce::Rectangle<float> (diameter, diameter).withCentre ({ sliderPos, cy });
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (thumb.translated (0.0f, 1.0f));
    g.setColour (enabled ? colour::text : colour::text3);
    g.fillEllipse (thumb);
}

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight);
    if (isSeparator)
        return;

    // The item text starts 18 pixels in and keeps 30 free on the right (the tick dot), more
    // than the stock size allows for, which would cut the longest item short.
    idealWidth = juce::jmax (idealWidth, (int) std::ceil (glyphWidth (getPopupMenuFont(), text)) + 48 + 4);
    if (standardMenuItemHeight <= 0)
        idealHeight = juce::jmax (idealHeight, 26);
}

int LookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return 7;
}

juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    const auto f = tooltipFont();
    const auto lines = juce::StringArray::fromLines (tipText);

    auto widest = 0.0f;
    for (const auto& line : lines)
        widest = juce::jmax (widest, glyphWidth (f, line));

    const auto textWidth = juce::jmin (widest + 2.0f, 420.0f);
    const auto textH = textHeight (tipText, f, textWidth);

    auto w = (int) textWidth + 20;
    auto h = (int) textH + 14;

    auto x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - w - 12 : screenPos.x + 24;
    auto y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - h - 6 : screenPos.y + 6;

    // Cut to the area first, so that moving it inside always has somewhere to go.
    w = juce::jmin (w, parentArea.getWidth());
    h = juce::jmin (h, parentArea.getHeight());
    x = juce::jlimit (parentArea.getX(), parentArea.getRight() - w, x);
    y = juce::jlimit (parentArea.getY(), parentArea.getBottom() - h, y);
    return { x, y, w, h };
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<float> ((float) width, (float) height);
    g.setColour (colour::cardHi);
    g.fillRoundedRectangle (bounds, 7.0f);
    g.setColour (colour::lineHi);
    g.drawRoundedRectangle (halfPixelInset (bounds), 7.0f, 1.0f);

    drawWrapped (g, text, tooltipFont(), colour::text2, { 10.0f, 7.0f, juce::jmax ((float) width - 20.0f, 0.0f), juce::jmax ((float) height - 14.0f, 0.0f) });
}
} // namespace vandrell::ui
