#pragma once

#include <juce_core/juce_core.h>

namespace hub::platform
{
/** The manager's log file: every message becomes exactly one line.

    Messages carry outside text (links from other programs, server messages, product names),
    and a line break in one would let it write a line that looks like the manager's own. So
    each line break and every other control character is written as a visible escape
    ("\n", "\r", "\t", "\x1b"), and so are the Unicode line and paragraph separators and the
    bidirectional embeddings, overrides and isolates, which would show a line's text in
    another order than it was written ("\u202e").
*/
class OneLineLogger final : public juce::FileLogger
{
public:
    /** Opens (and trims) the log file and writes the start banner, as juce::FileLogger does. */
    OneLineLogger (const juce::File& file, const juce::String& welcomeMessage, juce::int64 maxInitialFileSizeBytes);

    /** Writes the message as one line. */
    void logMessage (const juce::String& message) override;

    /** The text as one line: what logMessage writes. */
    static juce::String oneLine (const juce::String& text);
};
} // namespace hub::platform
