#pragma once

#include <juce_graphics/juce_graphics.h>

namespace hub::ui
{
/** Catalog texts come from the server and are shown as they stand, never read as markup.
    These helpers only make them safe to lay out: no control character reaches a glyph run,
    and no word is wider than the column it is drawn in. */

/** The text with every line break written as one "\n", each tab as four spaces, and other
    control characters removed. */
juce::String plainText (const juce::String& text);

/** The text on one line: every run of white space and control characters becomes one
    space, and the ends are trimmed. For titles and other single-line places. */
juce::String oneLine (const juce::String& text);

/** The text with every word wider than maxWidth in font cut into pieces that fit, with a
    space between them, so the word wraps instead of running out of its column. Nothing
    else changes; a maxWidth below one character's width still cuts after each character. */
juce::String breakLongWords (const juce::String& text, const juce::Font& font, float maxWidth);
} // namespace hub::ui
