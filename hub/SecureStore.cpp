#include "hub/SecureStore.h"

#include "hub/Config.h"
#include "platform/Platform.h"
#include "platform/Security.h"
#include "platform/host/CredentialStore.h"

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
