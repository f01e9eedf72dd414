/*
 * Draws page and card headings straight into the caller's graphics context at fixed offsets, and
 * leaves the last colour and font it set in place there.
 */
#include "ui/PageTitles.h"

#include "toolkit/Theme.h"

namespace hub::ui
{
using namespace vandrell::ui;

void pageTitle (juce::Graphics& g, float width, const juce::String& title, const juce::String& subtitle)
{
    g.setColour (colour::text);
    g.setFont (font (30.0f, 700));
    // The 40-pixel margin counts on both sides: a width of 600 leaves 520 for the text. The
    // subtitle may end in an ellipsis, the title may not.
    g.drawText (title, juce::Rectangle<float> (40.0f, 30.0f, width - 80.0f, 40.0f), juce::Justification::centredLeft, false);
    g.setColour (colour::text3);
    g.setFont (font (15.0f, 500));
    g.drawText (subtitle, juce::Rectangle<float> (40.0f, 70.0f, width - 80.0f, 24.0f), juce::Justification::centredLeft, true);
}

void sectionTitle (juce::Graphics& g, juce::Rectangle<float> card, const juce::String& title, const juce::String& subtitle, Icon icon)
{
    drawCard (g, card, 16.0f, false);
    drawIcon (g, icon, { card.getX() + 24.0f, card.getY() + 23.0f, 20.0f, 20.0f }, colour::copper, 1.6f);
    g.setColour (colour::text);
    g.setFont (font (17.0f, 600));
    // The text starts 12 pixels after the icon (24 + 20 + 12 = 56) and stops 24 before the card's
    // right edge.
    g.drawText (title, juce::Rectangle<float> (card.getX() + 56.0f, card.getY() + 20.0f, card.getWidth() - 80.0f, 26.0f), juce::Justification::centredLeft, false);

    if (subtitle.isEmpty())
        return;

    g.setColour (colour::text3);
    g.setFont (font (14.0f, 500));
    g.drawText (subtitle, juce::Rectangle<float> (card.getX() + 56.0f, card.getY() + 46.0f, card.getWidth() - 80.0f, 20.0f), juce::Justification::centredLeft, true);
}
} // namespace hub::ui
