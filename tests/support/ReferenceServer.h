#pragma once

#include <cstdlib>
#include <iostream>
#include <juce_core/juce_core.h>
#include <unistd.h>

#if ! defined(VANDRELL_SOURCE_DIR) || ! defined(VANDRELL_BINARY_DIR)
#error "ReferenceServer.h needs VANDRELL_SOURCE_DIR and VANDRELL_BINARY_DIR (the test targets define them)"
#endif

namespace vandrell::test
{
/** The reference server behind nginx, for integration tests that run inside tools/mac-host.

    get() starts both (scripts/server start) on first use, with a fresh state folder (removed at
    exit unless VANDRELL_KEEP_SERVER_STATE=1) and the demo catalog (.cache/demo-catalog, or
    $VANDRELL_DEMO_CATALOG), and they are stopped at process exit; nothing is left listening. Port 443 of the
    host's loopback serves the site host "https://vandrell-audio.test" with the development CA's
    certificate: /api/hub/v1/ (the server), /files/ (the installers) and /pictures/. Port 8443
    serves the same with a certificate for another host name, 9443 with one from a CA that the
    trust store does not hold; both must end as "network" in the client.

    Every test process has the server to itself: ctest runs the integration tests one at a time
    (RESOURCE_LOCK reference_server), because there is one port 443.

    The server keeps accounts and sessions in memory: stop() and start() forget every session
    (each token then answers "invalid_session"). Its limits: a code lives 15 minutes; an address
    may ask for 5 codes in 10 minutes (the 6th answers 429 "rate_limited"); 5 wrong or expired
    codes in 15 minutes make every further sign-in of the address answer 429 "rate_limited".
    A new code replaces the one mailed before; a code signs in once. Accounts are made at the
    first sign-in; "staff@vandrell-audio.test" is a staff account (sees the "hidden" product
    "prism" and the unpublished releases, e.g. the manager's 1.0.1.0). A request that names a
    computer ("X-Hub-Machine" header, "machine" query parameter or body field) other than the
    one its session was issued to answers 401 "machine_mismatch".

    Demo catalog (platform "mac"): "aurora" (plug-in, 2.1.0; older 2.0.3), "tidewater" (plug-in,
    1.4.2; older 1.3.0), "loom" (app, 3.0.1; older 2.9.5), "ember" ("coming-soon", no release),
    "prism" ("hidden", staff only, 0.9.0 unpublished); the manager "vandrell-audio-manager"
    (1.0.0.4 for everybody, 1.0.1.0 for staff). The texts are in server/fixtures/catalog.json.

    Fault switches: setFault (resource, fault) until clearFaults(). resource is "code",
    "sign-in", "sign-out", "account", "catalog", "download", "files" (the installer transfer),
    or "*" (every resource without a fault of its own). A fault the server does not know for the
    resource makes it answer 500 "unknown_fault". Faults for every resource:
        "redirect"      302 with Location <resource>-moved and a JSON error body
        "server-error"  500 {"error": "", "message": "Internal server error"}
        "bad-gateway"   502 with an HTML page
        "unavailable"   503 with an empty body
        "json-array"    200 with the JSON array [{"products":[]}]
        "text"          200 text/plain "OK"
        "html"          200 with an HTML page
        "html-404"      404 with an HTML page
        "empty"         200 with an empty body
        "slow" or "slow:MS"  the usual answer after MS milliseconds (3000); for "files" the
                        transfer is spread over MS
        "cut-off"       announces the whole answer (Content-Length) and hangs up halfway
        "error:CODE"    the server's own error document for CODE, e.g. "error:rate_limited"
                        (429), "error:invalid_session" (401), "error:machine_mismatch" (401),
                        "error:invalid_credentials" (401), "error:invalid_request" (400); an
                        unknown CODE answers 400 with it
    "download" only (the answer is signed with the release key over whatever it offers, unless
    the fault is about the signature):
        "wrong-digest"   sha256 that is not the installer's
        "wrong-size"     size one byte more than the installer's
        "zero-size"      size 0
        "bad-signature"  a well-formed signature over other values
        "padded-signature"  the signature with "==" padding
        "no-signature"   signature ""
        "unknown-key"    signature_kid 2 (not a key the manager carries)
        "other-product"  the answer for another product (its code, release and file)
        "other-platform" "platform": "windows"
        "older-version"  the product's previous release (a real, transferable package)
        "upper-case-digest"  sha256 in upper case (the signature is over the lower-case text)
        "bare"           no "product" and no "platform" fields
        "bad-version"    version with a space ("2.1.0 beta")
        "http-url"       url "http://..."
        "userinfo-url"   url "https://customer@vandrell-audio.test/files/..."
        "no-host-url"    url "https:///files/..."
        "cdn-url"        url on "https://cdn.vandrell-audio.test/files/..." (served; another host of the site)
        "unknown-host-url"  url on "https://downloads.invalid/files/..." (does not resolve)
        "wrong-host-certificate"  url on port 8443 (certificate for another host name)
        "untrusted-certificate"   url on port 9443 (certificate from an untrusted CA)
        "bad-file-name"  name "../" + the installer's name
        "exe-file-name"  name ending in ".exe"
    "catalog" only: "without-hub", "without-links" (the document without that member).
    "files" only: "longer" (the installer followed by 65536 more bytes, all announced);
        "longer-unannounced" (chunked, no Content-Length: the installer, after 500 ms 65536
        more bytes, and the end 1500 ms later); "fast-then-slow:MS" (the first half of the
        installer at once, the rest spread over MS);
        "drop:N" (announces the whole installer, sends its first N bytes and hangs up);
        "stall:N" (announces the whole installer, sends its first N bytes over 5 s, then
        nothing on the open connection for 60 s, and hangs up). The server
    gives its files the ETag and Last-Modified nginx gives them, so a transfer it broke can be
    resumed from nginx; nginx's log records each request's "range" and "if_range".
    While "files" has a fault, download answers point at /fault-files/ (the server) instead of
    /files/ (nginx), so set it before the "download" request. "files" with "redirect" points at
    the real /files/ address.

    Error answers: {"error", "message", "reason"}; the message is in the request's "lang" ("en"
    or "pl"). Codes: "invalid_request" 400 (reason "body", "email", "machine", "product",
    "platform" or "installed"), "invalid_credentials" 401 (reason "wrong_code", "expired" or
    "no_code"), "invalid_session" 401 (reason "no_token" or "unknown_token"), "machine_mismatch"
    401, "rate_limited" 429 (reason "code_requests" or "sign_in_attempts"), "not_found" 404
    (reason "product", "release" or "file"), "method_not_allowed" 405.
*/
class ReferenceServer final
{
public:
    /** What port 443 shows. */
    enum class Certificate
    {
        site, ///< the site host's certificate from the trusted development CA
        wrongHost, ///< a certificate for another host name, from the same CA
        untrusted ///< the site host's certificate from a CA that nothing trusts
    };

