#include "hub/Api.h"
#include "tests/support/MacHost.h"
#include "tests/support/Pump.h"
#include "tests/support/ReferenceServer.h"

#include <gtest/gtest.h>

#include <atomic>

using vandrell::test::MacHost;
using vandrell::test::pumpFor;
using vandrell::test::pumpUntil;
using vandrell::test::ReferenceServer;

namespace
{
/** The reference server with no faults and no recorded requests, inside the stand-in host. */
class ApiServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! MacHost::isInside())
            GTEST_SKIP() << "runs inside tools/mac-host only";
        ASSERT_TRUE (server.start()) << server.problem();
        server.clearFaults();
        server.clearRequests();
    }

    void TearDown() override
    {
        if (MacHost::isInside())
            server.clearFaults();
    }

    /** The status curl gets from an address with certificate checks off: proves that
        a port really serves, so a failure of the client is its own refusal. */
    static int statusIgnoringCertificate (const juce::String& url)
    {
        juce::ChildProcess curl;
        if (! curl.start (juce::StringArray { "curl", "-sk", "-o", "/dev/null", "-w", "%{http_code}", url }))
            return -1;
        const auto output = curl.readAllProcessOutput();
        curl.waitForProcessToFinish (20000);
        return output.getIntValue();
    }

    ReferenceServer& server = ReferenceServer::get();
};

TEST_F (ApiServerTest, EveryKindOfFailureIsClassified)
{
    hub::Api api (server.baseUrl());

    struct Case
    {
        const char* fault;
        int status;
        const char* error;
        const char* message;
    } cases[] = {
        { "redirect", 302, "redirect", "HTTP 302" },
        { "server-error", 500, "bad_answer", "Internal server error" },
        { "json-array", 200, "bad_answer", "HTTP 200" },
        { "text", 200, "bad_answer", "HTTP 200" },
        { "empty", 200, "bad_answer", "HTTP 200" },
        { "html-404", 404, "bad_answer", "HTTP 404" },
        { "bad-gateway", 502, "bad_answer", "HTTP 502" },
        { "unavailable", 503, "bad_answer", "HTTP 503" },
        { "cut-off", 0, "network", "" },
        { "error:rate_limited", 429, "rate_limited", nullptr },
        { "error:invalid_session", 401, "invalid_session", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fault);
        server.setFault ("catalog", c.fault);
        const auto result = api.get ("catalog", {});
        EXPECT_EQ (result.status, c.status);
        EXPECT_EQ (result.error, juce::String (c.error));
        if (c.message != nullptr)
            EXPECT_EQ (result.message, juce::String (c.message));
        else
            EXPECT_TRUE (result.message.isNotEmpty());
        EXPECT_FALSE (result.succeeded());
    }

    // The redirect's target was never asked for.
    EXPECT_EQ (server.requests ("catalog-moved").size(), 0);
    EXPECT_EQ (server.requests ("catalog").size(), (int) std::size (cases));

    server.clearFaults();
    const auto refused = api.get ("account", {});
    EXPECT_EQ (refused.status, 401);
    EXPECT_EQ (refused.error, "invalid_session");
    EXPECT_EQ (refused.reason, "no_token");
}

TEST_F (ApiServerTest, RefusedAddressesAndFailedConnectionsSendNothing)
{
    const auto insecure = hub::Api ("http://vandrell-audio.test/api/hub/v1").get ("account", {});
    EXPECT_EQ (insecure.status, 0);
    EXPECT_EQ (insecure.error, "insecure");
    EXPECT_EQ (insecure.message, "The Hub talks to the server over HTTPS only.");

    const auto closed = hub::Api ("https://vandrell-audio.test:9/api/hub/v1").get ("account", {});
    EXPECT_EQ (closed.status, 0);
    EXPECT_EQ (closed.error, "network");

    // Both ports serve the site, but neither certificate may be accepted.
    for (const auto& site : { server.wrongHostUrl(), server.untrustedUrl() })
    {
        SCOPED_TRACE (site);
        EXPECT_EQ (statusIgnoringCertificate (site + "/api/hub/v1/account"), 401);
        server.clearRequests();
        const auto result = hub::Api (site + "/api/hub/v1").post ("code", hub::object ({ { "email", "a@b.test" }, { "lang", "en" } }));
        EXPECT_EQ (result.status, 0);
        EXPECT_EQ (result.error, "network");
        EXPECT_EQ (server.requests().size(), 0);
    }

    EXPECT_EQ (server.requests().size(), 0);
    EXPECT_EQ (server.mails().size(), 0);
}

