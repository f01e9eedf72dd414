#pragma once

#include "hub/Hub.h"
#include "toolkit/FocusGroup.h"
#include "toolkit/HubButton.h"
#include "toolkit/IconButton.h"
#include "toolkit/ScopedListener.h"
#include "toolkit/Spinner.h"
#include "toolkit/TextInput.h"
#include "ui/CardGrid.h"
#include "ui/ProductCard.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace hub::ui
{
/** A page of product cards: the whole library with filter chips and a search box, or the
    products with an update or a running task, with "Update all". It re-reads the Hub on
    every change broadcast, filters the products and hands them to its CardGrid, which makes
    cards only for the rows in view. A transfer's progress reaches only the cards of products
    with a task: the page is not filtered, laid out or painted again for it. */
class LibraryView final : public juce::Component,
                          private juce::ChangeListener
{
public:
    /** Which products the page lists. */
    enum class Mode
    {
        library = 0,
        updates = 1
    };

    /** A page over hub in mode; onOpen opens the product panel for a product code. */
    LibraryView (Hub& hub, ImageCache& pictures, Mode mode, std::function<void (const juce::String&)> onOpen);

    /** Stops listening to the Hub before the cards go. */
    ~LibraryView() override;

    /** Re-reads texts and products from the Hub, reusing the cards. */
    void update();

    /** True when product passes the filter with this key ("all", "installed", "updates",
        "plugins", "apps"; any other key passes everything). */
    bool matches (const Product& product, const juce::String& key) const;

    /** The number of the Hub's products that pass the filter key: for the chips' keys, as
        counted at the last update. */
    int count (const juce::String& key) const;

    /** The line under the title: what the page holds, in words. */
    juce::String summaryLine() const;

    /** The products shown: those passing the page's filter and the search, in the Hub's order. */
    juce::Array<const Product*> visibleProducts() const;

    /** Where the cards of the page's grid go for a viewport width. */
    using GridLayout = CardGrid::Layout;

    /** Columns of cards 322 pixels apart at the least, 32 pixels in from the left. */
    static GridLayout gridFor (int viewportWidth) { return CardGrid::layoutFor (viewportWidth); }

    /** The height above the grid: 168 with chips, 128 without. */
    int headerHeight() const;

    /** The key of the selected chip. */
    const juce::String& getFilter() const noexcept { return filter; }

    /** The chips of the last paint. */
    const std::vector<std::pair<juce::String, juce::Rectangle<float>>>& getChipRects() const noexcept { return chipRects; }

    /** The cards that exist (the rows in view, a row above and below, and a card holding
        the keyboard focus), in the order of their products. */
    const juce::OwnedArray<ProductCard>& getCards() const noexcept { return viewport.getCards(); }

    /** The number of products shown, each with a place in the grid. */
    int shownCount() const noexcept { return viewport.shownCount(); }

    /** The card of the product shown at index, made (and the grid scrolled to it) when it does
        not exist; null for an index outside the products shown. */
    ProductCard* cardAt (int index) { return viewport.cardAt (index); }

    /** The index among the products shown of a card that exists, or -1. */
    int indexOf (const ProductCard* card) const { return viewport.indexOf (card); }

    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void paintOverChildren (juce::Graphics& g) override;
    /** @internal */
    void mouseMove (const juce::MouseEvent& event) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& event) override;
    /** @internal */
    void focusOfChildComponentChanged (FocusChangeType cause) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent& event) override;

    /** Lets the search box go while the window is off the screen, keeping its text, and
        brings it back with that text when the window returns: every text field keeps the
        framework polling the mouse ten times a second, so a window in the menu bar keeps none. */
    void setOnScreen (bool onScreen);

    /** The search box: in the library mode only, and there not while off the screen. */
    std::unique_ptr<vandrell::ui::TextInput> searchField;
    vandrell::ui::IconButton refreshButton;
    vandrell::ui::HubButton updateAllButton;
    /** Tries every failed task again as one batch; shown while two or more have failed. */
    vandrell::ui::HubButton retryAllButton;
    /** The scrolled grid of the products shown. */
    CardGrid viewport;
    /** The filter chips as one Tab stop: the arrow keys move among them, Space or Return
        selects the one the ring is on. */
    vandrell::ui::FocusGroup chips;

private:
    /** Makes the chip key the filter and scrolls back to the top. */
    void selectChip (const juce::String& key);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void visibilityChanged() override;

    /** The title, the summary and the chips, in the header's area at x, top, w wide, hh high. */
    void paintHeader (juce::Graphics& g, float x, float top, float w, float hh);

    void makeSearchField();

    /** What the header shows, as one text: the view repaints only when it changes. */
    juce::String headerState() const;

    Hub& hub;
    ImageCache& pictures;
    const Mode mode;
    std::function<void (const juce::String&)> onOpen;
    juce::String filter { "all" };
    bool staleWhileHidden = false; // the Hub changed while the owner hid the page
    vandrell::ui::Spinner spinner;
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> chipRects;
    juce::String hoveredChip;
    juce::String lastHeader;
    /** How many products pass each chip's key, counted in one walk over the products at each
        update: the header and the chips ask for them again and again, and each asks for every
        product's state. */
    std::map<juce::String, int> chipCounts;
    void countChips();
    juce::String searchText; // while the search field is gone

    // Last, so the broadcasts stop reaching this view before anything it reads goes.
    vandrell::ui::ScopedChangeListener hubChanges { hub, *this };
    vandrell::ui::ScopedChangeListener progressChanges { hub.progressChanges, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryView)
};
} // namespace hub::ui
