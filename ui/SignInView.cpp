/*
 * Takes the user through a two-step sign-in: an e-mail address that asks for a code, then six
 * digits that are sent back with that address. Two flags steer it: codeStep picks the step shown,
 * and requestRunning allows one request at a time; updateButtons derives the state of the controls
 * from them. Answers from the hub come back through answered, which lifts the request lock and
 * turns a failure into the message box. The form is measured in layoutForm, whose stored positions
 * are used by both resized and paint, so a change of step or message needs a new layout before the
 * repaint.
 */
#include "ui/SignInView.h"

#include "config/Config.h"
#include "hub/Texts.h"

namespace hub::ui
{
namespace
{
using namespace vandrell::ui;

// These heights feed the sums in layoutForm, while resized repeats 48 and 28 as plain numbers;
// change both together or the drawn text and the controls drift apart.
constexpr float titleHeight = 40.0f;
constexpr float emailLineHeight = 30.0f;
constexpr float buttonHeight = 48.0f;
constexpr float linksHeight = 28.0f;

// A deliberately loose test: it only decides whether a request may be sent, so even "@" alone
// passes.
bool hasAtSign (const juce::String& text)
{
    return text.containsChar ('@');
}

juce::TextLayout wrapped (const juce::String& text, const juce::Font& f, juce::Colour c, float spacing, float width)
{
    juce::AttributedString s;
    s.append (text, f, c);
    s.setLineSpacing (spacing);
    s.setWordWrap (juce::AttributedString::byWord);
    juce::TextLayout layout;
    // The caller's width can be zero or negative in a narrow window, so the layout gets at least
    // one pixel.
    layout.createLayout (s, juce::jmax (1.0f, width));
    return layout;
}
} // namespace

SignInView::SignInView (hub::Hub& h)
    : hub (h), emailField ("name@example.com"), logo (vandrell::ui::logo())
{
    emailField.setText (hub.settings.lastEmail, false);

    resendLink.compact = true;
    changeEmailLink.compact = true;

    // The Return key doesn't go through the button, so its enabled state can't stop it; sendCode
    // repeats the checks itself.
    emailField.onReturnKey = [this]
    { sendCode(); };
    emailField.onTextChange = [this]
    {
        if (formMessage.isNotEmpty())
        {
            // The message box counts towards the height of the centred form, so removing it moves
            // every row; the fields need new bounds as well as a repaint.
            formMessage.clear();
            layoutForm();
            resized();
            repaint();
        }
        updateButtons();
    };
    sendButton.onClick = [this]
    { sendCode(); };
    resendLink.onClick = [this]
    { sendCode(); };
    signInButton.onClick = [this]
    { submitCode(); };
    codeEntry.onComplete = [this]
    { submitCode(); };
    // A notice that isn't an error, such as the one saying the code was sent, stays up while the
    // user types.
    codeEntry.onChange = [this]
    {
        // Only the user's digits clear an error: emptying the boxes after a wrong code
        // arrives here too, and must leave the server's message in place.
        if (formMessage.isNotEmpty() && formMessageIsError && codeEntry.editor.getText().isNotEmpty())
        {
            formMessage.clear();
            layoutForm();
            resized();
            repaint();
        }
        updateButtons();
    };
    changeEmailLink.onClick = [this]
    { showEmailStep(); };

    for (auto* c : std::initializer_list<juce::Component*> { &emailField, &sendButton, &codeEntry, &signInButton, &resendLink, &changeEmailLink })
        addAndMakeVisible (c);

    // Hides the controls of the code step, which the loop above has just made visible.
    showEmailStep();
}

// The address stays in its field so that it can be corrected. The message is cleared before the
// boxes, so a change reported by them finds nothing left to remove.
void SignInView::showEmailStep()
{
    codeStep = false;
    formMessage.clear();
    codeEntry.editor.clear();
    updateButtons();
    resized();
    repaint();

    if (isShowing())
        emailField.grabKeyboardFocus();
}

void SignInView::visibilityChanged()
{
    if (! isVisible())
        return;

    // The language may have changed while the view was hidden.
    updateButtons();
    // Comes after the captions are renewed, because resized asks the links for their ideal widths.
    resized();
    repaint();

    // Posted so that focus is asked for once the current visibility change has run its course. The
    // view may be deleted before then, hence the safe pointer.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SignInView> (this)]
                                     {
                                         if (safe != nullptr)
                                             safe->focusActiveField(); });
}