TEST_F (ApiServerTest, SendsTheManagersHeadersQueryAndBody)
{
    hub::Api api (server.baseUrl());

    const hub::Api::Query query { { "platform", "mac" }, { "lang", "en" }, { "installed[aurora]", "2.0.3" }, { "installed[loom]", "a b&c" } };
    EXPECT_EQ (api.get ("catalog", query).error, "invalid_session");

    const auto email = juce::String ("headers@vandrell-audio.test");
    const auto asked = api.post ("code", hub::object ({ { "email", email }, { "lang", "pl" } }));
    EXPECT_TRUE (asked.succeeded()) << asked.error;
    EXPECT_EQ (server.lastCodeFor (email).length(), 6);

    const auto catalog = server.requests ("catalog")[0];
    EXPECT_EQ (catalog["method"], juce::var ("GET"));
    EXPECT_EQ (juce::JSON::toString (catalog["params"], true),
               R"([["platform", "mac"], ["lang", "en"], ["installed[aurora]", "2.0.3"], ["installed[loom]", "a b&c"]])");
    EXPECT_EQ (ReferenceServer::header (catalog, "Accept"), "application/json");
    EXPECT_EQ (ReferenceServer::header (catalog, "X-Hub-Version"), "1.0.0.4");
    EXPECT_FALSE (ReferenceServer::hasHeader (catalog, "Content-Type"));
    EXPECT_FALSE (ReferenceServer::hasHeader (catalog, "Authorization"));

    const auto code = server.requests ("code")[0];
    EXPECT_EQ (code["method"], juce::var ("POST"));
    EXPECT_EQ (ReferenceServer::header (code, "Content-Type"), "application/json");
    EXPECT_EQ (ReferenceServer::header (code, "X-Hub-Version"), "1.0.0.4");
    EXPECT_FALSE (ReferenceServer::hasHeader (code, "Authorization"));
    EXPECT_EQ (code["body"].toString(), "{\"email\": \"headers@vandrell-audio.test\", \"lang\": \"pl\"}");

    // A session's token goes with every request; a request's own token replaces it.
    const auto token = server.signIn ("session@vandrell-audio.test");
    ASSERT_TRUE (token.isNotEmpty());
    api.setSession (token);
    server.clearRequests();
    const auto account = api.get ("account", {});
    EXPECT_TRUE (account.succeeded()) << account.error;
    EXPECT_EQ (account.json["account"]["email"], juce::var ("session@vandrell-audio.test"));

    api.setSession ({});
    EXPECT_TRUE (api.post ("sign-out", hub::object ({}), token).succeeded());
    EXPECT_EQ (api.post ("sign-out", hub::object ({}), juce::String()).error, "invalid_session");
    api.setSession ("vas_stale");
    EXPECT_EQ (api.post ("sign-out", hub::object ({}), token).error, "invalid_session");

    const auto sent = server.requests();
    ASSERT_EQ (sent.size(), 4);
    EXPECT_EQ (ReferenceServer::header (sent[0], "Authorization"), "Bearer " + token);
    EXPECT_EQ (ReferenceServer::header (sent[1], "Authorization"), "Bearer " + token);
    EXPECT_EQ (sent[1]["body"].toString(), "{}");
    EXPECT_FALSE (ReferenceServer::hasHeader (sent[2], "Authorization"));
    EXPECT_EQ (ReferenceServer::header (sent[3], "Authorization"), "Bearer " + token);
    EXPECT_EQ (api.session(), "vas_stale");
}

TEST_F (ApiServerTest, ThreeRequestsRunAtOnceAndTheFourthWaitsForAThread)
{
    hub::Api api (server.baseUrl());
    server.setFault ("catalog", "slow:1500");

    std::atomic<int> delivered { 0 };
    for (int i = 0; i < 4; ++i)
        api.run ([&api]
                 { return api.get ("catalog", {}); },
                 [&delivered] (const hub::ApiResult& result)
                 {
                     EXPECT_EQ (result.error, "invalid_session");
                     ++delivered;
                 });

    ASSERT_TRUE (pumpUntil ([&]
                            { return server.requests ("catalog").size() >= 3; },
                            1000));
    pumpFor (500);
    EXPECT_EQ (server.requests ("catalog").size(), 3);
    EXPECT_EQ (delivered, 0);

    EXPECT_TRUE (pumpUntil ([&]
                            { return delivered == 4; },
                            10000));
    EXPECT_EQ (server.requests ("catalog").size(), 4);
}

TEST_F (ApiServerTest, AnAnswerTooLargeOrTooLongIsANetworkFailure)
{
    // Without a session the answer is the server's short error document: any answer will do.
    hub::Api api (server.baseUrl());
    const auto whole = api.get ("catalog", {});
    ASSERT_EQ (whole.status, 401) << whole.error;
    const auto size = (int64_t) juce::JSON::toString (whole.json, true).getNumBytesAsUTF8();

    // The answer on the wire is at least as long as its compact form.
    api.setLimits ({ size / 2, 60000 });
    const auto large = api.get ("catalog", {});
    EXPECT_EQ (large.status, 0);
    EXPECT_EQ (large.error, "network");

    // Slow, yet each byte well within the stall limit: only the total time ends it.
    api.setLimits ({ 64 * size, 1000 });
    server.setFault ("catalog", "slow:6000");
    const auto slow = api.get ("catalog", {});
    EXPECT_EQ (slow.status, 0);
    EXPECT_EQ (slow.error, "network");

    server.clearFaults();
    EXPECT_EQ (api.get ("catalog", {}).status, 401);
}

TEST_F (ApiServerTest, ShutDownCancelsASlowAnswerAndDeliversNothing)
{
    hub::Api api (server.baseUrl());
    server.setFault ("catalog", "slow:10000");

    std::atomic<bool> delivered { false };
    api.run ([&api]
             { return api.get ("catalog", {}); },
             [&delivered] (const hub::ApiResult&)
             { delivered = true; });
    ASSERT_TRUE (pumpUntil ([&]
                            { return server.requests ("catalog").size() == 1; },
                            5000));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    api.shutDown();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);

    pumpFor (300);
    EXPECT_FALSE (delivered);
}
} // namespace
