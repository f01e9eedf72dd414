#include "hub/Download.h"

#include "hub/Config.h"
#include "platform/Digest.h"

#include <curl/curl.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace hub
{
namespace
{
std::atomic<uint64_t> lastTag { 0 };

// The network hands the bytes over in blocks of this size, and runs at most this far ahead
// of the writer before it waits.
constexpr size_t blockSize = 1 << 20;
constexpr size_t maxQueuedBytes = 8 << 20;

void initialiseCurl()
{
    static const auto status = curl_global_init (CURL_GLOBAL_DEFAULT);
    juce::ignoreUnused (status);
}
} // namespace

/** The state of one transfer shared by the network thread, the writer thread and whoever
    stops it. The network thread receives and counts the bytes; the writer hashes them and
    writes them to the partial file, so neither waits for the other's work. */
struct Hub::Download::Transfer
{
    Transfer()
        : multi (curl_multi_init()) {}

    ~Transfer()
    {
        if (multi != nullptr)
            curl_multi_cleanup (multi);
    }

    /** Makes both threads give up at once; callable from any thread. */
    void stop()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            stopping = true;
        }

        changed.notify_all();

        if (multi != nullptr)
            curl_multi_wakeup (multi);
    }

    /** Hands the bytes gathered so far to the writer, waiting while it is far behind. */
    void handOver()
    {
        std::unique_lock<std::mutex> guard (lock);
        changed.wait (guard, [this]
                      { return queuedBytes < maxQueuedBytes || stopping || writeFailed; });
        queuedBytes += filling.size();
        blocks.push_back (std::move (filling));
        filling = {};
        filling.reserve (blockSize + CURL_MAX_WRITE_SIZE);
        guard.unlock();
        changed.notify_all();
    }

    static size_t received (char* data, size_t size, size_t count, void* user)
    {
        auto& t = *static_cast<Transfer*> (user);
        const auto length = size * count;

        if (t.stopping || t.writeFailed)
            return 0;

        if (t.status == 0)
        {
            long code = 0;
            curl_off_t announced = -1;
            curl_easy_getinfo (t.easy, CURLINFO_RESPONSE_CODE, &code);
            curl_easy_getinfo (t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            t.status = code;
            t.total = announced;
        }

        // An error page is not the installer.
        if (t.status != 200)
            return 0;

        // Stop at the announced size: a hostile server must not fill the disk.
        if (t.count + static_cast<int64_t> (length) > t.expected)
        {
            t.tooLarge = true;
            return 0;
        }

        t.filling.insert (t.filling.end(), data, data + length);
        t.count += static_cast<int64_t> (length);

        if (t.filling.size() >= blockSize)
            t.handOver();

        t.owner->progress (t.count, t.total);
        return length;
    }

    CURLM* const multi;
    CURL* easy = nullptr;
    Download* owner = nullptr;
    int64_t expected = 0;
    TransferFloor floor;

    /** True once a whole window brought fewer bytes than the floor asks; network thread only. */
    bool belowFloor()
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (windowStart == 0.0)
            windowStart = now;

        if (now - windowStart < floor.windowMs)
            return false;

        const auto wanted = (double) floor.bytesPerSecond * floor.windowMs / 1000.0;
        if ((double) (count - windowCount) < wanted)
            return true;

        windowStart = now;
        windowCount = count;
        return false;
    }

    double windowStart = 0.0;
    int64_t windowCount = 0;
    bool tooSlow = false;

    // Written by the network thread only.
    long status = 0;
    int64_t total = -1;
    int64_t count = 0;
    std::vector<char> filling;

    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::vector<char>> blocks;
    size_t queuedBytes = 0;
    bool inputDone = false;
    std::atomic<bool> stopping { false };
    std::atomic<bool> writeFailed { false };
    std::atomic<bool> tooLarge { false };
};

Hub::Download::Download (Hub& owner, const juce::String& code, const juce::String& address, const juce::File& partFile, int64_t size)
    : juce::Thread ("Hub download"), product (code), tag (++lastTag), isTransfer (true), hub (owner), alive (owner.alive), url (address), file (partFile), expectedSize (size)
{
    initialiseCurl();
    transfer = std::make_unique<Transfer>();
    transfer->owner = this;
    transfer->expected = size;
    transfer->floor = owner.transferFloor;
    startThread();
}

Hub::Download::Download (Hub& owner, const juce::String& code, const juce::File& installer, int64_t size, const juce::String& digest)
    : juce::Thread ("Hub download check"), product (code), tag (++lastTag), isTransfer (false), hub (owner), alive (owner.alive), file (installer), expectedSize (size), expectedSha256 (digest)
{
    startThread();
}

Hub::Download::~Download()
{
    signalThreadShouldExit();
    stopCheck = true;

    if (transfer != nullptr)
        transfer->stop();

    waitForThreadToExit (-1);
}

