#include "ui/AccountView.h"

#include "hub/Texts.h"
#include "ui/PageTitles.h"

namespace hub::ui
{
using namespace vandrell::ui;

namespace
{
constexpr int scrollbarThickness = 10;
}

AccountView::AccountView (hub::Hub& h, OpenDialog dialog)
    : hub (h), openDialog (std::move (dialog))
{
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    // The page's controls take the focus; a focused viewport shows nothing where the keyboard is.
    viewport.setWantsKeyboardFocus (false);
    viewport.setScrollBarThickness (scrollbarThickness);
    addAndMakeVisible (viewport);

    pageButton.compact = true;
    content.addAndMakeVisible (pageButton);
    content.addAndMakeVisible (signOutButton);

    pageButton.onClick = [this]
    { hub.openAccountPage(); };
    signOutButton.onClick = [this]
    {
        if (! openDialog)
            return;
        openDialog (tr ("Sign out of Vandrell Audio Manager?"),
                    tr (hub::texts::signOutNote),
                    { DialogOption { tr ("Sign out"), HubButton::Style::secondary, [this]
                                     { hub.signOut(); } } });
    };

    update();
}

void AccountView::update()
{
    pageButton.setButtonText (tr ("Account page"));
    signOutButton.setButtonText (tr ("Sign out"));
    resized();
    repaint();
    content.repaint();
}

void AccountView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    update();
}

int AccountView::layout (int width)
{
    const auto cw = (float) juce::jmin (width - 80, 880);
    accountArea = { 40.0f, 118.0f, cw, 112.0f };
    const auto cy = accountArea.getCentreY();

    const auto signOutW = signOutButton.idealWidth();
    const auto signOutX = (int) (40.0f + cw - 24.0f) - signOutW;
    signOutButton.setBounds (signOutX, (int) (cy - 20.0f), signOutW, 40);

    const auto pageW = pageButton.idealWidth();
    pageButton.setBounds (signOutX - 16 - pageW, (int) (cy - 17.0f), pageW, 34);

    return (int) accountArea.getBottom() + 40;
}

void AccountView::resized()
{
    viewport.setBounds (getLocalBounds());
    const auto w = juce::jmax (0, getWidth() - scrollbarThickness);
    content.setSize (w, juce::jmax (layout (w), getHeight()));
}

void AccountView::paint (juce::Graphics& g)
{
    g.fillAll (colour::bg);
}

void AccountView::Content::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto& account = view.hub.account;
    const auto card = view.accountArea;
    const auto cy = card.getCentreY();

    g.fillAll (colour::bg);
    drawGlow (g, { w - 120.0f, -40.0f }, 420.0f, colour::copper, 0.06f);
    pageTitle (g, w, tr ("Account"), tr ("Your Vandrell Audio account on this computer"));
    drawCard (g, card, 16.0f, false);

    const juce::Rectangle<float> avatar (card.getX() + 24.0f, cy - 28.0f, 56.0f, 56.0f);
    g.setGradientFill (juce::ColourGradient (colour::copperLight, avatar.getTopLeft(), colour::copperDeep, avatar.getBottomRight(), false));
    g.fillEllipse (avatar);
    g.setColour (colour::onCopper);
    g.setFont (font (24.0f, 700));
    g.drawText (upper (account.email.substring (0, 1)), avatar, juce::Justification::centred, false);

    const auto textX = card.getX() + 98.0f;
    const auto textW = (float) view.pageButton.getX() - textX - 16.0f;
    g.setColour (colour::text);
    g.setFont (font (18.0f, 600));
    g.drawText (account.name.isNotEmpty() ? account.name : account.email, juce::Rectangle<float> (textX, cy - 24.0f, textW, 26.0f), juce::Justification::centredLeft, true);
    g.setColour (colour::text3);
    g.setFont (font (14.0f, 500));
    g.drawText (account.name.isNotEmpty() ? account.email : tr ("Vandrell Audio account"), juce::Rectangle<float> (textX, cy + 2.0f, textW, 22.0f), juce::Justification::centredLeft, true);
}
} // namespace hub::ui
