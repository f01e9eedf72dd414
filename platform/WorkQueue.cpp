#include "platform/WorkQueue.h"

namespace hub::platform
{
class WorkQueue::Worker final : public juce::Thread
{
public:
    Worker (WorkQueue& q, const juce::String& name) : juce::Thread (name), queue (q) {}

    ~Worker() override { stopThread (500); }

    void run() override
    {
        std::function<void()> job;
        while (queue.nextJob (job))
        {
            job();
            job = nullptr; // its captures go here, off the queue's lock
            queue.finished();
        }
    }

private:
    WorkQueue& queue;
};

WorkQueue::WorkQueue (const juce::String& name, int threads)
{
    for (int i = 0; i < juce::jmax (1, threads); ++i)
    {
        workers.push_back (std::make_unique<Worker> (*this, name));
        workers.back()->startThread();
    }
}

WorkQueue::~WorkQueue()
{
    stop (5000);
    workers.clear(); // a worker still in a job after that is stopped the hard way
}

void WorkQueue::add (std::function<void()> job)
{
    if (job == nullptr)
        return;

    {
        const std::lock_guard<std::mutex> guard (lock);
        if (stopping)
            return;
        jobs.push_back (std::move (job));
    }
    wake.notify_one();
}

bool WorkQueue::nextJob (std::function<void()>& job)
{
    std::unique_lock<std::mutex> guard (lock);
    wake.wait (guard, [this] { return stopping || ! jobs.empty(); });
    if (stopping)
        return false;

    job = std::move (jobs.front());
    jobs.pop_front();
    ++running;
    return true;
}

void WorkQueue::finished()
{
    const std::lock_guard<std::mutex> guard (lock);
    --running;
}

bool WorkQueue::stop (int timeoutMs)
{
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
        dropped.swap (jobs);
    }
    wake.notify_all();
    dropped.clear();

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);
    bool allEnded = true;
    for (auto& worker : workers)
    {
        const auto now = juce::Time::getMillisecondCounter();
        allEnded = worker->waitForThreadToExit (now < end ? (int) (end - now) : 0) && allEnded;
    }
    return allEnded;
}

int WorkQueue::pending() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) jobs.size() + running;
}
} // namespace hub::platform
