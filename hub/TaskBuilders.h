#pragma once

#include "hub/Records.h"
#include "platform/Jobs.h"

/** The tasks and job items that the product jobs and the manager's own update build alike. */
namespace hub
{
/** A task just asked for: its product, its state and the moment, everything else empty. */
Task newTask (const juce::String& code, Task::State state);

/** The item that installs the checked installer of code's task: the file and the release's
    facts. The folders and flags are the caller's to add. */
platform::JobItem installItem (const juce::String& code, const Task& task);
} // namespace hub
