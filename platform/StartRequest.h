#pragma once

#include <juce_core/juce_core.h>

namespace hub::security
{
/** What kind of run a start of the process asks for, made from its arguments. */
struct StartRequest
{
    enum Mode : int32_t
    {
        launch = 0,   ///< an ordinary start; `background` may be true
        openLink = 1, ///< an ordinary start carrying a vandrell:// link
        refused = 4   ///< job or test arguments: a job never starts through the command line here
    };

    Mode mode = launch;
    juce::String link;
    bool background = false;
};

/** The most a later start hands over to the running manager, and the longest link taken. */
constexpr int maximumCommandLineBytes = 64 * 1024;

/** Builds the start request for a list of arguments (without the program's own name). A link
    longer than maximumCommandLineBytes is not taken: the start is an ordinary one. */
StartRequest parseCommandLine (const juce::StringArray& arguments);

/** Splits a command-line text into arguments; double quotes keep blanks inside one argument. */
juce::StringArray splitCommandLine (const juce::String& text);
} // namespace hub::security
