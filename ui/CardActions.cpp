#include "ui/CardActions.h"

#include "hub/Format.h"
#include "hub/Texts.h"
#include "toolkit/Theme.h"

namespace hub::ui
{
namespace
{
using vandrell::ui::Icon;
using Style = vandrell::ui::HubButton::Style;
using Activity = ProductState::Activity;
using Standing = ProductState::Standing;
} // namespace

juce::String statusLine (const ProductState& state, bool& isError)
{
    isError = false;

    switch (state.activity)
    {
        case Activity::none:
            break;
        case Activity::preparing:
            return tr ("Preparing the download...");
        case Activity::downloading:
        {
            auto line = tr ("Downloading {0} of {1}", { formatSize (state.received), formatSize (state.size) });

            // Only a settled speed is worth reading; the first seconds of a transfer say little,
            // and the last speed of a transfer that brings nothing any more says something false.
            if (state.stalled)
                line << vandrell::ui::dotSeparator() << tr ("stalled");
            else if (state.secondsLeft >= 0)
                line << vandrell::ui::dotSeparator() << formatSpeed (state.bytesPerSecond)
                     << vandrell::ui::dotSeparator() << formatTimeLeft (state.secondsLeft);

            return line;
        }
        case Activity::checking:
            return tr ("Checking the download...");
        case Activity::waiting:
            switch (state.wait)
            {
                case ProductState::Wait::uninstallTurn:
                    return tr ("Waiting to uninstall...");
                case ProductState::Wait::settling:
                    return tr ("Installing in a moment...");
                case ProductState::Wait::jobTurn:
                    return tr ("Waiting for the installation under way...");
                case ProductState::Wait::otherDownloads:
                case ProductState::Wait::none:
                    break;
            }
            return tr ("Waiting for the other downloads...");
        case Activity::installing:
            return tr ("Installing... macOS may ask for your password.");
        case Activity::uninstalling:
            return tr ("Uninstalling...");
        case Activity::failed:
            isError = true;
            return state.message;
        case Activity::retrying:
            return state.offline ? tr ("Waiting for the connection...") : tr ("The download broke off. Trying again shortly...");
    }

    switch (state.standing)
    {
        case Standing::comingSoon:
            return tr ("Coming soon to Vandrell Audio Manager");
        case Standing::updateAvailable:
            if (state.offline)
                return tr (juce::String::fromUTF8 ("Installed {0} · update {1} when online"), { state.installedVersion, state.offeredVersion });
            return tr (juce::String::fromUTF8 ("Installed {0} · update {1} available"), { state.installedVersion, state.offeredVersion });
        case Standing::installed:
            return tr ("Installed {0}", { state.installedVersion });
        case Standing::notInstalled:
            if (state.offline)
                return tr (juce::String::fromUTF8 ("Version {0} · install when online"), { state.offeredVersion });
            return tr (juce::String::fromUTF8 ("Version {0} · {1}"), { state.offeredVersion, formatSize (state.offeredSize) });
        case Standing::unavailable:
            break;
    }
    return tr ("Not available for this system yet");
}

CardActions actionsFor (Hub& hub, const Product& product, const ProductState& state, std::function<void()> showDetails)
{
    CardActions a;
    const auto code = product.code;
    auto* h = &hub;

    const auto details = [&]
    {
        a.secondaryLabel = tr ("Details");
        a.onSecondary = showDetails;
    };
    const auto cancelAction = [&]
    {
        a.secondaryLabel = tr ("Cancel");
        a.onSecondary = [h, code]
        { h->cancel (code); };
    };
    const auto waiting = [&] (const char* label)
    {
        a.primaryLabel = tr (label);
        a.primaryStyle = Style::secondary;
        a.busy = true;
        a.primaryEnabled = false;
    };

    // What needs the server is not offered while it cannot be reached; the status line says
    // when it will be.
    const auto needsConnection = [&]
    {
        a.primaryLabel = tr ("Offline");
        a.primaryStyle = Style::ghost;
        a.primaryEnabled = false;
    };

    switch (state.activity)
    {
        case Activity::none:
            break;
        case Activity::preparing:
            waiting ("Preparing");
            a.progress = state.downloadFraction();
            cancelAction();
            return a;
        case Activity::downloading:
            a.progress = state.downloadFraction();
            a.primaryLabel = juce::String (juce::roundToInt (a.progress * 100.0)) + " %";
            a.primaryStyle = Style::secondary;
            a.primaryEnabled = false;
            cancelAction();
            return a;
        case Activity::checking:
            waiting ("Checking");
            return a;
        case Activity::waiting:
            waiting ("Waiting");
            cancelAction();
            return a;
        case Activity::installing:
            waiting ("Installing");
            return a;
        case Activity::uninstalling:
            waiting ("Removing");
            return a;
        case Activity::failed:
            if (state.offline && ! state.uninstall)
            {
                needsConnection();
                details();
                return a;
            }
            a.primaryLabel = tr ("Try again");
            a.primaryIcon = Icon::refresh;
            a.primaryStyle = Style::secondary;
            // A new task replaces the failed one; a download keeps the bytes it has.
            if (state.uninstall)
                a.onPrimary = [h, code]
                { h->uninstall (code); };
            else
                a.onPrimary = [h, code]
                { h->install (code); };
            details();
            return a;
        case Activity::retrying:
            if (state.offline)
            {
                waiting ("Waiting");
            }
            else
            {
                a.primaryLabel = tr ("Try now");
                a.primaryIcon = Icon::refresh;
                a.primaryStyle = Style::secondary;
                a.onPrimary = [h, code]
                { h->install (code); };
            }
            cancelAction();
            return a;
    }

    switch (state.standing)
    {
        case Standing::comingSoon:
            a.primaryLabel = tr ("Product page");
            a.primaryIcon = Icon::external;
            a.primaryStyle = Style::secondary;
            a.onPrimary = [h, code]
            { h->openProductPage (code); };
            a.primaryEnabled = product.url.isNotEmpty();
            return a;
        case Standing::updateAvailable:
            if (state.offline)
            {
                needsConnection();
                details();
                return a;
            }
            a.primaryLabel = tr ("Update");
            a.primaryIcon = Icon::download;
            a.primaryStyle = Style::primary;
            a.onPrimary = [h, code]
            { h->install (code); };
            details();
            return a;
        case Standing::installed:
            if (state.launchable)
            {
                a.primaryLabel = tr ("Open");
                a.primaryIcon = Icon::play;
                a.primaryStyle = Style::secondary;
                a.onPrimary = [h, code]
                { h->launch (code); };
            }
            else
            {
                a.primaryLabel = tr ("Ready to play");
                a.primaryIcon = Icon::check;
                a.primaryStyle = Style::ghost;
                a.onPrimary = showDetails;
            }
            details();
            return a;
        case Standing::notInstalled:
            if (state.offline)
            {
                needsConnection();
                details();
                return a;
            }
            a.primaryLabel = tr ("Install");
            a.primaryIcon = Icon::download;
            a.primaryStyle = Style::primary;
            a.onPrimary = [h, code]
            { h->install (code); };
            details();
            return a;
        case Standing::unavailable:
            break;
    }

    a.primaryLabel = tr ("Details");
    a.primaryStyle = Style::secondary;
    a.onPrimary = showDetails;
    return a;
}

ProductState hubUpdateState (const Hub& hub)
{
    // The manager is no product of the catalog: only its own update's task says anything.
    const auto it = hub.tasks.find (hub.hubProductCode);
    const auto* task = hub.hubProductCode.isNotEmpty() && it != hub.tasks.end() && it->second.hubUpdate ? &it->second : nullptr;
    return productState ({}, task, ProductState::Wait::otherDownloads, hub.online);
}

juce::String hubUpdateNote (const Hub& hub)
{
    const auto own = hubUpdateState (hub);
    auto isError = false;
    return own.activity == Activity::retrying ? statusLine (own, isError) : juce::String();
}

void showHubUpdate (vandrell::ui::HubButton& button, const Hub& hub, const juce::String& idleLabel)
{
    const auto own = hubUpdateState (hub);

    auto label = idleLabel;
    auto progress = -1.0;
    auto busy = true;

    switch (own.activity)
    {
        case Activity::preparing:
            label = tr ("Preparing");
            break;
        case Activity::downloading:
            progress = own.downloadFraction();
            busy = false;
            break;
        case Activity::checking:
            label = tr ("Checking");
            break;
        case Activity::waiting:
            label = tr ("Waiting");
            break;
        case Activity::installing:
            label = tr ("Installing");
            break;
        case Activity::retrying:
            // A click tries at once; offline there is nothing to try.
            label = own.offline ? tr ("Waiting") : tr ("Try now");
            busy = own.offline;
            break;
        case Activity::none:
        case Activity::uninstalling:
        case Activity::failed:
            busy = false;
            break;
    }

    button.setButtonText (label);
    button.setProgress (progress);
    button.setBusy (busy);
    button.setEnabled (! own.isBusy() || (own.activity == Activity::retrying && ! own.offline));
}
} // namespace hub::ui
