#include "platform/host/InstanceChannel.h"

// On macOS the framework carries later starts itself: its single-instance check hands a
// later start's command line, and the system hands opened vandrell:// links, to the running
// instance's anotherInstanceStarted. This channel therefore listens for nothing there.
namespace hub::platform::host
{
InstanceChannel::InstanceChannel (std::function<void (const juce::String&)> callback)
    : juce::Thread ("Hub instances")
    , onCommandLine (std::move (callback))
{
}

InstanceChannel::~InstanceChannel()
{
    alive->store (false);
}

bool InstanceChannel::forward (const juce::String&, int)
{
    // Already delivered by the framework before this start ends.
    return true;
}

juce::File InstanceChannel::socketFile()
{
    return {};
}

void InstanceChannel::run()
{
}
} // namespace hub::platform::host
