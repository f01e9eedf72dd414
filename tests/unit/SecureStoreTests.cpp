#include "config/Config.h"
#include "hub/Hub.h"
#include "hub/SecureStore.h"
#include "platform/Platform.h"
#include "tests/support/FakeSessionStore.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <chrono>
#include <thread>

namespace
{
using vandrell::test::FakeSessionStore;

class SecureStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cache.getParentDirectory().createDirectory();
        cache.replaceWithText ("{}");
        oldSession.replaceWithText ("old");
    }

    vandrell::test::TempHome home;
    FakeSessionStore store;
    const juce::File cache = hub::secure::libraryCacheFile();
    const juce::File oldSession = hub::platform::dataFolder().getChildFile ("session.dat");
};

TEST_F (SecureStore, KeepsOneLineOfJsonAndClearsTheFilesThatGoWithIt)
{
    EXPECT_EQ (cache, hub::platform::dataFolder().getChildFile ("library.json"));

    ASSERT_TRUE (hub::secure::save ({ "vas_abc", "ann@example.test" }, store));
    EXPECT_EQ (*store.item->text, R"({"token": "vas_abc", "email": "ann@example.test"})");
    EXPECT_FALSE (cache.exists()) << "a new session never shows an older library";
    EXPECT_FALSE (oldSession.exists());

    const auto loaded = hub::secure::load (store);
    EXPECT_EQ (loaded.token, "vas_abc");
    EXPECT_EQ (loaded.email, "ann@example.test");

    cache.replaceWithText ("{}");
    hub::secure::clear (store);
    EXPECT_FALSE (store.item->text.has_value());
    EXPECT_FALSE (cache.exists());
    EXPECT_TRUE (hub::secure::load (store).token.isEmpty());
}

TEST_F (SecureStore, UnreadableItemsCountAsNoSession)
{
    for (const auto* text : { "", "vas_abc", "[\"vas_abc\"]", "{\"token\":" })
    {
        store.item->text = juce::String (text);
        const auto loaded = hub::secure::load (store);
        EXPECT_TRUE (loaded.token.isEmpty()) << text;
        EXPECT_TRUE (loaded.email.isEmpty()) << text;
    }

    auto refusing = FakeSessionStore::refusing();
    EXPECT_FALSE (hub::secure::save ({ "vas_abc", "ann@example.test" }, *refusing));
    EXPECT_TRUE (hub::secure::load (*refusing).token.isEmpty());
}

/** A credential store that answers slowly, as one over the session bus does, and notes on
    which thread it was read and whether a change ever met a read still under way. */
class SlowStore final : public hub::SessionStore
{
public:
    explicit SlowStore (std::optional<juce::String> initial) : text (std::move (initial)) {}

    std::optional<juce::String> read() override
    {
        reading = true;
        readOn = std::this_thread::get_id();
        std::this_thread::sleep_for (std::chrono::milliseconds (150));
        auto answer = text;
        reading = false;
        return answer;
    }

    bool write (const juce::String& newText) override
    {
        changesDuringARead += reading ? 1 : 0;
        text = newText;
        return true;
    }

    void remove() override
    {
        changesDuringARead += reading ? 1 : 0;
        text.reset();
    }

    std::optional<juce::String> text;
    std::atomic<bool> reading { false };
    std::thread::id readOn;
    int changesDuringARead = 0;
};

juce::String storedSessionText (const juce::String& email)
{
    return "{\"token\": \"" + juce::String (hub::config::sessionTokenPrefix) + "abc\", \"email\": \"" + email + "\"}";
}

