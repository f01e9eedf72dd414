/*
 * Lays out the window's content, keeps it in step with the Hub and paints the sidebar. A broadcast
 * from the Hub leads to refreshFromHub, which picks the visible views, lays them out and repaints
 * the sidebar only if a text summary of its state has changed. Painting the sidebar also records
 * each item's rectangle in navRects, which mouse and keyboard handling then read, so items respond
 * only after a first paint. Clicks and key presses on items go through setPage and back into
 * refreshFromHub. Progress broadcasts take a shorter path that touches just the update button and
 * the downloads' line.
 */
#include "ui/MainComponent.h"

#include "hub/Format.h"
#include "hub/Texts.h"
#include "toolkit/Icons.h"
#include "toolkit/Theme.h"
#include "ui/CardActions.h"

namespace hub::ui
{
namespace
{
using namespace vandrell::ui;

constexpr float maxSidebarWidth = 248.0f;
constexpr float navTop = 118.0f;
// The pitch must stay at least the height. If rows overlapped, mouseMove would highlight the last
// match while mouseUp opens the first; now 48 - 44 leaves a gap of 4 pixels.
constexpr float navPitch = 48.0f;
constexpr float navHeight = 44.0f;

// One sidebar row, rebuilt on each paint. The label stays untranslated here and goes through tr as
// it is drawn, so a change of language needs only a repaint.
struct NavItem
{
    MainComponent::Page page;
    Icon icon;
    const char* label;
    int count;
};
} // namespace

// The callbacks given to the views reach panel, dialog and toasts, which are declared, and so
// constructed, after the views that receive them. A view must therefore not call its callback from
// its own constructor.
MainComponent::MainComponent (hub::Hub& h)
    : hub (h), library (h, pictures, LibraryView::Mode::library, [this] (const juce::String& code)
                                    { showProduct (code); })
    , updates (h, pictures, LibraryView::Mode::updates, [this] (const juce::String& code)
               { showProduct (code); })
    , account (h, [this] (const juce::String& title, const juce::String& text, std::vector<DialogOption> options)
               { ask (title, text, std::move (options)); })
    , settings (h)
    , panel (
          h,
          pictures,
          [] {},
          [this] (const juce::String& title, const juce::String& text, std::vector<DialogOption> options)
          { ask (title, text, std::move (options)); })
    , toasts (h)
    , updateButton ({}, HubButton::Style::primary, Icon::download)
    , logo (vandrell::ui::logo())
{
    updateButton.compact = true;
    updateButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    updateButton.onClick = [this]
    { hub.updateHub(); };

    // Tab runs over the window's content only, in reading order, and comes back round.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    // The sidebar is painted, not built of buttons: a group over its items takes the focus.
    navigation.itemCount = [this]
    { return signedIn() ? (int) navRects.size() : 0; };
    // navRects are in this component's coordinates and the group wants its own, so its position is
    // taken off: the first item at (16, 118), with the group also at (16, 118), becomes (0, 0).
    navigation.itemBounds = [this] (int i)
    { return navRects[(size_t) i].second - navigation.getPosition().toFloat(); };
    // A Page value doubles as an item index, so the enum and the items array in paintNavigation
    // must keep the same order.
    navigation.startItem = [this]
    { return (int) page; };
    navigation.onPress = [this] (int i)
    { setPage (navRects[(size_t) i].first); };
    setTitle (tr ("Vandrell Audio Manager"));

    addAndMakeVisible (library);
    addAndMakeVisible (updates);
    addAndMakeVisible (account);
    addAndMakeVisible (settings);
    addAndMakeVisible (updateButton);
    // Added hidden, unlike the children above. The order of these calls is also the stacking
    // order: panel over pages, dialog over panel, toasts in front.
    addChildComponent (navigation);
    addChildComponent (panel);
    addChildComponent (dialog);
    addAndMakeVisible (toasts);

    // Comes last because it shows, hides and lays out the children added above, and creates the
    // sign-in view if it is needed.
    refreshFromHub();
}

// Listens to two broadcasters, the Hub and its progressChanges, and tells them apart by the source
// pointer. Frequent progress changes thus skip the layout and view switching of refreshFromHub.
void MainComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A transfer's progress moves the update button's fill while the manager's own update
    // downloads, and the downloads' line when what it shows has changed; nothing else.
    if (source == &hub.progressChanges)
    {
        showHubUpdate (updateButton, hub, tr ("Update"));

        if (signedIn())
            if (auto state = downloadsState(); state != lastDownloads)
            {
                lastDownloads = std::move (state);
                // Rounded outwards and widened by 2 pixels so that antialiased edges are redrawn
                // too. When the last download ends the state becomes empty, which also differs, so
                // the old line is wiped.
                repaint (downloadsArea().getSmallestIntegerContainer().expanded (2));
            }

        return;
    }

