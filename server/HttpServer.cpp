#include "HttpServer.h"

#include "Accounts.h"
#include "Api.h"
#include "Catalog.h"
#include "Control.h"
#include "Crypto.h"
#include "Journal.h"
#include "config/Config.h"

#include <condition_variable>
#include <ctime>
#include <httplib.h>
#include <mutex>

namespace vandrell::server
{
namespace
{
constexpr int defaultSlowMs = 3000;
constexpr juce::int64 extraBytes = 65536; // what a "longer" transfer sends beyond the installer
constexpr int stallPaceMs = 5000; // a "stall" transfer's bytes come over this time,
constexpr int stallHoldMs = 60000; // then nothing for this long before it hangs up

std::vector<std::pair<juce::String, juce::String>> queryOf (const std::string& target)
{
    std::vector<std::pair<juce::String, juce::String>> params;
    const auto query = juce::String (target).fromFirstOccurrenceOf ("?", false, false);
    for (const auto& pair : juce::StringArray::fromTokens (query, "&", {}))
        if (pair.isNotEmpty())
            params.emplace_back (juce::URL::removeEscapeChars (pair.upToFirstOccurrenceOf ("=", false, false)),
                                 juce::URL::removeEscapeChars (pair.fromFirstOccurrenceOf ("=", false, false)));
    return params;
}

void write (const Answer& answer, httplib::Response& res)
{
    res.status = answer.status;
    for (const auto& [name, value] : answer.headers)
        res.set_header (name.toStdString(), value.toStdString());
    res.set_content (answer.body.toStdString(), answer.contentType.toStdString());
}
} // namespace

struct HttpServer::Impl
{
    explicit Impl (const Options& o)
        : options (o)
        , catalog (o.fixtures, hub::config::siteHost)
        , signer (o.key)
        , requestLog (o.state.getChildFile ("requests.jsonl"))
        , mailSink (o.state.getChildFile ("mail.jsonl"))
        , accounts (catalog.accounts(), mailSink, hub::config::sessionTokenPrefix, options.state.getChildFile ("sessions.json"))
        , api (catalog, accounts, signer, hub::config::releaseKeys[0].id)
    {
        const auto ours = signer.publicKey();
        if (ours.getSize() != 32 || memcmp (ours.getData(), hub::config::releaseKeys[0].publicKey, 32) != 0)
            std::cerr << "reference server: warning: " << o.key.getFullPathName() << " is not the key this build trusts" << std::endl;

        // Every path and method comes to route(), which records the request before anything else.
        const auto handler = [this] (const httplib::Request& req, httplib::Response& res)
        { route (req, res); };
        server.Get (".*", handler);
        server.Post (".*", handler);
        server.Put (".*", handler);
        server.Patch (".*", handler);
        server.Delete (".*", handler);
        server.Options (".*", handler);
    }

    /** Waits, unless the server stops first; answers whether it is still running. */
    bool pause (int ms)
    {
        std::unique_lock guard (stopLock);
        return ! stopped.wait_for (guard, std::chrono::milliseconds (ms), [this]
                                   { return stopping; });
    }

    void record (const httplib::Request& req, const juce::String& resource)
    {
        auto* headers = new juce::DynamicObject();
        for (const auto& [name, value] : req.headers)
        {
            // cpp-httplib files the peer's addresses among the headers; they were never sent.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
                continue;
            const juce::Identifier id { juce::String (name) };
            const auto earlier = headers->getProperty (id).toString();
            headers->setProperty (id, earlier.isEmpty() ? juce::String (value) : earlier + ", " + juce::String (value));
        }

        juce::Array<juce::var> params;
        for (const auto& [name, value] : queryOf (req.target))
            params.add (juce::Array<juce::var> { name, value });

        requestLog.append (object ({ { "time", juce::Time::currentTimeMillis() },
                                     { "method", juce::String (req.method) },
                                     { "path", juce::String (req.path) },
                                     { "resource", resource },
                                     { "query", juce::String (req.target).fromFirstOccurrenceOf ("?", false, false) },
                                     { "params", params },
                                     { "headers", juce::var (headers) },
                                     { "body", juce::String::fromUTF8 (req.body.data(), (int) req.body.size()) } }));
    }

