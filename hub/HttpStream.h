#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <string>

namespace hub
{
/** One HTTPS request on libcurl's multi interface, read whole on the calling thread.

    The framework's web stream cannot be woken while it waits for the network, so a request
    that must stop at once (at shutdown, or when its owner goes away) uses this instead:
    cancel() from any thread makes perform() return at once. Only HTTPS is spoken, the peer's
    certificate and name are checked, and redirects are never followed.
*/
class HttpStream final
{
public:
    /** How long a request may take to connect, how long it may stall, and how much it may bring. */
    struct Limits
    {
        int connectionTimeoutMs = 20000;
        /** Less than 100 bytes a second for this long fails like a lost connection. */
        int stallSeconds = 20;
        /** An answer body longer than this is no answer; 0 for no limit. */
        int64_t maxBytes = 0;
        /** A request still running after this long is no answer, however steadily its bytes
            come; 0 for no limit. */
        int totalMs = 0;
    };

    /** What came back: status 0 means no complete answer (no connection, a break, a time-out,
        a cancel, or a body over the limit). */
    struct Answer
    {
        int status = 0;
        juce::MemoryBlock body;
        /** True when the body went past Limits::maxBytes; status is then 0. */
        bool tooLarge = false;
    };

    /** A GET (or a POST of bodyToSend) of url with the given header lines (CR LF separated). */
    HttpStream (const juce::String& url, bool isPost, const juce::String& bodyToSend, const juce::String& headerText, Limits limits);

    ~HttpStream();

    /** Stops the transfer from any thread; a wait in perform() returns at once. */
    void cancel();

    /** Sends the request and reads the whole answer on the calling thread. */
    Answer perform();

private:
    bool configure (bool isPost);
    static size_t write (char* data, size_t size, size_t count, void* user);

    const std::string address;
    const std::string body;
    const Limits limits;
    // libcurl's handles, kept opaque so that users of this header need not see curl's.
    void* headers = nullptr;
    void* multi = nullptr;
    void* easy = nullptr;
    bool ready = false;
    std::atomic<bool> cancelled { false };
    bool tooLarge = false;
    juce::MemoryBlock received;

    JUCE_DECLARE_NON_COPYABLE (HttpStream)
};
} // namespace hub
