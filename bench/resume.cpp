// A download broken halfway and fetched again: the manager resuming it, the manager starting
// it again from zero, and `curl -C -` continuing the same broken file, in one run against the
// reference site inside tools/mac-host. Prints the bytes each fetched in all against the
// file's size (read from nginx's log, which sees both attempts) and the time from the drop
// to the first byte of the second attempt.
//
//   bench_resume SITE NAME SIZE SHA256 SIGNATURE STATE [ROUNDS]      (bench/resume.sh runs it)
//
// The second attempt starts at once here; on its own the manager waits the first pause of
// its retries (Hub::firstRetryPauseMs) before it asks again.

// The benchmark drives the message loop itself, as the tests do.
#define JUCE_MODAL_LOOPS_PERMITTED 1

#include "hub/Download.h"
#include "bench/lib/NoSessionStore.h"
#include "hub/Hub.h"
#include "hub/PartialDownload.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using vandrell::bench::NoSessionStore;

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

struct Site
{
    juce::String address, name;
    juce::File state;

    void setDrop (int64_t at) const
    {
        const auto faults = at > 0 ? "{\"faults\":{\"files\":\"drop:" + juce::String (at) + "\"}}" : juce::String ("{}");
        state.getChildFile ("control.json").replaceWithText (faults);
    }

    /** The bytes nginx sent of this file, and how many requests it logged for it. */
    std::pair<int64_t, int> served() const
    {
        int64_t bytes = 0;
        int count = 0;

        for (const auto& line : juce::StringArray::fromLines (state.getChildFile ("nginx/access.jsonl").loadFileAsString()))
        {
            const auto entry = juce::JSON::parse (line);
            if (entry["uri"].toString().endsWith ("/" + name))
            {
                bytes += (juce::int64) entry["bytes"];
                ++count;
            }
        }

        return { bytes, count };
    }

    /** Waits until nginx has logged `count` requests for the file; answers its bytes. */
    int64_t servedOnceLogged (int count) const
    {
        for (int i = 0; i < 2000 && served().second < count; ++i)
            juce::Thread::sleep (5);

        return served().first;
    }
};

struct Round
{
    int64_t bytes = 0; // fetched in all, both attempts
    double dropToNextByte = 0; // ms
    double secondAttempt = 0; // ms, its start to the whole file in place
    bool ok = false;
};

