#include "platform/StartRequest.h"

#include "platform/Security.h"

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

StartRequest parseCommandLine (const juce::StringArray& rawArguments, bool isElevated)
{
    // Arguments come from anybody who can start the program; the framework's text functions
    // overrun their buffers on ill-formed UTF-8, so every argument is made well-formed first.
    juce::StringArray arguments;
    for (const auto& argument : rawArguments)
        arguments.add (wellFormed (argument));

    StartRequest request;
    bool linkSeen = false;
    bool privilegedSeen = false;

    for (const auto& argument : arguments)
    {
        if (isLink (argument))
            linkSeen = true;
        else if (isPrivileged (argument))
            privilegedSeen = true;
    }

    if (arguments.size() == 4 && arguments[0] == "--run-installers" && arguments[2] == "--workdir" && ! linkSeen)
    {
        if (isElevated && arguments[1].isNotEmpty() && validateWorkDirName (arguments[3]).isEmpty())
        {
            request.mode = StartRequest::runInstallers;
            request.jobFile = arguments[1];
            request.workDir = arguments[3];
        }
        else
        {
            request.mode = StartRequest::refused;
        }
        return request;
    }

    // A privileged word anywhere refuses the start, even next to a link: a crafted link must
    // never smuggle a job start past the exact form above.
    if (privilegedSeen)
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