    refreshFromHub();
}

// Derives everything from the Hub's present state and the current page, not from what changed, so
// it can be run again at any time. It calls itself once more when a link's product is opened.
void MainComponent::refreshFromHub()
{
    const auto in = signedIn();
    // Signing in takes the sign-in screen, and the focus in it, away: it goes to the sidebar.
    const auto focusSidebar = in && signIn != nullptr && signIn->hasKeyboardFocus (true);

    if (in)
        signIn.reset();
    else if (signIn == nullptr)
    {
        signIn = std::make_unique<SignInView> (hub);
        // Index 0 puts the view behind the other children, so the dialog and toasts still appear
        // over it.
        addAndMakeVisible (*signIn, 0);
    }
    library.setVisible (in && page == Page::library);
    updates.setVisible (in && page == Page::updates);
    account.setVisible (in && page == Page::account);
    settings.setVisible (in && page == Page::settings);
    navigation.setVisible (in);
    // Set on each refresh so that it follows the Hub's language.
    navigation.setTitle (tr ("Pages"));
    if (! in && panel.isVisible())
        panel.setVisible (false);
    // A question asked for the session has no answer once it has ended.
    if (! in && dialog.isOpen())
        dialog.close();
    // Must follow the setVisible call above, since a hidden component cannot take the focus.
    if (focusSidebar && navigation.isShowing())
        navigation.grabKeyboardFocus();

    showHubUpdate (updateButton, hub, tr ("Update"));
    updateButton.setVisible (in && hub.hubUpdateVersion().isNotEmpty());

    // A link can come before the catalog that names its product (a first start by a link):
    // while the refresh it started is on its way, an unknown product's request waits.
    if (in && (hub.busyCount == 0 || hub.product (hub.focusRequest).has_value()))
    {
        // The nested refresh below passes this point again, so it ends only because the request
        // has been taken by then. A code that is still unknown once the Hub is idle is taken and
        // dropped without opening anything.
        const auto code = hub.takeFocusRequest();
        if (code.isNotEmpty() && hub.product (code).has_value())
        {
            // The order matters: the old panel closes, the refresh brings up the library, and only
            // then does the new product open. Closing any later would dismiss the panel just
            // opened.
            page = Page::library;
            panel.close();
            refreshFromHub();
            showProduct (code);
        }
    }

    toasts.toFront (false);
    toasts.update();
    // Called by hand because a newly made sign-in view has no bounds yet, and the framework lays
    // out only when the size changes.
    resized();

    // The pages and overlays repaint themselves; this component paints only the sidebar
    // (and the background below the pages), so most changes of the Hub leave it alone.
    auto state = sidebarState();
    if (state != lastSidebar)
    {
        // The first line of the state is the signed-in flag. Going from "0" to "1" or back changes
        // the whole background, so everything is repainted; other differences need only the
        // sidebar strip. At the first call lastSidebar is empty, which counts as a change.
        const auto signInChanged = state.upToFirstOccurrenceOf ("\n", false, false) != lastSidebar.upToFirstOccurrenceOf ("\n", false, false);
        lastSidebar = std::move (state);
        if (signInChanged)
            repaint();
        else
            repaint (getLocalBounds().withWidth ((int) std::ceil (sidebarWidth())));
    }
}

