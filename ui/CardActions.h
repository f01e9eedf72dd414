#pragma once

#include "hub/Hub.h"
#include "toolkit/HubButton.h"

#include <functional>

namespace hub::ui
{
/** What a product's buttons say and do, shared by the card and the product panel so that
    both always offer the same thing. Every action holds the Hub and a copy of the product
    code, never a pointer to the product, so it stays valid when the catalog is rebuilt. */
struct CardActions
{
    juce::String primaryLabel;
    /** Empty: no secondary button. */
    juce::String secondaryLabel;
    vandrell::ui::Icon primaryIcon = vandrell::ui::Icon::none;
    vandrell::ui::Icon secondaryIcon = vandrell::ui::Icon::none;
    vandrell::ui::HubButton::Style primaryStyle = vandrell::ui::HubButton::Style::primary;
    vandrell::ui::HubButton::Style secondaryStyle = vandrell::ui::HubButton::Style::ghost;
    std::function<void()> onPrimary;
    std::function<void()> onSecondary;
    /** Download progress 0 to 1 on the primary button; -1 for none. */
    double progress = -1.0;
    /** The primary button shows its busy animation. */
    bool busy = false;
    /** The primary button may be clicked; an empty onPrimary disables it too. */
    bool primaryEnabled = true;
};

/** The one-line state of a product: its installed version, the download's progress or the
    failure of its task. isError becomes true only for a failure message. */
juce::String statusLine (const ProductState& state, bool& isError);

/** The primary and optional secondary action for a product in the state the Hub gives it
    (Hub::stateOf). showDetails opens the product's details; the details view itself passes
    an empty function. */
CardActions actionsFor (Hub& hub, const Product& product, const ProductState& state, std::function<void()> showDetails);

/** The same, in the product's state at this moment. */
inline CardActions actionsFor (Hub& hub, const Product& product, std::function<void()> showDetails)
{
    return actionsFor (hub, product, hub.stateOf (product), std::move (showDetails));
}

/** What the manager's own update is doing, as a product's state without the product. */
ProductState hubUpdateState (const Hub& hub);

/** Shows the manager's own update on its button (the sidebar's and the settings page's):
    idleLabel while none runs; while one downloads, its progress; while it waits, is checked
    or installs, the busy arc and what it does, with the button disabled, since a second click
    would change nothing. A failed update offers idleLabel again to try once more; one the
    connection broke offers to try now, or waits while offline, as a product's card does. */
void showHubUpdate (vandrell::ui::HubButton& button, const Hub& hub, const juce::String& idleLabel);

/** What the update's card says beside its button while the connection holds it up (the
    status line of a product's card in the same state); empty otherwise. */
juce::String hubUpdateNote (const Hub& hub);
} // namespace hub::ui
