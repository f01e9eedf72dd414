/*
 * Drives a SignInView through its fields and buttons and checks its layout, when a request goes
 * out and how a failure is shown. Typing goes through type() and insert(), which pump the message
 * loop so that the view sees the change; requests are then followed through isRequestRunning() and
 * message(). The requests that are sent use an address that cannot succeed, so waitForMessage()
 * waits for a failure. That wait is only meaningful when no older message is showing, so tests
 * edit a field before they send again.
 */
#include "ui/SignInView.h"
#include "hub/Texts.h"
#include "tests/support/PipelineFixture.h"
#include "tests/support/Shots.h"

#include <gtest/gtest.h>

namespace
{
using hub::ui::SignInView;
using vandrell::test::pumpUntil;

/** Replaces a field's text as typing does, and lets the change arrive. */
void type (juce::TextEditor& field, const juce::String& text)
{
    // The editor reports its change through a posted message, so the view knows the new text only
    // after the pumping below.
    field.setText (text, juce::sendNotification);
    vandrell::test::pumpFor (20);
}

/** Inserts text at the caret as a key or a paste does, and lets the change arrive. */
void insert (juce::TextEditor& field, const juce::String& text)
{
    // Unlike setText, this adds to the text already there and passes through the field's input
    // filter if it has one.
    field.insertTextAtCaret (text);
    vandrell::test::pumpFor (20);
}

/** Counts the Hub's change broadcasts: every server answer ends with one. */
struct Broadcasts final : public juce::ChangeListener
{
    // The listener is registered for this object's whole life, so the hub has to outlive it.
    explicit Broadcasts (hub::Hub& h)
        : hub (h) { hub.addChangeListener (this); }
    ~Broadcasts() override { hub.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    hub::Hub& hub;
    // A ChangeBroadcaster merges changes that are sent before delivery, so this can be lower than
    // the number of changes. Test for more than zero, not for an exact count.
    int count = 0;
};

/** A sign-in view on a Hub whose requests all fail: the address "someone@" has no domain, so
    the server refuses it, and without a server the request fails as offline. */
struct SignIn : public ::testing::Test
{
    SignIn() { view.setSize (1240, 800); }
    ~SignIn() override { hub::setLanguage ("en"); }

    /** Waits until the request in flight has been answered and its failure shown. */
    bool waitForMessage()
    {
        // Both parts are needed: the message is still empty while the request runs, and an old
        // message with no request running would end the wait at once.
        return pumpUntil ([this]
                          { return ! view.isRequestRunning() && view.message().isNotEmpty(); },
                          20000);
    }

    /** True when no request went out: none is waiting, and no answer is shown. */
    bool nothingSent()
    {
        // Nothing signals that a request was not sent, so this waits a fixed time. It also returns
        // false while an earlier message still shows.
        vandrell::test::pumpFor (100);
        return ! view.isRequestRunning() && view.message().isEmpty();
    }

