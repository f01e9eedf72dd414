#include "platform/StartRequest.h"

#include "platform/Security.h"

#include <algorithm>

namespace hub::security
{
namespace
{
bool isLink (const juce::String& argument)
{
    return argument.trim().startsWithIgnoreCase ("vandrell://");
}

bool isPrivileged (const juce::String& argument)
{
    return argument.contains ("--run-installers") || argument.contains ("--e2e");
}
} // namespace

StartRequest parseCommandLine (const juce::StringArray& rawArguments)
{
    // Arguments come from anybody who can start the program; the framework's text functions
    // overrun their buffers on ill-formed UTF-8, so every argument is made well-formed first.
    juce::StringArray arguments;
    for (const auto& argument : rawArguments)
        arguments.add (wellFormed (argument));

    StartRequest request;

    // A privileged word in any argument but a link refuses the start, even next to a link:
    // every job runs through the administrator prompt, never through a start of this program.
    if (std::any_of (arguments.begin(), arguments.end(), [] (const auto& a) { return ! isLink (a) && isPrivileged (a); }))
    {
        request.mode = StartRequest::refused;
        return request;
    }

    if (arguments.size() == 1)
    {
        // A later start's link is cut off at the hand-over's limit; the first start's is
        // held to the same, so no link longer than that reaches the log.
        if (isLink (arguments[0]) && arguments[0].trim().getNumBytesAsUTF8() <= (size_t) maximumCommandLineBytes)
        {
            request.mode = StartRequest::openLink;
            request.link = arguments[0].trim();
        }
        else if (! isLink (arguments[0]))
        {
            request.background = arguments[0] == "--background";
        }
    }

    return request;
}

juce::StringArray splitCommandLine (const juce::String& text)
{
    juce::StringArray arguments;
    arguments.addTokens (wellFormed (text), true);
    arguments.removeEmptyStrings (true);

    for (auto& argument : arguments)
        argument = argument.unquoted();

    return arguments;
}
} // namespace hub::security
