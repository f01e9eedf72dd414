#include "ui/CardActions.h"

#include "hub/Format.h"
#include "hub/Texts.h"

namespace hub::ui
{
namespace
{
using vandrell::ui::Icon;
using Style = vandrell::ui::HubButton::Style;

/** The task as the views read it: one in a state they do not know counts as none. */
const Task* knownTask (const Task* task)
{
    return task != nullptr && task->state >= Task::queued && task->state <= Task::failed ? task : nullptr;
}

double downloadFraction (const Task& task)
{
    const auto r = task.size >= 1 ? (double) task.received / (double) task.size : 0.0;
    return juce::jlimit (0.0, 1.0, r);
}
} // namespace

juce::String statusLine (const Product& product, const Task* anyTask, bool& isError)
{
    isError = false;

    if (const auto* task = knownTask (anyTask))
    {
        switch (task->state)
        {
            case Task::queued:
                return tr ("Preparing the download...");
            case Task::downloading:
                return tr ("Downloading {0} of {1}", { formatSize (task->received), formatSize (task->size) });
            case Task::verifying:
                return tr ("Checking the download...");
            case Task::ready:
                return task->uninstall ? tr ("Waiting to uninstall...") : tr ("Waiting for the other downloads...");
            case Task::installing:
                return tr ("Installing... macOS may ask for your password.");
            case Task::uninstalling:
                return tr ("Uninstalling...");
            case Task::failed:
                isError = true;
                return task->message;
        }
    }

    if (product.status == Product::Status::comingSoon)
        return tr ("Coming soon to Vandrell Audio Manager");

    if (product.receipt.has_value())
    {
        if (product.updateAvailable())
            return tr (juce::String::fromUTF8 ("Installed {0} · update {1} available"), { product.receipt->version, product.release->version });
        return tr ("Installed {0}", { product.receipt->version });
    }

    if (product.release.has_value())
        return tr (juce::String::fromUTF8 ("Version {0} · {1}"), { product.release->version, formatSize (product.release->size) });

    return tr ("Not available for this system yet");
}

CardActions actionsFor (Hub& hub, const Product& product, std::function<void()> showDetails)
{
    CardActions a;
    const auto code = product.code;
    auto* h = &hub;
    const auto taskCopy = hub.task (code);
    const auto* task = knownTask (taskCopy ? &*taskCopy : nullptr);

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

    if (task != nullptr)
    {
        switch (task->state)
        {
            case Task::queued:
                waiting ("Preparing");
                a.progress = downloadFraction (*task);
                cancelAction();
                return a;
            case Task::downloading:
            {
                a.progress = downloadFraction (*task);
                a.primaryLabel = juce::String (juce::roundToInt (a.progress * 100.0)) + " %";
                a.primaryStyle = Style::secondary;
                a.primaryEnabled = false;
                cancelAction();
                return a;
            }
            case Task::verifying:
                waiting ("Checking");
                return a;
            case Task::ready:
                waiting ("Waiting");
                cancelAction();
                return a;
            case Task::installing:
                waiting ("Installing");
                return a;
            case Task::uninstalling:
                waiting ("Removing");
                return a;
            case Task::failed:
            {
                a.primaryLabel = tr ("Try again");
                a.primaryIcon = Icon::refresh;
                a.primaryStyle = Style::secondary;
                if (task->uninstall)
                    a.onPrimary = [h, code]
                    { h->cancel (code); h->uninstall (code); };
                else
                    a.onPrimary = [h, code]
                    { h->cancel (code); h->install (code); };
                details();
                return a;
            }
        }
    }

    if (product.status == Product::Status::comingSoon)
    {
        a.primaryLabel = tr ("Product page");
        a.primaryIcon = Icon::external;
        a.primaryStyle = Style::secondary;
        a.onPrimary = [h, code]
        { h->openProductPage (code); };
        a.primaryEnabled = product.url.isNotEmpty();
        return a;
    }

    if (product.receipt.has_value())
    {
        if (product.updateAvailable())
        {
            a.primaryLabel = tr ("Update");
            a.primaryIcon = Icon::download;
            a.primaryStyle = Style::primary;
            a.onPrimary = [h, code]
            { h->install (code); };
        }
        else if (product.type == "app" && product.receipt->appFile() != juce::File())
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
    }

    if (product.release.has_value())
    {
        a.primaryLabel = tr ("Install");
        a.primaryIcon = Icon::download;
        a.primaryStyle = Style::primary;
        a.onPrimary = [h, code]
        { h->install (code); };
        details();
        return a;
    }

    a.primaryLabel = tr ("Details");
    a.primaryStyle = Style::secondary;
    a.onPrimary = showDetails;
    return a;
}
void showHubUpdate (vandrell::ui::HubButton& button, const Hub& hub, const juce::String& idleLabel)
{
    const auto taskCopy = hub.hubProductCode.isNotEmpty() ? hub.task (hub.hubProductCode) : std::nullopt;
    const auto* task = knownTask (taskCopy && taskCopy->hubUpdate ? &*taskCopy : nullptr);
    const auto state = task != nullptr ? task->state : Task::failed;

    auto label = idleLabel;
    auto progress = -1.0;
    auto busy = true;

    switch (state)
    {
        case Task::queued:
            label = tr ("Preparing");
            break;
        case Task::downloading:
            progress = downloadFraction (*task);
            busy = false;
            break;
        case Task::verifying:
            label = tr ("Checking");
            break;
        case Task::ready:
            label = tr ("Waiting");
            break;
        case Task::installing:
            label = tr ("Installing");
            break;
        case Task::uninstalling:
        case Task::failed:
            busy = false;
            break;
    }

    button.setButtonText (label);
    button.setProgress (progress);
    button.setBusy (busy);
    button.setEnabled (task == nullptr || state == Task::failed);
}
} // namespace hub::ui