void SignInView::focusActiveField()
{
    if (! isShowing())
        return;

    if (codeStep)
        codeEntry.editor.grabKeyboardFocus();
    else
        emailField.grabKeyboardFocus();
}

// Has to run after each change of codeStep, requestRunning or the typed text, since nothing here
// is updated by itself.
void SignInView::updateButtons()
{
    sendButton.setButtonText (tr ("Send the code"));
    signInButton.setButtonText (tr ("Sign in"));
    resendLink.setButtonText (tr ("Send a new code"));
    changeEmailLink.setButtonText (tr ("Use another e-mail"));

    emailField.setVisible (! codeStep);
    sendButton.setVisible (! codeStep);
    codeEntry.setVisible (codeStep);
    signInButton.setVisible (codeStep);
    resendLink.setVisible (codeStep);
    changeEmailLink.setVisible (codeStep);

    // Only the main button of the current step shows the wait. Asking for a new code from the code
    // step therefore marks the sign-in button as busy.
    sendButton.setBusy (! codeStep && requestRunning);
    signInButton.setBusy (codeStep && requestRunning);

    sendButton.setEnabled (! requestRunning && hasAtSign (emailField.getText().trim()));
    signInButton.setEnabled (! requestRunning && codeEntry.editor.getText().length() == 6);
    resendLink.setEnabled (! requestRunning);
    changeEmailLink.setEnabled (! requestRunning);
    emailField.setEnabled (! requestRunning);
}

// Replaces the message and forgets the offline mark, so a caller that wants the mark sets it
// afterwards. Empty text removes the box.
void SignInView::say (const juce::String& text, bool isError)
{
    formMessage = text;
    formMessageIsOffline = false;
    formMessageIsError = isError;
    layoutForm();
    resized();
    repaint();
}

void SignInView::sendCode()
{
    const auto email = emailField.getText().trim();
    if (! hasAtSign (email) || requestRunning)
        return;

    // Set before the hub is called: were the answer to arrive during that call, setting it later
    // would lock the form again.
    requestRunning = true;
    updateButtons();

    // The address travels with the callback, so the confirmation names the one the code was
    // requested for.
    hub.requestCode (email, [safe = juce::Component::SafePointer<SignInView> (this), email] (const ApiResult& result)
                     {
                         if (safe != nullptr)
                             safe->codeRequested (email, result); });
}

// Both kinds of answer must pass through here, because this releases requestRunning; a path around
// it would leave the buttons disabled and later requests refused.
bool SignInView::answered (const ApiResult& result)
{
    requestRunning = false;
    if (result.succeeded())
        return true;

    say (hub::Hub::describe (result, {}), true);
    // Must follow say, which resets this mark.
    formMessageIsOffline = hub::Hub::causeOf (result) == Cause::connection;
    return false;
}

// Removes only a message marked as a connection failure; other errors and notices stay, as does
// this one while the hub is still offline.
void SignInView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The server answers again: what said it could not be reached is no longer true, and
    // the next press of the button goes through.
    if (formMessageIsOffline && hub.online && formMessage.isNotEmpty())
        say ({}, false);
}

void SignInView::focusCode()
{
    if (isShowing())
        codeEntry.editor.grabKeyboardFocus();
}

// A failure leaves the step as it was: a first request stays at the address, a failed resend stays
// at the code with the typed digits kept.
void SignInView::codeRequested (const juce::String& email, const ApiResult& result)
{
    if (! answered (result))
    {
        updateButtons();
        return;
    }

    // The step changes first because both the button state and the layout made by say depend on
    // it. Focus comes last, when the code boxes are visible and placed.
    codeStep = true;
    codeEntry.editor.clear();
    updateButtons();
    say (tr ("We sent a 6-digit code to {0}. It is valid for 15 minutes.", { email }), false);
    focusCode();
}

