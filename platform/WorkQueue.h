#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace hub::platform
{
/** A few worker threads that run queued jobs, first come first served.

    The framework's thread pool would do, but its idle threads wake twice a second to look
    for work; these sleep until a job arrives, so a manager left in the menu bar all day
    spends nothing on them.
*/
class WorkQueue final
{
public:
    /** Starts `threads` workers (at least one), named for the thread list. */
    WorkQueue (const juce::String& name, int threads);

    /** Stops the queue (see stop), giving running jobs a few seconds. */
    ~WorkQueue();

    /** Queues a job; it runs on a worker. After stop, it is dropped. */
    void add (std::function<void()> job);

    /** Drops the queued jobs and waits at most timeoutMs for the running ones to return;
        true when every worker has ended. Later jobs are dropped. */
    bool stop (int timeoutMs);

    /** Jobs queued or running. */
    int pending() const;

private:
    class Worker;

    bool nextJob (std::function<void()>& job);
    void finished();

    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    int running = 0;
    bool stopping = false;
    std::vector<std::unique_ptr<Worker>> workers;

    JUCE_DECLARE_NON_COPYABLE (WorkQueue)
};
} // namespace hub::platform