    /** An answer fetched with call(). */
    struct Answer
    {
        int status = 0; ///< 0 when there was no answer
        juce::String body;
        juce::var json;
        juce::StringPairArray headers;
    };

    /** The one server of this test process, started on first use. */
    static ReferenceServer& get()
    {
        static ReferenceServer server;
        return server;
    }

    ~ReferenceServer()
    {
        stop();
        // VANDRELL_KEEP_SERVER_STATE=1 keeps the requests, mails and logs for a look afterwards.
        if (juce::SystemStats::getEnvironmentVariable ("VANDRELL_KEEP_SERVER_STATE", {}) != "1")
            state.deleteRecursively();
    }

    /** Starts nginx and the server (a no-op when they run); answers whether they answer. */
    bool start (Certificate certificate = Certificate::site)
    {
        if (running && certificate == shown)
            return true;
        stop();
        const char* names[] = { "site", "wrong-host", "untrusted" };
        running = script ({ "start", "--certificate", names[(int) certificate], "--owner-pid", juce::String ((int) getpid()) });
        shown = certificate;
        return running;
    }

    /** Stops both; the site's ports refuse connections until start(). */
    void stop()
    {
        if (running)
            script ({ "stop" });
        running = false;
    }

    bool isRunning() const { return running; }

    /** What scripts/server said when it last failed, for a test's failure message. */
    juce::String problem() const { return lastProblem; }

    /** "https://vandrell-audio.test" */
    juce::String siteUrl() const { return "https://" + siteHost; }

