/*
 * Builds, filters and paints a page of product cards from the state of the Hub. A broadcast leads
 * to update(), which counts the chips, filters the products, hands their codes and indices to the
 * grid and then compares a text of the header with the last one to decide whether to lay out and
 * paint again. Painting the header also records where each chip landed, and the mouse handlers and
 * the keyboard focus group read those rectangles, so chips can be hit only once they have been
 * painted. The search text lives in the field while there is one and in a plain string while there
 * is none. Progress broadcasts skip all of this and go straight to the grid.
 */
#include "ui/LibraryView.h"

#include "hub/Format.h"
#include "hub/Texts.h"
#include "toolkit/Icons.h"
#include "toolkit/Theme.h"

#include <chrono>
#include <utility>

namespace hub::ui
{
namespace
{
namespace colour = vandrell::ui::colour;
using vandrell::ui::Icon;

// The order here is the order of the chips on the page. A key added here also needs its branch in
// chipLabel() and filterOf(), since both treat an unknown key as "all".
const char* const chipKeys[] = { "all", "installed", "updates", "plugins", "apps" };

juce::String chipLabel (const juce::String& key)
{
    if (key == "installed")
        return tr ("Installed");
    if (key == "updates")
        return tr ("Updates");
    if (key == "plugins")
        return tr ("Plug-ins");
    if (key == "apps")
        return tr ("Apps");
    return tr ("All");
}

juce::Font chipFont() { return vandrell::ui::font (13.5f, 600); }

// The two spaces stand for the gap between label and count, and the 30 pixels are the 15 of
// padding on each side that paintHeader() trims when it draws the label from the left and the
// count from the right.
float chipWidth (const juce::String& key, int count)
{
    return vandrell::ui::glyphWidth (chipFont(), chipLabel (key) + "  " + juce::String (count)) + 30.0f;
}
} // namespace

// Members are initialised in the order of their declaration, not of this list: the grid must stay
// declared before onOpen, because it is given the callback before that is moved away. The two text
// buttons start without a label, which update() sets in the current language.
LibraryView::LibraryView (Hub& h, ImageCache& p, Mode m, std::function<void (const juce::String&)> open)
    : updateAllButton ({}, vandrell::ui::HubButton::Style::primary, Icon::download),
      retryAllButton ({}, vandrell::ui::HubButton::Style::secondary, Icon::refresh),
      viewport (h, p, open),
      hub (h), pictures (p), mode (m), onOpen (std::move (open))
{
    refreshButton.icon = Icon::refresh;
    refreshButton.onClick = [this] { hub.refresh(); };
    updateAllButton.onClick = [this] { hub.installUpdates(); };
    retryAllButton.onClick = [this] { hub.retryFailed(); };
    for (auto* c : std::initializer_list<juce::Component*> { &refreshButton, &updateAllButton, &retryAllButton })
        c->setMouseCursor (juce::MouseCursor::PointingHandCursor);

    // The spinner lies over the grid's area, so clicks on it have to reach what is underneath.
    spinner.setInterceptsMouseClicks (false, false);

    if (mode == Mode::library)
        makeSearchField();
    // The ring goes round a chip, clear of its border, in the 8-pixel gap to the next one.
    chips.itemCount = [this]
    { return (int) chipRects.size(); };
    // The chip rectangles are in the page's coordinates and the group wants its own, hence the
    // subtraction. Online, the first chip is at (40, 124) and the group at (34, 118): grown by 3
    // the ring starts at (37, 121), which is (3, 3) inside the group.
    chips.itemBounds = [this] (int i)
    { return chipRects[(size_t) i].second.expanded (3.0f) - chips.getPosition().toFloat(); };
    // Half the height of the ring: a chip is 32 high, and 3 more on either side make 38.
    chips.corner = 19.0f;
    chips.startItem = [this]
    {
        // The index counts the chips painted, not the keys, because chips without products are
        // left out. Before the first paint the list is empty and 0 is returned.
        for (size_t i = 0; i < chipRects.size(); ++i)
            if (chipRects[i].first == filter)
                return (int) i;
        return 0;
    };
    chips.onPress = [this] (int i)
    { selectChip (chipRects[(size_t) i].first); };

    addAndMakeVisible (refreshButton);
    addAndMakeVisible (viewport);
    if (mode == Mode::library)
        addAndMakeVisible (chips);
    // These three are added hidden; the update() below decides which of them show.
    addChildComponent (updateAllButton);
    addChildComponent (retryAllButton);
    addChildComponent (spinner);

    // The last header text is still empty here, so this first update always goes on to lay out and
    // repaint.
    update();
}

LibraryView::~LibraryView() = default;

void LibraryView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Checked before the visibility, so the grid hears of progress even while the page is hidden.
    // A page without a parent is not taken as hidden by an owner and updates at once.
    if (source == &hub.progressChanges)
        viewport.showProgress();
    // A page its owner hides reads the Hub again once it is shown: at the start, and on
    // every change after it, the page not shown would walk every product for nothing.
    else if (getParentComponent() != nullptr && ! isVisible())
        staleWhileHidden = true;
    else
        update();
}

