#pragma once

#include <juce_core/juce_core.h>

/** Handing things to the system to open: installed applications and web pages. Whatever is
    opened goes to the system as one argument, never through a shell, so no character of a
    path or an address can become a command. */
namespace hub::platform::host
{
/** Asks the system to open an installed application (a bundle or a program file); answers
    whether it was handed over. */
bool openApplication (const juce::File& application);

/** Leaves behind a small waiter that opens the application once this process has ended (or
    after half a minute, should it hang on its way out); answers whether the waiter runs. A
    newer version of this program opened that way never meets this one. */
bool openApplicationAfterExit (const juce::File& application);

/** Shows a file in the system's file manager (Finder selects it; elsewhere its folder
    opens); answers whether it was handed over. */
bool revealInFileManager (const juce::File& file);

/** Asks the system to show an address in the default browser; answers whether it was handed
    over. */
bool openInBrowser (const juce::URL& address);
} // namespace hub::platform::host