    void route (const httplib::Request& req, httplib::Response& res)
    {
        const juce::String path (req.path);
        if (path == "/_health")
            return write (Answer::json (200, object ({ { "ok", true } })), res);

        const auto isApi = path.startsWith (Api::prefix);
        const auto isFile = path.startsWith ("/fault-files/");
        const auto resource = isApi ? path.substring ((int) strlen (Api::prefix)) : isFile ? juce::String ("files")
                                                                                           : juce::String();
        record (req, resource);

        ApiRequest request;
        request.method = req.method;
        request.resource = resource;
        request.bodyText = juce::String::fromUTF8 (req.body.data(), (int) req.body.size());
        request.params = queryOf (req.target);
        request.machineHeader = req.get_header_value ("X-Hub-Machine");
        const juce::String authorization (req.get_header_value ("Authorization"));
        if (authorization.startsWithIgnoreCase ("Bearer "))
            request.bearer = authorization.substring (7).trim();
        const auto lang = request.lang();

        const auto control = Control::read (options.state.getChildFile ("control.json"));
        if (control.problem.isNotEmpty())
            return write (Answer::error ("bad_control", lang, {}, control.problem), res);

        if (! isApi && ! isFile)
            return write (Answer::error ("not_found", lang), res);

        const auto fault = control.faultFor (resource);
        if (fault.isSet() && ! isKnownFault (resource, fault))
            return write (Answer::error ("unknown_fault", lang, {}, fault.text()), res);

        if (isFile)
            return serveFile (path.fromFirstOccurrenceOf ("/fault-files/", false, false), fault, res);

        if (fault.is ("slow") && ! pause (fault.parameter.isEmpty() ? defaultSlowMs : fault.parameter.getIntValue()))
            return;
        if (const auto replaced = Api::replacement (fault, lang, catalog.siteUrl() + Api::prefix + resource + "-moved"))
            return write (*replaced, res);

        const auto answer = api.handle (request, control);
        if (! fault.is ("cut-off"))
            return write (answer, res);

        // Announce the whole answer, send half of it, and hang up.
        auto body = std::make_shared<std::string> (answer.body.toStdString());
        res.status = answer.status;
        res.set_content_provider (body->size(), answer.contentType.toRawUTF8(), [body] (size_t, size_t, httplib::DataSink& sink)
                                  {
            sink.write (body->data(), body->size() / 2);
            return false; });
    }