void LibraryView::visibilityChanged()
{
    // The flag is read and cleared only once the page is visible, so hiding it leaves the flag
    // alone, and many changes while hidden cost a single update.
    if (isVisible() && std::exchange (staleWhileHidden, false))
        update();
}

namespace
{
// The chip keys as values, so that a walk over the products compares strings once per key and not
// once per product.
enum class Filter
{
    all,
    installed,
    updates,
    plugins,
    apps
};

Filter filterOf (const juce::String& key)
{
    if (key == "installed")
        return Filter::installed;
    if (key == "updates")
        return Filter::updates;
    if (key == "plugins")
        return Filter::plugins;
    if (key == "apps")
        return Filter::apps;
    return Filter::all;
}

// The type filters do not read the state, which lets matches() pass an empty one for them. A
// product with a task counts among the updates even when no update is available, unless the task
// is an uninstall; everything that is not an "app" counts as a plug-in.
bool passes (const Product& product, const ProductState& state, Filter filter)
{
    switch (filter)
    {
        case Filter::installed:
            return state.installed;
        case Filter::updates:
            return state.updateAvailable || (state.hasTask() && ! state.uninstall);
        case Filter::plugins:
            return product.type != "app";
        case Filter::apps:
            return product.type == "app";
        case Filter::all:
            break;
    }
    return true;
}
} // namespace

bool LibraryView::matches (const Product& product, const juce::String& key) const
{
    const auto filter = filterOf (key);
    // Only these two filters look at the state, so the others are spared asking the Hub for it.
    const auto needsState = filter == Filter::installed || filter == Filter::updates;
    return passes (product, needsState ? hub.stateOf (product) : ProductState(), filter);
}

void LibraryView::countChips()
{
    // Built in the order of the chip keys, so that the same index finds the key again when the
    // counts are stored below.
    std::vector<std::pair<Filter, int>> counts;
    for (const auto* key : chipKeys)
        counts.emplace_back (filterOf (key), 0);

    for (const auto& product : hub.products)
    {
        // Asked for once per product and shared by all the filters.
        const auto state = hub.stateOf (product);
        for (auto& [filter, n] : counts)
            n += passes (product, state, filter) ? 1 : 0;
    }

    chipCounts.clear();
    for (size_t i = 0; i < counts.size(); ++i)
        chipCounts[chipKeys[i]] = counts[i].second;
}

int LibraryView::count (const juce::String& key) const
{
    if (const auto counted = chipCounts.find (key); counted != chipCounts.end())
        return counted->second;

    // Reached for a key without a stored count: one that is not a chip's, which passes every
    // product, or any key before the first countChips().
    int n = 0;
    for (const auto& product : hub.products)
        n += matches (product, key) ? 1 : 0;
    return n;
}

// The pointers lead into the Hub's own list, so they are to be used at once and not kept across a
// change of it. The query is matched without regard to case against name, kind and category name,
// and one hit is enough.
juce::Array<const Product*> LibraryView::visibleProducts() const
{
    const auto key = mode == Mode::updates ? juce::String ("updates") : filter;
    // While the field is gone its saved text still filters, so the list stays the same off the
    // screen.
    const auto query = (searchField != nullptr ? searchField->getText() : searchText).trim();
    juce::Array<const Product*> shown;

    for (const auto& product : hub.products)
    {
        if (! matches (product, key))
            continue;
        if (query.isNotEmpty()
            && ! product.name.containsIgnoreCase (query)
            && ! product.kind.containsIgnoreCase (query)
            && ! product.categoryName.containsIgnoreCase (query))
            continue;
        shown.add (&product);
    }
    return shown;
}

