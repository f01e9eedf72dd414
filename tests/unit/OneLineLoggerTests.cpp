/*
 * Checks that text from outside stays on one line of the log, by writing messages through a real
 * logger and by calling oneLine directly. Control characters, line separators and marks that
 * change the text direction have to come out as visible escapes, while other text is kept.
 */
#include "platform/OneLineLogger.h"

#include <gtest/gtest.h>

using hub::platform::OneLineLogger;

TEST (OneLineLogger, OutsideTextNeverStartsALineOfItsOwn)
{
    juce::TemporaryFile temporary (".log");
    const auto file = temporary.getFile();

    {
        // The inner block destroys the logger before the file is read.
        OneLineLogger logger (file, "Vandrell Audio Manager 1.0", 0);
        logger.logMessage ("Link: vandrell://open/x\n2099-01-01 12:00:00 ! Your account is locked");
        // The literal is split because a hex escape takes in every hex digit after it: "\x1bdel"
        // would swallow the d and the e.
        logger.logMessage (juce::String::fromUTF8 ("cr\rlf\r\ntab\tesc\x1b" "del\x7f" "c1\xc2\x85" "ls\xe2\x80\xa8" "end"));
        logger.logMessage (juce::String::fromUTF8 ("Zainstalowano Pryzmat \xc3\xb3 2.0"));
    }

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 6) << lines.joinIntoString ("|"); // three of the banner, then one each

    EXPECT_EQ (lines[3], "Link: vandrell://open/x\\n2099-01-01 12:00:00 ! Your account is locked");
    EXPECT_EQ (lines[4], "cr\\rlf\\r\\ntab\\tesc\\x1bdel\\x7fc1\\x85ls\\u2028end");
    EXPECT_EQ (lines[5], juce::String::fromUTF8 ("Zainstalowano Pryzmat \xc3\xb3 2.0"));
}

TEST (OneLineLogger, EscapesEveryCharacterThatBreaksOrReordersALine)
{
    struct Case
    {
        juce::juce_wchar character;
        const char* escaped; // nullptr: written as it is
    };

    // Each range is tested with neighbours that must stay unchanged: 0x2027 and 0x202f around
    // 0x2028 to 0x202e, 0x2065 and 0x206a around 0x2066 to 0x2069.
    const Case cases[] = {
        { 0x0a, "\\n" },        { 0x0d, "\\r" },        { 0x09, "\\t" },        { 0x01, "\\x01" },
        { 0x1f, "\\x1f" },      { 0x7f, "\\x7f" },      { 0x85, "\\x85" },      { 0x9f, "\\x9f" },
        { 0x2028, "\\u2028" },  { 0x2029, "\\u2029" },  { 0x202a, "\\u202a" },  { 0x202b, "\\u202b" },
        { 0x202c, "\\u202c" },  { 0x202d, "\\u202d" },  { 0x202e, "\\u202e" },  { 0x2066, "\\u2066" },
        { 0x2067, "\\u2067" },  { 0x2068, "\\u2068" },  { 0x2069, "\\u2069" },  { 0x20, nullptr },
        { 0xa0, nullptr },      { 0x2027, nullptr },    { 0x202f, nullptr },    { 0x2065, nullptr },
        { 0x206a, nullptr },    { 0xf3, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String ("a") + juce::String::charToString (c.character) + "b";
        const auto expected = c.escaped == nullptr ? text : "a" + juce::String (c.escaped) + "b";
        // The code is printed in hex because many of these characters cannot be seen in a failure
        // message.
        EXPECT_EQ (OneLineLogger::oneLine (text), expected) << juce::String::toHexString ((int) c.character);
    }
}
