// The reference server's fault switches, as a client sees them through nginx.
#include "config/Config.h"
#include "platform/ReleaseCheck.h"
#include "tests/support/ReferenceServer.h"

#include <functional>
#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

namespace
{
using vandrell::test::ReferenceServer;

ReferenceServer& server()
{
    return ReferenceServer::get();
}

struct Transfer
{
    int status = 0;
    juce::MemoryBlock bytes;
    juce::int64 announced = -1;
    double ms = 0;
};

Transfer fetch (const juce::String& url)
{
    Transfer t;
    juce::StringPairArray headers;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto stream = juce::URL (url).createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                         .withConnectionTimeoutMs (20000)
                                                         .withNumRedirectsToFollow (0)
                                                         .withStatusCode (&t.status)
                                                         .withResponseHeaders (&headers));
    if (stream != nullptr)
        stream->readIntoMemoryBlock (t.bytes);
    t.ms = juce::Time::getMillisecondCounterHiRes() - started;
    if (headers.containsKey ("Content-Length"))
        t.announced = headers["Content-Length"].getLargeIntValue();
    return t;
}

juce::var download (const juce::String& token, const juce::String& product = "aurora")
{
    const auto body = juce::JSON::toString (ReferenceServer::object ({ { "product", product }, { "platform", "mac" } }), true);
    return server().call ("POST", "download", body, token).json;
}

bool signatureHolds (const juce::var& d, const juce::String& product, const juce::String& platform)
{
    return hub::security::verifyReleaseSignature (hub::config::releaseKeys, hub::config::releaseKeyCount, { product, platform, d["version"].toString(), d["sha256"].toString(), (juce::int64) d["size"], d["signature"].toString(), (int) d["signature_kid"] });
}

juce::String sha256 (const juce::MemoryBlock& bytes)
{
    return juce::SHA256 (bytes).toHexString();
}

class ServerFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server().isRunning()) << server().problem();
        server().clearFaults();
        token = server().signIn ("faults@example.test");
        ASSERT_TRUE (token.isNotEmpty());
        honest = download (token);
        ASSERT_TRUE (signatureHolds (honest, "aurora", "mac"));
    }

    void TearDown() override { server().clearFaults(); }

    juce::String token;
    juce::var honest;
};
} // namespace

TEST_F (ServerFaults, answersOfEveryResourceCanBeReplaced)
{
    const struct
    {
        const char* resource;
        const char* fault;
        int status;
        std::function<void (const ReferenceServer::Answer&)> check;
    } cases[] = {
        { "catalog", "redirect", 302, [] (auto& a)
          { EXPECT_EQ (a.headers["Location"], server().baseUrl() + "/catalog-moved");
                                                     EXPECT_EQ (a.json["error"].toString(), "moved"); } },
        { "account", "server-error", 500, [] (auto& a)
          { EXPECT_EQ (a.json["error"].toString(), "");
                                                         EXPECT_EQ (a.json["message"].toString(), "Internal server error"); } },
        { "catalog", "bad-gateway", 502, [] (auto& a)
          { EXPECT_TRUE (a.body.startsWith ("<html>")); } },
        { "download", "unavailable", 503, [] (auto& a)
          { EXPECT_TRUE (a.body.isEmpty()); } },
        { "catalog", "json-array", 200, [] (auto& a)
          { EXPECT_TRUE (a.json.isArray()); } },
        { "account", "text", 200, [] (auto& a)
          { EXPECT_EQ (a.body, "OK"); } },
        { "catalog", "html", 200, [] (auto& a)
          { EXPECT_TRUE (a.body.contains ("<html>")); } },
        { "catalog", "html-404", 404, [] (auto& a)
          { EXPECT_TRUE (a.body.contains ("404 Not Found")); } },
        { "download", "empty", 200, [] (auto& a)
          { EXPECT_TRUE (a.body.isEmpty()); } },
        { "catalog", "error:rate_limited", 429, [] (auto& a)
          { EXPECT_EQ (a.json["error"].toString(), "rate_limited"); } },
        { "*", "error:machine_mismatch", 401, [] (auto& a)
          { EXPECT_EQ (a.json["error"].toString(), "machine_mismatch"); } },
        { "catalog", "cut-off", 200, [] (auto& a)
          { // How much of the start gets through before the cut depends on the proxy's timing.
                                                    EXPECT_LT (a.body.length(), a.headers["Content-Length"].getIntValue());
                                                    EXPECT_TRUE (a.body.isEmpty() || a.body.startsWith ("{\"products\"")); } },
        { "catalog", "no-such-fault", 500, [] (auto& a)
          { EXPECT_EQ (a.json["error"].toString(), "unknown_fault"); } },
        { "account", "wrong-digest", 500, [] (auto& a)
          { EXPECT_EQ (a.json["error"].toString(), "unknown_fault"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.resource) + " " + c.fault);
        server().clearFaults();
        server().setFault (c.resource, c.fault);
        const auto target = juce::String (c.resource) == "*" ? "account" : c.resource;
        const auto answer = juce::String (target) == "download"
                                ? server().call ("POST", "download", "{\"product\":\"aurora\",\"platform\":\"mac\"}", token)
                                : server().call ("GET", target, {}, token, "platform=mac&lang=en");
        EXPECT_EQ (answer.status, c.status) << answer.body;
        c.check (answer);
    }

    // A slow answer is the usual answer, later; the other resources are not slowed.
    server().clearFaults();
    server().setFault ("catalog", "slow:1200");
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto slow = server().call ("GET", "catalog", {}, token, "platform=mac&lang=en");
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 1200.0);
    EXPECT_EQ (slow.status, 200);
    EXPECT_TRUE (slow.json["products"].isArray());
    EXPECT_EQ (server().call ("GET", "account", {}, token).status, 200);

    server().setFault ("catalog", "without-hub");
    const auto bare = server().call ("GET", "catalog", {}, token, "platform=mac&lang=en").json;
    EXPECT_FALSE (bare.hasProperty ("hub"));
    EXPECT_TRUE (bare.hasProperty ("links"));
}

