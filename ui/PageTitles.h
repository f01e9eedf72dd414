#pragma once

#include "toolkit/Icons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace hub::ui
{
/** The heading of a scrolling page: a large title at the top left and a subtitle under it. */
void pageTitle (juce::Graphics& g, float width, const juce::String& title, const juce::String& subtitle);

/** A card with an icon, a title and, when it is not empty, a subtitle in its top-left corner. */
void sectionTitle (juce::Graphics& g, juce::Rectangle<float> card, const juce::String& title, const juce::String& subtitle, vandrell::ui::Icon icon);
} // namespace hub::ui