    void serveFile (const juce::String& escapedName, const Fault& fault, httplib::Response& res)
    {
        const auto name = juce::URL::removeEscapeChars (escapedName);
        const auto file = catalog.installer (name);
        if (file == juce::File() || ! file.existsAsFile())
            return write (Answer::error ("not_found", "en", "file"), res);

        if (const auto replaced = Api::replacement (fault, "en", catalog.siteUrl() + "/files/" + escapedName))
            return write (*replaced, res);

        const auto size = file.getSize();
        const auto length = fault.is ("longer") ? size + extraBytes : size;
        const auto stalls = fault.is ("stall");
        const auto dropAt = fault.is ("drop") || stalls ? std::min (length, fault.parameter.getLargeIntValue()) : length;
        const auto cutAt = fault.is ("cut-off") ? size / 2 : dropAt;
        static constexpr juce::int64 chunk = 64 * 1024;
        const auto chunks = std::max<juce::int64> (1, (size + chunk - 1) / chunk);
        const auto slowMs = fault.parameter.isEmpty() ? defaultSlowMs : fault.parameter.getIntValue();
        // "fast-then-slow" sends the first half at once and spreads the rest over its time;
        // "stall" spreads its bytes over stallPaceMs, so that a speed can be measured.
        const auto slowFrom = fault.is ("fast-then-slow") ? size / 2 : 0;
        const auto slowChunks = std::max<juce::int64> (1, (size - slowFrom + chunk - 1) / chunk);
        const auto stallChunks = std::max<juce::int64> (1, (dropAt + chunk - 1) / chunk);
        const auto delayMs = fault.is ("slow")             ? int (slowMs / chunks)
                             : fault.is ("fast-then-slow") ? int (slowMs / slowChunks)
                             : stalls                      ? int (stallPaceMs / stallChunks)
                                                           : 0;

        auto in = std::make_shared<juce::FileInputStream> (file);
        if (! in->openedOk())
            return write (Answer::error ("not_found", "en", "file"), res);

        // The validators nginx gives the same file, so a transfer broken here can be resumed there.
        const auto modified = (std::time_t) (file.getLastModificationTime().toMilliseconds() / 1000);
        char date[64] = {};
        std::tm parts {};
        gmtime_r (&modified, &parts);
        std::strftime (date, sizeof (date), "%a, %d %b %Y %H:%M:%S GMT", &parts);
        res.set_header ("Last-Modified", date);
        res.set_header ("ETag", juce::String::formatted ("\"%llx-%llx\"", (unsigned long long) modified, (unsigned long long) size).toStdString());

        res.status = 200;

        if (fault.is ("longer-unannounced"))
            return serveUnannounced (in, size, res);

        res.set_content_provider ((size_t) length, "application/octet-stream", [this, in, size, cutAt, delayMs, slowFrom, stalls] (size_t offset, size_t, httplib::DataSink& sink)
                                  {
            // A stalled transfer keeps its connection open with nothing more on it.
            if ((juce::int64) offset >= cutAt && stalls)
                pause (stallHoldMs);
            if ((juce::int64) offset >= cutAt)
                return false;
            char buffer[chunk];
            auto count = (juce::int64) chunk;
            if ((juce::int64) offset < size)
            {
                in->setPosition ((juce::int64) offset);
                count = in->read (buffer, (int) std::min<juce::int64> (chunk, size - (juce::int64) offset));
                if (count <= 0)
                    return false;
            }
            else
            {
                memset (buffer, 0, sizeof (buffer));
            }
            count = std::min (count, cutAt - (juce::int64) offset);
            if (! sink.write (buffer, (size_t) count))
                return false;
            return delayMs <= 0 || (juce::int64) offset < slowFrom || pause (delayMs); });
    }

    /** The installer without a length announced, in chunks: its bytes, a pause, extraBytes
        more, and another pause before the end, so a client that takes more than the release
        has holds the extra bytes for a while. */
    void serveUnannounced (std::shared_ptr<juce::FileInputStream> in, juce::int64 size, httplib::Response& res)
    {
        res.set_chunked_content_provider ("application/octet-stream", [this, in, size] (size_t offset, httplib::DataSink& sink)
                                          {
            static constexpr juce::int64 chunk = 64 * 1024;
            char buffer[chunk];
            if ((juce::int64) offset < size)
            {
                in->setPosition ((juce::int64) offset);
                const auto count = in->read (buffer, (int) std::min<juce::int64> (chunk, size - (juce::int64) offset));
                return count > 0 && sink.write (buffer, (size_t) count);
            }
            if ((juce::int64) offset < size + extraBytes)
            {
                memset (buffer, 0, sizeof (buffer));
                const auto count = std::min<juce::int64> (chunk, size + extraBytes - (juce::int64) offset);
                return pause (500) && sink.write (buffer, (size_t) count);
            }
            if (! pause (1500))
                return false;
            sink.done();
            return true; });
    }

    Options options;
    Catalog catalog;
    ReleaseSigner signer;
    Journal requestLog;
    Journal mailSink;
    Accounts accounts;
    Api api;
    httplib::Server server;

    std::mutex stopLock;
    std::condition_variable stopped;
    bool stopping = false;
};

HttpServer::HttpServer (const Options& options)
    : impl (std::make_unique<Impl> (options)) {}

HttpServer::~HttpServer() = default;

int HttpServer::bind()
{
    auto& server = impl->server;
    const auto host = impl->options.host.toStdString();
    if (impl->options.port == 0)
        return server.bind_to_any_port (host);
    return server.bind_to_port (host, impl->options.port) ? impl->options.port : -1;
}

void HttpServer::run()
{
    impl->server.listen_after_bind();
}

void HttpServer::stop()
{
    {
        const std::scoped_lock guard (impl->stopLock);
        impl->stopping = true;
    }
    impl->stopped.notify_all();
    impl->server.stop();
}
} // namespace vandrell::server
