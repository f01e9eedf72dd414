// The reference server's documents and codes as the manager sees them: through nginx, over TLS.
#include "config/Config.h"
#include "platform/ReleaseCheck.h"
#include "tests/support/ReferenceServer.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

namespace
{
using vandrell::test::ReferenceServer;

ReferenceServer& server()
{
    auto& s = ReferenceServer::get();
    if (! s.isRunning())
        s.start();
    return s;
}

juce::String json (const juce::var& v)
{
    return juce::JSON::toString (v, true);
}

ReferenceServer::Answer post (const juce::String& resource, const juce::var& body, const juce::String& token = {})
{
    return server().call ("POST", resource, json (body), token);
}

ReferenceServer::Answer askCode (const juce::String& email)
{
    return post ("code", ReferenceServer::object ({ { "email", email }, { "lang", "en" } }));
}

ReferenceServer::Answer signIn (const juce::String& email, const juce::String& code, const juce::String& machine = "mac-1", const juce::String& lang = "en")
{
    return post ("sign-in", ReferenceServer::object ({ { "machine", machine }, { "machine_name", "Studio" }, { "os", "macOS 14.5" }, { "email", email }, { "code", code }, { "app_version", "1.0.0.4" }, { "lang", lang } }));
}

juce::String codes (const juce::var& products)
{
    juce::StringArray list;
    for (const auto& p : *products.getArray())
        list.add (p["code"].toString());
    return list.joinIntoString (",");
}

void expectError (const ReferenceServer::Answer& answer, int status, const juce::String& code, const juce::String& reason = {})
{
    EXPECT_EQ (answer.status, status) << answer.body;
    EXPECT_EQ (answer.json["error"].toString(), code) << answer.body;
    EXPECT_TRUE (answer.json["message"].toString().isNotEmpty()) << answer.body;
    if (reason.isNotEmpty())
    {
        EXPECT_EQ (answer.json["reason"].toString(), reason) << answer.body;
    }
}
} // namespace

TEST (ServerDocuments, signInWithAMailedCodeGivesABoundSessionUntilSignOut)
{
    ASSERT_TRUE (server().isRunning()) << server().problem();

    const auto asked = askCode ("  Jo.Kowalski@Example.test ");
    ASSERT_EQ (asked.status, 200) << asked.body;
    EXPECT_TRUE (asked.json.isObject());
    const auto code = server().lastCodeFor ("jo.kowalski@example.test");
    ASSERT_EQ (code.length(), 6);
    EXPECT_TRUE (code.containsOnly ("0123456789"));

    const auto wrong = code == "000000" ? "111111" : "000000";
    expectError (signIn ("jo.kowalski@example.test", wrong, "mac-1", "pl"), 401, "invalid_credentials", "wrong_code");
    EXPECT_EQ (signIn ("jo.kowalski@example.test", wrong, "mac-1", "pl").json["message"].toString(), juce::String::fromUTF8 ("Kod jest nieprawidłowy lub wygasł."));

    const auto signedIn = signIn ("JO.KOWALSKI@example.test", code);
    ASSERT_EQ (signedIn.status, 200) << signedIn.body;
    const auto token = signedIn.json["session"].toString();
    EXPECT_TRUE (token.startsWith (hub::config::sessionTokenPrefix)) << token;
    EXPECT_GT (token.length(), 30);
    const auto account = signedIn.json["account"];
    EXPECT_EQ (account["email"].toString(), "jo.kowalski@example.test");
    EXPECT_EQ (account["name"].toString(), "Jo Kowalski");
    EXPECT_EQ (account["language"].toString(), "en");
    EXPECT_FALSE ((bool) account["staff"]);

    // A code signs in once.
    expectError (signIn ("jo.kowalski@example.test", code), 401, "invalid_credentials", "no_code");

    const auto fetched = server().call ("GET", "account", {}, token);
    EXPECT_EQ (fetched.status, 200);
    EXPECT_EQ (json (fetched.json["account"]), json (account));

    // The session belongs to the computer that signed in.
    expectError (server().call ("GET", "account", {}, token, "machine=mac-2"), 401, "machine_mismatch");
    EXPECT_EQ (server().call ("GET", "account", {}, token, "machine=mac-1").status, 200);
    expectError (post ("download", ReferenceServer::object ({ { "product", "aurora" }, { "platform", "mac" }, { "machine", "mac-2" } }), token), 401, "machine_mismatch");

    expectError (server().call ("GET", "account", {}, token.dropLastCharacters (1)), 401, "invalid_session", "unknown_token");
    expectError (server().call ("GET", "catalog", {}, {}, "platform=mac&lang=en"), 401, "invalid_session", "no_token");

    EXPECT_EQ (post ("sign-out", ReferenceServer::object ({}), token).status, 200);
    expectError (server().call ("GET", "account", {}, token), 401, "invalid_session", "unknown_token");
}

