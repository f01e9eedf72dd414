#pragma once

#include <juce_core/juce_core.h>

/** Short display texts for dates, sizes and ages, in the interface language and the
    computer's local time zone. */
namespace hub
{
/** Seconds since 1970 as a local calendar date ("5 Mar 2026"); empty for 0 or less. */
juce::String formatDate (juce::int64 seconds);

/** A year-month-day text as formatDate shows that day; any other text unchanged. */
juce::String formatIsoDate (const juce::String& text);

/** A byte count in megabytes or gigabytes ("3.4 MB", "250 MB", "1.5 GB"). */
juce::String formatSize (juce::int64 bytes);

/** A transfer speed ("42 MB/s", "3.4 MB/s") in the units of formatSize, or in whole
    kilobytes under a megabyte a second ("27 KB/s"). */
juce::String formatSpeed (double bytesPerSecond);

/** The time a transfer still needs ("24 s left", "3 min left", "2 h left"): whole seconds
    under a minute, then whole minutes and whole hours, each rounded up. */
juce::String formatTimeLeft (juce::int64 seconds);

/** The running downloads at a glance ("3 downloads · 42 %"); the share is rounded down, so
    100 % means all in. */
juce::String formatDownloads (int count, double fraction);

/** How long ago a moment (seconds since 1970) was, from now. */
juce::String formatAgo (juce::int64 seconds);

/** How long ago a moment was, seen from the moment now (both seconds since 1970). */
juce::String formatAgo (juce::int64 seconds, juce::int64 now);
} // namespace hub