// The signed-in flag must stay first, as refreshFromHub reads the first line alone. The line
// breaks keep neighbouring numbers apart: 1 and 12 would otherwise read the same as 11 and 2. A
// new value painted in the sidebar needs a part here, or a change to it alone brings no repaint.
juce::String MainComponent::sidebarState() const
{
    const juce::StringArray parts { juce::String ((int) signedIn()), juce::String ((int) page), hub::language(),
                                    juce::String (hub.products.size()), juce::String (updateCount()), hub.hubUpdateVersion(),
                                    hub.account.email, juce::String ((int) (hub.busyCount > 0)), juce::String ((int) hub.online),
                                    downloadsState() };
    return parts.joinIntoString ("\n");
}

juce::String MainComponent::downloadsState() const
{
    const auto summary = hub.downloadSummary();

    if (summary.count == 0)
        return {};

    // With a bar 200 pixels wide, fractions 0.500 and 0.501 both round to pixel 100, so unless the
    // text differs nothing is repainted; 0.503 gives 101 and does repaint.
    return formatDownloads (summary.count, summary.fraction()) + "\n"
           + juce::String (juce::roundToInt (downloadsArea().getWidth() * summary.fraction()));
}

juce::Rectangle<float> MainComponent::downloadsArea() const
{
    const auto strip = getLocalBounds().toFloat().withWidth (sidebarWidth());
    // In a window 700 high the area spans 556 to 588, above the chip's line at 604. With an update
    // card, whose top is at 482, it spans 436 to 468. These offsets must move together with the
    // card and the chip.
    const auto bottom = strip.getBottom() - (hub.hubUpdateVersion().isNotEmpty() ? 232.0f : 112.0f);
    return { strip.getX() + 24.0f, bottom - 32.0f, juce::jmax (0.0f, strip.getWidth() - 48.0f), 32.0f };
}

void MainComponent::paintDownloads (juce::Graphics& g)
{
    const auto summary = hub.downloadSummary();

    if (summary.count == 0)
        return;

    const auto area = downloadsArea();
    g.setColour (colour::text2);
    g.setFont (font (13.0f, 600));
    g.drawText (formatDownloads (summary.count, summary.fraction()), area.withHeight (20.0f), juce::Justification::centredLeft, true);

    const juce::Rectangle<float> bar (area.getX(), area.getBottom() - 5.0f, area.getWidth(), 5.0f);
    g.setColour (colour::lineHi);
    g.fillRoundedRectangle (bar, 2.5f);
    g.setColour (colour::copper);
    // The fill is the track's width times the fraction, so it stays inside the track only for
    // fractions from 0 to 1.
    g.fillRoundedRectangle (bar.withWidth (bar.getWidth() * (float) summary.fraction()), 2.5f);
}

// Choosing the page already shown still closes the panel, so a click on the current item leads
// back from a product to its page.
void MainComponent::setPage (Page newPage)
{
    page = newPage;
    panel.close();
    refreshFromHub();
}

void MainComponent::setOnScreen (bool onScreen)
{
    library.setOnScreen (onScreen);
    updates.setOnScreen (onScreen);
}

void MainComponent::showProduct (const juce::String& productCode)
{
    panel.show (productCode);
    // Raises the toasts over the panel; false keeps them from taking the keyboard focus.
    toasts.toFront (false);
}

void MainComponent::ask (const juce::String& title, const juce::String& text, std::vector<DialogOption> options)
{
    dialog.open (title, text, std::move (options));
    toasts.toFront (false);
}

float MainComponent::sidebarWidth() const noexcept
{
    // A window 1000 wide gives 248; one 200 wide gives 200, leaving the pages no width. Layout,
    // painting and hit areas all use this value, so they agree.
    return juce::jmin ((float) getWidth(), maxSidebarWidth);
}

