#pragma once

#include <functional>
#include <juce_core/juce_core.h>

namespace hub::platform::host
{
/** Carries the command line of a later start to the running instance.

    The framework's single-instance check finds the running instance, but on this host its
    broadcast delivers nothing, so the running instance listens on a Unix-domain socket in a
    folder only its user can open, and a later start hands its command line over before it
    ends. The listener accepts connections from processes of the same user only.
*/
class InstanceChannel final : private juce::Thread
{
public:
    /** Starts listening; onCommandLine is called on the message thread for each later start. */
    explicit InstanceChannel (std::function<void (const juce::String&)> onCommandLine);

    /** Stops listening and removes the socket. */
    ~InstanceChannel() override;

    /** True when the socket is bound and the listener runs. */
    bool isListening() const noexcept { return listening; }

    /** Hands a later start's command line to the running instance, retrying while it is still
        starting; true once the running instance has taken it. */
    static bool forward (const juce::String& commandLine, int timeoutMs = 10000);

    /** The socket's path; its folder is created private to the user when needed. */
    static juce::File socketFile();

private:
    void run() override;

    std::function<void (const juce::String&)> onCommandLine;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    [[maybe_unused]] int listenFd = -1; // the stand-in host's socket; unused on macOS
    [[maybe_unused]] int stopFds[2] { -1, -1 }; // a pipe that wakes the listener to end it
    bool listening = false;

    JUCE_DECLARE_NON_COPYABLE (InstanceChannel)
};
} // namespace hub::platform::host