    /** "https://vandrell-audio.test/api/hub/v1", the manager's base address. */
    juce::String baseUrl() const { return siteUrl() + "/api/hub/v1"; }

    /** The site on port 8443, with a certificate for another host name. */
    juce::String wrongHostUrl() const { return siteUrl() + ":8443"; }

    /** The site on port 9443, with a certificate from an untrusted CA. */
    juce::String untrustedUrl() const { return siteUrl() + ":9443"; }

    /** The server's state folder (mail.jsonl, requests.jsonl, control.json, logs). */
    juce::File stateFolder() const { return state; }

    /** The catalog folder: catalog.json, files/ (installers) and pictures/. */
    juce::File fixtureFolder() const { return fixtures; }

    /** Switches a fault on for a resource (see the list above) until clearFaults(). */
    void setFault (const juce::String& resource, const juce::String& fault)
    {
        faults->setProperty (resource, fault);
        writeControl();
    }

    /** Switches every fault off. */
    void clearFaults()
    {
        faults = new juce::DynamicObject();
        writeControl();
    }

    /** Moves the server's clock on (codes expire, rate-limit windows pass); adds up. */
    void advanceClock (int seconds)
    {
        clockOffset += seconds;
        writeControl();
    }

    /** Every mail sent: objects {"time", "to", "code", "lang"}, oldest first. */
    juce::var mails() const { return readLines (state.getChildFile ("mail.jsonl")); }

    /** The code last mailed to an address (compared without case), or empty text. */
    juce::String lastCodeFor (const juce::String& email) const
    {
        juce::String code;
        const auto all = mails();
        for (const auto& mail : *all.getArray())
            if (mail["to"].toString().equalsIgnoreCase (email.trim()))
                code = mail["code"].toString();
        return code;
    }

    /** The requests the server received, oldest first, optionally of one resource ("catalog",
        "files", ...): objects {"time", "method", "path", "resource", "query" (as sent),
        "params" (decoded [name, value] pairs in order), "headers" ({name: value} as received
        through nginx), "body"}. Read headers with header(). */
    juce::var requests (const juce::String& resource = {}) const
    {
        const auto all = readLines (state.getChildFile ("requests.jsonl"));
        if (resource.isEmpty())
            return all;
        juce::Array<juce::var> some;
        for (const auto& request : *all.getArray())
            if (request["resource"].toString() == resource)
                some.add (request);
        return some;
    }

    /** Forgets the requests received so far. */
    void clearRequests() { state.getChildFile ("requests.jsonl").replaceWithText ({}); }

    /** What nginx served (its access log): objects {"time", "method", "uri", "host", "port",
        "status", "bytes", "range", "if_range"}, e.g. the /files/ and /pictures/ transfers. */
    juce::var siteRequests() const { return readLines (state.getChildFile ("nginx/access.jsonl")); }

    /** How many times nginx served a file of this name (an installer, a picture). */
    int timesServed (const juce::String& fileName) const
    {
        int count = 0;
        const auto requests = siteRequests();

        for (const auto& request : *requests.getArray())
            if (juce::URL::removeEscapeChars (request["uri"].toString()).endsWith ("/" + fileName))
                ++count;

        return count;
    }

    /** A recorded request's header (name compared without case), or empty text. */
    static juce::String header (const juce::var& request, const juce::String& name)
    {
        if (auto* headers = request["headers"].getDynamicObject())
            for (const auto& entry : headers->getProperties())
                if (entry.name.toString().equalsIgnoreCase (name))
                    return entry.value.toString();
        return {};
    }

    /** Whether a recorded request carried the header (name compared without case). */
    static bool hasHeader (const juce::var& request, const juce::String& name)
    {
        if (auto* headers = request["headers"].getDynamicObject())
            for (const auto& entry : headers->getProperties())
                if (entry.name.toString().equalsIgnoreCase (name))
                    return true;
        return false;
    }