TEST_F (ServerFaults, downloadAnswersCanLieInEveryWayTheManagerChecks)
{
    const auto url = honest["url"].toString();
    const auto name = honest["name"].toString();
    const auto path = url.fromFirstOccurrenceOf (server().siteUrl(), false, false);
    const struct
    {
        const char* fault;
        std::function<void (const juce::var&)> check;
    } cases[] = {
        { "wrong-digest", [&] (auto& d)
          { EXPECT_NE (d["sha256"], honest["sha256"]); EXPECT_TRUE (signatureHolds (d, "aurora", "mac")); } },
        { "wrong-size", [&] (auto& d)
          { EXPECT_EQ ((juce::int64) d["size"], (juce::int64) honest["size"] + 1); EXPECT_TRUE (signatureHolds (d, "aurora", "mac")); } },
        { "zero-size", [&] (auto& d)
          { EXPECT_EQ ((int) d["size"], 0); EXPECT_TRUE (signatureHolds (d, "aurora", "mac")); } },
        { "bad-signature", [&] (auto& d)
          { juce::MemoryBlock raw;
                                           EXPECT_TRUE (hub::security::decodeBase64Url (d["signature"].toString(), raw));
                                           EXPECT_EQ (raw.getSize(), 64u);
                                           EXPECT_FALSE (signatureHolds (d, "aurora", "mac")); } },
        { "padded-signature", [&] (auto& d)
          { EXPECT_EQ (d["signature"].toString(), honest["signature"].toString() + "=="); } },
        { "no-signature", [&] (auto& d)
          { EXPECT_EQ (d["signature"].toString(), ""); } },
        { "unknown-key", [&] (auto& d)
          { EXPECT_EQ ((int) d["signature_kid"], hub::config::releaseKeys[0].id + 1); } },
        { "other-product", [&] (auto& d)
          { EXPECT_EQ (d["product"].toString(), "tidewater"); EXPECT_TRUE (signatureHolds (d, "tidewater", "mac")); } },
        { "other-platform", [&] (auto& d)
          { EXPECT_EQ (d["platform"].toString(), "windows"); EXPECT_TRUE (signatureHolds (d, "aurora", "windows")); } },
        { "older-version", [&] (auto& d)
          { EXPECT_EQ (d["version"].toString(), "2.0.3"); EXPECT_TRUE (signatureHolds (d, "aurora", "mac"));
                                           EXPECT_EQ (sha256 (fetch (d["url"].toString()).bytes), d["sha256"].toString()); } },
        { "upper-case-digest", [&] (auto& d)
          { EXPECT_EQ (d["sha256"].toString(), honest["sha256"].toString().toUpperCase()); EXPECT_TRUE (signatureHolds (d, "aurora", "mac")); } },
        { "bare", [&] (auto& d)
          { EXPECT_FALSE (d.hasProperty ("product")); EXPECT_FALSE (d.hasProperty ("platform")); EXPECT_TRUE (signatureHolds (d, "aurora", "mac")); } },
        { "bad-version", [&] (auto& d)
          { EXPECT_EQ (d["version"].toString(), "2.1.0 beta"); } },
        { "http-url", [&] (auto& d)
          { EXPECT_EQ (d["url"].toString(), "http://" + url.substring (8)); } },
        { "userinfo-url", [&] (auto& d)
          { EXPECT_EQ (d["url"].toString(), "https://customer@" + url.substring (8)); } },
        { "no-host-url", [&] (auto& d)
          { EXPECT_EQ (d["url"].toString(), "https://" + path); } },
        { "cdn-url", [&] (auto& d)
          { EXPECT_EQ (d["url"].toString(), "https://cdn." + juce::String (hub::config::siteHost) + path);
                                     EXPECT_EQ (sha256 (fetch (d["url"].toString()).bytes), honest["sha256"].toString()); } },
        { "unknown-host-url", [&] (auto& d)
          { EXPECT_EQ (d["url"].toString(), "https://downloads.invalid" + path); EXPECT_EQ (fetch (d["url"].toString()).status, 0); } },
        { "wrong-host-certificate", [&] (auto& d)
          { EXPECT_EQ (d["url"].toString(), server().wrongHostUrl() + path); EXPECT_EQ (fetch (d["url"].toString()).status, 0); } },
        { "untrusted-certificate", [&] (auto& d)
          { EXPECT_EQ (d["url"].toString(), server().untrustedUrl() + path); EXPECT_EQ (fetch (d["url"].toString()).status, 0); } },
        { "bad-file-name", [&] (auto& d)
          { EXPECT_EQ (d["name"].toString(), "../" + name); } },
        { "exe-file-name", [&] (auto& d)
          { EXPECT_EQ (d["name"].toString(), "Aurora 2.1.0.exe"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fault);
        server().setFault ("download", c.fault);
        c.check (download (token));
    }
}

TEST_F (ServerFaults, installerTransfersCanBeSlowCutOffOrLonger)
{
    const auto size = (juce::int64) honest["size"];
    const auto whole = fetch (honest["url"].toString());
    ASSERT_EQ ((juce::int64) whole.bytes.getSize(), size);
    ASSERT_EQ (sha256 (whole.bytes), honest["sha256"].toString());

    const auto faulty = [this] (const char* fault)
    {
        server().setFault ("files", fault);
        const auto d = download (token);
        EXPECT_TRUE (d["url"].toString().startsWith (server().siteUrl() + "/fault-files/")) << d["url"].toString();
        EXPECT_TRUE (signatureHolds (d, "aurora", "mac"));
        return fetch (d["url"].toString());
    };

    const auto slow = faulty ("slow:1500");
    EXPECT_EQ (slow.bytes, whole.bytes);
    EXPECT_GE (slow.ms, 1500.0);

    const auto cut = faulty ("cut-off");
    EXPECT_EQ (cut.announced, size);
    EXPECT_LT ((juce::int64) cut.bytes.getSize(), size);

    const auto longer = faulty ("longer");
    EXPECT_EQ (longer.announced, size + 65536);
    EXPECT_EQ ((juce::int64) longer.bytes.getSize(), size + 65536);
    EXPECT_EQ (memcmp (longer.bytes.getData(), whole.bytes.getData(), (size_t) size), 0);

    const auto unannounced = faulty ("longer-unannounced");
    EXPECT_EQ (unannounced.announced, -1);
    EXPECT_EQ ((juce::int64) unannounced.bytes.getSize(), size + 65536);
    EXPECT_EQ (memcmp (unannounced.bytes.getData(), whole.bytes.getData(), (size_t) size), 0);
    EXPECT_GE (unannounced.ms, 2000.0);

    const auto fastThenSlow = faulty ("fast-then-slow:1500");
    EXPECT_EQ (fastThenSlow.bytes, whole.bytes);
    EXPECT_GE (fastThenSlow.ms, 1400.0);

    EXPECT_EQ (faulty ("html-404").status, 404);
    EXPECT_EQ (faulty ("server-error").status, 500);
    EXPECT_EQ (server().requests ("files").size(), 7);

    // Without a fault the server's transfer is the plain installer again.
    server().clearFaults();
    EXPECT_EQ (fetch (server().siteUrl() + "/fault-files/" + juce::URL::addEscapeChars (honest["name"].toString(), false)).bytes, whole.bytes);
    EXPECT_EQ (fetch (server().siteUrl() + "/fault-files/..%2Fcatalog.json").status, 404);
}