TEST (PrefetchedSessionStore, AHubStartsSignedInWhileTheStoreIsStillAnswering)
{
    vandrell::test::TempHome home;
    auto slow = std::make_unique<SlowStore> (storedSessionText ("ann@example.test"));
    auto* store = slow.get();

    const auto started = std::chrono::steady_clock::now();
    auto prefetched = std::make_unique<hub::PrefetchedSessionStore> (std::move (slow));
    EXPECT_LT (std::chrono::steady_clock::now() - started, std::chrono::milliseconds (100)) << "made without waiting for the store";

    // The window reads the phase straight after the Hub is made: never the sign-in page first.
    hub::Hub hub { std::move (prefetched) };
    EXPECT_EQ (hub.phase, hub::Hub::Phase::signedIn);
    EXPECT_EQ (hub.account.email, "ann@example.test");
    EXPECT_NE (store->readOn, std::this_thread::get_id()) << "the read ran on a worker";

    // An empty store starts signed out, just as without the worker.
    hub::Hub empty { std::make_unique<hub::PrefetchedSessionStore> (std::make_unique<SlowStore> (std::nullopt)) };
    EXPECT_EQ (empty.phase, hub::Hub::Phase::signedOut);
}

TEST (PrefetchedSessionStore, AChangeBeforeTheFirstReadWaitsForItAndIsWhatLaterReadsGive)
{
    struct Case
    {
        const char* name;
        std::function<void (hub::SessionStore&)> change;
        std::optional<juce::String> expected;
    };
    const Case cases[] = {
        { "write", [] (hub::SessionStore& s) { s.write ("new"); }, juce::String ("new") },
        { "remove", [] (hub::SessionStore& s) { s.remove(); }, std::nullopt },
        { "nothing", [] (hub::SessionStore&) {}, juce::String ("old") },
    };

    for (const auto& c : cases)
    {
        auto slow = std::make_unique<SlowStore> (juce::String ("old"));
        auto* store = slow.get();
        hub::PrefetchedSessionStore prefetched (std::move (slow));

        c.change (prefetched);
        EXPECT_EQ (prefetched.read(), c.expected) << c.name;
        EXPECT_EQ (prefetched.read(), c.expected) << c.name << ", read again";
        EXPECT_EQ (store->changesDuringARead, 0) << c.name;
    }
}
} // namespace

TEST (PrefetchedLibrary, ASignedInStartShowsTheLibraryTheWorkerReadAndASignedOutOneNone)
{
    vandrell::test::TempHome home;
    const auto cache = hub::secure::libraryCacheFile();
    cache.getParentDirectory().createDirectory();
    const auto library = [] (const char* code)
    {
        return juce::String (R"({"catalog":{"products":[{"code":")") + code
               + R"(","slug":"a","name":"Early Product","type":"plugin","status":"live","kind":"Reverb","accent":"#336699"}]},"account":null,"saved_at":1})";
    };
    ASSERT_TRUE (cache.replaceWithText (library ("early")));

    // The worker's read is what the Hub shows, and it is taken once: a later read is the file's.
    auto prefetched = std::make_unique<hub::PrefetchedLibrary>();
    hub::Hub hub { std::make_unique<FakeSessionStore> (std::make_shared<FakeSessionStore::Item> (FakeSessionStore::Item { storedSessionText ("ann@example.test") })),
                   std::move (prefetched) };
    ASSERT_EQ (hub.phase, hub::Hub::Phase::signedIn);
    EXPECT_TRUE (hub.catalogLoaded);
    ASSERT_EQ (hub.products.size(), 1);
    EXPECT_EQ (hub.products[0].code, "early");
    ASSERT_TRUE (cache.replaceWithText (library ("later")));
    hub.loadCache();
    ASSERT_EQ (hub.products.size(), 1);
    EXPECT_EQ (hub.products[0].code, "later");

    hub::PrefetchedLibrary again;
    EXPECT_EQ (again.take()["catalog"]["products"][0]["code"].toString(), "later");
    EXPECT_EQ (again.take()["catalog"]["products"][0]["code"].toString(), "later");

    // Signed out, the library read on the worker is dropped with the start.
    hub::Hub signedOut { std::make_unique<FakeSessionStore>(), std::make_unique<hub::PrefetchedLibrary>() };
    EXPECT_EQ (signedOut.phase, hub::Hub::Phase::signedOut);
    EXPECT_TRUE (signedOut.products.isEmpty());
}
