#pragma once

#include <cstdlib>
#include <string_view>

// View tests draw components into images and never open a window. JUCE still connects to an
// X server for mouse cursors and the desktop, and with DISPLAY unset it picks ":0.0", where
// another test may have started a private display that can vanish mid-run and end the test
// process with it. Include this in one file of a test executable to point it at a display
// that cannot exist, so every test runs headless.
namespace vandrell::test
{
/** The display that cannot exist. */
inline constexpr const char* absentDisplay = ":59000";

inline const bool headlessDisplay = []
{
    const auto* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        setenv ("DISPLAY", absentDisplay, 1);
    return true;
}();

/** True when the process was started with a display of its own, where windows can show and
    take the keyboard focus. */
inline bool onADesktop()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0 && std::string_view (display) != absentDisplay;
}
} // namespace vandrell::test
