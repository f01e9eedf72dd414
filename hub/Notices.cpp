#include "config/Config.h"
#include "hub/Browser.h"
#include "hub/Hub.h"
#include "hub/Texts.h"
#include "platform/Platform.h"
#include "platform/Security.h"

namespace hub
{
namespace
{
constexpr int maximumNotices = 4;
constexpr juce::int64 windowRefreshAgeSeconds = 60;

juce::int64 nowSeconds()
{
    return juce::Time::currentTimeMillis() / 1000;
}
} // namespace

juce::String Notice::shown() const
{
    return english.isEmpty() ? text : tr (english, arguments);
}

void Hub::notify (const juce::String& english, const juce::StringArray& arguments, bool isError, Cause cause)
{
    notify (tr (english, arguments), isError, cause);
    notices.getReference (notices.size() - 1).english = english;
    notices.getReference (notices.size() - 1).arguments = arguments;
}

void Hub::notify (const juce::String& text, bool isError, Cause cause)
{
    notices.add ({ nextNoticeId++, text, isError, juce::Time::getMillisecondCounterHiRes(), {}, {}, cause });

    while (notices.size() > maximumNotices)
        notices.remove (0);

    juce::Logger::writeToLog (isError ? "! " + text : text);
    sendChangeMessage();
}

void Hub::dismissNotice (int32_t id)
{
    notices.removeIf ([id] (const Notice& n)
                      { return n.id == id; });
    sendChangeMessage();
}

void Hub::handleLink (const juce::String& rawLink)
{
    // Links come from other programs; the text functions below need well-formed text.
    const auto link = security::wellFormed (rawLink);
    const juce::String scheme { "vandrell://" };
    const auto at = link.indexOfIgnoreCase (scheme);
    auto rest = at < 0 ? juce::String() : link.substring (at + scheme.length());
    rest = rest.trimCharactersAtEnd ("/");

    // The action word changes nothing yet; only a product part does.
    const auto product = rest.contains ("/") ? rest.fromFirstOccurrenceOf ("/", false, false) : juce::String();
    const auto wanted = product.retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789-");

    // Any page can open a link; the log keeps its start, enough to tell what was asked.
    constexpr int loggedLinkCharacters = 2000;
    juce::Logger::writeToLog ("Link: " + link.substring (0, loggedLinkCharacters)
                              + (link.length() > loggedLinkCharacters ? " (" + juce::String (link.length()) + " characters)" : juce::String()));

    if (wanted.isNotEmpty())
        focusRequest = wanted;

    if (phase == Phase::signedIn)
        refresh();

    sendChangeMessage();
}

bool Hub::openSite (const juce::String& url)
{
    if (! security::isSiteUrl (url))
        return false;
    return browser::open (juce::URL (url));
}

void Hub::openProductPage (const juce::String& code)
{
    if (const auto p = product (code))
        openSite (p->url);
}

void Hub::openAccountPage()
{
    const auto address = accountLink.isNotEmpty() ? accountLink
                                                  : "https://" + juce::String (config::siteHost) + "/account";
    openSite (address);
}

void Hub::showLog()
{
    const auto log = platform::logFile();
    if (! fileRevealer (log))
        notify (tr ("The log {0} could not be shown.", { log.getFullPathName() }), true);
}

void Hub::setWindowVisible (bool visible)
{
    if (! visible)
    {
        windowVisible = false;
        return;
    }

    const bool wasVisible = windowVisible;
    windowVisible = true;

    if (! wasVisible && phase == Phase::signedIn && nowSeconds() - lastSync > windowRefreshAgeSeconds)
        refresh();
}
} // namespace hub
