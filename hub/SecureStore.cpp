#include "hub/SecureStore.h"

#include "config/Config.h"
#include "platform/Platform.h"
#include "platform/Security.h"
#include "platform/host/CredentialStore.h"

#include <system_error>

namespace hub
{
namespace
{
const juce::String sessionAccount { "session" };
} // namespace

KeychainSessionStore::KeychainSessionStore()
    : KeychainSessionStore (config::applicationId)
{
}

KeychainSessionStore::KeychainSessionStore (const juce::String& serviceName)
    : service (serviceName)
{
}

std::optional<juce::String> KeychainSessionStore::read()
{
    return platform::host::findGenericPassword (service, sessionAccount);
}

bool KeychainSessionStore::write (const juce::String& text)
{
    return platform::host::addGenericPassword (service, sessionAccount, text);
}

void KeychainSessionStore::remove()
{
    platform::host::deleteGenericPassword (service, sessionAccount);
}

namespace
{
juce::var readLibraryCache()
{
    return security::parseJson (secure::libraryCacheFile().loadFileAsString());
}
} // namespace

PrefetchedLibrary::PrefetchedLibrary()
{
    try
    {
        early = std::async (std::launch::async, [] { return readLibraryCache(); });
    }
    catch (const std::system_error&)
    {
        // No thread to spare: the cache is read when it is asked for.
    }
}

PrefetchedLibrary::~PrefetchedLibrary()
{
    if (early.valid())
        early.wait();
}

juce::var PrefetchedLibrary::take()
{
    if (early.valid())
        return early.get();
    return readLibraryCache();
}

PrefetchedSessionStore::PrefetchedSessionStore (std::unique_ptr<SessionStore> wrapped)
    : store (std::move (wrapped))
{
    try
    {
        earlyRead = std::async (std::launch::async, [s = store.get()] { return s->read(); });
    }
    catch (const std::system_error&)
    {
        // No thread to spare: the first read simply happens when it is asked for.
    }
}

PrefetchedSessionStore::~PrefetchedSessionStore()
{
    // The worker reads through the store, which must outlive it.
    takeEarlyRead();
}

std::optional<std::optional<juce::String>> PrefetchedSessionStore::takeEarlyRead()
{
    if (! earlyRead.valid())
        return std::nullopt;
    return earlyRead.get();
}

std::optional<juce::String> PrefetchedSessionStore::read()
{
    if (auto early = takeEarlyRead())
        return *early;
    return store->read();
}

bool PrefetchedSessionStore::write (const juce::String& text)
{
    takeEarlyRead();
    return store->write (text);
}

void PrefetchedSessionStore::remove()
{
    takeEarlyRead();
    store->remove();
}

namespace secure
{
StoredSession load (SessionStore& store)
{
    const auto text = store.read();
    if (! text)
        return {};

    const auto json = security::parseJson (*text);
    if (json.getDynamicObject() == nullptr)
        return {};

    return { json["token"].toString(), json["email"].toString() };
}

StoredSession load()
{
    KeychainSessionStore store;
    return load (store);
}

bool save (const StoredSession& session, SessionStore& store)
{
    clear (store);

    auto* item = new juce::DynamicObject();
    item->setProperty ("token", session.token);
    item->setProperty ("email", session.email);
    return store.write (security::writeJson (juce::var (item)));
}

bool save (const StoredSession& session)
{
    KeychainSessionStore store;
    return save (session, store);
}

void clear (SessionStore& store)
{
    store.remove();
    platform::dataFolder().getChildFile ("session.dat").deleteFile();
    libraryCacheFile().deleteFile();
}

void clear()
{
    KeychainSessionStore store;
    clear (store);
}

juce::File libraryCacheFile()
{
    return platform::dataFolder().getChildFile ("library.json");
}
} // namespace secure
} // namespace hub
