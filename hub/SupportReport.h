#pragma once

#include <juce_core/juce_core.h>

#include "hub/Records.h"

namespace hub
{
class Hub;

/** What "Copy details" hands the clipboard for a failed task, in the interface language:
    the product, the version, what failed, the whole message, the time and the error's code
    where there is one, a line each. */
juce::String failureDetails (const Product& product, const Task& task);

/** What a support report tells beyond the Hub's own state; the caller reads it from the
    system, so tests can give fixed facts. */
struct ReportFacts
{
    juce::Time time;
    /** The system's name and version, as the server is told it. */
    juce::String system;
    /** The manager's log as it is on disk; only its last lines go into the report. */
    juce::String log;
    /** The folders worth naming, each with a label; their volumes' free space is added. */
    juce::StringPairArray folders;
};

/** How many of the log's last lines a report holds. */
inline constexpr int reportLogLines = 500;

/** How much of one log line a report holds; the rest is cut, and its length said. */
inline constexpr int reportLineCharacters = 2000;

/** The text a user hands to support when something failed: the manager's version, the
    system, the folders with their free space, the settings, every product with its installed
    version, receipt and task, the last lines of the log and the last failed server calls.
    It never holds the session token, a sign-in code or the whole e-mail address: the address
    appears as its first letter and its domain, and whatever looks like a token, a code or an
    address in the log or in a server's message is masked the same way. */
juce::String supportReport (const Hub& hub, const ReportFacts& facts);

/** The facts of this computer and this run: now, the system, the log file, the folders the
    manager uses. */
ReportFacts currentReportFacts (const Hub& hub);

/** Writes the report into a file the user chose, replacing it; false when it cannot be
    written. */
bool saveSupportReport (const Hub& hub, const juce::File& file);

/** "j…@example.com" for "jane@example.com"; a text without "@" becomes "…". */
juce::String maskedEmail (const juce::String& address);

/** The text with every session token, every run of exactly six digits (a sign-in code) and
    every e-mail address masked, and each of the known secrets removed. */
juce::String withoutSecrets (const juce::String& text, const juce::StringArray& knownSecrets);
} // namespace hub
