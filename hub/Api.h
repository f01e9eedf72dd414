#pragma once

#include "platform/WorkQueue.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace hub
{
class HttpStream;

/** The outcome of one server call.

    A call succeeded exactly when `status` is 2xx and `error` is empty; every other outcome
    (no connection, refused address, redirect, server error, malformed answer) carries an
    error code that hub::Hub::describe turns into the user's message.
*/
struct ApiResult
{
    /** The HTTP status of the answer; 0 when there was no answer. */
    int32_t status = 0;

    /** The parsed answer body; void when there was none or it was not JSON. */
    juce::var json;

    /** Empty on success; "network", "insecure", "redirect", "bad_answer" or the server's code. */
    juce::String error;

    /** Human-readable detail: the server's "message", "HTTP " + status, or the client's own text. */
    juce::String message;

    /** The server's "reason" on an error answer. */
    juce::String reason;

    /** True for a 2xx answer whose body was a JSON object. */
    bool succeeded() const noexcept { return status >= 200 && status <= 299 && error.isEmpty(); }
};

/** Builds a JSON object from (name, value) pairs, keeping their order. */
juce::var object (const std::vector<std::pair<juce::String, juce::var>>& pairs);

/** The manager's client for the maker's HTTPS JSON API.

    Requests run on a small pool of its own, so that the message thread never waits for the
    network; `run` hands each result back on the message thread. Every request carries the
    manager's version and, while there is a session, its bearer token. Redirects are never
    followed and only HTTPS addresses are contacted.

    The transfers use libcurl's multi interface directly rather than the framework's web
    stream: its cancel cannot wake a thread that waits for the network, so shutting down
    would hang for up to the connection time-out.
*/
class Api final
{
public:
    /** The number of requests that may be in flight at once. */
    static constexpr int poolSize = 3;

    /** How long a connection attempt may take before the request fails as "network". */
    static constexpr int connectionTimeoutMs = 20000;

    /** How long shutDown waits for running requests to end. */
    static constexpr int shutDownTimeoutMs = 10000;

    /** How large and how long one answer may be; beyond either the request fails as
        "network", so a server that sends without end can neither fill the memory nor hold a
        thread of the pool for ever. The largest catalog a maker could have is a few
        megabytes, and a sound answer takes seconds. */
    struct Limits
    {
        int64_t maximumBytes = 32 * 1024 * 1024;
        int maximumMs = 120000;
    };

    /** Work run on the pool: normally a lambda calling get or post. */
    using Work = std::function<ApiResult()>;

    /** Receives a result on the message thread. */
    using Done = std::function<void (const ApiResult&)>;

    /** A client for the build's own server. */
    Api();

    /** A client for another base address (tests point it at other servers). */
    explicit Api (const juce::String& baseAddress);

    /** Shuts the client down (see shutDown) and releases the pool. */
    ~Api();

    /** "https://" + the site host + "/api/hub/v1": the address of the build's server. */
    static juce::String defaultBaseUrl();

    /** The base address every resource path is appended to, without a trailing "/". */
    juce::String baseUrl() const;

    /** True for an address the client may contact: HTTPS with a host. */
    static bool isAllowedUrl (const juce::String& url);

    /** The header lines of a request, each ended by CR LF, in the order the server expects.
        The Authorization line appears only for a non-empty token.
    */
    static juce::String headerLines (bool isPost, const juce::String& token);

    /** Turns an answer (its status and body bytes as received) into a result: `status` 0
        means there was no answer at all.
    */
    static ApiResult classify (int status, const juce::MemoryBlock& body);

    /** Sets the session token used by the following requests; callable from any thread. */
    void setSession (const juce::String& token);

    /** The current session token, or empty; callable from any thread. */
    juce::String session() const;

    /** Replaces the answer limits for the following requests; callable from any thread. */
    void setLimits (Limits newLimits);

    /** The answer limits requests are sent with. */
    Limits limits() const;

    /** Query parameters, names and values, in the order they are sent. */
    using Query = std::vector<std::pair<juce::String, juce::String>>;

    /** Sends a GET for a resource with query parameters in the given order. Blocks. */
    ApiResult get (const juce::String& path, const Query& parameters = {}) const;

    /** Sends a POST for a resource with a one-line JSON body. Blocks.

        With a token, the request carries that token instead of the session's (an empty one
        sends none), so a request can outlive a session that has since been cleared.
    */
    ApiResult post (const juce::String& path,
                    const juce::var& json,
                    const std::optional<juce::String>& token = std::nullopt) const;

    /** Runs work on the pool and hands its result to done on the message thread.

        Returns at once. Once the client is shut down, neither a queued work nor any done
        runs any more.
    */
    void run (Work work, Done done);

    /** One failed call, kept for the support report. */
    struct Failure
    {
        juce::Time time;
        /** The resource asked for ("catalog", "sign-in", ...), without its parameters. */
        juce::String resource;
        int32_t status = 0;
        juce::String error;
        juce::String message;
    };

    /** How many failed calls are kept, the newest last. */
    static constexpr size_t failuresKept = 20;

    /** The last failed calls, oldest first; callable from any thread. */
    std::vector<Failure> recentFailures() const;

    /** Stops the client: no further result is delivered, queued work is dropped, requests
        in progress are cancelled, and running work is waited for (at most 10 seconds).
    */
    void shutDown();

private:
    ApiResult send (const juce::String& url, bool isPost, const juce::String& body, const juce::String& token) const;
    ApiResult remember (const juce::String& resource, ApiResult result) const;

    const juce::String base;

    mutable juce::CriticalSection sessionLock;
    juce::String sessionToken;
    Limits answerLimits;
    platform::WorkQueue pool { "Hub requests", poolSize };
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    mutable juce::CriticalSection streamsLock;
    mutable juce::Array<HttpStream*> openStreams;
    std::atomic<bool> shuttingDown { false };
    mutable juce::CriticalSection failuresLock;
    mutable std::deque<Failure> failures;

    JUCE_DECLARE_NON_COPYABLE (Api)
};
} // namespace hub