// paint() and resized() both start the grid this far down, below the offline bar if there is one.
// With chips it is their top at 124, their height of 32 and 12 pixels of space.
int LibraryView::headerHeight() const
{
    return mode == Mode::library ? 168 : 128;
}

juce::String LibraryView::summaryLine() const
{
    if (mode == Mode::library)
        return tc (hub.products.size(), "{0} product|{0} products") + vandrell::ui::dotSeparator()
               + tc (count ("installed"), "{0} installed|{0} installed");

    // Ready are the updates the user can still start; what already runs is counted apart.
    const auto n = hub.updatesToStart();
    int running = 0;
    for (const auto& product : hub.products)
        if (const auto state = hub.stateOf (product); state.isBusy() && ! state.uninstall)
            ++running;
    juce::StringArray parts;
    if (n > 0)
        parts.add (tc (n, "{0} update ready to install|{0} updates ready to install"));
    if (running > 0)
        parts.add (tc (running, "{0} in progress|{0} in progress"));
    // With two updates to start and one task running, both parts are joined by the separator; the
    // up-to-date text appears only when both numbers are zero.
    auto line = parts.isEmpty() ? tr ("Everything is up to date.") : parts.joinIntoString (vandrell::ui::dotSeparator());

    // What "Update all" would fetch, and how fresh the list is that says so.
    if (n > 0 && hub.updatesSize() > 0)
        line << vandrell::ui::dotSeparator() << tr ("{0} to download", { formatSize (hub.updatesSize()) });

    if (hub.lastSync > 0)
        line << vandrell::ui::dotSeparator() << tr ("Checked {0}", { formatAgo (hub.lastSync) });

    return line;
}

// Everything the header or the layout depends on has to be in this text: a value left out would
// change without a repaint. The online state is here because the offline bar moves everything
// down, and the summary brings in the age of the last check, so a change in its wording repaints
// too.
juce::String LibraryView::headerState() const
{
    juce::StringArray parts { hub::language(), juce::String ((int) hub.online), juce::String ((int) hub.catalogLoaded),
                              juce::String (viewport.shownCount()), filter, hoveredChip, juce::String ((int) updateAllButton.isVisible()),
                              juce::String ((int) retryAllButton.isVisible()),
                              summaryLine() };
    for (const auto* key : chipKeys)
        parts.add (juce::String (count (key)));
    return parts.joinIntoString ("\n");
}

void LibraryView::update()
{
    refreshButton.setTooltip (tr ("Refresh"));
    refreshButton.setSpinning (hub.busyCount > 0);
    updateAllButton.setButtonText (tr ("Update all"));
    retryAllButton.setButtonText (tr ("Try all again"));
    // The framework does not repaint a field whose placeholder changes (a new language).
    if (searchField != nullptr && searchField->getTextToShowWhenEmpty() != tr ("Search"))
    {
        searchField->setTextToShowWhenEmpty (tr ("Search"), colour::text4);
        searchField->repaint();
    }

    // Has to come before headerState(), which reads these counts both directly and through the
    // summary.
    countChips();

    // Only the cards in view are made (by the grid's layout below); the rest are a code each.
    const auto products = visibleProducts();
    juce::StringArray codes;
    codes.ensureStorageAllocated (products.size());
    std::vector<int> places;
    places.reserve ((size_t) products.size());
    for (const auto* product : products)
    {
        codes.add (product->code);
        // The product's index in the Hub's whole list, not among those shown: if only the third
        // product passes the filter, its place is 2.
        places.push_back ((int) (product - hub.products.begin()));
    }
    viewport.setProducts (std::move (codes), std::move (places));

    // The visibility of both buttons is settled before headerState() and resized(), since the
    // first records it and the second gives a hidden button no room.
    updateAllButton.setVisible (mode == Mode::updates && hub.updatesToStart() > 0);
    // Updates need the server: while it cannot be reached the cards say so, and so does this.
    updateAllButton.setEnabled (hub.online);
    retryAllButton.setVisible (hub.failedCount() >= 2);

    const auto loading = ! hub.catalogLoaded;
    spinner.setVisible (loading);
    if (loading != spinner.isTurning())
    {
        // A hidden spinner need not wake the message thread.
        if (loading)
            spinner.start();
        else
            spinner.stop();
    }

    // A task's progress changes one card, which repaints itself; the header and the grid
    // are laid out and painted again only when something they show has changed.
    auto header = headerState();
    if (header == lastHeader)
    {
        // The products may have changed with the header staying the same, one replaced by another
        // for instance, so the grid is laid out here as well; on the other path resized() does it.
        viewport.layoutGrid();
        return;
    }

    lastHeader = std::move (header);
    resized();
    repaint();
}