TEST (ServerDocuments, codesExpireAndTooManyRequestsOrTriesAreRateLimited)
{
    ASSERT_TRUE (server().isRunning()) << server().problem();

    ASSERT_EQ (askCode ("late@example.test").status, 200);
    server().advanceClock (15 * 60);
    expectError (signIn ("late@example.test", server().lastCodeFor ("late@example.test")), 401, "invalid_credentials", "expired");

    // Five codes in ten minutes; the sixth is refused until the window has passed.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ (askCode ("busy@example.test").status, 200) << i;
    const auto limited = askCode ("busy@example.test");
    expectError (limited, 429, "rate_limited", "code_requests");
    EXPECT_EQ (limited.headers["Retry-After"], "600");
    EXPECT_EQ (askCode ("other@example.test").status, 200);
    server().advanceClock (10 * 60);
    EXPECT_EQ (askCode ("busy@example.test").status, 200);

    // Five wrong codes, then even the right one is refused.
    const auto code = server().lastCodeFor ("busy@example.test");
    const auto wrong = code == "000000" ? "111111" : "000000";
    for (int i = 0; i < 5; ++i)
        expectError (signIn ("busy@example.test", wrong), 401, "invalid_credentials", "wrong_code");
    expectError (signIn ("busy@example.test", code), 429, "rate_limited", "sign_in_attempts");
}

