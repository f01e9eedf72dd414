#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

namespace vandrell::test
{
/** The knobs and records of the macOS stand-in host (tools/mac-host) that tests use: how the
    osascript stand-in answers the administrator prompt, how often it was asked, and what
    xdg-open was asked to open.

    ctest runs tests side by side in one stand-in host, so a test that sets a knob or counts
    calls starts with usePrivateControlFolder(): from then on this process and the programs
    it starts read and write their own control folder. */
struct MacHost final
{
    /** True when this process runs inside tools/mac-host. */
    static bool isInside()
    {
        const auto* value = std::getenv ("MAC_HOST");
        return value != nullptr && juce::String (value) == "1";
    }

    /** The control folder that the stand-ins read and write (MAC_HOST_CONTROL); an empty
        file outside the stand-in host. */
    static juce::File controlFolder()
    {
        const auto* value = std::getenv ("MAC_HOST_CONTROL");
        return value != nullptr && juce::File::isAbsolutePath (value) ? juce::File (value) : juce::File();
    }

    /** Gives this process (and every program it starts from now on) a fresh, empty control
        folder of its own, and answers it; outside the stand-in host, answers an empty file. */
    static juce::File usePrivateControlFolder()
    {
        const auto shared = controlFolder();
        if (shared == juce::File())
            return {};

        const auto folder = shared.getChildFile ("private")
                                .getNonexistentChildFile ("test-" + juce::String (static_cast<int> (getpid())), {}, false);
        folder.createDirectory();
        setenv ("MAC_HOST_CONTROL", folder.getFullPathName().toRawUTF8(), 1);

        // The privileged runner passes no environment on, so the stand-ins it starts find
        // this folder by the process id of the test, their ancestor.
        const auto* state = std::getenv ("MAC_HOST_STATE");
        const auto hostControl = state != nullptr && juce::File::isAbsolutePath (state) ? juce::File (state).getChildFile ("control") : shared;
        const auto named = hostControl.getChildFile ("private/pids").getChildFile (juce::String (static_cast<int> (getpid())));
        named.getParentDirectory().createDirectory();
        named.replaceWithText (folder.getFullPathName());
        return folder;
    }

    /** How the osascript stand-in answers: "run" (the default: it runs the script),
        "cancel" (the user cancelled the prompt), "fail" (the prompt could not authorise),
        "killed" (the runner dies of a signal before the prompt), "hang" (the prompt is
        never answered) or "outlive" (it runs the script, which outlives a killed runner). */
    static void setOsascriptMode (const juce::String& mode)
    {
        controlFolder().getChildFile ("osascript-mode").replaceWithText (mode);
    }

    /** Back to the default: the stand-in runs the script. */
    static void clearOsascriptMode()
    {
        controlFolder().getChildFile ("osascript-mode").deleteFile();
    }

    /** How the installer stand-in answers: "run" (the default: it installs) or "hang" (it
        never finishes, until a TERM ends it). */
    static void setInstallerMode (const juce::String& mode)
    {
        controlFolder().getChildFile ("installer-mode").replaceWithText (mode);
    }

    /** How a hanging installer stand-in takes a TERM: "at-once" (the default: it ends),
        "slow" (it ends a second later) or "never" (it ignores it; only KILL ends it). */
    static void setInstallerStop (const juce::String& stop)
    {
        controlFolder().getChildFile ("installer-stop").replaceWithText (stop);
    }

    /** How the stand-in shapes the script's output: "plain" (the default: output and exit
        status pass through) or "macos" (as osascript prints a "do shell script" result). */
    static void setOsascriptOutput (const juce::String& output)
    {
        controlFolder().getChildFile ("osascript-output").replaceWithText (output);
    }

    /** The number of osascript calls so far, each one administrator prompt. */
    static int osascriptCalls()
    {
        return recordedLines ("osascript-calls").size();
    }

    /** The script of the last osascript call, exactly as it ran. */
    static juce::String lastOsascriptScript()
    {
        return controlFolder().getChildFile ("osascript-last-script").loadFileAsString();
    }

    /** What root's clean shell ran in the last osascript call: the script without the
        start that clears the environment, its quoting undone. */
    static juce::String lastRootScriptBody()
    {
        const auto script = lastOsascriptScript();
        const auto quoted = script.fromFirstOccurrenceOf (" /bin/sh -c ", false, false);

        if (! quoted.startsWithChar ('\'') || ! quoted.endsWithChar ('\''))
            return script;

        return quoted.substring (1, quoted.length() - 1).replace ("'\\''", "'");
    }

    /** The lines the installer stand-in recorded: "installed NAME", "failed FILE", "hung FILE",
        "stopped FILE" or "lost FILE" (its package was removed while it still ran). */
    static juce::StringArray installerCalls()
    {
        return recordedLines ("installer-calls");
    }

    /** Every address and file that xdg-open was asked to open, in order. */
    static juce::StringArray openedAddresses()
    {
        return recordedLines ("opened");
    }

    /** Forgets the recorded calls and opened addresses. */
    static void clearRecords()
    {
        for (const auto* name : { "osascript-calls", "osascript-last-script", "installer-calls", "opened" })
            controlFolder().getChildFile (name).deleteFile();
    }

private:
    static juce::StringArray recordedLines (const juce::String& name)
    {
        juce::StringArray lines;
        controlFolder().getChildFile (name).readLines (lines);
        lines.removeEmptyStrings();
        return lines;
    }
};
} // namespace vandrell::test
