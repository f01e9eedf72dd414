#include "hub/Api.h"

#include "config/Config.h"
#include "hub/HttpStream.h"
#include "platform/Security.h"

#include <juce_events/juce_events.h>

#include <string>

namespace hub
{
namespace
{
juce::String httpStatusText (int status)
{
    return "HTTP " + juce::String (status);
}
} // namespace

juce::var object (const std::vector<std::pair<juce::String, juce::var>>& pairs)
{
    auto* result = new juce::DynamicObject();
    for (const auto& [name, value] : pairs)
        result->setProperty (name, value);
    return juce::var (result);
}

//==============================================================================
Api::Api()
    : Api (defaultBaseUrl())
{
}

Api::Api (const juce::String& baseAddress)
    : base (baseAddress.trimCharactersAtEnd ("/"))
{
}

Api::~Api()
{
    shutDown();
}

juce::String Api::defaultBaseUrl()
{
    return "https://" + juce::String (config::siteHost) + "/api/hub/v1";
}

juce::String Api::baseUrl() const
{
    return base;
}

bool Api::isAllowedUrl (const juce::String& url)
{
    return security::isUrlAllowed (url, true);
}

juce::String Api::headerLines (bool isPost, const juce::String& token)
{
    juce::String lines;
    lines << "Accept: application/json\r\n"
          << "X-Hub-Version: " << config::version << "\r\n";
    if (isPost)
        lines << "Content-Type: application/json\r\n";
    // A line break in a token would add header lines of its own: such a token is not sent.
    if (token.isNotEmpty() && ! token.containsAnyOf ("\r\n"))
        lines << "Authorization: Bearer " << token << "\r\n";
    return lines;
}

ApiResult Api::classify (int status, const juce::MemoryBlock& body)
{
    ApiResult result;
    result.error = "network";

    if (status <= 0)
        return result;

    result.status = status;

    if (status >= 300 && status <= 399)
    {
        result.error = "redirect";
        result.message = httpStatusText (status);
        return result;
    }

    if (security::parseJson (security::textFromBytes (body.getData(), body.getSize()), result.json).failed())
        result.json = juce::var();

    // The framework counts arrays as objects too; only a real JSON object is an answer.
    if (result.json.getDynamicObject() == nullptr)
    {
        result.error = "bad_answer";
        result.message = httpStatusText (status);
        return result;
    }

    if (status >= 200 && status <= 299)
    {
        result.error.clear();
        return result;
    }

    result.error = result.json.getProperty ("error", {}).toString();
    if (result.error.isEmpty())
        result.error = "bad_answer";
    result.message = result.json.getProperty ("message", {}).toString();
    result.reason = result.json.getProperty ("reason", {}).toString();
    return result;
}

//==============================================================================
void Api::setSession (const juce::String& token)
{
    const juce::ScopedLock lock (sessionLock);
    sessionToken = token;
}

juce::String Api::session() const
{
    const juce::ScopedLock lock (sessionLock);
    return sessionToken;
}

void Api::setLimits (Limits newLimits)
{
    const juce::ScopedLock lock (sessionLock);
    answerLimits = newLimits;
}

Api::Limits Api::limits() const
{
    const juce::ScopedLock lock (sessionLock);
    return answerLimits;
}

ApiResult Api::get (const juce::String& path, const Query& parameters) const
{
    auto url = juce::URL (base + "/" + path);
    for (const auto& [name, value] : parameters)
        url = url.withParameter (name, value);
    return remember (path, send (url.toString (true), false, {}, session()));
}

ApiResult Api::post (const juce::String& path,
                     const juce::var& json,
                     const std::optional<juce::String>& token) const
{
    return remember (path, send (base + "/" + path, true, security::writeJson (json), token.has_value() ? *token : session()));
}

ApiResult Api::remember (const juce::String& resource, ApiResult result) const
{
    if (! result.succeeded())
    {
        const juce::ScopedLock lock (failuresLock);
        failures.push_back ({ juce::Time::getCurrentTime(), resource, result.status, result.error, result.message });
        if (failures.size() > failuresKept)
            failures.pop_front();
    }

    return result;
}

std::vector<Api::Failure> Api::recentFailures() const
{
    const juce::ScopedLock lock (failuresLock);
    return { failures.begin(), failures.end() };
}

ApiResult Api::send (const juce::String& url, bool isPost, const juce::String& body, const juce::String& token) const
{
    ApiResult result;
    result.error = "network";

    if (shuttingDown)
        return result;

    if (! isAllowedUrl (url))
    {
        result.error = "insecure";
        result.message = "The Hub talks to the server over HTTPS only.";
        return result;
    }

    // A stalled answer fails like a lost connection: less than 100 bytes a second for as
    // long as a connection attempt may take. Yet a trickle just above that must end too, and
    // so must an endless answer.
    const auto wanted = limits();
    HttpStream::Limits streamLimits;
    streamLimits.connectionTimeoutMs = connectionTimeoutMs;
    streamLimits.stallSeconds = connectionTimeoutMs / 1000;
    streamLimits.maxBytes = wanted.maximumBytes;
    streamLimits.totalMs = wanted.maximumMs;
    HttpStream stream (url, isPost, body, headerLines (isPost, token), streamLimits);

    {
        const juce::ScopedLock lock (streamsLock);
        // Checked under the lock: shutDown sets the flag before it cancels what is listed,
        // so a request either sees the flag here or is cancelled there.
        if (shuttingDown)
            return result;
        openStreams.add (&stream);
    }

    const auto answer = stream.perform();

    {
        const juce::ScopedLock lock (streamsLock);
        openStreams.removeFirstMatchingValue (&stream);
    }

    return classify (answer.status, answer.body);
}

//==============================================================================
void Api::run (Work work, Done done)
{
    auto job = [token = alive, work = std::move (work), done = std::move (done)]
    {
        if (! token->load())
            return;

        auto deliver = [token, done, result = work ? work() : ApiResult {}]
        {
            if (token->load() && done)
                done (result);
        };
        juce::MessageManager::callAsync (std::move (deliver));
    };
    pool.add (std::move (job));
}

void Api::shutDown()
{
    alive->store (false);
    shuttingDown = true;

    {
        const juce::ScopedLock lock (streamsLock);
        for (auto* stream : openStreams)
            stream->cancel();
    }

    pool.stop (shutDownTimeoutMs);
}
} // namespace hub
