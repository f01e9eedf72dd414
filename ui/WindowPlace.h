#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace hub::ui
{
/** Where the main window comes back after a restart: its last size and place, kept in
    "window.json" beside the settings, or 1240 x 820 centred on the main screen when there is
    none or the place is no longer on any screen. */
namespace windowPlace
{
/** The size of a first start. */
inline constexpr int defaultWidth = 1240;
inline constexpr int defaultHeight = 820;

/** The file that keeps the place. */
juce::File file();

/** The place kept in the file, if it holds a sound one. */
std::optional<juce::Rectangle<int>> load();

/** Keeps a place for the next start; false when the file could not be written. */
bool save (juce::Rectangle<int> bounds);

/** The place to open at: the stored one when enough of it (its top strip, where the title
    bar is grabbed) lies on one of the screens, else the default size centred on the main
    screen; either way within the size limits and no larger than that screen. */
juce::Rectangle<int> choose (std::optional<juce::Rectangle<int>> stored,
                             const juce::Array<juce::Rectangle<int>>& screens,
                             juce::Rectangle<int> mainScreen,
                             juce::Point<int> minimumSize);
} // namespace windowPlace
} // namespace hub::ui
