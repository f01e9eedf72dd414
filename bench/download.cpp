// The manager's download of an installer against `curl -o` of the same address, and against
// the transfer alone (`curl -o /dev/null`: no file written), in one run with the rounds of the
// three interleaved, so all see the same server, cache and load. The manager against the
// transfer alone is what hashing and writing cost.
//
//   bench_download URL SIZE SHA256 SIGNATURE [ROUNDS]      (bench/download.sh serves a 1 GiB file)
//
// The manager's round runs the whole road from the start of the transfer to the task being
// ready for the job: transfer, hashing on the way in, the move into place and the check; no
// job (no installer) runs. It reports the throughput against curl's and the time from the
// last byte off the network (seen on the loopback device of the stand-in host) to the task's
// ready, against the transfer's time.

// The benchmark drives the message loop itself, as the tests do.
#define JUCE_MODAL_LOOPS_PERMITTED 1

#include "hub/Download.h"
#include "bench/lib/NoSessionStore.h"
#include "hub/Hub.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using vandrell::bench::NoSessionStore;

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

/** Reads a small file of the system in one call. */
juce::String systemText (const char* path)
{
    char text[8192];
    const auto fd = ::open (path, O_RDONLY);

    if (fd < 0)
        return {};

    const auto length = ::read (fd, text, sizeof (text) - 1);
    ::close (fd);
    return length > 0 ? juce::String::fromUTF8 (text, (int) length) : juce::String();
}

/** Bytes this process has read from files so far (not from sockets), less what these
    look-ups read themselves: a file read again after its transfer would show here. */
int64_t bytesReadFromFiles()
{
    static std::atomic<int64_t> ownReads { 0 };
    const auto text = systemText ("/proc/self/io");
    const auto earlier = ownReads.fetch_add (text.getNumBytesAsUTF8()); // this read is not in its own text
    return text.fromFirstOccurrenceOf ("rchar:", false, false).trim().getLargeIntValue() - earlier;
}