TEST (ServerDocuments, catalogListsThePlatformsProductsInOrderWithTheirInstallers)
{
    ASSERT_TRUE (server().isRunning()) << server().problem();
    const auto customer = server().signIn ("customer@example.test");
    const auto staff = server().signIn ("staff@vandrell-audio.test");
    ASSERT_TRUE (customer.isNotEmpty() && staff.isNotEmpty());

    const auto answer = server().call ("GET", "catalog", {}, customer, "platform=mac&lang=pl&installed%5Baurora%5D=2.0.3&installed%5Bloom%5D=3.0.1");
    ASSERT_EQ (answer.status, 200) << answer.body;
    const auto catalog = answer.json;
    EXPECT_EQ (codes (catalog["products"]), "aurora,tidewater,loom,ember");
    EXPECT_EQ (catalog["hub"]["code"].toString(), "vandrell-audio-manager");
    EXPECT_EQ (catalog["hub"]["version"].toString(), "1.0.0.4");
    EXPECT_EQ (catalog["links"]["support"].toString(), server().siteUrl() + "/support");

    const auto aurora = catalog["products"][0];
    EXPECT_EQ (aurora["kind"].toString(), juce::String::fromUTF8 ("Pogłos"));
    EXPECT_EQ (aurora["image"].toString(), server().siteUrl() + "/pictures/aurora.png");
    EXPECT_EQ (aurora["accent"].toString(), "#5b8def");
    EXPECT_EQ (aurora["release"]["version"].toString(), "2.1.0");
    EXPECT_TRUE ((bool) aurora["release"]["published"]);
    EXPECT_EQ (catalog["products"][2]["type"].toString(), "app");
    EXPECT_EQ (catalog["products"][3]["status"].toString(), "coming-soon");
    EXPECT_FALSE (catalog["products"][3].hasProperty ("release"));

    // Every announced installer is served by nginx with the announced size and digest, and so is every picture.
    for (const auto& product : *catalog["products"].getArray())
    {
        const auto picture = server().call ("GET", product["image"].toString());
        EXPECT_EQ (picture.status, 200) << product["image"].toString();
        const auto file = product["release"]["file"];
        if (! file.isObject())
            continue;
        juce::MemoryBlock bytes;
        ASSERT_TRUE (juce::URL (server().siteUrl() + "/files/" + juce::URL::addEscapeChars (file["name"].toString(), false)).readEntireBinaryStream (bytes));
        EXPECT_EQ ((juce::int64) bytes.getSize(), (juce::int64) file["size"]) << file["name"].toString();
        EXPECT_EQ (juce::SHA256 (bytes).toHexString(), file["sha256"].toString()) << file["name"].toString();
    }

    // The query arrives as the client sent it, in order.
    const auto recorded = server().requests ("catalog").getArray()->getLast();
    EXPECT_EQ (recorded["query"].toString(), "platform=mac&lang=pl&installed%5Baurora%5D=2.0.3&installed%5Bloom%5D=3.0.1");
    EXPECT_EQ (json (recorded["params"]), json (juce::JSON::parse (R"([["platform","mac"],["lang","pl"],["installed[aurora]","2.0.3"],["installed[loom]","3.0.1"]])")));

    const auto staffCatalog = server().call ("GET", "catalog", {}, staff, "platform=mac&lang=en").json;
    EXPECT_EQ (codes (staffCatalog["products"]), "aurora,tidewater,loom,ember,prism");
    EXPECT_FALSE ((bool) staffCatalog["products"][4]["release"]["published"]);
    EXPECT_EQ (staffCatalog["hub"]["version"].toString(), "1.0.1.0");
    EXPECT_EQ (staffCatalog["products"][0]["kind"].toString(), "Reverb");

    EXPECT_EQ (codes (server().call ("GET", "catalog", {}, customer, "platform=windows&lang=en").json["products"]), "ember");
    expectError (server().call ("GET", "catalog", {}, customer, "lang=en"), 400, "invalid_request", "platform");
    expectError (server().call ("GET", "catalog", {}, customer, "platform=mac&installed%5BAurora%5D=1"), 400, "invalid_request", "installed");
}

TEST (ServerDocuments, downloadAnswersAreSignedForTheManagersKey)
{
    ASSERT_TRUE (server().isRunning()) << server().problem();
    const auto token = server().signIn ("customer@example.test");
    const auto staff = server().signIn ("staff@vandrell-audio.test");

    const struct
    {
        const char* product;
        const juce::String& token;
        const char* version;
    } offers[] = { { "aurora", token, "2.1.0" }, { "loom", token, "3.0.1" }, { "vandrell-audio-manager", token, "1.0.0.4" }, { "vandrell-audio-manager", staff, "1.0.1.0" }, { "prism", staff, "0.9.0" } };

    for (const auto& offer : offers)
    {
        const auto answer = post ("download", ReferenceServer::object ({ { "product", offer.product }, { "platform", "mac" } }), offer.token);
        ASSERT_EQ (answer.status, 200) << answer.body;
        const auto& d = answer.json;
        EXPECT_EQ (d["product"].toString(), offer.product);
        EXPECT_EQ (d["platform"].toString(), "mac");
        EXPECT_EQ (d["version"].toString(), offer.version);
        EXPECT_EQ ((int) d["signature_kid"], hub::config::releaseKeys[0].id);
        EXPECT_EQ (d["url"].toString(), server().siteUrl() + "/files/" + juce::URL::addEscapeChars (d["name"].toString(), false));
        EXPECT_TRUE (hub::security::verifyReleaseSignature (hub::config::releaseKeys, hub::config::releaseKeyCount, { offer.product, "mac", d["version"].toString(), d["sha256"].toString(), (juce::int64) d["size"], d["signature"].toString(), (int) d["signature_kid"] }))
            << answer.body;
    }

    // Malformed bodies, and products the account cannot have.
    const struct
    {
        const char* body;
        int status;
        const char* error;
        const char* reason;
    } refusals[] = {
        { "product=aurora", 400, "invalid_request", "body" },
        { "[\"aurora\",\"mac\"]", 400, "invalid_request", "body" },
        { "{\"platform\":\"mac\"}", 400, "invalid_request", "product" },
        { "{\"product\":\"Aurora\",\"platform\":\"mac\"}", 400, "invalid_request", "product" },
        { "{\"product\":7,\"platform\":\"mac\"}", 400, "invalid_request", "product" },
        { "{\"product\":\"aurora\"}", 400, "invalid_request", "platform" },
        { "{\"product\":\"aurora\",\"platform\":\"linux\"}", 400, "invalid_request", "platform" },
        { "{\"product\":\"nothing\",\"platform\":\"mac\"}", 404, "not_found", "product" },
        { "{\"product\":\"prism\",\"platform\":\"mac\"}", 404, "not_found", "product" },
        { "{\"product\":\"ember\",\"platform\":\"mac\"}", 404, "not_found", "release" },
        { "{\"product\":\"aurora\",\"platform\":\"windows\"}", 404, "not_found", "release" },
    };
    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE (refusal.body);
        expectError (server().call ("POST", "download", refusal.body, token), refusal.status, refusal.error, refusal.reason);
    }

    expectError (server().call ("POST", "download", juce::String::repeatedString ("[", 100000), token), 400, "invalid_request", "body");
    expectError (server().call ("GET", "download", {}, token), 405, "method_not_allowed");
    expectError (server().call ("GET", "nothing-here", {}, token), 404, "not_found");
    expectError (server().call ("POST", "sign-in", "{\"email\":\"a@example.test\",\"code\":\"123456\"}"), 400, "invalid_request", "machine");
    expectError (server().call ("POST", "code", "{\"email\":\"not an address\"}"), 400, "invalid_request", "email");
}

