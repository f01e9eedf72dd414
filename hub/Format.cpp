#include "hub/Format.h"

#include "hub/Texts.h"

#include <cmath>

namespace hub
{
namespace
{
// The last second of the year 9999: later moments are no calendar date anyone shows, and
// their milliseconds would not fit the framework's clock.
constexpr juce::int64 latestSeconds = 253402300799;

juce::String monthAbbreviation (int monthIndex)
{
    return juce::String::fromUTF8 (currentLanguage().months[juce::jlimit (0, 11, monthIndex)]);
}
} // namespace

juce::String formatDate (juce::int64 seconds)
{
    if (seconds <= 0)
        return {};

    const juce::Time local (juce::jmin (seconds, latestSeconds) * 1000);
    return juce::String (local.getDayOfMonth()) + " " + monthAbbreviation (local.getMonth()) + " "
           + juce::String (local.getYear());
}

juce::String formatIsoDate (const juce::String& text)
{
    juce::StringArray parts;
    parts.addTokens (text, "-", "");

    if (parts.size() != 3)
        return text;

    // Leading integers only, so a time after the day does no harm.
    const auto year = parts[0].getIntValue();
    const auto month = parts[1].getIntValue();
    const auto day = parts[2].getIntValue();

    // The framework would roll an impossible month or day over into another date.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return text;

    const juce::Time noon (year, month - 1, day, 12, 0, 0, 0, true);

    // A day past the month's end (the 31st of April) would roll over into the next month.
    if (noon.getMonth() != month - 1 || noon.getDayOfMonth() != day)
        return text;

    return formatDate (noon.toMilliseconds() / 1000);
}

juce::String formatSize (juce::int64 bytes)
{
    if (bytes < 1)
        return "0 MB";

    const auto megabytes = (double) bytes / 1048576.0;
    juce::String result;

    if (megabytes >= 1024.0)
        result = juce::String (megabytes / 1024.0, 1) + " GB";
    else if (megabytes >= 10.0)
        result = juce::String ((juce::int64) std::nearbyint (megabytes)) + " MB"; // halves to even
    else
        result = juce::String (megabytes, 1) + " MB";

    return result.replaceCharacter ('.', currentLanguage().decimalSeparator);
}

juce::String formatSpeed (double bytesPerSecond)
{
    // A slow line would read "0.0 MB/s": under a megabyte a second, whole kilobytes.
    if (bytesPerSecond < 1048576.0)
        return tr ("{0} KB/s", { juce::String (juce::jmax ((juce::int64) 0, (juce::int64) std::llround (bytesPerSecond / 1024.0))) });

    return tr ("{0}/s", { formatSize ((juce::int64) std::llround (bytesPerSecond)) });
}

juce::String formatDownloads (int count, double fraction)
{
    const auto percent = (int) std::floor (juce::jlimit (0.0, 1.0, fraction) * 100.0 + 1e-9);
    return tc (count, juce::String::fromUTF8 ("{0} download · {1} %|{0} downloads · {1} %")).replace ("{1}", juce::String (percent));
}

juce::String formatTimeLeft (juce::int64 seconds)
{
    const auto s = juce::jmax ((juce::int64) 1, seconds);

    if (s < 60)
        return tc (s, "{0} s left|{0} s left");

    if (s < 3600)
        return tc ((s + 59) / 60, "{0} min left|{0} min left");

    return tc ((s + 3599) / 3600, "{0} h left|{0} h left");
}

juce::String formatAgo (juce::int64 seconds)
{
    return formatAgo (seconds, juce::Time::currentTimeMillis() / 1000);
}

juce::String formatAgo (juce::int64 seconds, juce::int64 now)
{
    if (seconds >= now)
        return tr ("just now");

    // now is later, so the unsigned difference is exact even for the most distant moments.
    const auto ago = (juce::uint64) now - (juce::uint64) seconds;

    if (ago < 90)
        return tr ("just now");
    if (ago < 3600)
        return tc ((juce::int64) (ago / 60), "{0} minute ago|{0} minutes ago");
    if (ago < 86400)
        return tc ((juce::int64) (ago / 3600), "{0} hour ago|{0} hours ago");
    if (ago < 172800)
        return tr ("yesterday");
    if (ago < 5184000)
        return tc ((juce::int64) (ago / 86400), "{0} day ago|{0} days ago");

    return formatDate (seconds);
}
} // namespace hub