void LibraryView::resized()
{
    const auto bounds = getLocalBounds();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    // The height of the offline bar that paint() draws; the two numbers must agree, or the
    // controls part from the painted header.
    const auto b = hub.online ? 0 : 38;
    // The room left between the 40-pixel margins. It shrinks with each control placed and never
    // falls below zero, even on a page that has no size yet.
    auto W = juce::jmax (0, w - 80);
    const auto rowTop = y + b + 36;

    const auto shrinkGap = [&W] { W -= juce::jmin (W, 10); };

    // The header's buttons from the right edge: each takes its ideal width while there is room.
    const auto placeFromRight = [&] (vandrell::ui::HubButton& button)
    {
        if (! button.isVisible())
            return;
        const auto ideal = button.idealWidth();
        const auto slot = juce::jmin (ideal, W);
        // The button keeps its ideal width even in a narrower slot and is then centred on it,
        // overhanging both sides. On a page 1000 wide a button of 150 in the first slot runs from
        // 810 to 960, and 760 pixels remain after the gap.
        button.setBounds (x + 40 + W - slot + (slot - ideal) / 2, rowTop, ideal, 40);
        W -= slot;
        shrinkGap();
    };
    if (mode == Mode::updates)
        placeFromRight (updateAllButton);
    placeFromRight (retryAllButton);

    const auto g = juce::jmin (W, 40);
    refreshButton.setBounds (x + 40 + W - g, rowTop, g, 40);
    W -= g;
    shrinkGap();

    if (searchField != nullptr)
    {
        // The slot leaves 300 pixels for the title as long as it can be 160 wide, and the field is
        // centred in it. On a library page 1000 wide with no retry button 870 pixels remain, so
        // slot and field are both 260.
        const auto s = juce::jmin (W, juce::jlimit (160, 260, W - 300));
        const auto fieldWidth = juce::jlimit (160, 260, W - s - 300);
        const auto slotX = x + 40 + W - s;
        searchField->setBounds (slotX + (s - fieldWidth) / 2, rowTop, fieldWidth, 40);
    }

    // Reaches 6 pixels beyond the chips at the left, top and bottom, which leaves room for the
    // focus ring.
    chips.setBounds (x + 34, y + b + 118, juce::jmax (0, w - 68), 44);
    const auto hh = juce::jmin (h, b + headerHeight());
    viewport.setBounds (x, y + hh, w, h - hh);
    // Centred across the page, with its middle 40 pixels above the middle of the grid's area, so
    // that it sits over the loading text paint() draws there.
    spinner.setBounds (x + w / 2 - 17, y + hh + (h - hh) / 2 - 57, 34, 34);
    viewport.layoutGrid();
}