    /** Sends one request to a resource as the manager would (its headers, no redirects followed).
        path is a resource ("catalog") or a full https address. */
    Answer call (const juce::String& method, const juce::String& path, const juce::String& body = {}, const juce::String& token = {}, const juce::String& query = {}) const
    {
        auto url = juce::URL ((path.startsWith ("https://") ? path : baseUrl() + "/" + path) + (query.isEmpty() ? "" : "?" + query));
        juce::String headers = "Accept: application/json\r\nX-Hub-Version: 1.0.0.4\r\n";
        if (method == "POST")
        {
            url = url.withPOSTData (body);
            headers << "Content-Type: application/json\r\n";
        }
        if (token.isNotEmpty())
            headers << "Authorization: Bearer " << token << "\r\n";

        Answer answer;
        auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                 .withExtraHeaders (headers)
                                                 .withConnectionTimeoutMs (20000)
                                                 .withNumRedirectsToFollow (0)
                                                 .withHttpRequestCmd (method)
                                                 .withStatusCode (&answer.status)
                                                 .withResponseHeaders (&answer.headers));
        if (stream != nullptr)
            answer.body = stream->readEntireStreamAsString();
        answer.json = juce::JSON::parse (answer.body);
        return answer;
    }

    /** Asks for a code and signs in with it; answers the session token, or empty text. */
    juce::String signIn (const juce::String& email, const juce::String& machine = "test-machine") const
    {
        const auto asked = call ("POST", "code", juce::JSON::toString (object ({ { "email", email }, { "lang", "en" } }), true));
        if (asked.status != 200)
            return {};
        const auto body = object ({ { "machine", machine },
                                    { "machine_name", "Test Mac" },
                                    { "os", "macOS 14.5" },
                                    { "email", email },
                                    { "code", lastCodeFor (email) },
                                    { "app_version", "1.0.0.4" },
                                    { "lang", "en" } });
        return call ("POST", "sign-in", juce::JSON::toString (body, true)).json["session"].toString();
    }

    /** A JSON object from ordered pairs. */
    static juce::var object (std::initializer_list<std::pair<juce::Identifier, juce::var>> pairs)
    {
        auto* o = new juce::DynamicObject();
        for (const auto& [name, value] : pairs)
            o->setProperty (name, value);
        return juce::var (o);
    }

private:
    ReferenceServer()
    {
        if (const auto* folder = std::getenv ("VANDRELL_DEMO_CATALOG"))
            fixtures = juce::File (folder);
        const auto cache = juce::File (VANDRELL_BINARY_DIR).getChildFile ("CMakeCache.txt").loadFileAsString();
        const auto host = cache.fromFirstOccurrenceOf ("VANDRELL_SITE_HOST:STRING=", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
        if (host.isNotEmpty())
            siteHost = host;
        state.createDirectory();
        if (! start())
            std::cerr << "ReferenceServer: " << lastProblem << std::endl;
    }

    ReferenceServer (const ReferenceServer&) = delete;
    ReferenceServer& operator= (const ReferenceServer&) = delete;

    bool script (juce::StringArray args)
    {
        args.insert (0, juce::File (VANDRELL_SOURCE_DIR).getChildFile ("scripts/server").getFullPathName());
        args.addArray ({ "--state", state.getFullPathName(), "--fixtures", fixtures.getFullPathName(), "--build", VANDRELL_BINARY_DIR });
        juce::ChildProcess process;
        if (! process.start (args, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            lastProblem = "cannot run scripts/server";
            return false;
        }
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        if (process.getExitCode() == 0)
            return true;
        lastProblem = output.trim();
        return false;
    }

    void writeControl()
    {
        const auto control = object ({ { "faults", juce::var (faults.get()) }, { "clock_offset", clockOffset } });
        // replaceWithText writes a temporary file and renames it, so the server never reads half of it.
        state.getChildFile ("control.json").replaceWithText (juce::JSON::toString (control), false, false, "\n");
    }

    static juce::var readLines (const juce::File& file)
    {
        juce::Array<juce::var> records;
        juce::StringArray lines;
        file.readLines (lines);
        for (const auto& line : lines)
            if (line.isNotEmpty())
                records.add (juce::JSON::parse (line));
        return records;
    }

    juce::String siteHost { "vandrell-audio.test" };
    juce::File fixtures { juce::File (VANDRELL_SOURCE_DIR).getChildFile (".cache/demo-catalog") };
    juce::File state { juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vandrell-reference-server-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), {}, false) };
    juce::DynamicObject::Ptr faults { new juce::DynamicObject() };
    juce::int64 clockOffset = 0;
    bool running = false;
    Certificate shown = Certificate::site;
    juce::String lastProblem;
};
} // namespace vandrell::test