void MainComponent::resized()
{
    const auto bounds = getLocalBounds();
    const auto sw = (int) sidebarWidth();
    const auto content = bounds.withTrimmedLeft (sw);
    if (signIn != nullptr)
        signIn->setBounds (bounds);
    // The casts give the list a single element type, as the views are of different classes.
    for (auto* view : { (juce::Component*) &library, (juce::Component*) &updates, (juce::Component*) &account, (juce::Component*) &settings, (juce::Component*) &panel })
        view->setBounds (content);
    dialog.setBounds (bounds);
    toasts.setBounds (bounds);
    // Sits inside the card drawn by paintUpdateCard: the card starts 218 above the bottom and the
    // button 68 lower, at 150. The 34 at the left is the card's margin of 18 plus 16 of padding.
    // Change both places together.
    updateButton.setBounds (bounds.getX() + 34, bounds.getBottom() - 150, juce::jmax (0, sw - 68), 34);
    // Covers exactly the four painted rows: three pitches and one height, 3 * 48 + 44 = 188
    // pixels, with the same side margins of 16.
    navigation.setBounds (bounds.getX() + 16, bounds.getY() + (int) navTop, juce::jmax (0, sw - 32), (int) (navPitch * 3.0f + navHeight));
}

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (colour::bg);
    // Every repaint of a page passes through here: the sidebar is drawn only when it is dirty.
    if (signedIn() && g.clipRegionIntersects (getLocalBounds().withWidth ((int) std::ceil (sidebarWidth()))))
        paintSidebar (g);
}

void MainComponent::paintSidebar (juce::Graphics& g)
{
    const auto strip = getLocalBounds().toFloat().withWidth (sidebarWidth());
    const auto x0 = strip.getX();
    const auto y0 = strip.getY();

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff0d1014), y0, colour::sidebar, strip.getBottom()));
    g.fillRect (strip);
    {
        juce::Graphics::ScopedSaveState clip (g);
        // Keeps the glow from spilling over the pages' background; the saved state lifts the clip
        // again at the end of the block.
        g.reduceClipRegion (strip.toNearestInt());
        drawGlow (g, { x0 + 40.0f, y0 + 30.0f }, 260.0f, colour::copper, 0.1f);
    }
    g.setColour (colour::line);
    g.fillRect (x0 + strip.getWidth() - 1.0f, y0, 1.0f, strip.getHeight());

    drawImageFit (g, logo, { x0 + 24.0f, 24.0f, 212.0f, 46.0f }, false, 1.0f);
    g.setColour (colour::copper);
    g.setFont (labelFont (12.5f, 600));
    g.drawText ("MANAGER", juce::Rectangle<float> (x0 + 30.0f, 72.0f, 160.0f, 18.0f), juce::Justification::centredLeft, false);

    paintNavigation (g, strip);
    // Paints only the card's background and text. The button is a child component, so it is drawn
    // afterwards, on top.
    if (hub.hubUpdateVersion().isNotEmpty())
        paintUpdateCard (g, strip);
    paintDownloads (g);
    paintAccountChip (g, strip);
}

// Shared by the badge and sidebarState, so the number drawn and the number that triggers a repaint
// cannot drift apart.
int MainComponent::updateCount() const
{
    return hub.updatesToStart();
}