/** Waits until the task is failed or ready; answers whether it is ready. */
bool settle (hub::Hub& hub, const juce::String& code)
{
    for (;;)
    {
        const auto it = hub.tasks.find (code);

        if (it == hub.tasks.end() || it->second.state == hub::Task::failed)
            return false;

        if (it->second.state == hub::Task::ready)
            return true;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}

Round managerRound (hub::Hub& hub, const hub::Task& prototype, const Site& site, bool resume)
{
    const auto code = prototype.product;
    const auto part = hub::PartialDownload::partialFileOf (prototype.file);
    prototype.file.deleteFile();
    hub::PartialDownload::remove (part);
    const auto [before, logged] = site.served();

    site.setDrop (prototype.size / 2);
    auto task = prototype;
    task.url = site.address + "/fault-files/" + site.name;
    task.state = hub::Task::downloading;
    hub.tasks[code] = task;
    hub.startTransfer (code);
    Round round;

    if (settle (hub, code))
        return round; // the drop did not happen

    const auto droppedAt = now();
    site.setDrop (0);

    if (! resume)
        hub::PartialDownload::remove (part);

    const auto kept = part.getSize();
    std::atomic<bool> watching { true };
    std::atomic<double> nextByteAt { 0.0 };
    std::thread watcher ([&]
                         {
        while (watching && nextByteAt == 0.0)
        {
            if (part.getSize() > kept)
                nextByteAt = now();
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        } });

    task.url = site.address + "/files/" + site.name;
    hub.tasks[code] = task;
    const auto start = now();
    hub.startTransfer (code);
    round.ok = settle (hub, code);
    round.secondAttempt = now() - start;
    watching = false;
    watcher.join();

    round.bytes = site.servedOnceLogged (logged + 2) - before;
    round.dropToNextByte = nextByteAt > 0.0 ? nextByteAt - droppedAt : -1.0;
    hub.tasks.erase (code);
    return round;
}

/** curl -o of the faulty address (it stops at the drop), then curl -C - of the whole one. */
Round curlRound (const Site& site, const juce::File& target, int64_t size)
{
    target.deleteFile();
    const auto [before, logged] = site.served();
    site.setDrop (size / 2);
    const auto run = [] (juce::StringArray args)
    {
        juce::ChildProcess curl;
        if (! curl.start (args, 0))
            return -1;
        curl.waitForProcessToFinish (-1);
        return (int) curl.getExitCode();
    };

    Round round;
    run ({ "curl", "-sS", "-o", target.getFullPathName(), site.address + "/fault-files/" + site.name });
    const auto droppedAt = now();
    site.setDrop (0);
    const auto kept = target.getSize();

    std::atomic<bool> watching { true };
    std::atomic<double> nextByteAt { 0.0 };
    std::thread watcher ([&]
                         {
        while (watching && nextByteAt == 0.0)
        {
            if (target.getSize() > kept)
                nextByteAt = now();
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        } });

    const auto start = now();
    round.ok = run ({ "curl", "-sS", "-C", "-", "-o", target.getFullPathName(), site.address + "/files/" + site.name }) == 0
               && target.getSize() == size;
    round.secondAttempt = now() - start;
    watching = false;
    watcher.join();
    round.bytes = site.servedOnceLogged (logged + 2) - before;
    round.dropToNextByte = nextByteAt > 0.0 ? nextByteAt - droppedAt : -1.0;
    return round;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 7)
    {
        std::fprintf (stderr, "usage: bench_resume SITE NAME SIZE SHA256 SIGNATURE STATE [ROUNDS]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const Site site { argv[1], argv[2], juce::File (argv[6]) };
    const auto size = juce::String (argv[3]).getLargeIntValue();
    const auto rounds = argc > 7 ? juce::jmax (1, juce::String (argv[7]).getIntValue()) : 3;

    int status = 0;
    {
        hub::Hub hub (std::make_unique<NoSessionStore>());
        const auto folder = hub.settings.installersFolder();
        folder.createDirectory();

        // The benchmark ends at "ready": a task that never leaves the queue holds the job back.
        hub.jobRunner = [] (const juce::Array<hub::platform::JobItem>&, const hub::platform::JobProgress&)
        { return hub::platform::JobResult { false, {}, "benchmark" }; };
        hub::Task held;
        held.product = "bench-held";
        held.state = hub::Task::queued;
        hub.tasks[held.product] = held;

        hub::Task task;
        task.product = "bench-resume";
        task.version = "1.0.0";
        task.sha256 = juce::String (argv[4]).toLowerCase();
        task.signature = argv[5];
        task.signatureKid = 1;
        task.size = size;
        task.fileName = "Bench resume.pkg";
        task.file = folder.getChildFile (task.fileName);
        const auto curlTarget = folder.getChildFile ("Bench curl.pkg");

        std::vector<double> resumed, fresh, curl, resumedGap, freshGap, curlGap, resumedTime, curlTime;

        for (int i = 0; i < rounds && status == 0; ++i)
        {
            const auto r = managerRound (hub, task, site, true);
            const auto f = managerRound (hub, task, site, false);
            const auto c = curlRound (site, curlTarget, size);

            if (! r.ok || ! f.ok || ! c.ok)
            {
                std::fprintf (stderr, "round %d failed (manager resumed %d, from zero %d, curl -C - %d)\n", i + 1, (int) r.ok, (int) f.ok, (int) c.ok);
                status = 1;
                break;
            }

            std::printf ("round %d: bytes / size: manager resumed %.4f, from zero %.4f, curl -C - %.4f; drop to next byte: %.0f, %.0f, %.0f ms; second attempt %.0f, %.0f, %.0f ms\n",
                         i + 1,
                         (double) r.bytes / (double) size,
                         (double) f.bytes / (double) size,
                         (double) c.bytes / (double) size,
                         r.dropToNextByte,
                         f.dropToNextByte,
                         c.dropToNextByte,
                         r.secondAttempt,
                         f.secondAttempt,
                         c.secondAttempt);
            resumed.push_back ((double) r.bytes / (double) size);
            fresh.push_back ((double) f.bytes / (double) size);
            curl.push_back ((double) c.bytes / (double) size);
            resumedGap.push_back (r.dropToNextByte);
            freshGap.push_back (f.dropToNextByte);
            curlGap.push_back (c.dropToNextByte);
            resumedTime.push_back (r.secondAttempt);
            curlTime.push_back (c.secondAttempt);
        }

        curlTarget.deleteFile();
        task.file.deleteFile();

        if (status == 0)
        {
            std::printf ("\nmedian of %d rounds, %.0f MB dropped at 50 %%:\n", rounds, (double) size / 1.0e6);
            std::printf ("  bytes fetched / file size: manager resumed %.4f, manager from zero %.4f, curl -C - %.4f\n", median (resumed), median (fresh), median (curl));
            std::printf ("  ratio of bytes fetched (manager resumed / curl -C -): %.4f\n", median (resumed) / median (curl));
            std::printf ("  drop to next byte: manager resumed %.0f ms, manager from zero %.0f ms, curl -C - %.0f ms (a curl start included)\n", median (resumedGap), median (freshGap), median (curlGap));
            std::printf ("  second attempt to the whole file (manager: checked, curl: written): manager %.0f ms, curl -C - %.0f ms, ratio %.3f\n",
                         median (resumedTime),
                         median (curlTime),
                         median (resumedTime) / median (curlTime));
        }
    }

    return status;
}
