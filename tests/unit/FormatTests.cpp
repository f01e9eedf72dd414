#include "hub/Format.h"
#include "hub/Texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace
{
/** Pins the local time zone to Warsaw and the language to English for one test. */
class FormatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto* zone = std::getenv ("TZ"))
            previousZone = std::string (zone);
        setenv ("TZ", "Europe/Warsaw", 1);
        tzset();
        hub::setLanguage ("en");
    }

    void TearDown() override
    {
        if (previousZone.has_value())
            setenv ("TZ", previousZone->c_str(), 1);
        else
            unsetenv ("TZ");
        tzset();
        hub::setLanguage ("en");
    }

    // Seconds since 1970 of a moment given in UTC.
    static juce::int64 utc (int year, int month, int day, int hours, int minutes)
    {
        return juce::Time (year, month - 1, day, hours, minutes, 0, 0, false).toMilliseconds() / 1000;
    }

private:
    std::optional<std::string> previousZone;
};

constexpr juce::int64 mebibyte = 1048576;

TEST_F (FormatTest, DatesUseTheLocalDayAndTheLanguagesMonthNames)
{
    EXPECT_EQ (hub::formatDate (0), "");
    EXPECT_EQ (hub::formatDate (-86400), "");
    EXPECT_EQ (hub::formatDate (utc (2026, 3, 5, 12, 0)), "5 Mar 2026");
    // Still the 4th in UTC, already the 5th in Warsaw.
    EXPECT_EQ (hub::formatDate (utc (2026, 3, 4, 23, 30)), "5 Mar 2026");
    EXPECT_EQ (hub::formatDate (utc (2025, 12, 31, 22, 59)), "31 Dec 2025");

    hub::setLanguage ("pl");
    const char* const months[] = { "sty", "lut", "mar", "kwi", "maj", "cze", "lip", "sie", "wrz", "paź", "lis", "gru" };
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ (hub::formatDate (utc (2026, month, 15, 12, 0)), "15 " + juce::String::fromUTF8 (months[month - 1]) + " 2026");

    EXPECT_FALSE (hub::formatDate (std::numeric_limits<juce::int64>::max()).isEmpty());
}

TEST_F (FormatTest, IsoDatesShowAsTheirDayOrStayAsTheyAre)
{
    const std::pair<const char*, const char*> cases[] = {
        { "2026-03-05", "5 Mar 2026" },
        { "2026-3-5", "5 Mar 2026" },
        { "2026-03-05T10:00:00Z", "5 Mar 2026" },
        { "2026-10-25", "25 Oct 2026" }, // the day the clocks go back
        { "2026-03", "2026-03" },
        { "", "" },
        { "2026-03-05-01", "2026-03-05-01" },
        { "2026-13-05", "2026-13-05" },
        { "2026-02-00", "2026-02-00" },
        { "2026-02-29", "2026-02-29" },
        { "2026-04-31", "2026-04-31" },
        { "2028-02-29", "29 Feb 2028" },
        { "2026-12-31", "31 Dec 2026" },
        { "a-b-c", "a-b-c" },
    };

    for (const auto& [text, expected] : cases)
        EXPECT_EQ (hub::formatIsoDate (text), expected) << text;

    hub::setLanguage ("pl");
    EXPECT_EQ (hub::formatIsoDate ("2026-10-05"), juce::String::fromUTF8 ("5 paź 2026"));
}