// Draws the items and rebuilds navRects in the same loop, so the hit areas match what was last
// painted. The whole list is rebuilt even when only part of the strip is dirty.
void MainComponent::paintNavigation (juce::Graphics& g, juce::Rectangle<float> strip)
{
    const auto updates = updateCount();

    const NavItem items[] = {
        { Page::library, Icon::grid, "Library", hub.products.size() },
        { Page::updates, Icon::update, "Updates", updates },
        { Page::account, Icon::user, "Account", 0 },
        { Page::settings, Icon::sliders, "Settings", 0 },
    };

    const auto x0 = strip.getX();
    const auto sw = strip.getWidth();
    navRects.clear();

    for (int i = 0; i < 4; ++i)
    {
        const auto& item = items[i];
        // Settings, at index 3, starts at 118 + 3 * 48 = 262 and ends at 306.
        const auto itemY = strip.getY() + navTop + navPitch * (float) i;
        const juce::Rectangle<float> r (x0 + 16.0f, itemY, sw - 32.0f, navHeight);
        const auto active = item.page == page;
        const auto hovered = hoveredNav == i;

        if (active || hovered)
        {
            g.setColour (juce::Colours::white.withAlpha (active ? 0.06f : 0.035f));
            g.fillRoundedRectangle (r, 11.0f);
        }
        if (active)
        {
            g.setColour (colour::copper);
            g.fillRoundedRectangle ({ x0 + 16.0f, itemY + 12.0f, 3.0f, 20.0f }, 1.5f);
        }
        drawIcon (g, item.icon, { x0 + 32.0f, itemY + 12.0f, 20.0f, 20.0f }, active ? colour::copperLight : colour::text3, 1.6f);

        g.setColour (active ? colour::text : colour::text2);
        g.setFont (font (15.0f, active ? 600 : 500));
        g.drawText (tr (item.label), juce::Rectangle<float> (x0 + 66.0f, itemY, juce::jmax (0.0f, sw - 82.0f), navHeight), juce::Justification::centredLeft, false);

        if (item.page == Page::updates && item.count > 0)
        {
            // Two digits need a wider badge. Its centre stays 40 pixels from the sidebar's right
            // edge: at a width of 248 the badge spans 196 to 220 for 7 updates and 193 to 223 for
            // 12.
            const auto width = item.count < 10 ? 24.0f : 30.0f;
            const juce::Rectangle<float> badge (x0 + sw - 40.0f - width / 2.0f, itemY + 11.0f, width, 22.0f);
            g.setColour (colour::copper);
            g.fillRoundedRectangle (badge, 11.0f);
            g.setColour (colour::onCopper);
            g.setFont (font (12.5f, 700));
            g.drawText (juce::String (item.count), badge, juce::Justification::centred, false);
        }

        navRects.emplace_back (item.page, r);
    }
}

void MainComponent::paintUpdateCard (juce::Graphics& g, juce::Rectangle<float> strip)
{
    const juce::Rectangle<float> card (strip.getX() + 18.0f, strip.getBottom() - 218.0f, strip.getWidth() - 36.0f, 112.0f);
    g.setColour (colour::copper.withAlpha (0.08f));
    g.fillRoundedRectangle (card, 14.0f);
    g.setColour (colour::copper.withAlpha (0.35f));
    g.drawRoundedRectangle (halfPixelInset (card), 14.0f, 1.0f);

    const auto textWidth = juce::jmax (0.0f, card.getWidth() - 32.0f);
    g.setColour (colour::text);
    g.setFont (font (14.0f, 600));
    g.drawText (tr ("New version {0}", { hub.hubUpdateVersion() }),
                juce::Rectangle<float> (card.getX() + 16.0f, card.getY() + 16.0f, textWidth, 20.0f),
                juce::Justification::centredLeft,
                true);
    // Directly under the title: any lower and the button, 68 pixels down the card, covers it.
    // What holds a broken download up takes two smaller lines there.
    if (const auto note = hubUpdateNote (hub); note.isNotEmpty())
    {
        g.setColour (colour::text2);
        g.setFont (font (12.0f, 500));
        // Ends 66 pixels down the card, 2 above the button. The scale of 1.0 forbids squeezing the
        // letters to fit.
        g.drawFittedText (note, juce::Rectangle<float> (card.getX() + 16.0f, card.getY() + 36.0f, textWidth, 30.0f).toNearestInt(), juce::Justification::topLeft, 2, 1.0f);
        return;
    }

    g.setColour (colour::text3);
    g.setFont (font (13.0f, 500));
    g.drawText (tr ("Install it now or later."),
                juce::Rectangle<float> (card.getX() + 16.0f, card.getY() + 38.0f, textWidth, 20.0f),
                juce::Justification::centredLeft,
                true);
}