TEST (ServerDocuments, nginxPassesTheClientsHeadersThrough)
{
    ASSERT_TRUE (server().isRunning()) << server().problem();
    const auto token = server().signIn ("headers@example.test");
    server().clearRequests();

    server().call ("GET", "catalog", {}, {}, "platform=mac&lang=en");
    post ("download", ReferenceServer::object ({ { "product", "aurora" }, { "platform", "mac" } }), token);

    const auto get = server().requests ("catalog")[0];
    EXPECT_EQ (get["method"].toString(), "GET");
    EXPECT_EQ (ReferenceServer::header (get, "X-Hub-Version"), "1.0.0.4");
    EXPECT_EQ (ReferenceServer::header (get, "Accept"), "application/json");
    EXPECT_EQ (ReferenceServer::header (get, "Host"), hub::config::siteHost);
    EXPECT_FALSE (ReferenceServer::hasHeader (get, "Content-Type"));
    EXPECT_FALSE (ReferenceServer::hasHeader (get, "Authorization"));

    const auto sent = server().requests ("download")[0];
    EXPECT_EQ (sent["method"].toString(), "POST");
    EXPECT_EQ (ReferenceServer::header (sent, "Content-Type"), "application/json");
    EXPECT_EQ (ReferenceServer::header (sent, "Authorization"), "Bearer " + token);
    EXPECT_EQ (sent["body"].toString(), "{\"product\": \"aurora\", \"platform\": \"mac\"}");
}

TEST (ServerDocuments, onlyTheSitesOwnTrustedCertificateIsAccepted)
{
    auto& site = server();
    ASSERT_TRUE (site.isRunning()) << site.problem();

    EXPECT_EQ (site.call ("GET", site.siteUrl() + "/_health").status, 200);
    EXPECT_EQ (site.call ("GET", site.wrongHostUrl() + "/_health").status, 0);
    EXPECT_EQ (site.call ("GET", site.untrustedUrl() + "/_health").status, 0);

    for (const auto certificate : { ReferenceServer::Certificate::wrongHost, ReferenceServer::Certificate::untrusted })
    {
        SCOPED_TRACE ((int) certificate);
        ASSERT_TRUE (site.start (certificate)) << site.problem();
        EXPECT_EQ (site.call ("GET", "account").status, 0);
    }

    site.stop();
    EXPECT_EQ (site.call ("GET", "account").status, 0);
    ASSERT_TRUE (site.start()) << site.problem();
    EXPECT_EQ (site.call ("GET", "account").status, 401);
}
