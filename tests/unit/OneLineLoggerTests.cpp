/*
 * Checks that each message takes exactly one line in the log file: line breaks and control
 * characters come out as visible escapes, while ordinary letters beyond ASCII stay as they are.
 */
#include "platform/OneLineLogger.h"

#include <gtest/gtest.h>

using hub::platform::OneLineLogger;

TEST (OneLineLogger, OutsideTextNeverStartsALineOfItsOwn)
{
    juce::TemporaryFile temporary (".log");
    const auto file = temporary.getFile();

    {
        // Lives in a scope of its own, so the logger is gone before the file is read.
        OneLineLogger logger (file, "Vandrell Audio Manager 1.0", 0);
        logger.logMessage ("Link: vandrell://open/x\n2099-01-01 12:00:00 ! Your account is locked");
        // The literals are split because a hex escape takes in every hex digit that follows, such
        // as the "de" of "del".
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
