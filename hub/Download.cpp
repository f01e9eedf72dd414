#include "hub/Download.h"

#include "config/Config.h"
#include "platform/Digest.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace hub
{
namespace
{
std::atomic<uint64_t> lastTag { 0 };

// The network fills blocks of this size in a ring of this many; it runs at most the whole
// ring ahead of the slower of the hasher and the writer before it waits. The ring is made
// once per transfer and reused, so no block is allocated (and faulted in) again.
constexpr size_t blockSize = 1 << 20;
constexpr size_t ringBlocks = 8;

void initialiseCurl()
{
    static const auto status = curl_global_init (CURL_GLOBAL_DEFAULT);
    juce::ignoreUnused (status);
}

/** True for an answer that says only that the server cannot answer now (overloaded, rate
    limited, timed out): nothing about the file, so the bytes kept for it stay. */
bool saysNothingOfTheFile (long status)
{
    return status >= 500 || status == 429 || status == 408;
}

/** True for "bytes FROM-LAST/SIZE" naming exactly the rest of a file of `size` bytes from `from` on. */
bool continuesAt (const juce::String& contentRange, int64_t from, int64_t size)
{
    const auto text = contentRange.trim();

    if (! text.startsWith ("bytes "))
        return false;

    const auto range = text.substring (6).trim();
    const auto first = range.upToFirstOccurrenceOf ("-", false, false);
    const auto last = range.fromFirstOccurrenceOf ("-", false, false).upToFirstOccurrenceOf ("/", false, false);
    const auto whole = range.fromFirstOccurrenceOf ("/", false, false);
    const auto number = [] (const juce::String& digits)
    { return digits.isNotEmpty() && digits.length() <= 18 && digits.containsOnly ("0123456789") ? digits.getLargeIntValue() : int64_t (-1); };

    return number (first) == from && number (last) == size - 1 && number (whole) == size;
}

juce::String headerOf (CURL* easy, const char* name)
{
    struct curl_header* header = nullptr;

    if (curl_easy_header (easy, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || header == nullptr || header->value == nullptr)
        return {};

    return juce::String::fromUTF8 (header->value).trim();
}
} // namespace

/** The state of one transfer shared by the network thread, the hasher, the writer and
    whoever stops it. The network thread receives, counts and copies the bytes into the ring;
    the hasher and the writer each take every block in order, side by side, so the transfer
    waits for the slowest of the three, not for hashing and writing one after the other. */
struct Hub::Download::Transfer
{
    Transfer()
        : multi (curl_multi_init()), ring (ringBlocks * blockSize) {}

    ~Transfer()
    {
        if (multi != nullptr)
            curl_multi_cleanup (multi);
    }

    /** Makes every thread give up at once; callable from any thread. */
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

    /** The transfer can no longer end complete: a hasher reading the disk need not go on. */
    void abandon()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            abandoned = true;
        }

        changed.notify_all();
    }

    /** The writer could not write: the network stops taking bytes. */
    void failWrite()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            writeFailed = true;
        }

        changed.notify_all();
    }

    /** The bytes kept from an earlier attempt could not be read back: nothing is continued. */
    void failPrefix()
    {
        notContinued = true;
        failWrite();
    }

    /** Checks the first answer's status and headers (network thread): a fresh transfer takes
        only a 200 and records the server's validator beside the partial file; a resumed one
        takes only a 206 that carries exactly the rest of the file. */
    bool firstAnswer()
    {
        long code = 0;
        curl_off_t announced = -1;
        curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &code);
        curl_easy_getinfo (easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        status = code;

        if (offset > 0)
        {
            if (saysNothingOfTheFile (code))
                return false;

            if (code != 206 || ! continuesAt (headerOf (easy, "Content-Range"), offset, expected))
            {
                notContinued = true;
                return false;
            }

            total = expected;
            return true;
        }

        // An error page is not the installer.
        if (code != 200)
            return false;

        total = announced;

        if (record.product.isNotEmpty())
        {
            record.etag = headerOf (easy, "ETag");
            record.lastModified = headerOf (easy, "Last-Modified");
            resumable = record.validator().isNotEmpty() && record.write (partFile);

            if (! resumable)
                PartialDownload::recordFileOf (partFile).deleteFile();
        }

        return true;
    }

    /** Waits until the block the network fills next is free: the writer, and the hasher once
        it takes its bytes from the ring, are done with what it held. False when the transfer
        is to stop instead. */
    bool awaitFreeBlock()
    {
        std::unique_lock<std::mutex> guard (lock);
        changed.wait (guard, [this]
                      { return produced - (hashFromRing ? std::min (hashed, written) : written) < ringBlocks || stopping || writeFailed; });
        return ! stopping && ! writeFailed;
    }

    /** Passes the block being filled to the hasher and the writer. */
    void handOver()
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            sizes[produced % ringBlocks] = filling;
            ++produced;
        }

        changed.notify_all();
        filling = 0;
    }

    /** No more blocks are coming: hands over the one being filled. Network thread only. */
    void endInput()
    {
        if (filling > 0 && ! stopping)
            handOver();

        {
            const std::lock_guard<std::mutex> guard (lock);
            inputDone = true;
        }

        changed.notify_all();
    }

    /** The loop of the hasher or the writer: takes each block in order until the input ends
        or the transfer stops; `work` answers false to give up. `done` is its own count of
        blocks, `bytes` of their bytes. */
    template <typename Work>
    void consume (uint64_t& done, int64_t& bytes, Work&& work)
    {
        for (;;)
        {
            std::unique_lock<std::mutex> guard (lock);
            changed.wait (guard, [&]
                          { return done < produced || inputDone || stopping; });

            if (stopping || done == produced)
                return;

            const auto slot = done % ringBlocks;
            const auto size = sizes[slot];
            guard.unlock();

            // The network does not touch this block until both have counted it done.
            if (! work (ring.get() + slot * blockSize, size))
                return;

            guard.lock();
            ++done;
            bytes += (int64_t) size;
            guard.unlock();
            changed.notify_all();
        }
    }

    /** The hasher of a resumed transfer. The kept bytes are hashed again from the disk, never
        taken on trust, and that may take minutes for a large file on a slow disk: meanwhile
        the network goes on, bound only by the writer, as a server closes a connection that is
        not read for long. So the hasher reads the file itself, the kept bytes and then what
        the writer has put after them, until it has caught up with the writer; from there on
        it takes the blocks from the ring, which still holds every block not yet written. */
    void hashFromDisk (const juce::File& file, platform::Sha256& digest)
    {
        juce::FileInputStream in (file);

        if (! in.openedOk())
            return failPrefix();

        juce::HeapBlock<char> buffer (blockSize);
        const auto began = juce::Time::getMillisecondCounterHiRes();
        int64_t at = 0;

        for (;;)
        {
            int64_t until = offset;

            if (at >= offset)
            {
                const std::lock_guard<std::mutex> guard (lock);

                if (at == offset + writtenBytes)
                {
                    hashed = written;
                    hashedBytes = writtenBytes;
                    hashFromRing = true;
                    break;
                }

                until = offset + writtenBytes;
            }

            while (at < until)
            {
                if (stopping || abandoned)
                    return;

                const auto wanted = (int) std::min<int64_t> ((int64_t) blockSize, until - at);

                if (in.read (buffer.get(), wanted) != wanted)
                    return at < offset ? failPrefix() : failWrite();

                digest.update (buffer.get(), (size_t) wanted);
                at += wanted;

                if (at <= offset && keptReadPace > 0)
                {
                    const auto due = began + 1000.0 * (double) at / (double) keptReadPace;
                    std::unique_lock<std::mutex> guard (lock);
                    changed.wait_for (guard, std::chrono::microseconds ((int64_t) std::max (0.0, (due - juce::Time::getMillisecondCounterHiRes()) * 1000.0)), [this]
                                      { return stopping || abandoned; });
                }
            }
        }

        // The network does not wait for the hasher until now: it may wait for a ring it fills.
        changed.notify_all();
        consume (hashed, hashedBytes, [&digest] (const char* data, size_t size)
                 {
                     digest.update (data, size);
                     return true; });
    }

    static size_t received (char* data, size_t size, size_t count, void* user)
    {
        auto& t = *static_cast<Transfer*> (user);
        const auto length = size * count;

        if (t.stopping || t.writeFailed)
            return 0;

        if (t.status == 0)
            t.accepted = t.firstAnswer();

        if (! t.accepted)
            return 0;

        // Stop at the announced size: a hostile server must not fill the disk.
        if (t.count + static_cast<int64_t> (length) > t.expected)
        {
            t.tooLarge = true;
            return 0;
        }

        for (size_t taken = 0; taken < length;)
        {
            if (t.filling == 0 && ! t.awaitFreeBlock())
                return 0;

            const auto piece = std::min (length - taken, blockSize - t.filling);
            std::memcpy (t.ring.get() + (t.produced % ringBlocks) * blockSize + t.filling, data + taken, piece);
            t.filling += piece;
            taken += piece;

            if (t.filling == blockSize)
                t.handOver();
        }

        t.count += static_cast<int64_t> (length);
        t.owner->progress (t.count, t.total);
        return length;
    }

    CURLM* const multi;
    CURL* easy = nullptr;
    Download* owner = nullptr;
    int64_t expected = 0;
    TransferFloor floor;

    // Set before the transfer starts: the bytes already on disk and the record to keep.
    int64_t offset = 0;
    int64_t keptReadPace = 0;
    juce::File partFile;
    PartialDownload record;

    // Network thread only, until the end is read.
    bool accepted = false;
    bool resumable = false;
    std::atomic<bool> notContinued { false };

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
    size_t filling = 0; // bytes in the block being filled

    juce::HeapBlock<char> ring;

    // Under the lock; `produced` is written by the network thread only, so it may read it
    // without the lock.
    std::mutex lock;
    std::condition_variable changed;
    std::array<size_t, ringBlocks> sizes {};
    uint64_t produced = 0;
    uint64_t hashed = 0;
    uint64_t written = 0;
    int64_t hashedBytes = 0;
    int64_t writtenBytes = 0;
    bool hashFromRing = true; // false while a resumed transfer's hasher reads the disk
    bool inputDone = false;
    std::atomic<bool> stopping { false };
    std::atomic<bool> abandoned { false };
    std::atomic<bool> writeFailed { false };
    std::atomic<bool> tooLarge { false };
};

