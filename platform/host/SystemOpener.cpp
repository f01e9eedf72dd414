#include "platform/host/SystemOpener.h"

#include <unistd.h>

namespace hub::platform::host
{
namespace
{
#if JUCE_MAC
const char* const desktopOpener = "/usr/bin/open";
#else
const char* const desktopOpener = "/usr/bin/xdg-open";
#endif

// Waits while the process $1 lives (a zombie has ended too), for at most 30 s, then runs the
// rest of its arguments. Every value arrives as an argument, never as script text.
const char* const waiterScript =
    "pid=$1; shift; i=0; "
    "while [ $i -lt 300 ] && s=$(/bin/ps -o stat= -p \"$pid\"); do "
    "case $s in *Z*) break ;; esac; sleep 0.1; i=$((i + 1)); done; "
    "exec \"$@\"";

#if ! JUCE_MAC
// The framework's openers on this host build a shell command around the path or address;
// the desktop's opener takes it as a plain argument instead.
bool openWithDesktop (const juce::String& target)
{
    const juce::File opener ("/usr/bin/xdg-open");

    if (! opener.existsAsFile())
        return false;

    juce::ChildProcess process;
    return process.start (juce::StringArray { opener.getFullPathName(), target }, 0);
}
#endif
} // namespace

bool openApplication (const juce::File& application)
{
    if (! application.exists())
        return false;

#if JUCE_MAC
    return application.startAsProcess();
#else
    return openWithDesktop (application.getFullPathName());
#endif
}

bool openApplicationAfterExit (const juce::File& application)
{
    if (! application.exists() || ! juce::File (desktopOpener).existsAsFile())
        return false;

    juce::ChildProcess waiter;
    return waiter.start (juce::StringArray { "/bin/sh", "-c", waiterScript, "vandrell-relaunch", juce::String ((int) getpid()), desktopOpener, application.getFullPathName() }, 0);
}

bool revealInFileManager (const juce::File& file)
{
    if (! file.exists())
        return false;

#if JUCE_MAC
    juce::ChildProcess process;
    return process.start (juce::StringArray { "/usr/bin/open", "-R", file.getFullPathName() }, 0);
#else
    return openWithDesktop (file.getParentDirectory().getFullPathName());
#endif
}

bool openInBrowser (const juce::URL& address)
{
#if JUCE_MAC
    return address.launchInDefaultBrowser();
#else
    return openWithDesktop (address.toString (true));
#endif
}
} // namespace hub::platform::host