/** Bytes received on the loopback device: inside tools/mac-host only this benchmark's traffic. */
int64_t loopbackBytes()
{
    for (const auto& line : juce::StringArray::fromLines (systemText ("/proc/net/dev")))
        if (line.trim().startsWith ("lo:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return -1;
}

struct Round
{
    double total = 0; // start to ready, ms
    double transfer = 0; // start to the last byte, ms
    double tail = 0; // last byte to ready, ms
    int64_t readAfterLastByte = 0;
    double lastWrite = 0; // start to the last byte on disk, ms
};

/** curl -o target (or /dev/null), in ms. */
double curlRound (const juce::String& url, const juce::String& target)
{
    if (target != "/dev/null")
        juce::File (target).deleteFile();
    const auto start = now();
    juce::ChildProcess curl;

    if (! curl.start (juce::StringArray { "curl", "-sS", "-o", target, url }, 0))
        return -1;

    curl.waitForProcessToFinish (-1);
    const auto ms = now() - start;
    return curl.getExitCode() == 0 ? ms : -1;
}

Round managerRound (hub::Hub& hub, const hub::Task& prototype)
{
    const auto code = prototype.product;
    prototype.file.deleteFile();
    juce::File (prototype.file.getFullPathName() + ".part").deleteFile();

    double readyAt = 0.0;

    // Watches the network: the last byte has arrived once the loopback has carried the whole
    // release (headers and TLS framing only make that a little early, never late).
    std::atomic<bool> watching { true };
    std::atomic<double> lastByteAt { 0.0 };
    std::atomic<int64_t> readAtLastByte { 0 };
    std::atomic<double> lastWriteAt { 0.0 };
    const juce::File part (prototype.file.getFullPathName() + ".part");
    const auto before = loopbackBytes();

    std::thread watcher (
        [&]
        {
            while (watching && (lastByteAt == 0.0 || lastWriteAt == 0.0))
            {
                if (lastByteAt == 0.0 && loopbackBytes() - before >= prototype.size)
                {
                    lastByteAt = now();
                    readAtLastByte = bytesReadFromFiles();
                }

                if (lastWriteAt == 0.0 && part.getSize() == prototype.size)
                    lastWriteAt = now();

                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    auto task = prototype;
    task.state = hub::Task::downloading;
    hub.tasks[code] = task;
    const auto start = now();
    hub.downloads[code] = std::make_unique<hub::Hub::Download> (hub, code, task.url, juce::File (task.file.getFullPathName() + ".part"), task.size);

    // The round ends when the task is ready for its job (the job itself is held back).
    for (;;)
    {
        const auto it = hub.tasks.find (code);

        if (it == hub.tasks.end() || it->second.state == hub::Task::failed)
            break;

        if (it->second.state == hub::Task::ready)
        {
            readyAt = now();
            break;
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    const auto failed = readyAt == 0.0;
    const auto readAfter = bytesReadFromFiles();
    watching = false;
    watcher.join();

    if (failed)
    {
        const auto it = hub.tasks.find (code);
        std::fprintf (stderr, "download failed: %s\n", it != hub.tasks.end() ? it->second.message.toRawUTF8() : "the task is gone");
        hub.tasks.erase (code);
        return {};
    }

    hub.tasks.erase (code);
    Round round;
    round.total = readyAt - start;
    round.transfer = lastByteAt - start;
    round.tail = readyAt - lastByteAt;
    round.readAfterLastByte = readAfter - readAtLastByte;
    round.lastWrite = lastWriteAt > 0.0 ? lastWriteAt - start : -1.0;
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
    if (argc < 5)
    {
        std::fprintf (stderr, "usage: bench_download URL SIZE SHA256 SIGNATURE [ROUNDS]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::String url (argv[1]);
    const auto size = juce::String (argv[2]).getLargeIntValue();
    const auto rounds = argc > 5 ? juce::jmax (1, juce::String (argv[5]).getIntValue()) : 5;

    int status = 0;
    {
        hub::Hub hub (std::make_unique<NoSessionStore>());
        hub::Product product;
        product.code = "bench-download";
        product.name = "Bench";
        hub.products.add (product);

        const auto folder = hub.settings.installersFolder();
        folder.createDirectory();

        // The benchmark ends at "ready": a second task that never leaves the queue holds the
        // job back, as a download still on its way would, and a runner that installs nothing
        // counts any job that starts all the same.
        std::atomic<int> jobs { 0 };
        hub.jobRunner = [&jobs] (const juce::Array<hub::platform::JobItem>&, const hub::platform::JobProgress&)
        {
            ++jobs;
            return hub::platform::JobResult { false, {}, "benchmark" };
        };

        hub::Task held;
        held.product = "bench-held";
        held.state = hub::Task::queued;
        hub.tasks[held.product] = held;

        hub::Task task;
        task.product = product.code;
        task.version = "1.0.0";
        task.url = url;
        task.sha256 = juce::String (argv[3]).toLowerCase();
        task.signature = argv[4];
        task.signatureKid = 1;
        task.size = size;
        task.fileName = "Bench.pkg";
        task.file = folder.getChildFile (task.fileName);
        const auto curlTarget = folder.getChildFile ("Bench curl.pkg");

        std::vector<double> curlMs, aloneMs, ourMs, tailShare;
        int64_t readAfter = 0;

        for (int i = 0; i < rounds; ++i)
        {
            // Each side starts with the other's data on the disk, not still being written out.
            ::sync();
            const auto c = curlRound (url, curlTarget.getFullPathName());
            ::sync();
            const auto alone = curlRound (url, "/dev/null");
            const auto m = managerRound (hub, task);

            if (c <= 0 || alone <= 0 || m.total <= 0)
            {
                std::fprintf (stderr, "round %d failed (curl %.0f ms, transfer alone %.0f ms, manager %.0f ms)\n", i + 1, c, alone, m.total);
                status = 1;
                break;
            }

            std::printf ("round %d: curl -o %.0f ms, curl -o /dev/null %.0f ms, manager %.0f ms (last byte in at %.0f ms, on disk at %.0f ms, ready at %.0f ms)\n",
                         i + 1,
                         c,
                         alone,
                         m.total,
                         m.transfer,
                         m.lastWrite,
                         m.total);
            curlMs.push_back (c);
            aloneMs.push_back (alone);
            ourMs.push_back (m.total);
            tailShare.push_back (m.tail / m.transfer);
            readAfter = std::max (readAfter, m.readAfterLastByte);
        }

        curlTarget.deleteFile();
        task.file.deleteFile();

        if (jobs > 0)
        {
            std::fprintf (stderr, "a job was started: the benchmark must end at \"ready\"\n");
            status = 1;
        }

        if (status == 0)
        {
            const auto mb = (double) size / 1.0e6;
            std::printf ("\nmedian of %d rounds, %.0f MB:\n", rounds, mb);
            std::printf ("  curl -o:  %.0f ms, %.0f MB/s\n", median (curlMs), mb / median (curlMs) * 1000.0);
            std::printf ("  manager:  %.0f ms, %.0f MB/s\n", median (ourMs), mb / median (ourMs) * 1000.0);
            std::printf ("  curl -o /dev/null (the transfer alone):  %.0f ms, %.0f MB/s\n", median (aloneMs), mb / median (aloneMs) * 1000.0);
            std::printf ("  throughput ratio (manager / curl -o): %.3f\n", median (curlMs) / median (ourMs));
            std::printf ("  throughput ratio (manager / the transfer alone): %.3f\n", median (aloneMs) / median (ourMs));
            std::printf ("  last byte to ready / transfer time: %.4f (%.2f %%)\n", median (tailShare), median (tailShare) * 100.0);
            std::printf ("  bytes read from files between the last byte and ready, at most: %lld\n", (long long) readAfter);
        }
    }

    return status;
}
