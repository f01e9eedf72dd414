#include "config/Config.h"
#include "hub/Api.h"
#include "tests/support/Pump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

using vandrell::test::pumpFor;
using vandrell::test::pumpUntil;

namespace
{
hub::ApiResult classify (int status, const char* body)
{
    return hub::Api::classify (status, juce::MemoryBlock (body, strlen (body)));
}

TEST (ApiObject, KeepsTheOrderOfItsPairs)
{
    const auto body = hub::object ({ { "machine", "m-1" }, { "email", "a@b.test" }, { "code", 123456 } });
    EXPECT_EQ (juce::JSON::toString (body, true), "{\"machine\": \"m-1\", \"email\": \"a@b.test\", \"code\": 123456}");
    EXPECT_EQ (juce::JSON::toString (hub::object ({}), true), "{}");
}

TEST (ApiAddress, BuildsBaseFromSiteHostWithoutTrailingSlash)
{
    EXPECT_EQ (hub::Api().baseUrl(), "https://vandrell-audio.test/api/hub/v1");
    EXPECT_EQ (hub::Api ("https://other.test/api//").baseUrl(), "https://other.test/api");
    EXPECT_TRUE (hub::Api::isAllowedUrl ("HTTPS://vandrell-audio.test/x"));
    EXPECT_FALSE (hub::Api::isAllowedUrl ("http://vandrell-audio.test/x"));
    EXPECT_FALSE (hub::Api::isAllowedUrl ("https:///x"));
}

TEST (ApiHeaders, LinesInOrderWithContentTypeOnlyOnPostAndNoEmptyBearer)
{
    const auto head = juce::String ("Accept: application/json\r\nX-Hub-Version: ") + hub::config::version + "\r\n";
    EXPECT_EQ (hub::Api::headerLines (false, {}), head);
    EXPECT_EQ (hub::Api::headerLines (true, {}), head + "Content-Type: application/json\r\n");
    EXPECT_EQ (hub::Api::headerLines (true, "vas_abc"), head + "Content-Type: application/json\r\nAuthorization: Bearer vas_abc\r\n");
    EXPECT_EQ (hub::Api::headerLines (false, "vas_abc"), head + "Authorization: Bearer vas_abc\r\n");
    EXPECT_EQ (hub::Api::headerLines (false, "vas_abc\r\nX-Admin: 1"), head);
}

TEST (ApiClassify, EveryKindOfAnswer)
{
    struct Case
    {
        int status;
        const char* body;
        int expectedStatus;
        const char* error;
        const char* message;
        const char* reason;
    } cases[] = {
        { 0, "", 0, "network", "", "" },
        { -1, "{}", 0, "network", "", "" },
        { 302, "<html>moved</html>", 302, "redirect", "HTTP 302", "" },
        { 304, "{}", 304, "redirect", "HTTP 304", "" },
        { 200, "{\"products\": []}", 200, "", "", "" },
        { 204, "{}", 204, "", "", "" },
        { 200, "[1, 2]", 200, "bad_answer", "HTTP 200", "" },
        { 200, "plain text", 200, "bad_answer", "HTTP 200", "" },
        { 200, "", 200, "bad_answer", "HTTP 200", "" },
        { 200, "{\"cut\": ", 200, "bad_answer", "HTTP 200", "" },
        { 404, "<html><body>Not Found</body></html>", 404, "bad_answer", "HTTP 404", "" },
        { 502, "", 502, "bad_answer", "HTTP 502", "" },
        { 500, "{\"error\":\"\",\"message\":\"x\"}", 500, "bad_answer", "x", "" },
        { 500, "{\"message\":\"x\"}", 500, "bad_answer", "x", "" },
        { 401, "{\"error\":\"invalid_session\",\"message\":\"Gone\",\"reason\":\"expired\"}", 401, "invalid_session", "Gone", "expired" },
        { 429, "{\"error\":\"rate_limited\"}", 429, "rate_limited", "", "" },
        { 400, "{\"error\": 7, \"message\": 42}", 400, "7", "42", "" }, // other types as text
    };

    for (const auto& c : cases)
    {
        const auto result = classify (c.status, c.body);
        SCOPED_TRACE (juce::String (c.status) + " " + c.body);
        EXPECT_EQ (result.status, c.expectedStatus);
        EXPECT_EQ (result.error, juce::String (c.error));
        EXPECT_EQ (result.message, juce::String (c.message));
        EXPECT_EQ (result.reason, juce::String (c.reason));
        EXPECT_EQ (result.succeeded(), juce::String (c.error).isEmpty());
    }

    // An answer nested deeply enough to overflow the pool thread's stack is no answer.
    const auto deep = "{\"a\": " + std::string (300000, '[');
    const auto deepResult = classify (200, deep.c_str());
    EXPECT_EQ (deepResult.error, "bad_answer");
    EXPECT_TRUE (deepResult.json.isVoid());

    EXPECT_TRUE (classify (200, "[1]").json.isArray());
    EXPECT_EQ (classify (200, "{\"a\": 5}").json["a"], juce::var (5));

    // Ill-formed UTF-8 and NUL bytes from the network end up as replacement characters.
    const auto mangled = classify (400, "{\"error\": \"odd\", \"message\": \"a\xc0\x80z\xff\"}");
    EXPECT_EQ (mangled.error, "odd");
    EXPECT_TRUE (mangled.message.startsWith ("a") && mangled.message.containsChar (0xfffd) && mangled.message.contains ("z"))
        << mangled.message;
    const char withNul[] = "{\"error\": \"a\0b\"}";
    EXPECT_EQ (hub::Api::classify (400, juce::MemoryBlock (withNul, sizeof (withNul) - 1)).error, juce::String::fromUTF8 ("a\xef\xbf\xbd"
                                                                                                                          "b"));
}

TEST (ApiSession, SetFromAnyThreadAndNothingSentAfterShutDown)
{
    hub::Api api;
    EXPECT_TRUE (api.session().isEmpty());
    std::thread writer ([&api]
                        { api.setSession ("vas_x"); });
    writer.join();
    EXPECT_EQ (api.session(), "vas_x");

    api.shutDown();
    const auto result = api.get ("account");
    EXPECT_EQ (result.status, 0);
    EXPECT_EQ (result.error, "network");
    EXPECT_EQ (api.post ("sign-out", hub::object ({}), juce::String ("vas_y")).error, "network");
    EXPECT_EQ (api.session(), "vas_x");
}

/** Work that blocks until released, recording how many run at once. */
struct BlockingWork
{
    std::atomic<int> started { 0 };
    std::atomic<int> running { 0 };
    std::atomic<int> mostAtOnce { 0 };
    std::atomic<int> delivered { 0 };
    juce::WaitableEvent release { true };