    // The view is declared last and so destroyed first, while the hub it uses still exists.
    vandrell::test::PipelineFixture fixture;
    hub::Hub& hub = fixture.hub;
    SignInView view { hub };
};

TEST_F (SignIn, HeroAndColumnFollowTheWindowWidth)
{
    struct Case
    {
        int width;
        int hero;
        float columnX;
        float columnWidth;
    };
    // 800: hero 440, right part 360, column 280 centred in it; 1500: hero 810, right part 690,
    // panel 480, column 400 centred in the right part.
    for (const auto c : { Case { 800, 440, 440.0f + 180.0f - 140.0f, 280.0f }, Case { 1500, 810, 810.0f + 345.0f - 200.0f, 400.0f } })
    {
        view.setSize (c.width, 800);
        EXPECT_EQ (view.heroWidth(), c.hero) << c.width;
        EXPECT_FLOAT_EQ (view.column().getX(), c.columnX) << c.width;
        EXPECT_FLOAT_EQ (view.column().getWidth(), c.columnWidth) << c.width;
        // The y value is taken from the field itself, so only its left edge, width and height of
        // 48 are really checked.
        EXPECT_EQ (view.emailField.getBounds(), juce::Rectangle<int> (juce::roundToInt (c.columnX), view.emailField.getY(), (int) c.columnWidth, 48));
        EXPECT_EQ (view.sendButton.getWidth(), (int) c.columnWidth);
    }
}

TEST_F (SignIn, ColumnIsCentredButNeverAbove40)
{
    view.setSize (1240, 1200);
    const auto tall = view.column();
    EXPECT_NEAR (tall.getCentreY(), 600.0f, 1.0f);

    // Centring the column in windows this low would put its top above 40, so the limit takes over,
    // even at height 0.
    for (const auto height : { 300, 120, 0 })
    {
        view.setSize (1240, height);
        EXPECT_FLOAT_EQ (view.column().getY(), 40.0f) << height;
    }
}

TEST_F (SignIn, ReturnAndTheButtonWaitForAnAtSign)
{
    type (view.emailField, "someone.example.com");
    EXPECT_FALSE (view.sendButton.isEnabled());
    // The Return key and a direct sendCode() both bypass the disabled button, so the at sign has
    // to be checked on those paths too.
    view.emailField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    view.sendCode();
    EXPECT_TRUE (nothingSent());

    // Spaces around the address do not keep the button disabled.
    type (view.emailField, "  someone@ ");
    EXPECT_TRUE (view.sendButton.isEnabled());
    view.sendCode();
    // No pumping happens after sendCode(), so the request must count as running as soon as the
    // call returns. That is what blocks a second one.
    EXPECT_TRUE (view.isRequestRunning());
    EXPECT_FALSE (view.sendButton.isEnabled()) << "no second request while one is out";
    EXPECT_TRUE (view.sendButton.isBusy());
    ASSERT_TRUE (waitForMessage());
    EXPECT_FALSE (view.sendButton.isBusy());

    // Retyping the address also clears the old failure, without which the next waitForMessage()
    // would return at once.
    type (view.emailField, "someone@");
    EXPECT_TRUE (view.message().isEmpty()) << "editing the address clears the message";
    view.emailField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (waitForMessage()) << "Return sends once the address holds an at sign";
}

TEST_F (SignIn, AFailedRequestShowsTheMessageInRedUntilTheAddressChanges)
{
    type (view.emailField, "someone@");
    view.sendCode();
    ASSERT_TRUE (waitForMessage());

    // A failed request must leave the view on the address step, since no code is on its way.
    EXPECT_FALSE (view.onCodeStep());
    EXPECT_TRUE (view.messageIsError());
    EXPECT_TRUE (view.sendButton.isEnabled());
    EXPECT_GT (view.messageBox().getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (view.messageBox().getWidth(), view.column().getWidth());
    vandrell::test::keepShot (view.createComponentSnapshot (view.getLocalBounds()), "signin-error");

    type (view.emailField, "someone@example");
    EXPECT_TRUE (view.message().isEmpty());
    EXPECT_TRUE (view.messageBox().isEmpty());
}

TEST_F (SignIn, TheSixthDigitOrAPasteSignsInAndAFailureClearsTheCode)
{
    type (view.emailField, "someone@");

    // The code is entered without requesting one first, because a request for this address fails
    // and never leads to the code step.
    insert (view.codeEntry.editor, "12345");
    EXPECT_TRUE (nothingSent()) << "five digits send nothing";
    EXPECT_FALSE (view.signInButton.isEnabled());

    insert (view.codeEntry.editor, "6");
    ASSERT_TRUE (waitForMessage()) << "the sixth digit signs in";
    // Emptying the boxes can raise a change of its own. Pumping lets it arrive, so the checks
    // below prove that only the user's typing clears the message.
    vandrell::test::pumpFor (50);
    EXPECT_TRUE (view.messageIsError()) << "emptying the boxes keeps the message";
    EXPECT_TRUE (view.message().isNotEmpty());
    EXPECT_TRUE (view.codeEntry.editor.getText().isEmpty());
    vandrell::test::keepShot (view.createComponentSnapshot (view.getLocalBounds()), "signin-code-error");

    insert (view.codeEntry.editor, "1");
    EXPECT_TRUE (view.message().isEmpty()) << "the user's digit clears the error";

    // The "1" typed above has to go first, or the paste would make seven digits. Without its space
    // and hyphen, "65 43-21" gives the six digits 654321.
    view.codeEntry.editor.clear();
    insert (view.codeEntry.editor, "65 43-21");
    EXPECT_TRUE (waitForMessage()) << "a pasted code signs in too";
}

TEST_F (SignIn, AnAnswerForAViewThatIsGoneIsDropped)
{
    auto doomed = std::make_unique<SignInView> (hub);
    doomed->setSize (1000, 700);
    type (doomed->emailField, "someone@");
    // The counter is registered before the request starts, so the answer cannot be missed.
    Broadcasts broadcasts (hub);
    doomed->sendCode();
    ASSERT_TRUE (doomed->isRequestRunning());
    // The view goes while its request is still out; the answer then reaches the hub and must not
    // touch the destroyed view.
    doomed.reset();
    EXPECT_TRUE (pumpUntil ([&]
                            { return broadcasts.count > 0; },
                            20000))
        << "the answer arrived";
    // This lets work posted along with the answer run as well, while the view is gone.
    vandrell::test::pumpFor (50);
}

TEST_F (SignIn, TextsFollowTheLanguageWhenShownAgain)
{
    vandrell::test::keepShot (view.createComponentSnapshot (view.getLocalBounds()), "signin-en");
    hub::setLanguage ("pl");
    // setVisible does nothing when the state is unchanged, so hiding first makes sure that the
    // next call is a real change.
    view.setVisible (false);
    view.setVisible (true);
    view.visibilityChanged();
    EXPECT_EQ (view.sendButton.getButtonText(), hub::tr ("Send the code"));
    // Without this check a missing translation would pass, because hub::tr would then return the
    // English text on both sides.
    EXPECT_NE (view.sendButton.getButtonText(), "Send the code");
    view.setSize (800, 600);
    vandrell::test::keepShot (view.createComponentSnapshot (view.getLocalBounds()), "signin-pl-800");
}
} // namespace
