#pragma once

#include "hub/Hub.h"
#include "hub/PartialDownload.h"

#include <juce_core/juce_core.h>

#include <atomic>

namespace hub
{
/** One installer on its way to the disk: either the transfer of the release into the partial
    file, hashed while the bytes arrive so the file need not be read again, or the check of a
    complete installer that was already in the folder.

    The work runs on threads of its own. It reports to the Hub only through calls posted to
    the message thread, each delivered only while the Hub is alive and this download is still
    the product's current one (its tag), so a late report of a cancelled download never
    touches a new task of the same product. Destroying it stops the work at once and waits
    for its threads.
*/
struct Hub::Download final : private juce::Thread
{
    /** How a transfer ended; read by the Hub once the end has been reported. */
    enum class Outcome
    {
        running,
        complete, // every byte arrived with a good status
        couldNotStart, // no answer at all: no connection, or a certificate that is not trusted
        interrupted, // a bad status, a broken, stalled, too slow or stopped transfer
        tooLarge, // more bytes than the release has: stopped at once
        writeFailed, // the partial file could not be written
        notContinued // asked for the rest, the server did not answer with exactly it: start from zero
    };

    /** Starts the transfer of `url` into `partFile`; `expectedSize` bytes are all it may bring.
        With `resumeFrom` above 0 the first `resumeFrom` bytes of `partFile` are kept and only
        the rest is asked for, on condition that the file is still the one `validator` names.
        `record` (the release; its validator is filled in from the answer) is written beside
        the partial file as soon as a fresh answer arrives, so that a later attempt can resume. */
    Download (Hub& hub, const juce::String& product, const juce::String& url, const juce::File& partFile, int64_t expectedSize, const PartialDownload& record = {}, int64_t resumeFrom = 0);

    /** Starts the check of the complete file `file` against its size and SHA-256. */
    Download (Hub& hub, const juce::String& product, const juce::File& file, int64_t expectedSize, const juce::String& expectedSha256);

    /** Stops the transfer or the check and waits for its threads. */
    ~Download() override;

    /** The product this download belongs to. */
    const juce::String product;

    /** Unique for the run: what late reports are matched against. */
    const uint64_t tag;

    /** True for a transfer; false for the check of a complete file. */
    const bool isTransfer;

    /** A transfer's end, how many bytes it received and their SHA-256 (lower-case hexadecimal,
        empty unless complete); set before the end is reported. */
    Outcome outcome = Outcome::running;
    int64_t received = 0;
    juce::String sha256;

    /** The bytes kept from an earlier attempt, and the bytes this transfer fetched itself. */
    const int64_t resumeFrom;
    int64_t fetched = 0;

    /** True when the partial file this transfer leaves can be resumed later: its record, with
        a validator, is beside it. Set before the end is reported. */
    bool resumable = false;

    /** Progress is passed on at most this often. */
    static constexpr double progressIntervalMs = 120.0;

    /** How many bytes a second a resumed transfer reads back of the bytes it kept; 0 is as
        fast as the disk gives them. Tests stand in for a slow disk with it. */
    static inline std::atomic<int64_t> keptReadPace { 0 };

    /** How long a connection may take, and how long a transfer may stall, before it fails. */
    static constexpr int connectionTimeoutMs = 20000;
    static constexpr int stallTimeoutSeconds = 30;

private:
    struct Transfer;

    void run() override;
    void check();

    /** The transfer's progress: thinned, then posted. */
    void progress (int64_t downloaded, int64_t total);

    /** The end of the transfer: posted to the Hub. */
    void finished (bool success);

    /** Posts a call that reaches the Hub only while it is alive and this download is current. */
    void post (std::function<void (Hub&)> call);

    Hub& hub;
    std::shared_ptr<std::atomic<bool>> alive;
    double lastProgress = 0.0;

    const juce::String url;
    const juce::File file;
    const int64_t expectedSize;
    const juce::String expectedSha256;
    const PartialDownload record;

    std::unique_ptr<Transfer> transfer;

    /** Set when the download is destroyed: a check of a large file stops at its next read. */
    std::atomic<bool> stopCheck { false };

    JUCE_DECLARE_NON_COPYABLE (Download)
};
} // namespace hub