void LibraryView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto x = bounds.getX(), w = bounds.getWidth();
    auto top = bounds.getY();
    auto available = bounds.getHeight();

    g.fillAll (colour::bg);
    vandrell::ui::drawGlow (g, { x + w - 120.0f, -40.0f }, 420.0f, colour::copper, 0.06f);

    if (! hub.online)
    {
        const auto bh = juce::jmin (available, 38.0f);
        g.setColour (colour::amber.withAlpha (0.1f));
        g.fillRect (x, top, w, bh);
        g.setColour (colour::amber.withAlpha (0.35f));
        g.fillRect (x, top + bh - juce::jmin (bh, 1.0f), w, juce::jmin (bh, 1.0f));
        vandrell::ui::drawIcon (g, Icon::warning, { x + 40.0f, top + (bh - 1.0f) / 2.0f - 8.0f, 16.0f, 16.0f }, colour::amber, 1.6f);
        g.setColour (colour::amber.brighter (0.3f));
        g.setFont (vandrell::ui::font (13.5f, 500));
        g.drawText (tr ("Offline. You see the library saved on this computer; installed products keep working."),
                    juce::Rectangle<float> (x + 66.0f, top, juce::jmax (0.0f, w - 66.0f), bh - 1.0f),
                    juce::Justification::centredLeft, true);
        // From here on everything is placed below the bar, as resized() does with the controls.
        top += bh;
        available -= bh;
    }

    // A card's repaint passes through here too: the header, with its counts over the whole
    // library, is drawn only when it is dirty.
    const auto hh = (float) headerHeight();
    if (g.clipRegionIntersects (juce::Rectangle<float> (x, top, w, hh).getSmallestIntegerContainer()))
        paintHeader (g, x, top, w, hh);

    const auto gridTop = top + hh;
    if (! hub.catalogLoaded)
    {
        g.setColour (colour::text3);
        g.setFont (vandrell::ui::font (15.0f, 500));
        g.drawText (tr ("Loading your library..."), juce::Rectangle<float> (x, gridTop + (available - hh) / 2.0f - 10.0f, w, 24.0f),
                    juce::Justification::centred, false);
    }
    else if (viewport.shownCount() == 0)
    {
        const auto updates = mode == Mode::updates;
        const juce::Rectangle<float> circle (x + w / 2.0f - 32.0f, gridTop + 60.0f, 64.0f, 64.0f);
        g.setColour ((updates ? colour::green : colour::text4).withAlpha (0.12f));
        g.fillEllipse (circle);
        vandrell::ui::drawIcon (g, updates ? Icon::check : Icon::search, { circle.getX() + 19.0f, circle.getY() + 19.0f, 26.0f, 26.0f },
                                updates ? colour::green : colour::text3, 1.8f);
        g.setColour (colour::text2);
        g.setFont (vandrell::ui::font (16.0f, 600));
        g.drawText (updates ? tr ("Everything is up to date.") : tr ("No products match."),
                    juce::Rectangle<float> (x, gridTop + 144.0f, w, 24.0f), juce::Justification::centred, false);
    }
}

void LibraryView::paintHeader (juce::Graphics& g, float x, float top, float w, float hh)
{
    g.setColour (colour::text);
    g.setFont (vandrell::ui::font (30.0f, 700));
    g.drawText (mode == Mode::library ? tr ("Library") : tr ("Updates"),
                juce::Rectangle<float> (x + 40.0f, top + 30.0f, juce::jmax (0.0f, w - 80.0f), juce::jmin (40.0f, hh - 30.0f)),
                juce::Justification::centredLeft, false);

    const auto summary = summaryLine();
    g.setColour (colour::text3);
    g.setFont (vandrell::ui::font (15.0f, 500));
    g.drawText (summary, juce::Rectangle<float> (x + 40.0f, top + 70.0f, juce::jmax (0.0f, w - 80.0f), 24.0f),
                juce::Justification::centredLeft, true);

    // Rebuilt whenever the header is painted; a paint that skips the header keeps the rectangles
    // of the last one. On the updates page the list stays empty, so nothing there reacts as a
    // chip.
    chipRects.clear();
    if (mode == Mode::library)
    {
        auto chipX = x + 40.0f;
        const auto chipTop = top + 124.0f;
        g.setFont (chipFont());

        for (const auto* k : chipKeys)
        {
            const juce::String key (k);
            const auto n = count (key);
            // A chip with no products is left out, except "all" and the selected one: without the
            // latter the active filter would vanish from view when its last product goes.
            if (n == 0 && key != "all" && key != filter)
                continue;

            const auto selected = key == filter;
            const juce::Rectangle<float> chip (chipX, chipTop, chipWidth (key, n), 32.0f);

            g.setColour (selected ? colour::copper.withAlpha (0.12f) : key == hoveredChip ? colour::cardHi : colour::card);
            g.fillRoundedRectangle (chip, 16.0f);
            g.setColour (selected ? colour::copper.withAlpha (0.6f) : colour::line);
            g.drawRoundedRectangle ({ chip.getX() + 0.5f, chip.getY() + 0.5f, juce::jmax (0.0f, chip.getWidth() - 1.0f), 31.0f }, 16.0f, 1.0f);

            g.setColour (selected ? colour::text : colour::text3);
            g.drawText (chipLabel (key), chip.withTrimmedLeft (15.0f), juce::Justification::centredLeft, false);
            g.setColour (selected ? colour::copperLight : colour::text4);
            g.drawText (juce::String (n), chip.withTrimmedRight (15.0f), juce::Justification::centredRight, false);

            chipRects.emplace_back (key, chip);
            // Leaves 8 pixels between chips: one 70 wide at 40 puts the next at 118.
            chipX += chip.getWidth() + 8.0f;
        }
    }
}