TEST_F (FormatTest, SizesInMegabytesOrGigabytes)
{
    struct Case
    {
        juce::int64 bytes;
        const char* english;
        const char* polish;
    };

    const Case cases[] = {
        { -5, "0 MB", "0 MB" },
        { 0, "0 MB", "0 MB" },
        { 1, "0.0 MB", "0,0 MB" },
        { 3 * mebibyte + 419431, "3.4 MB", "3,4 MB" },
        { 10 * mebibyte - 1, "10.0 MB", "10,0 MB" },
        { 10 * mebibyte, "10 MB", "10 MB" },
        { 10 * mebibyte + mebibyte / 2, "10 MB", "10 MB" }, // halves go to the even neighbour
        { 11 * mebibyte + mebibyte / 2, "12 MB", "12 MB" },
        { 250 * mebibyte, "250 MB", "250 MB" },
        { 1024 * mebibyte, "1.0 GB", "1,0 GB" },
        { 1536 * mebibyte, "1.5 GB", "1,5 GB" },
        { std::numeric_limits<juce::int64>::max(), "8589934592.0 GB", "8589934592,0 GB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hub::formatSize (c.bytes), juce::String (c.english)) << c.bytes;

    hub::setLanguage ("pl");
    for (const auto& c : cases)
        EXPECT_EQ (hub::formatSize (c.bytes), juce::String::fromUTF8 (c.polish)) << c.bytes;
}

TEST_F (FormatTest, AgesFromJustNowToTheCalendarDate)
{
    const auto now = utc (2026, 3, 5, 12, 0);
    const std::pair<juce::int64, const char*> cases[] = {
        { -3600, "just now" },
        { 0, "just now" },
        { 89, "just now" },
        { 90, "1 minute ago" },
        { 150, "2 minutes ago" },
        { 3599, "59 minutes ago" },
        { 3600, "1 hour ago" },
        { 86399, "23 hours ago" },
        { 86400, "yesterday" },
        { 172799, "yesterday" },
        { 172800, "2 days ago" },
        { 5183999, "59 days ago" },
        { 5184000, "4 Jan 2026" },
    };

    for (const auto& [ago, expected] : cases)
        EXPECT_EQ (hub::formatAgo (now - ago, now), juce::String (expected)) << ago;

    EXPECT_EQ (hub::formatAgo (std::numeric_limits<juce::int64>::min(), now), "");
    EXPECT_EQ (hub::formatAgo (juce::Time::currentTimeMillis() / 1000 - 10), "just now");

    hub::setLanguage ("pl");
    const std::pair<juce::int64, const char*> polish[] = {
        { 10, "przed chwilą" },
        { 60 * 2, "2 minuty temu" },
        { 60 * 5, "5 minut temu" },
        { 60 * 22, "22 minuty temu" },
        { 3600 * 12, "12 godzin temu" },
        { 3600 * 1, "1 godzinę temu" },
        { 86400, "wczoraj" },
        { 86400 * 3, "3 dni temu" },
        { 5184000, "4 sty 2026" },
    };

    for (const auto& [ago, expected] : polish)
        EXPECT_EQ (hub::formatAgo (now - ago, now), juce::String::fromUTF8 (expected)) << ago;
}
} // namespace

TEST_F (FormatTest, SpeedTimeLeftAndDownloadsInBothLanguages)
{
    struct Case
    {
        juce::String (*format)();
        const char* english;
        const char* polish;
    };

    const Case cases[] = {
        { [] { return hub::formatSpeed (42.0 * mebibyte); }, "42 MB/s", "42 MB/s" },
        { [] { return hub::formatSpeed (3.4 * mebibyte); }, "3.4 MB/s", "3,4 MB/s" },
        { [] { return hub::formatSpeed (1.0 * mebibyte); }, "1.0 MB/s", "1,0 MB/s" },
        { [] { return hub::formatSpeed (27.4 * 1024); }, "27 KB/s", "27 KB/s" },
        { [] { return hub::formatSpeed (0.0); }, "0 KB/s", "0 KB/s" },
        { [] { return hub::formatTimeLeft (0); }, "1 s left", "została 1 s" },
        { [] { return hub::formatTimeLeft (1); }, "1 s left", "została 1 s" },
        { [] { return hub::formatTimeLeft (24); }, "24 s left", "zostały 24 s" },
        { [] { return hub::formatTimeLeft (25); }, "25 s left", "zostało 25 s" },
        { [] { return hub::formatTimeLeft (59); }, "59 s left", "zostało 59 s" },
        { [] { return hub::formatTimeLeft (60); }, "1 min left", "została 1 min" },
        { [] { return hub::formatTimeLeft (61); }, "2 min left", "zostały 2 min" }, // rounded up
        { [] { return hub::formatTimeLeft (12 * 60); }, "12 min left", "zostało 12 min" },
        { [] { return hub::formatTimeLeft (3600); }, "1 h left", "została 1 godz." },
        { [] { return hub::formatTimeLeft (3 * 3600 + 1); }, "4 h left", "zostały 4 godz." },
        { [] { return hub::formatDownloads (1, 0.425); }, "1 download · 42 %", "1 pobieranie · 42 %" },
        { [] { return hub::formatDownloads (3, 0.999); }, "3 downloads · 99 %", "3 pobierania · 99 %" },
        { [] { return hub::formatDownloads (5, 1.0); }, "5 downloads · 100 %", "5 pobierań · 100 %" },
        { [] { return hub::formatDownloads (22, 0.0); }, "22 downloads · 0 %", "22 pobierania · 0 %" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.format(), juce::String::fromUTF8 (c.english));

    hub::setLanguage ("pl");
    for (const auto& c : cases)
        EXPECT_EQ (c.format(), juce::String::fromUTF8 (c.polish));
}