Hub::Download::Download (Hub& owner, const juce::String& code, const juce::String& address, const juce::File& partFile, int64_t size, const PartialDownload& release, int64_t from)
    : juce::Thread ("Hub download"), product (code), tag (++lastTag), isTransfer (true), resumeFrom (from), hub (owner), alive (owner.alive), url (address), file (partFile), expectedSize (size), record (release)
{
    initialiseCurl();
    transfer = std::make_unique<Transfer>();
    transfer->owner = this;
    transfer->expected = size;
    transfer->floor = owner.transferFloor;
    transfer->offset = from;
    transfer->keptReadPace = keptReadPace;
    transfer->hashFromRing = from == 0;
    transfer->count = from;
    transfer->partFile = partFile;
    transfer->record = release;
    transfer->resumable = from > 0;
    startThread();
}

Hub::Download::Download (Hub& owner, const juce::String& code, const juce::File& installer, int64_t size, const juce::String& digest)
    : juce::Thread ("Hub download check"), product (code), tag (++lastTag), isTransfer (false), resumeFrom (0), hub (owner), alive (owner.alive), file (installer), expectedSize (size), expectedSha256 (digest)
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
    // blocks are large and every failed write then shows in write()'s answer. A resumed
    // transfer appends to the bytes it keeps.
    if (resumeFrom == 0)
        file.deleteFile();

    auto out = std::make_unique<juce::FileOutputStream> (file, 0);

    if (t.multi == nullptr || t.ring == nullptr)
    {
        outcome = Outcome::couldNotStart;
        return finished (false);
    }

    if (out->failedToOpen() || out->getPosition() != resumeFrom)
    {
        outcome = Outcome::writeFailed;
        return finished (false);
    }

    platform::Sha256 digest;

    std::thread hasher ([&t, &digest, part = file, length = resumeFrom]
                        {
                            if (length > 0)
                                return t.hashFromDisk (part, digest);

                            t.consume (t.hashed, t.hashedBytes, [&digest] (const char* data, size_t size)
                                       {
                                           digest.update (data, size);
                                           return true;
                                       }); });

    std::thread writer ([&t, stream = out.get()]
                        { t.consume (t.written, t.writtenBytes, [&t, stream] (const char* data, size_t size)
                                     {
                                         if (stream->write (data, size))
                                             return true;

                                         t.failWrite();
                                         return false; }); });

    t.easy = curl_easy_init();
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
        curl_easy_setopt (t.easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t> (expectedSize - resumeFrom));

        // The rest only, and only while the file is still the one the kept bytes came from:
        // a server whose file changed answers the whole new file, which is not continued.
        const auto range = std::to_string (resumeFrom) + "-";
        const auto ifRange = ("If-Range: " + record.validator()).toStdString();
        curl_slist* headers = nullptr;

        if (resumeFrom > 0)
        {
            curl_easy_setopt (t.easy, CURLOPT_RANGE, range.c_str());
            headers = curl_slist_append (headers, ifRange.c_str());
            curl_easy_setopt (t.easy, CURLOPT_HTTPHEADER, headers);
        }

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

            // Also when nothing arrived: a transfer that stalls must not keep its last speed.
            if (t.accepted)
                progress (t.count, t.total);
        }

        int left = 0;

        while (auto* message = curl_multi_info_read (t.multi, &left))
            if (message->msg == CURLMSG_DONE && message->easy_handle == t.easy)
                result = message->data.result;

        if (result != CURLE_OK || t.tooSlow || ! t.accepted)
            t.abandon();

        // The last bytes go to the hasher and the writer before the connection is closed.
        t.endInput();

        long code = 0;
        curl_easy_getinfo (t.easy, CURLINFO_RESPONSE_CODE, &code);
        t.status = code;

        // An answer to the range without a body never reached the check of the first bytes.
        if (resumeFrom > 0 && code != 0 && ! t.accepted && ! saysNothingOfTheFile (code))
            t.notContinued = true;

        curl_multi_remove_handle (t.multi, t.easy);
        curl_easy_cleanup (t.easy);
        curl_slist_free_all (headers);
        t.easy = nullptr;
    }

    t.endInput();
    hasher.join();
    writer.join();

    // A stopped download reports nothing: whoever stopped it has already moved on.
    if (t.stopping || threadShouldExit())
        return;

    const auto writeOk = ! t.writeFailed && out->getStatus().wasOk();
    out.reset();
    received = t.count;
    fetched = t.count - resumeFrom;
    resumable = t.resumable && ! t.notContinued;

    // The whole file answered to a range announces more than the rest: not continued, not too large.
    if (t.notContinued)
        outcome = Outcome::notContinued;
    else if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        outcome = Outcome::tooLarge;
    else if (! writeOk)
        outcome = Outcome::writeFailed;
    else if (t.tooSlow)
        outcome = Outcome::interrupted;
    else if (result == CURLE_OK && t.accepted && (t.total < 0 || t.count == t.total))
        outcome = Outcome::complete;
    else if (t.status == 0 && t.count == resumeFrom)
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
