// Signs in the way the manager does, through the Hub: asks the server for a code, reads it
// from the reference server's mail sink and exchanges it for a session, which the Hub keeps
// in the credential store. A manager started afterwards in the same home resumes it.
//
//   e2e-sign-in MAIL_SINK EMAIL
//
// Exit status 0 when signed in; 1 with a message otherwise.

#include "hub/Hub.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
juce::String lastCodeFor (const juce::File& sink, const juce::String& email)
{
    juce::String code;
    juce::StringArray lines;
    lines.addLines (sink.loadFileAsString());
    for (const auto& line : lines)
    {
        const auto mail = juce::JSON::parse (line);
        if (mail["to"].toString().equalsIgnoreCase (email))
            code = mail["code"].toString();
    }
    return code;
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition() && juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return condition();
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::cerr << "usage: e2e-sign-in MAIL_SINK EMAIL\n";
        return 1;
    }

    const juce::File sink (juce::String::fromUTF8 (argv[1]));
    const auto email = juce::String::fromUTF8 (argv[2]);
    juce::ScopedJuceInitialiser_GUI juce;
    int result = 1;
    {
        hub::Hub hub;
        std::optional<hub::ApiResult> asked, signedIn;
        hub.requestCode (email, [&] (const hub::ApiResult& r) { asked = r; });
        if (! pumpUntil ([&] { return asked.has_value(); }, 20000) || asked->error.isNotEmpty())
        {
            std::cerr << "e2e-sign-in: no code was sent: " << (asked ? asked->error : juce::String ("no answer")) << "\n";
        }
        else
        {
            hub.signIn (email, lastCodeFor (sink, email), [&] (const hub::ApiResult& r) { signedIn = r; });
            pumpUntil ([&] { return signedIn.has_value(); }, 20000);
            if (hub.phase == hub::Hub::Phase::signedIn)
                result = 0;
            else
                std::cerr << "e2e-sign-in: the sign-in failed: " << (signedIn ? signedIn->error : juce::String ("no answer")) << "\n";
        }
    }
    return result;
}
