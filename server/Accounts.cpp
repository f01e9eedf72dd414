#include "Accounts.h"

#include "Answer.h"
#include "Crypto.h"

#include <openssl/crypto.h>

namespace vandrell::server
{
namespace
{
juce::String sixDigits()
{
    // Rejection sampling keeps every code equally likely.
    for (;;)
    {
        const auto bytes = randomBytes (4);
        uint32_t value = 0;
        memcpy (&value, bytes.getData(), sizeof (value));
        if (value < 4294000000u)
            return juce::String (value % 1000000u).paddedLeft ('0', 6);
    }
}

// "anna.nowak@example.test" -> "Anna Nowak"
juce::String nameFromAddress (const juce::String& email)
{
    juce::StringArray words;
    words.addTokens (email.upToFirstOccurrenceOf ("@", false, false), "._-+", {});
    words.removeEmptyStrings();
    for (auto& word : words)
        word = word.substring (0, 1).toUpperCase() + word.substring (1);
    return words.joinIntoString (" ");
}
} // namespace

juce::var Account::document() const
{
    return object ({ { "email", email }, { "name", name }, { "language", language }, { "staff", staff } });
}

Accounts::Accounts (const juce::var& known, Journal& mailSink, juce::String tokenPrefix, juce::File storeFile)
    : mail (mailSink), prefix (std::move (tokenPrefix)), store (std::move (storeFile))
{
    if (const auto* list = known.getArray())
        for (const auto& entry : *list)
        {
            Account account { normalise (entry["email"]), entry["name"], entry["language"], (bool) entry["staff"] };
            if (account.email.isNotEmpty())
                knownAccounts[account.email] = account;
        }

    load();
}

void Accounts::save() const
{
    if (store == juce::File())
        return;

    juce::Array<juce::var> accountList, sessionList;
    for (const auto& [email, account] : accounts)
        accountList.add (account.document());
    for (const auto& [token, s] : sessions)
        sessionList.add (object ({ { "token", token }, { "email", s.email }, { "machine", s.machine }, { "machine_name", s.machineName }, { "os", s.os } }));

    // Written to a temporary file and moved into place: a crash never leaves half a file.
    store.replaceWithText (juce::JSON::toString (object ({ { "accounts", accountList }, { "sessions", sessionList } }), true) + "\n");
}

void Accounts::load()
{
    if (store == juce::File() || ! store.existsAsFile())
        return;

    const auto saved = juce::JSON::parse (store.loadFileAsString());

    if (const auto* list = saved["accounts"].getArray())
        for (const auto& a : *list)
            if (const auto email = normalise (a["email"]); email.isNotEmpty())
                accounts[email] = { email, a["name"], a["language"], (bool) a["staff"] };

    if (const auto* list = saved["sessions"].getArray())
        for (const auto& s : *list)
            if (const auto token = s["token"].toString(); token.startsWith (prefix) && accounts.count (normalise (s["email"])) > 0)
                sessions[token] = { normalise (s["email"]), s["machine"], s["machine_name"], s["os"] };
}

juce::String Accounts::normalise (const juce::String& email)
{
    return email.trim().toLowerCase();
}

bool Accounts::isAddress (const juce::String& email)
{
    const auto local = email.upToFirstOccurrenceOf ("@", false, false);
    const auto domain = email.fromFirstOccurrenceOf ("@", false, false);
    for (const auto c : email)
        if (c <= ' ' || c == 127)
            return false;
    return email.length() <= 254 && local.isNotEmpty() && domain.isNotEmpty() && ! domain.containsChar ('@')
           && ! domain.startsWithChar ('.') && ! domain.endsWithChar ('.');
}

void Accounts::forget (std::deque<juce::int64>& times, juce::int64 before)
{
    while (! times.empty() && times.front() <= before)
        times.pop_front();
}

juce::String Accounts::requestCode (const juce::String& email, const juce::String& lang, juce::int64 now)
{
    const auto address = normalise (email);
    const std::scoped_lock guard (lock);

    auto& requests = codeRequests[address];
    forget (requests, now - codeRequestWindow);
    if ((int) requests.size() >= codeRequestsPerWindow)
        return "rate_limited";
    requests.push_back (now);

    // A new code replaces the one mailed before.
    const auto digits = sixDigits();
    codes[address] = { digits, now + codeLifetime };
    mail.append (object ({ { "time", now }, { "to", address }, { "code", digits }, { "lang", lang } }));
    return {};
}

Accounts::SignIn Accounts::signIn (const juce::String& email, const juce::String& code, const Session& computer, const juce::String& lang, juce::int64 now)
{
    const auto address = normalise (email);
    const std::scoped_lock guard (lock);

    auto& failed = failures[address];
    forget (failed, now - signInWindow);
    if ((int) failed.size() >= signInFailuresPerWindow)
        return { "rate_limited", "sign_in_attempts", {}, {} };

    const auto found = codes.find (address);
    const auto reason = found == codes.end()           ? "no_code"
                        : found->second.expires <= now ? "expired"
                        : code.length() != 6
                                || CRYPTO_memcmp (code.toRawUTF8(), found->second.digits.toRawUTF8(), 6) != 0
                            ? "wrong_code"
                            : "";
    if (*reason != 0)
    {
        failed.push_back (now);
        return { "invalid_credentials", reason, {}, {} };
    }

    codes.erase (found);
    failed.clear();

    auto account = accounts.find (address);
    if (account == accounts.end())
    {
        auto fresh = knownAccounts.count (address) > 0 ? knownAccounts[address] : Account { address, nameFromAddress (address), {}, false };
        if (fresh.language.isEmpty())
            fresh.language = lang;
        account = accounts.emplace (address, fresh).first;
    }

    auto session = computer;
    session.email = address;
    const auto token = prefix + base64Url (randomBytes (32));
    sessions[token] = session;
    save();
    return { {}, {}, token, account->second };
}

std::optional<Session> Accounts::session (const juce::String& token) const
{
    const std::scoped_lock guard (lock);
    if (const auto found = sessions.find (token); found != sessions.end())
        return found->second;
    return std::nullopt;
}

std::optional<Account> Accounts::account (const juce::String& email) const
{
    const std::scoped_lock guard (lock);
    if (const auto found = accounts.find (normalise (email)); found != accounts.end())
        return found->second;
    return std::nullopt;
}

bool Accounts::signOut (const juce::String& token)
{
    const std::scoped_lock guard (lock);
    const auto ended = sessions.erase (token) > 0;
    if (ended)
        save();
    return ended;
}
} // namespace vandrell::server
