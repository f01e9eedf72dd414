#pragma once

#include "hub/Hub.h"
#include "toolkit/ScopedListener.h"
#include "toolkit/Toolkit.h"
#include "ui/DialogOption.h"

#include <functional>
#include <vector>

namespace hub::ui
{
/** The account page: who is signed in on this computer, a link to the account's web page and
    the sign-out button, which asks first. */
class AccountView final : public juce::Component,
                          public juce::ChangeListener
{
public:
    /** Opens the confirmation dialog with a title, a text and the options beside Cancel. */
    using OpenDialog = std::function<void (const juce::String&, const juce::String&, std::vector<DialogOption>)>;

    /** A page on this Hub; openDialog (may be empty) asks the user before signing out. */
    AccountView (hub::Hub& hub, OpenDialog openDialog);

    /** Re-reads the texts and lays the page out again. */
    void update();

    /** Places the card and the buttons for a content width; answers the content height. */
    int layout (int width);

    /** The account card of the last layout. */
    juce::Rectangle<float> accountCard() const noexcept { return accountArea; }

    /** @internal */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics& g) override;

    /** The scrolled part of the page, which draws it. */
    class Content final : public juce::Component
    {
    public:
        explicit Content (AccountView& v)
            : view (v) {}
        /** @internal */
        void paint (juce::Graphics& g) override;

    private:
        AccountView& view;
    };

    hub::Hub& hub;
    OpenDialog openDialog;
    juce::Viewport viewport;
    Content content { *this };
    vandrell::ui::HubButton pageButton { {}, vandrell::ui::HubButton::Style::link, vandrell::ui::Icon::external };
    vandrell::ui::HubButton signOutButton { {}, vandrell::ui::HubButton::Style::secondary, vandrell::ui::Icon::signOut };

private:
    juce::Rectangle<float> accountArea;

    // Last, so the broadcasts stop reaching this view before anything it reads goes.
    vandrell::ui::ScopedChangeListener hubChanges { hub, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccountView)
};
} // namespace hub::ui
