#pragma once

#include <juce_core/juce_core.h>

#include <future>
#include <memory>
#include <optional>

namespace hub
{
/** The session kept between runs: the server's token and the account's address. */
struct StoredSession
{
    juce::String token;
    juce::String email;
};

/** Where the one session item lives: the user's credential store, or a fake in tests.

    The item's text is a secret; implementations never log or otherwise reveal it.
*/
class SessionStore
{
public:
    virtual ~SessionStore() = default;

    /** The item's text, or nothing when there is none or the store cannot be read. */
    virtual std::optional<juce::String> read() = 0;

    /** Stores the item's text, replacing an earlier one; false when the store refused it. */
    virtual bool write (const juce::String& text) = 0;

    /** Deletes the item; a missing item is no error. */
    virtual void remove() = 0;
};

/** The session item in the user's login keychain: service the application identifier,
    account "session". */
class KeychainSessionStore final : public SessionStore
{
public:
    KeychainSessionStore();

    /** An item under another service name, so tests never meet the manager's own item. */
    explicit KeychainSessionStore (const juce::String& service);

    std::optional<juce::String> read() override;
    bool write (const juce::String& text) override;
    void remove() override;

private:
    juce::String service;
};

/** Another store whose item is read on a worker from the moment this is made, so that the
    read overlaps the rest of the start instead of holding it up (a credential store answers
    over the session bus, in tens of milliseconds). The first read() waits for that answer and
    returns it; a write or remove first waits for it too and forgets it, so nothing reads back
    an item older than the last change. Later calls go to the store itself, on the caller's
    thread. */
class PrefetchedSessionStore final : public SessionStore
{
public:
    explicit PrefetchedSessionStore (std::unique_ptr<SessionStore> store);
    ~PrefetchedSessionStore() override;

    std::optional<juce::String> read() override;
    bool write (const juce::String& text) override;
    void remove() override;

private:
    /** Waits for the worker's read; its answer, the first time only. */
    std::optional<std::optional<juce::String>> takeEarlyRead();

    std::unique_ptr<SessionStore> store;
    std::future<std::optional<juce::String>> earlyRead;
};

/** The cached library (secure::libraryCacheFile) read and parsed on a worker from the
    moment this is made, while the rest of the start runs: the Hub takes it instead of
    reading the file on the message thread. */
class PrefetchedLibrary final
{
public:
    PrefetchedLibrary();

    /** Waits for the worker, if it is still reading. */
    ~PrefetchedLibrary();

    /** The parsed cache, or a var that is not an object when there is none or it is bad;
        the first call waits for the worker, a later one reads the file again. */
    juce::var take();

private:
    std::future<juce::var> early;
};

/** Keeping the session between runs, and the files that must go with it. */
namespace secure
{
/** The stored session, or an empty one when there is none or it cannot be read. */
StoredSession load (SessionStore& store);

/** The session in the user's keychain. */
StoredSession load();

/** Clears what was stored, then stores the session; false when the store refused it. */
bool save (const StoredSession& session, SessionStore& store);

/** Stores the session in the user's keychain. */
bool save (const StoredSession& session);

/** Deletes the stored session, the library cache and a session file of earlier versions. */
void clear (SessionStore& store);

/** Clears the session in the user's keychain. */
void clear();

/** The library cache: the data folder's "library.json". */
juce::File libraryCacheFile();
} // namespace secure
} // namespace hub