// The digits are dropped after any failure, a lost connection included, so the user types the code
// again. The message set by answered survives the emptying.
void SignInView::signInAnswered (const ApiResult& result)
{
    // On success the Hub changes phase and the main component hides this view.
    if (! answered (result))
    {
        codeEntry.editor.clear();
        focusCode();
    }
    updateButtons();
}

// Reached from the button and from the completed boxes; the running check keeps the two from
// sending the same code twice.
void SignInView::submitCode()
{
    const auto code = codeEntry.editor.getText();
    if (requestRunning || code.length() != 6)
        return;

    requestRunning = true;
    updateButtons();

    hub.signIn (emailField.getText().trim(), code, [safe = juce::Component::SafePointer<SignInView> (this)] (const ApiResult& result)
                {
                    if (safe != nullptr)
                        safe->signInAnswered (result); });
}

// The left panel takes 54 % of the width but at least 440: a view 1000 wide gives 540, one 800
// wide gives 440 instead of 432.
int SignInView::heroWidth() const
{
    return juce::jmax (440, (int) (0.54 * getWidth()));
}

// Works in two passes: first the total height, to centre the form vertically, then each row's
// position from the top down. For a width of 1000 the hero takes 540, the panel the other 460, and
// the column 380, starting at x = 580.
void SignInView::layoutForm()
{
    const auto bounds = getLocalBounds().toFloat();
    const auto heroW = (float) heroWidth();
    const auto right = juce::jmax (0.0f, bounds.getWidth() - heroW);
    const auto panel = juce::jmin (right, 480.0f);
    colW = juce::jmax (0.0f, panel - 80.0f);

    const auto lead = codeStep ? tr ("Type the code from the e-mail. You can paste it, too.")
                               : tr ("Use the e-mail address of your Vandrell Audio account. No password: we send you a code.");
    leadLayout = wrapped (lead, font (15.0f, 500), colour::text3, 2.5f, colW);
    // Without a column the text was wrapped at one pixel, and its huge height would spoil the
    // sums.
    leadHeight = colW > 0.0f ? leadLayout.getHeight() : 0.0f;

    auto boxHeight = 0.0f;
    messageTextHeight = 0.0f;
    if (formMessage.isNotEmpty())
    {
        const auto textColour = formMessageIsError ? colour::red.brighter (0.25f) : colour::text2;
        messageLayout = wrapped (formMessage, font (14.0f, 500), textColour, 2.0f, panel - 126.0f);
        messageTextHeight = messageLayout.getHeight();
        // The extra 24 are the 12 above and 12 below the text that paint leaves.
        boxHeight = messageTextHeight + 24.0f;
    }

    const auto fieldH = codeStep ? 60.0f : 48.0f;
    // Must equal the steps added to y below. Without a message the e-mail step comes to 234 plus
    // the lead text, the code step to 318 plus it; the 42 is the links row with 10 above and 4
    // below.
    contentHeight = 50.0f + leadHeight + 28.0f + fieldH + 14.0f + buttonHeight
                    + (codeStep ? emailLineHeight + 42.0f : 0.0f)
                    + (boxHeight > 0.0f ? 18.0f + boxHeight : 0.0f) + 26.0f + 20.0f;

    colX = bounds.getX() + heroW + right / 2.0f - colW / 2.0f;
    // A form too tall for the window keeps its top at 40 and runs off the bottom, so the title
    // stays in view.
    colY = juce::jmax (40.0f, bounds.getY() + bounds.getHeight() / 2.0f - contentHeight / 2.0f);

    titleY = colY;
    leadY = colY + 50.0f;
    auto y = leadY + leadHeight + 28.0f;
    if (codeStep)
    {
        emailLineY = y;
        y += emailLineHeight;
    }
    fieldY = y;
    y += fieldH + 14.0f;
    buttonY = y;
    y += buttonHeight;
    if (codeStep)
    {
        linksY = y + 10.0f;
        y += 10.0f + linksHeight + 4.0f;
    }
    // Emptied each time, so that paint draws no box for a message that has gone.
    messageArea = {};
    if (boxHeight > 0.0f)
    {
        y += 18.0f;
        messageArea = { colX, y, colW, boxHeight };
        y += boxHeight;
    }
    footerY = y + 26.0f;
}

