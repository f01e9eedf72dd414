#pragma once

#include "hub/Hub.h"
#include "toolkit/ScopedListener.h"
#include "toolkit/Toolkit.h"

namespace hub::ui
{
/** The full-window sign-in screen shown while nobody is signed in: a hero side with the
    maker's pitch on the left, and on the right a two-step form that asks the server to mail
    a six-digit code to an address and then exchanges that code for a session. */
class SignInView final : public juce::Component,
                         private juce::ChangeListener
{
public:
    /** Builds the form on the e-mail step, with the last address used already filled in. */
    explicit SignInView (hub::Hub& hub);

    /** Asks the server to mail a code to the typed address; nothing without an "@" or while
        a request is out. */
    void sendCode();

    /** Signs in with the typed code; nothing unless it has six digits or while a request is out. */
    void submitCode();

    /** Returns to the e-mail step, forgetting the code and any message. */
    void showEmailStep();

    /** Shows a message in the form's box, in red for a failure. */
    void say (const juce::String& text, bool isError);

    /** The hero side's width: at least 440, else 54 % of the view's width. */
    int heroWidth() const;

    /** The form column (x, top, width, content height) of the last layout. */
    juce::Rectangle<float> column() const noexcept { return { colX, colY, colW, contentHeight }; }

    /** The message box of the last layout; empty without a message. */
    juce::Rectangle<float> messageBox() const noexcept { return messageArea; }

    /** True on the code step. */
    bool onCodeStep() const noexcept { return codeStep; }

    /** True while a code request or a sign-in is waiting for the server. */
    bool isRequestRunning() const noexcept { return requestRunning; }

    /** The message shown in the form's box (empty for none) and whether it reports a failure. */
    const juce::String& message() const noexcept { return formMessage; }
    bool messageIsError() const noexcept { return formMessageIsError; }

    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void visibilityChanged() override;

    hub::Hub& hub;

    // The form's controls: the view wires them; tests type into them and click them.
    vandrell::ui::TextInput emailField;
    vandrell::ui::CodeEntry codeEntry;
    vandrell::ui::HubButton sendButton { {}, vandrell::ui::HubButton::Style::primary };
    vandrell::ui::HubButton signInButton { {}, vandrell::ui::HubButton::Style::primary };
    vandrell::ui::HubButton resendLink { {}, vandrell::ui::HubButton::Style::link };
    vandrell::ui::HubButton changeEmailLink { {}, vandrell::ui::HubButton::Style::link };

    /** Gives the keyboard focus to the field of the step shown, when the view is showing. */
    void focusActiveField();

private:
    /** The Hub changed: a message the lost connection caused goes once the server answers. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void updateButtons();
    void layoutForm();
    void paintHero (juce::Graphics& g, float heroW);
    void focusCode();

    /** Ends the request in flight; shows a failure in the message box and answers false. */
    bool answered (const ApiResult& result);
    void codeRequested (const juce::String& email, const ApiResult& result);
    void signInAnswered (const ApiResult& result);

    bool codeStep = false;
    juce::String formMessage;
    bool formMessageIsError = false;
    bool formMessageIsOffline = false; // the server could not be reached
    bool requestRunning = false;
    juce::Image logo;

    float colX = 0, colY = 0, colW = 0, contentHeight = 0;
    float leadHeight = 0, messageTextHeight = 0;
    float titleY = 0, leadY = 0, emailLineY = 0, fieldY = 0, buttonY = 0, linksY = 0, footerY = 0;
    juce::Rectangle<float> messageArea;
    juce::TextLayout leadLayout, messageLayout;

    // Last, so the broadcasts stop reaching this view before anything it reads goes.
    vandrell::ui::ScopedChangeListener hubChanges { hub, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SignInView)
};
} // namespace hub::ui
