#include "platform/WorkQueue.h"
#include "platform/host/InstanceChannel.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{
/** How often thread tid of this process has gone to sleep and been woken so far. */
long wakeUps (pid_t tid)
{
    const auto status = juce::File ("/proc/self/task/" + juce::String (tid) + "/status").loadFileAsString();
    long total = 0;
    for (const auto& line : juce::StringArray::fromLines (status))
        if (line.contains ("ctxt_switches:"))
            total += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return total;
}

/** The threads of this process named name (as the thread list shows it). */
juce::Array<pid_t> threadsNamed (const juce::String& name)
{
    juce::Array<pid_t> found;
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            found.add ((pid_t) task.getFileName().getIntValue());
    return found;
}

/** Each thread's wake-ups over a second and a bit of doing nothing. */
juce::Array<long> wakeUpsOverASecond (const juce::Array<pid_t>& threads)
{
    juce::Array<long> before;
    for (auto tid : threads)
        before.add (wakeUps (tid));
    juce::Thread::sleep (1100);
    juce::Array<long> woken;
    for (int i = 0; i < threads.size(); ++i)
        woken.add (wakeUps (threads[i]) - before[i]);
    return woken;
}
} // namespace

TEST (WorkQueue, RunsJobsSideBySideAndItsIdleWorkersSleepUntilTheNextJob)
{
    constexpr int workers = 3;
    hub::platform::WorkQueue queue ("Test workers", workers);

    // Each job waits for the others, so every worker takes one and says which thread it is.
    std::mutex lock;
    std::condition_variable arrived;
    juce::Array<pid_t> threads;
    for (int i = 0; i < workers; ++i)
        queue.add ([&]
                   {
                       std::unique_lock<std::mutex> guard (lock);
                       threads.addIfNotAlreadyThere (gettid());
                       arrived.notify_all();
                       arrived.wait_for (guard, std::chrono::seconds (10), [&] { return threads.size() == workers; });
                   });
    ASSERT_TRUE (vandrell::test::pumpUntil ([&] { return queue.pending() == 0; }));
    ASSERT_EQ (threads.size(), workers);

    // The framework's pool would wake each idle thread twice in that time.
    juce::Thread::sleep (100);
    for (auto woken : wakeUpsOverASecond (threads))
        EXPECT_EQ (woken, 0);

    std::atomic<int> ran { 0 };
    queue.add ([&] { ++ran; });
    EXPECT_TRUE (vandrell::test::pumpUntil ([&] { return ran == 1; }));
}

TEST (WorkQueue, StopDropsQueuedJobsWaitsForRunningOnesAndTakesNoMore)
{
    hub::platform::WorkQueue queue ("Test workers", 1);
    std::atomic<bool> release { false }, started { false };
    std::atomic<int> ran { 0 };

    queue.add ([&]
               {
                   started = true;
                   while (! release)
                       juce::Thread::sleep (1);
                   ++ran;
               });
    queue.add ([&] { ran += 100; }); // queued behind the running one
    ASSERT_TRUE (vandrell::test::pumpUntil ([&] { return started.load(); }));
    EXPECT_EQ (queue.pending(), 2);

    // The running job is not done within the wait given, then is.
    EXPECT_FALSE (queue.stop (50));
    release = true;
    EXPECT_TRUE (queue.stop (10000));
    EXPECT_EQ (ran, 1);

    queue.add ([&] { ran += 1000; });
    queue.add (nullptr);
    juce::Thread::sleep (50);
    EXPECT_EQ (ran, 1);
    EXPECT_EQ (queue.pending(), 0);
}

TEST (InstanceChannel, HandsALaterStartOverAndSleepsUntilTheNextOne)
{
    juce::StringArray received;
    hub::platform::host::InstanceChannel channel ([&] (const juce::String& line) { received.add (line); });
    ASSERT_TRUE (channel.isListening());

    // The listener names itself once it runs; then it settles into its wait.
    juce::Array<pid_t> listeners;
    vandrell::test::pumpUntil ([&] { return (listeners = threadsNamed ("Hub instances")).size() == 1; }, 5000);
    ASSERT_EQ (listeners.size(), 1);
    juce::Thread::sleep (100);
    for (auto woken : wakeUpsOverASecond (listeners))
        EXPECT_EQ (woken, 0);

    for (const auto* line : { "--background", "vandrell://product/alpha" })
        EXPECT_TRUE (hub::platform::host::InstanceChannel::forward (line, 5000)) << line;
    EXPECT_TRUE (vandrell::test::pumpUntil ([&] { return received.size() == 2; }));
    EXPECT_EQ (received, juce::StringArray ({ "--background", "vandrell://product/alpha" }));
}
