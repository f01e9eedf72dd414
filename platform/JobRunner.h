#pragma once

#include "platform/Jobs.h"

#include <functional>

/** The privileged job runner: one root script behind one administrator prompt. */
namespace hub::platform
{
/** Called with an item index on the job's own thread, just before the prompt shows. */
using JobProgress = std::function<void (int)>;

/** Carries out a job with administrator rights and blocks until it has finished, so it runs
    on a job thread, never on the message thread. Every install item is checked again here
    (file, size, SHA-256, release signature) and once more by root on its own copy; the
    script's report lines become the item codes. */
JobResult runJob (const juce::Array<JobItem>& items, const JobProgress& progress);

/** Root's temporary folder: its script copies each package there before installing it. */
inline constexpr const char* rootTemporaryFolder = "/var/tmp";

/** How long a job may take, the administrator prompt included, before it is stopped. */
inline constexpr int64_t jobTimeLimitMs = 30 * 60 * 1000;

/** runJob with a time limit of its own: a runner still going after `limitMs` is stopped,
    the items it reported keep their codes and the job ends with the error "timed_out". */
JobResult runJobWithin (const juce::Array<JobItem>& items, const JobProgress& progress, int64_t limitMs);

/** The root script for the items whose `admitted` flag is set, as one line of shell text
    that first starts a shell of its own with a fixed environment and nothing of the caller's.
    Items that cannot be passed safely (a line break in the path, an uninstall path outside the
    product's allowed places, an install item without a sound digest, size or ".pkg" file) are
    left out. `anyAdded` tells whether at least one call was written. Root ends its own work
    `limitSeconds` after the script starts. */
juce::String macRootScript (const juce::Array<JobItem>& items, const juce::Array<bool>& admitted, bool& anyAdded, int64_t limitSeconds = jobTimeLimitMs / 1000);

/** What root's clean shell runs: the functions and one call per item passed. A product's
    receipt is passed only when every other removal of the product is in the script right
    before it. */
juce::String macRootScriptBody (const juce::Array<JobItem>& items, const juce::Array<bool>& admitted, bool& anyAdded, int64_t limitSeconds = jobTimeLimitMs / 1000);

/** The value as one POSIX shell word: in single quotes, each inner quote written as '\''. */
juce::String shellQuote (const juce::String& value);

/** The AppleScript command that runs the script as root behind the administrator prompt. */
juce::String appleScriptCommand (const juce::String& script);

/** Sets the code of every item named by a report line ("ITEM index code") of the script's
    output; lines of any other form and indexes outside the list are ignored. */
void readJobReport (const juce::String& output, juce::Array<int32_t>& codes);

/** Whether an install item may go to root: its file is a file of the expected size and
    SHA-256, and its release signature is accepted. */
bool isInstallItemSound (const JobItem& item);
} // namespace hub::platform
