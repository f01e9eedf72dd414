#pragma once

#include "Journal.h"

#include <deque>
#include <juce_core/juce_core.h>
#include <map>
#include <mutex>
#include <optional>

namespace vandrell::server
{
/** A customer's or staff member's account. */
struct Account
{
    juce::String email;
    juce::String name;
    juce::String language;
    bool staff = false;

    /** The account document. */
    juce::var document() const;
};

/** A session: the token's account and the computer it was issued to. */
struct Session
{
    juce::String email;
    juce::String machine;
    juce::String machineName;
    juce::String os;
};

/** Accounts, sign-in codes, sessions and rate limits, safe from any thread. Sessions and the
    accounts they belong to are also kept in a file of the state folder, so they outlive a
    restart of the server; codes and rate limits live in memory only.

    Codes are "mailed" as lines of the mail sink. The clock is passed in (seconds since 1970), so
    tests can move it on through the control file.
*/
class Accounts final
{
public:
    static constexpr juce::int64 codeLifetime = 15 * 60;
    static constexpr int codeRequestsPerWindow = 5;
    static constexpr juce::int64 codeRequestWindow = 10 * 60;
    static constexpr int signInFailuresPerWindow = 5;
    static constexpr juce::int64 signInWindow = 15 * 60;

    /** known: the accounts fixture, an array of {"email", "name", "language", "staff"};
        store: where sessions are kept between runs (none: in memory only). */
    Accounts (const juce::var& known, Journal& mailSink, juce::String tokenPrefix, juce::File store = {});

    /** Mails a new code; answers an empty text or "rate_limited". */
    juce::String requestCode (const juce::String& email, const juce::String& lang, juce::int64 now);

    struct SignIn
    {
        juce::String error; // empty, "invalid_credentials" or "rate_limited"
        juce::String reason;
        juce::String token;
        Account account;
    };

    /** Checks the code and issues a session token bound to the machine. */
    SignIn signIn (const juce::String& email, const juce::String& code, const Session& computer, const juce::String& lang, juce::int64 now);

    /** The session of a token, if there is one. */
    std::optional<Session> session (const juce::String& token) const;

    /** The account of an address (created at its first sign-in). */
    std::optional<Account> account (const juce::String& email) const;

    /** Ends a session; answers whether there was one. */
    bool signOut (const juce::String& token);

    /** The form every address is kept in: trimmed and lower-case. */
    static juce::String normalise (const juce::String& email);

    /** Whether the text looks like an e-mail address. */
    static bool isAddress (const juce::String& email);

private:
    struct Code
    {
        juce::String digits;
        juce::int64 expires = 0;
    };

    static void forget (std::deque<juce::int64>& times, juce::int64 before);

    /** Writes the sessions and their accounts to the store; under the lock. */
    void save() const;

    /** Reads what an earlier run saved. */
    void load();

    mutable std::mutex lock;
    Journal& mail;
    const juce::String prefix;
    const juce::File store;
    std::map<juce::String, Account> accounts;
    std::map<juce::String, Account> knownAccounts;
    std::map<juce::String, Code> codes;
    std::map<juce::String, std::deque<juce::int64>> codeRequests;
    std::map<juce::String, std::deque<juce::int64>> failures;
    std::map<juce::String, Session> sessions;
};
} // namespace vandrell::server