// Places only the controls of the current step, so a change of step has to come through here
// before its controls have valid bounds.
void SignInView::resized()
{
    layoutForm();
    const auto x = juce::roundToInt (colX);
    const auto w = juce::roundToInt (colW);

    if (! codeStep)
    {
        emailField.setBounds (x, (int) fieldY, w, 48);
        sendButton.setBounds (x, (int) buttonY, w, 48);
        return;
    }

    codeEntry.setBounds (x, (int) fieldY, w, 60);
    signInButton.setBounds (x, (int) buttonY, w, 48);
    const auto resendW = resendLink.idealWidth();
    const auto changeW = changeEmailLink.idealWidth();
    resendLink.setBounds (x - 2, (int) linksY, resendW, 28);
    changeEmailLink.setBounds (x + w - changeW + 2, (int) linksY, changeW, 28);
}

void SignInView::paintHero (juce::Graphics& g, float heroW)
{
    const auto b = getLocalBounds().toFloat();
    const auto x = b.getX(), y = b.getY(), h = b.getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0d1015), x, y, colour::bg, x + heroW, y + h, false));
    g.fillRect (juce::Rectangle<float> (x, y, heroW, h));
    drawGlow (g, { x + 0.18f * heroW, y + h - 40.0f }, 0.75f * heroW, colour::copper, 0.2f);
    drawGlow (g, { x + heroW - 60.0f, y + 90.0f }, 0.45f * heroW, juce::Colour (0xff6d7b8c), 0.1f);
    g.setColour (colour::line);
    g.fillRect (juce::Rectangle<float> (x + heroW - 1.0f, 0.0f, 1.0f, h));

    // Margins grow with the panel within limits: 540 wide gives 48.6, and from 800 on it stays at
    // 72.
    const auto pad = juce::jlimit (44.0f, 72.0f, 0.09f * heroW);
    const juce::Rectangle<float> box (x + pad, y + 0.9f * pad, juce::jmax (0.0f, heroW - 2.0f * pad), juce::jmax (0.0f, h - 1.8f * pad));

    const auto logoH = juce::jmin (box.getHeight(), 44.0f);
    drawImageFit (g, logo, { box.getX() - 4.0f, box.getY(), 246.0f, logoH }, false, 1.0f);

    const auto titleWidth = juce::jmin (600.0f, box.getWidth());
    const auto titleSize = juce::jlimit (28.0f, 38.0f, 0.055f * heroW);
    const auto title = wrapped (tr ("All your Vandrell Audio plug-ins and apps in one place."), font (titleSize, 700), colour::text, 2.0f, titleWidth);
    const auto subtitle = wrapped (tr (hub::texts::signInSubtitle), font (16.5f, 500), colour::text3, 3.0f, juce::jmin (500.0f, titleWidth));
    const auto titleH = title.getHeight(), subtitleH = subtitle.getHeight();
    // The sum of the label, title, subtitle and feature row with their gaps; it has to match the
    // amounts added to top below.
    const auto blockH = 22.0f + 10.0f + titleH + 16.0f + subtitleH + 34.0f + 46.0f;
    const auto freeH = box.getHeight() - logoH;
    // Puts 45 % of the spare height above the block, but at least 36 under the logo. With 600 free
    // and a block of 300 that is 135; with 350 free, 22.5 is raised to 36.
    auto top = box.getY() + logoH + juce::jmax (36.0f, 0.45f * (freeH - blockH));

    g.setColour (colour::copper);
    g.setFont (labelFont (14.0f, 600));
    g.drawText ("VANDRELL AUDIO MANAGER", juce::Rectangle<float> (box.getX(), top, box.getWidth(), 22.0f), juce::Justification::centredLeft, false);
    top += 32.0f;

    // Reads top by reference, so each call draws at its current value and the caller advances it
    // afterwards. Text is cut at the bottom of the box, and the saved state lifts the clip again
    // for the next drawing.
    const auto drawClipped = [&] (const juce::TextLayout& layout, float width, float height)
    {
        const auto remaining = juce::jmax (0.0f, box.getBottom() - top);
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::Rectangle<float> (box.getX(), top, width, remaining).getSmallestIntegerContainer());
        layout.draw (g, { box.getX(), top, width, height });
    };
    drawClipped (title, titleWidth, titleH);
    top += titleH + 16.0f;
    drawClipped (subtitle, juce::jmin (500.0f, titleWidth), subtitleH);
    top += subtitleH + 34.0f;

    // The feature row: an icon in a tinted circle and one line of text.
    const juce::Rectangle<float> row (box.getX(), top, box.getWidth(), 46.0f);
    const juce::Rectangle<float> circle (row.getX(), row.getCentreY() - 17.0f, 34.0f, 34.0f);
    g.setColour (colour::copper.withAlpha (0.12f));
    g.fillEllipse (circle);
    g.setColour (colour::copper.withAlpha (0.35f));
    g.drawEllipse (circle.reduced (0.5f), 1.0f);
    // The offset of 9 centres a 16-pixel icon in the 34-pixel circle.
    drawIcon (g, Icon::download, { circle.getX() + 9.0f, circle.getY() + 9.0f, 16.0f, 16.0f }, colour::copperLight, 1.6f);
    g.setColour (colour::text2);
    g.setFont (font (15.0f, 500));
    g.drawText (tr ("Install and update with one click"), row.withTrimmedLeft (48.0f), juce::Justification::centredLeft, true);

    g.setColour (colour::text4);
    g.setFont (font (12.5f, 500));
    const juce::Rectangle<float> footer (box.getX(), y + h - 0.6f * pad - 18.0f, box.getWidth(), 18.0f);
    g.drawText ("Vandrell Audio Manager " + juce::String (config::version), footer, juce::Justification::bottomLeft, true);
}

