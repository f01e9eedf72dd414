#pragma once

#include "platform/Jobs.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace hub
{
/** A privileged job on a thread of its own, owned by this handle.

    The job blocks on the administrator prompt and on root's script, and neither can be called
    back from here: root's work is not the user's to stop, and it ends by its own time limit.
    So the handle cannot cancel the job; its owner bounds the wait instead (waitForResult).
    The handle's end joins a thread whose job has its result, and lets a job still running
    go: its thread holds nothing but its own copies and a state only the handle shares, so
    it may end whenever it does, and what root did shows in the next receipt scan.

    Not juce::Thread::launch: its thread deletes itself when its work returns, and a job that
    returns at once (as a refused or faked one does) can free it while the launching thread
    still unlocks it inside startThread, which corrupts the heap under load.
*/
class JobThread final
{
public:
    /** Starts `work` on a thread named `name`; `then` is called on that thread with the result,
        after the result is kept (it posts the result to the message thread). */
    JobThread (const juce::String& name,
               std::function<platform::JobResult()> work,
               std::function<void (const platform::JobResult&)> then);

    /** Joins the thread once the job has its result, else lets it go (see above). */
    ~JobThread();

    /** The job's result once it has one: waits at most timeoutMs for it. */
    std::optional<platform::JobResult> waitForResult (int timeoutMs) const;

private:
    struct State
    {
        std::mutex lock;
        std::condition_variable ended;
        std::optional<platform::JobResult> result;
    };

    const std::shared_ptr<State> state = std::make_shared<State>();
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (JobThread)
};
} // namespace hub