    hub::Api::Work work()
    {
        return [this]
        {
            ++started;
            const auto now = ++running;
            for (auto seen = mostAtOnce.load(); now > seen && ! mostAtOnce.compare_exchange_weak (seen, now);)
            {
            }
            release.wait (10000);
            --running;
            hub::ApiResult result;
            result.status = 200;
            return result;
        };
    }

    hub::Api::Done done()
    {
        return [this] (const hub::ApiResult& result)
        {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            EXPECT_EQ (result.status, 200);
            ++delivered;
        };
    }

    bool waitForStarted (int count)
    {
        for (int i = 0; i < 500 && started < count; ++i)
            juce::Thread::sleep (10);
        return started == count;
    }
};

TEST (ApiRun, ThreeAtOnceTheFourthWaitsAndResultsComeBackOnTheMessageThread)
{
    hub::Api api;
    BlockingWork blocking;
    for (int i = 0; i < 4; ++i)
        api.run (blocking.work(), blocking.done());

    ASSERT_TRUE (blocking.waitForStarted (3));
    juce::Thread::sleep (200);
    EXPECT_EQ (blocking.started, 3);
    EXPECT_EQ (blocking.delivered, 0);

    blocking.release.signal();
    EXPECT_TRUE (pumpUntil ([&]
                            { return blocking.delivered == 4; }));
    EXPECT_EQ (blocking.mostAtOnce, 3);

    std::atomic<bool> ranWithoutDone { false };
    api.run ([&]
             { ranWithoutDone = true; return hub::ApiResult {}; },
             {});
    EXPECT_TRUE (pumpUntil ([&]
                            { return ranWithoutDone.load(); }));
}

TEST (ApiRun, AfterShutDownNoDoneRunsAndQueuedWorkIsDropped)
{
    hub::Api api;
    BlockingWork blocking;
    for (int i = 0; i < 5; ++i)
        api.run (blocking.work(), blocking.done());
    ASSERT_TRUE (blocking.waitForStarted (3));

    // The running work finishes only after shutDown has begun waiting for it.
    std::thread releaser ([&]
                          { juce::Thread::sleep (100); blocking.release.signal(); });
    api.shutDown();
    releaser.join();

    EXPECT_EQ (blocking.running, 0);
    std::atomic<bool> ranLate { false };
    api.run ([&]
             { ranLate = true; return hub::ApiResult {}; },
             blocking.done());
    pumpFor (300);
    EXPECT_EQ (blocking.started, 3);
    EXPECT_EQ (blocking.delivered, 0);
    EXPECT_FALSE (ranLate);
}
} // namespace