void Hub::Download::run()
{
    if (! isTransfer)
        return check();

    auto& t = *transfer;

    // A new file, never truncated or flushed: either makes the file system write the whole
    // installer out to the disk (the framework's flush syncs), holding it back for a second
    // and buying nothing, since a lost file is simply downloaded again. Unbuffered, as the
    // blocks are large and every failed write then shows in write()'s answer.
    file.deleteFile();
    auto out = std::make_unique<juce::FileOutputStream> (file, 0);

    if (t.multi == nullptr)
    {
        outcome = Outcome::couldNotStart;
        return finished (false);
    }

    if (out->failedToOpen() || out->getPosition() != 0)
    {
        outcome = Outcome::writeFailed;
        return finished (false);
    }

    platform::Sha256 digest;

    std::thread writer (
        [&t, stream = out.get(), &digest]
        {
            for (;;)
            {
                std::unique_lock<std::mutex> guard (t.lock);
                t.changed.wait (guard, [&t]
                                { return ! t.blocks.empty() || t.inputDone || t.stopping; });

                if (t.stopping || t.blocks.empty())
                    return;

                auto block = std::move (t.blocks.front());
                t.blocks.pop_front();
                t.queuedBytes -= block.size();
                guard.unlock();
                t.changed.notify_all();

                digest.update (block.data(), block.size());

                if (! stream->write (block.data(), block.size()))
                {
                    t.writeFailed = true;
                    t.changed.notify_all();
                    return;
                }
            }
        });

    t.easy = curl_easy_init();
    t.filling.reserve (blockSize + CURL_MAX_WRITE_SIZE);
    CURLcode result = CURLE_FAILED_INIT;

    if (t.easy != nullptr)
    {
        const auto address = url.toStdString();
        const auto userAgent = std::string ("VandrellAudioManager/") + config::version;
        curl_easy_setopt (t.easy, CURLOPT_URL, address.c_str());
        curl_easy_setopt (t.easy, CURLOPT_USERAGENT, userAgent.c_str());
        curl_easy_setopt (t.easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (t.easy, CURLOPT_WRITEFUNCTION, &Transfer::received);
        curl_easy_setopt (t.easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt (t.easy, CURLOPT_BUFFERSIZE, 512L * 1024L);
        curl_easy_setopt (t.easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (connectionTimeoutMs));
        curl_easy_setopt (t.easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt (t.easy, CURLOPT_LOW_SPEED_TIME, static_cast<long> (stallTimeoutSeconds));
        curl_easy_setopt (t.easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t> (expectedSize));

        // A download may be moved elsewhere, but never off HTTPS.
        curl_easy_setopt (t.easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt (t.easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt (t.easy, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt (t.easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");

        curl_multi_add_handle (t.multi, t.easy);
        int running = 1;

        while (! t.stopping)
        {
            if (curl_multi_perform (t.multi, &running) != CURLM_OK || running == 0)
                break;

            if (t.belowFloor())
            {
                t.tooSlow = true;
                break;
            }

            curl_multi_poll (t.multi, nullptr, 0, 1000, nullptr);
        }

        int left = 0;

        while (auto* message = curl_multi_info_read (t.multi, &left))
            if (message->msg == CURLMSG_DONE && message->easy_handle == t.easy)
                result = message->data.result;

        long code = 0;
        curl_easy_getinfo (t.easy, CURLINFO_RESPONSE_CODE, &code);
        t.status = code;

        curl_multi_remove_handle (t.multi, t.easy);
        curl_easy_cleanup (t.easy);
        t.easy = nullptr;
    }

    if (! t.filling.empty() && ! t.stopping)
        t.handOver();

    {
        const std::lock_guard<std::mutex> guard (t.lock);
        t.inputDone = true;
    }

    t.changed.notify_all();
    writer.join();

    // A stopped download reports nothing: whoever stopped it has already moved on.
    if (t.stopping || threadShouldExit())
        return;

    const auto writeOk = ! t.writeFailed && out->getStatus().wasOk();
    out.reset();
    received = t.count;

    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        outcome = Outcome::tooLarge;
    else if (! writeOk)
        outcome = Outcome::writeFailed;
    else if (t.tooSlow)
        outcome = Outcome::interrupted;
    else if (result == CURLE_OK && t.status == 200 && (t.total < 0 || t.count == t.total))
        outcome = Outcome::complete;
    else if (t.status == 0 && t.count == 0)
        outcome = Outcome::couldNotStart;
    else
        outcome = Outcome::interrupted;

    if (outcome == Outcome::complete)
        sha256 = digest.finishHex();

    finished (outcome == Outcome::complete);
}

void Hub::Download::check()
{
    auto ok = file.existsAsFile() && file.getSize() == expectedSize;

    if (ok)
    {
        const auto digest = platform::sha256OfFile (file, stopCheck);
        ok = digest.ok() && digest.sha256 == expectedSha256;
    }

    if (threadShouldExit())
        return;

    post (
        [code = product, ok] (Hub& h)
        {
            h.downloads.erase (code);
            h.verified (code, ok);
        });
}

void Hub::Download::progress (int64_t downloaded, int64_t total)
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    if (now - lastProgress < progressIntervalMs)
        return;

    lastProgress = now;
    post ([code = product, downloaded, total] (Hub& h)
          { h.downloadProgress (code, downloaded, total); });
}

void Hub::Download::finished (bool success)
{
    post ([code = product, success] (Hub& h)
          { h.downloadFinished (code, success); });
}

void Hub::Download::post (std::function<void (Hub&)> call)
{
    juce::MessageManager::callAsync (
        [target = &hub, token = alive, code = product, expected = tag, call = std::move (call)]
        {
            if (! token->load())
                return;

            const auto it = target->downloads.find (code);

            if (it != target->downloads.end() && it->second != nullptr && it->second->tag == expected)
                call (*target);
        });
}
} // namespace hub