void MainComponent::paintAccountChip (juce::Graphics& g, juce::Rectangle<float> strip)
{
    const auto x0 = strip.getX();
    const auto bottom = strip.getBottom();
    const auto sw = strip.getWidth();

    g.setColour (colour::line);
    g.fillRect (x0 + 16.0f, bottom - 96.0f, sw - 32.0f, 1.0f);

    const juce::Rectangle<float> avatar (x0 + 20.0f, bottom - 72.0f, 40.0f, 40.0f);
    g.setGradientFill (juce::ColourGradient (colour::copperLight, avatar.getTopLeft(), colour::copperDeep, avatar.getBottomRight(), false));
    g.fillEllipse (avatar);
    const auto& email = hub.account.email;
    if (email.isNotEmpty())
    {
        g.setColour (colour::onCopper);
        g.setFont (font (17.0f, 700));
        // Only the first character is shown, in upper case; with an empty address the disc stays
        // blank.
        g.drawText (upper (email.substring (0, 1)), avatar, juce::Justification::centred, false);
    }

    g.setColour (colour::text2);
    g.setFont (font (13.5f, 600));
    g.drawText (email, juce::Rectangle<float> (x0 + 72.0f, bottom - 71.0f, sw - 88.0f, 20.0f), juce::Justification::centredLeft, true);

    // Syncing takes precedence over the connection state, so while work is under way the chip
    // shows neither Online nor Offline.
    const auto syncing = hub.busyCount > 0;
    g.setColour (syncing ? colour::copper : (hub.online ? colour::green : colour::amber));
    // The dot's centre, 41 pixels above the bottom, is also the middle of the text box beside it.
    g.fillEllipse (x0 + 72.0f, bottom - 44.5f, 7.0f, 7.0f);
    g.setColour (colour::text3);
    g.setFont (font (12.5f, 500));
    g.drawText (syncing ? tr ("Syncing...") : (hub.online ? tr ("Online") : tr ("Offline")),
                juce::Rectangle<float> (x0 + 85.0f, bottom - 51.0f, 140.0f, 20.0f),
                juce::Justification::centredLeft,
                false);
}

// An index of -1 means no item. Mouse moves arrive in quick succession, so the early return limits
// repaints to real changes of item.
void MainComponent::setHovered (int index)
{
    if (index == hoveredNav)
        return;
    hoveredNav = index;
    setMouseCursor (index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint (getLocalBounds().withWidth ((int) std::ceil (sidebarWidth())));
}

void MainComponent::mouseMove (const juce::MouseEvent& event)
{
    int index = -1;
    if (signedIn())
        for (size_t i = 0; i < navRects.size(); ++i)
            if (navRects[i].second.contains (event.position))
                index = (int) i;
    setHovered (index);
}

void MainComponent::mouseExit (const juce::MouseEvent&)
{
    // Also reached when the pointer moves onto a child component such as a page, so the highlight
    // does not linger.
    setHovered (-1);
}

void MainComponent::mouseUp (const juce::MouseEvent& event)
{
    // navRects still holds the last painted items after the session ends, so the sign-in state is
    // checked rather than the list being empty.
    if (! signedIn())
        return;
    for (const auto& entry : navRects)
    {
        // Only the place of release counts: dragging off an item before letting go opens nothing.
        if (entry.second.contains (event.position))
        {
            setPage (entry.first);
            return;
        }
    }
}

// One press of Escape closes one layer, the dialog before the panel beneath it. While the panel is
// already closing the key is not consumed and passes on to the parent.
bool MainComponent::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (dialog.isOpen())
        {
            dialog.close();
            return true;
        }
        if (panel.isVisible() && ! panel.isClosing())
        {
            panel.close();
            return true;
        }
    }

    return false;
}

// Children without a traverser of their own ask their parent for one, so this sets the Tab order
// inside the pages as well.
std::unique_ptr<juce::ComponentTraverser> MainComponent::createKeyboardFocusTraverser()
{
    return std::make_unique<vandrell::ui::ReadingOrderTraverser>();
}

void MainComponent::focusFirstControl()
{
    // Passing true counts the focus of any child, so a control the user was already in keeps it
    // when the window becomes active again.
    if (hasKeyboardFocus (true))
        return;
    if (signIn != nullptr)
        signIn->focusActiveField();
    else
        grabKeyboardFocus();
}
} // namespace hub::ui
