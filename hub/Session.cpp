#include "config/Config.h"
#include "hub/Hub.h"
#include "hub/Texts.h"
#include "platform/Platform.h"
#include "platform/Security.h"

namespace hub
{
namespace
{

bool isNetworkFailure (const ApiResult& result)
{
    return result.error == "network";
}
} // namespace

void Hub::requestCode (const juce::String& email, std::function<void (const ApiResult&)> done)
{
    const auto trimmed = email.trim();
    const auto body = object ({ { "email", trimmed }, { "lang", language() } });

    api.run ([this, body]
             { return api.post ("code", body); },
             [this, trimmed, done = std::move (done)] (const ApiResult& result)
             {
                 setOnline (! isNetworkFailure (result));
                 if (result.succeeded())
                 {
                     settings.lastEmail = trimmed;
                     settings.save();
                 }
                 if (done)
                     done (result);
                 sendChangeMessage();
             });
}

void Hub::signIn (const juce::String& email, const juce::String& code, std::function<void (const ApiResult&)> done)
{
    auto body = computerFields();
    auto* fields = body.getDynamicObject();
    fields->setProperty ("email", email.trim());
    fields->setProperty ("code", code.retainCharacters ("0123456789"));
    fields->setProperty ("app_version", juce::String (config::version));
    fields->setProperty ("lang", language());

    // A code must never be exchanged under an older session's name. The old session is
    // cleared here rather than on the pool, where a queued request would also wipe a token
    // that an earlier sign-in set in the meantime; the request itself names no session.
    api.setSession ({});
    api.run ([this, body]
             { return api.post ("sign-in", body, juce::String()); },
             [this, done = std::move (done)] (const ApiResult& answer)
             {
                 setOnline (! isNetworkFailure (answer));
                 auto result = answer;
                 const auto token = result.json["session"].toString();

                 // A "success" without a token we could send back would sign in for nothing:
                 // the next refresh would end that session at once.
                 if (result.succeeded() && ! security::isSessionToken (token))
                 {
                     result.error = "bad_answer";
                     result.message = tr ("The sign-in answer holds no usable session");
                 }

                 if (result.succeeded())
                 {
                     api.setSession (token);
                     applyAccount (result.json["account"]);

                     // Without a credential store the session simply lasts for this run.
                     secure::save ({ token, account.email }, *sessionStore);

                     settings.lastEmail = account.email;
                     settings.save();
                     phase = Phase::signedIn;
                     clearStaleErrors();
                     refresh();
                 }
                 if (done)
                     done (result);
                 sendChangeMessage();
             });
}

juce::var Hub::computerFields() const
{
    return object ({ { "machine", machineId },
                     { "machine_name", platform::computerName() },
                     { "os", platform::systemName() } });
}

void Hub::signOut()
{
    // The request names the old session itself and the client forgets it at once, so a
    // sign-in that finishes while the request is still out keeps the token it set. Nobody
    // waits for the answer: the local sign-out is complete at once, online or not.
    const auto token = api.session();
    api.setSession ({});
    api.run ([this, token]
             { return api.post ("sign-out", object ({}), token); },
             {});

    secure::clear (*sessionStore);
    phase = Phase::signedOut;
    account = {};
    products.clear();
    catalogLoaded = false;
    secure::libraryCacheFile().deleteFile();
    planConnectionTimer();
    sendChangeMessage();
}

void Hub::sessionEnded()
{
    secure::clear (*sessionStore);
    api.setSession ({});
    phase = Phase::signedOut;
    products.clear();
    catalogLoaded = false;
    notify ("Your session has ended. Please sign in again.", {}, true, Cause::session);
    planConnectionTimer();
}

void Hub::startFromStoredSession()
{
    const auto stored = secure::load (*sessionStore);
    if (! security::isSessionToken (stored.token) || stored.email.isEmpty())
        return;

    api.setSession (stored.token);
    account.email = stored.email;
    phase = Phase::signedIn;
    loadCache();
    refresh();
}
} // namespace hub