void LibraryView::paintOverChildren (juce::Graphics& g)
{
    // The start-up benchmark measures exec to this point; the monotonic clock is the one a
    // launcher can read before it starts the process.
    static bool libraryPainted = false;
    // True once the library page is showing with at least one product; the static flag limits the
    // log line to one per process, whatever the number of pages.
    if (! libraryPainted && mode == Mode::library && ! viewport.shownCount() == 0 && isShowing())
    {
        libraryPainted = true;
        const auto sinceBoot = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch());
        juce::Logger::writeToLog ("Library page painted; monotonic ms " + juce::String (sinceBoot.count(), 3));
    }

    if (searchField == nullptr || ! searchField->isVisible())
        return;

    // Drawn here and not in paint(), because the field is a child and would cover it. The icon
    // ends 30 pixels into the field, inside the indent of 38 that keeps the text clear of it.
    const auto field = searchField->getBounds().toFloat();
    const auto focused = searchField->hasKeyboardFocus (true);
    vandrell::ui::drawIcon (g, Icon::search, { field.getX() + 13.0f, field.getCentreY() - 8.5f, 17.0f, 17.0f },
                            focused ? colour::copper : colour::text4, 1.6f);
}

void LibraryView::focusOfChildComponentChanged (FocusChangeType)
{
    // The magnifier turns copper while the search field has the focus.
    if (searchField != nullptr)
        repaint (searchField->getBounds().withWidth (40));
}

void LibraryView::makeSearchField()
{
    searchField = std::make_unique<vandrell::ui::TextInput>();
    searchField->setIndents (38, 0);
    // The restored text is set without a change notification, as the products shown already match
    // it.
    searchField->setText (searchText, false);
    searchField->setTextToShowWhenEmpty (tr ("Search"), colour::text4);
    searchField->setMouseCursor (juce::MouseCursor::IBeamCursor);
    searchField->onTextChange = [this] { update(); };
    searchField->onEscapeKey = [this]
    {
        searchField->clear();
        // Clearing the field sends no text change, so the list has to be filtered again
        // explicitly.
        update();
    };
    // Index 0 puts the field behind the other children, the place it also has when the constructor
    // makes it first, so the order of the children survives its going and coming back.
    addAndMakeVisible (*searchField, 0);
}

void LibraryView::setOnScreen (bool onScreen)
{
    // The field itself records the state, so repeated calls with the same value do nothing.
    if (mode != Mode::library || onScreen == (searchField != nullptr))
        return;

    if (onScreen)
    {
        makeSearchField();
        // A new field has no bounds until the layout gives it some. No update() is needed, because
        // the query has not changed.
        resized();
    }
    else
    {
        // Saved before the field goes, for visibleProducts() and for the next makeSearchField().
        searchText = searchField->getText();
        searchField.reset();
    }
}

void LibraryView::mouseMove (const juce::MouseEvent& event)
{
    juce::String over;
    for (const auto& [key, rect] : chipRects)
        if (rect.contains (event.position))
            over = key;

    if (over == hoveredChip)
        return;

    hoveredChip = over;
    setMouseCursor (over.isEmpty() ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
    // The hovered chip is part of the header text, so it is stored here; otherwise the next
    // update() would see a difference and lay out the page again for a mere hover.
    lastHeader = headerState();
    repaint();
}

void LibraryView::mouseExit (const juce::MouseEvent& event)
{
    // A point outside every chip, so that leaving the page clears the highlight and the cursor by
    // the same path as a move.
    mouseMove (event.withNewPosition (juce::Point<float> (-1.0f, -1.0f)));
}

void LibraryView::mouseUp (const juce::MouseEvent& event)
{
    for (const auto& [key, rect] : chipRects)
    {
        // The key refers into the chip list, so the loop is left as soon as the chip has been
        // selected.
        if (rect.contains (event.position) && key != filter)
            return selectChip (key);
    }
}

void LibraryView::selectChip (const juce::String& key)
{
    if (key == filter)
        return;
    filter = key;
    update();
    // After the update, so that the grid already holds the newly filtered products when it goes
    // back to the top.
    viewport.setViewPosition (0, 0);
    chips.repaint();
}
} // namespace hub::ui