void SignInView::paint (juce::Graphics& g)
{
    g.fillAll (colour::bg);
    paintHero (g, (float) heroWidth());

    // Up to a width of 520 the hero's minimum of 440 and the 80 of margins leave no column, so the
    // form isn't painted.
    if (colW <= 0.0f)
        return;

    g.setColour (colour::text);
    g.setFont (font (28.0f, 700));
    g.drawText (codeStep ? tr ("Enter the code") : tr ("Sign in"), juce::Rectangle<float> (colX, titleY, colW, titleHeight), juce::Justification::centredLeft, false);
    leadLayout.draw (g, { colX, leadY, colW, leadHeight });

    if (codeStep)
    {
        drawIcon (g, Icon::user, { colX, emailLineY + 2.0f, 18.0f, 18.0f }, colour::text3, 1.6f);
        g.setColour (colour::text2);
        g.setFont (font (14.5f, 600));
        // Read from the e-mail field, which is hidden in this step but still holds the address
        // submitCode sends.
        g.drawText (emailField.getText().trim(), juce::Rectangle<float> (colX + 28.0f, emailLineY, juce::jmax (0.0f, colW - 28.0f), 22.0f), juce::Justification::centredLeft, true);
    }

    if (messageArea.getWidth() > 0.0f && messageArea.getHeight() > 0.0f)
    {
        const auto accent = formMessageIsError ? colour::red : colour::copper;
        g.setColour (accent.withAlpha (0.08f));
        g.fillRoundedRectangle (messageArea, 10.0f);
        g.setColour (accent.withAlpha (0.25f));
        g.drawRoundedRectangle (halfPixelInset (messageArea), 10.0f, 1.0f);
        drawIcon (g, formMessageIsError ? Icon::warning : Icon::info, { messageArea.getX() + 13.0f, messageArea.getY() + 12.0f, 17.0f, 17.0f }, accent, 1.6f);
        // The text starts 40 in, clear of the icon, which ends at 30, and 12 down to match the box
        // height from layoutForm.
        messageLayout.draw (g, { messageArea.getX() + 40.0f, messageArea.getY() + 12.0f, colW - 50.0f, messageTextHeight });
    }

    g.setColour (colour::text4);
    g.setFont (font (13.0f, 500));
    g.drawText (tr ("No account yet? It is created when you sign in for the first time."), juce::Rectangle<float> (colX, footerY, colW + 40.0f, 20.0f), juce::Justification::centredLeft, true);
}
} // namespace hub::ui
