#include "tests/support/Pixels.h"
#include "tests/support/Pump.h"
#include "toolkit/FocusGroup.h"
#include "toolkit/HubButton.h"
#include "toolkit/IconButton.h"
#include "toolkit/ReadingOrder.h"
#include "toolkit/Segmented.h"
#include "toolkit/Switch.h"
#include "toolkit/Theme.h"

#include <gtest/gtest.h>

namespace ui = vandrell::ui;
using Style = ui::HubButton::Style;
using vandrell::test::pumpUntil;

namespace
{
const juce::KeyPress space (juce::KeyPress::spaceKey, 0, ' ');
const juce::KeyPress enter (juce::KeyPress::returnKey);
const juce::KeyPress left (juce::KeyPress::leftKey);
const juce::KeyPress right (juce::KeyPress::rightKey);

bool press (juce::Component& c, const juce::KeyPress& key)
{
    return c.keyPressed (key);
}

/** Copper pixels of the focus ring inside area. */
int ringPixels (juce::Component& c, juce::Rectangle<int> area)
{
    const auto image = vandrell::test::render (c);
    return vandrell::test::countNear (image, ui::colour::copper.withAlpha (0.9f), area, 40);
}

struct Named final : public juce::Component
{
    Named (const juce::String& name, juce::Rectangle<int> bounds, bool focusable = true)
    {
        setName (name);
        setBounds (bounds);
        setWantsKeyboardFocus (focusable);
    }
};

juce::StringArray names (const std::vector<juce::Component*>& components)
{
    juce::StringArray out;
    for (auto* c : components)
        out.add (c->getName());
    return out;
}
} // namespace

TEST (Keyboard, SpaceAndReturnPressEveryKindOfControl)
{
    ui::HubButton primary ("Install", Style::primary, ui::Icon::none);
    ui::HubButton link ("Send a new code", Style::link, ui::Icon::none);
    ui::IconButton icon (ui::Icon::refresh, "Refresh");
    ui::Switch toggle;
    ui::Segmented segments;
    segments.items = { "Automatic", "English", "Polski" };
    ui::FocusGroup chips;
    chips.itemCount = []
    { return 3; };
    chips.itemBounds = [] (int i)
    { return juce::Rectangle<float> ((float) i * 60.0f, 0.0f, 56.0f, 32.0f); };

    int presses = 0;
    for (auto* b : std::initializer_list<juce::Button*> { &primary, &link, &icon, &toggle })
        b->onClick = [&presses]
        { ++presses; };
    segments.onChange = [&presses] (int)
    { ++presses; };
    chips.onPress = [&presses] (int)
    { ++presses; };

    const std::pair<const char*, juce::Component*> controls[] = {
        { "button", &primary },
        { "link", &link },
        { "icon button", &icon },
        { "switch", &toggle },
        { "segment", &segments },
        { "chip", &chips }
    };
    for (const auto& key : { space, enter })
        for (auto [kind, control] : controls)
        {
            SCOPED_TRACE (juce::String (kind) + (key == space ? " / Space" : " / Return"));
            control->setSize (180, 36);
            if (control == &segments)
                press (segments, right); // the next segment, so that pressing it changes something
            const auto before = presses;
            EXPECT_TRUE (press (*control, key));
            EXPECT_TRUE (pumpUntil ([&]
                                    { return presses == before + 1; },
                                    2000));
            if (control == &segments)
                segments.selected = 0, segments.focusGained (juce::Component::focusChangedDirectly);
        }

    EXPECT_TRUE (toggle.getToggleState() == false) << "Space and Return toggled the switch twice";
    primary.setEnabled (false);
    const auto before = presses;
    EXPECT_TRUE (press (primary, space)) << "a disabled button takes the key and presses nothing";
    vandrell::test::pumpFor (50);
    EXPECT_EQ (presses, before);
    EXPECT_FALSE (press (link, juce::KeyPress ('a'))) << "other keys go on to the owner";
}

TEST (Keyboard, ArrowsMoveInsideAGroupWithoutChangingTheSelection)
{
    ui::Segmented segments;
    segments.items = { "Automatic", "English", "Polski" };
    segments.setSize (330, 40);
    segments.selected = 1;
    juce::Array<int> changes;
    segments.onChange = [&changes] (int i)
    { changes.add (i); };

    segments.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (segments.focusedSegment(), 1) << "the focus starts on the selected segment";
    press (segments, right);
    press (segments, right);
    EXPECT_EQ (segments.focusedSegment(), 2) << "and stops at the last one";
    EXPECT_EQ (segments.selected, 1);
    EXPECT_TRUE (changes.isEmpty());
    press (segments, juce::KeyPress (juce::KeyPress::upKey));
    press (segments, left);
    press (segments, left);
    EXPECT_EQ (segments.focusedSegment(), 0);
    press (segments, space);
    EXPECT_EQ (segments.selected, 0);
    EXPECT_EQ (changes, juce::Array<int> { 0 });

    ui::FocusGroup nav;
    nav.setSize (200, 200);
    nav.itemCount = []
    { return 4; };
    nav.itemBounds = [] (int i)
    { return juce::Rectangle<float> (0.0f, (float) i * 48.0f, 200.0f, 44.0f); };
    nav.startItem = []
    { return 2; };
    nav.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_EQ (nav.focusedItem(), 2);
    press (nav, juce::KeyPress (juce::KeyPress::downKey));
    press (nav, juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (nav.focusedItem(), 3);
}

TEST (Keyboard, TheSegmentRingIsNotTheSelectedSegment)
{
    ui::Segmented segments;
    segments.items = { "Automatic", "English", "Polski" };
    segments.setSize (330, 40);
    segments.selected = 0;
    const auto plain = vandrell::test::render (segments);
    const juce::Rectangle<int> first (0, 0, 110, 40), second (110, 0, 110, 40);
    EXPECT_LT (ringPixels (segments, first), 20) << "the selected segment alone shows no ring";

    segments.focusGained (juce::Component::focusChangedByTabKey);
    EXPECT_GT (ringPixels (segments, first), 60) << "the ring goes round the focused segment";
    press (segments, right);
    EXPECT_GT (ringPixels (segments, second), 60);
    EXPECT_LT (ringPixels (segments, first), 20) << "and leaves the selected one as it was";
    const auto focused = vandrell::test::render (segments);
    EXPECT_TRUE (vandrell::test::near (focused.getPixelAt (55, 20), plain.getPixelAt (55, 20), 2));

    segments.focusLost (juce::Component::focusChangedDirectly);
    EXPECT_LT (ringPixels (segments, second), 20);
}

TEST (Keyboard, FocusMovedByTheProgramShowsTheRingOnlyWhileTheKeyboardIsInUse)
{
    ui::HubButton opener ("Sign out", Style::secondary, ui::Icon::none), cancel ("Cancel", Style::ghost, ui::Icon::none);
    opener.setSize (160, 40);
    cancel.setSize (160, 40);

    opener.focusGained (juce::Component::focusChangedByMouseClick);
    cancel.focusGained (juce::Component::focusChangedDirectly);
    EXPECT_FALSE (cancel.showsFocusRing()) << "after a click";
    cancel.focusLost (juce::Component::focusChangedDirectly);

    opener.focusGained (juce::Component::focusChangedByTabKey);
    cancel.focusGained (juce::Component::focusChangedDirectly);
    EXPECT_TRUE (cancel.showsFocusRing()) << "after a Tab";
}

TEST (ReadingOrder, RowsLeftToRightThenTopToBottom)
{
    // The account card: "Sign out" is 3 pixels higher than "Account page" to its left.
    Named root ("root", { 0, 0, 800, 600 }, false);
    Named signOut ("sign out", { 600, 154, 120, 40 }), page ("page", { 460, 157, 120, 34 });
    Named title ("search", { 500, 36, 200, 40 }), refresh ("refresh", { 720, 36, 40, 40 });
    Named below ("below", { 40, 300, 100, 40 }), hidden ("hidden", { 40, 400, 100, 40 }), empty ("empty", { 40, 450, 0, 40 });
    Named outside ("outside", { 900, 100, 40, 40 }), plain ("plain", { 40, 500, 100, 40 }, false);
    for (auto* c : { &signOut, &page, &below, &hidden, &empty, &refresh, &title, &outside, &plain })
        root.addAndMakeVisible (c);
    hidden.setVisible (false);

    EXPECT_EQ (names (ui::readingOrder (root)), juce::StringArray ({ "search", "refresh", "page", "sign out", "below" }));
}

TEST (ReadingOrder, ParentsBeforeTheirControlsAndNothingUnderAnOverlay)
{
    Named root ("root", { 0, 0, 1000, 700 }, false);
    Named sidebar ("sidebar", { 16, 118, 216, 188 });
    Named page ("page", { 248, 0, 752, 700 }, false);
    Named card ("card", { 280, 200, 300, 300 });
    Named install ("install", { 20, 250, 120, 30 }), details ("details", { 150, 250, 120, 30 });
    Named drawer ("drawer", { 248, 0, 752, 700 }, false);
    Named close ("close", { 700, 20, 30, 30 });
    root.addAndMakeVisible (page);
    root.addAndMakeVisible (sidebar);
    page.addAndMakeVisible (card);
    card.addAndMakeVisible (details);
    card.addAndMakeVisible (install);
    root.addChildComponent (drawer);
    drawer.addAndMakeVisible (close);

    EXPECT_EQ (names (ui::readingOrder (root)), juce::StringArray ({ "sidebar", "card", "install", "details" }));
    drawer.setVisible (true);
    EXPECT_EQ (names (ui::readingOrder (root)), juce::StringArray ({ "sidebar", "close" }));
}

TEST (ReadingOrder, TabWrapsAndASequenceGivesItsStopsInModelOrder)
{
    // A virtual grid: five items in its model, one built at a time.
    struct Grid final : public juce::Component, public ui::FocusSequence
    {
        Grid() { setBounds (0, 100, 400, 100); }
        juce::Component* stepFocus (juce::Component* current, bool forwards) override
        {
            auto next = current == nullptr ? (forwards ? 0 : 4) : shown + (forwards ? 1 : -1);
            if (next < 0 || next > 4)
                return nullptr;
            shown = next;
            item = std::make_unique<Named> ("item " + juce::String (next), juce::Rectangle<int> (0, 0, 50, 50));
            addAndMakeVisible (*item);
            return item.get();
        }
        int shown = -1;
        std::unique_ptr<Named> item;
    };

    Named root ("root", { 0, 0, 400, 400 }, false);
    root.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    Named top ("top", { 0, 0, 100, 40 }), bottom ("bottom", { 0, 300, 100, 40 });
    Grid grid;
    for (auto* c : std::initializer_list<juce::Component*> { &bottom, &grid, &top })
        root.addAndMakeVisible (c);

    ui::ReadingOrderTraverser traverser;
    juce::StringArray forwards, backwards;
    juce::Component* c = &top;
    for (int i = 0; i < 8; ++i)
        forwards.add ((c = traverser.getNextComponent (c))->getName());
    EXPECT_EQ (forwards, juce::StringArray ({ "item 0", "item 1", "item 2", "item 3", "item 4", "bottom", "top", "item 0" }));
    c = &bottom;
    for (int i = 0; i < 3; ++i)
        backwards.add ((c = traverser.getPreviousComponent (c))->getName());
    EXPECT_EQ (backwards, juce::StringArray ({ "item 4", "item 3", "item 2" }));
    EXPECT_EQ (traverser.getDefaultComponent (&root), &top);
}

TEST (ReadingOrder, FocusOnAControlOutOfViewScrollsItIn)
{
    juce::Viewport viewport;
    juce::Component content;
    Named low ("low", { 20, 900, 100, 40 }), high ("high", { 20, 20, 100, 40 });
    content.setSize (400, 1200);
    content.addAndMakeVisible (low);
    content.addAndMakeVisible (high);
    viewport.setViewedComponent (&content, false);
    viewport.setSize (400, 300);

    ui::scrollIntoView (low);
    EXPECT_TRUE (viewport.getViewArea().contains (low.getBounds()));
    ui::scrollIntoView (high);
    EXPECT_EQ (viewport.getViewPositionY(), 8);
    ui::scrollIntoView (high);
    EXPECT_EQ (viewport.getViewPositionY(), 8) << "a control in view stays where it is";
}

TEST (ReadingOrder, TabFromAControlJustDisabledGoesOnFromItsPlace)
{
    Named root ("root", { 0, 0, 400, 100 }, false);
    root.setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    Named first ("first", { 0, 0, 50, 40 }), install ("install", { 100, 0, 50, 40 }), details ("details", { 200, 0, 50, 40 });
    for (auto* c : { &first, &install, &details })
        root.addAndMakeVisible (c);
    install.setEnabled (false);
    ui::ReadingOrderTraverser traverser;
    EXPECT_EQ (traverser.getNextComponent (&install), &details);
    EXPECT_EQ (traverser.getPreviousComponent (&install), &first);
    EXPECT_EQ (traverser.getNextComponent (&first), &details) << "a disabled control is no stop";
}
