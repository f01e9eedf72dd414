#pragma once

#include "hub/Hub.h"
#include "toolkit/FocusGroup.h"
#include "toolkit/HubButton.h"
#include "toolkit/IconButton.h"
#include "toolkit/ReadingOrder.h"
#include "toolkit/ScopedListener.h"
#include "toolkit/Spinner.h"
#include "toolkit/TextInput.h"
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
    every change broadcast. The grid is as high as all the products' cards, but cards exist
    only for the rows in view and a row above and below: scrolling gives the cards that leave
    the view to the products that enter it (a card with the keyboard focus stays), and Tab
    walks every product in order, making its card and scrolling it into view first. A
    transfer's progress reaches only the cards of products with a task: the page is not
    filtered, laid out or painted again for it. */
class LibraryView final : public juce::Component,
                          private juce::ChangeListener
{
    /** The grid: its keyboard stops are every product's buttons, in order. */
    struct Grid final : public juce::Component,
                        public vandrell::ui::FocusSequence
    {
        explicit Grid (LibraryView& owner) : view (owner) {}
        juce::Component* stepFocus (juce::Component* current, bool forwards) override;
        LibraryView& view;
    };

    /** Tells the page when the grid scrolls, before the newly shown part paints. */
    struct GridViewport final : public juce::Viewport
    {
        std::function<void()> onMove;
        void visibleAreaChanged (const juce::Rectangle<int>&) override
        {
            if (onMove)
                onMove();
        }
    };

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

    /** Where the cards of a grid go for a viewport width. */
    struct GridLayout
    {
        int width; // of the grid: the viewport less its scroll bar, at least 300
        int columns;
        int cardWidth;
        int cardHeight;

        /** Card index's place in the grid. */
        juce::Rectangle<int> cardBounds (int index) const;

        /** The grid's height for count cards, at least minimumHeight. */
        int height (int count, int minimumHeight) const;
    };

    /** Columns of cards 322 pixels apart at the least, 32 pixels in from the left. */
    static GridLayout gridFor (int viewportWidth);

    /** Places the cards in columns and sizes the grid to the viewport. */
    void layoutGrid();

    /** The height above the grid: 168 with chips, 128 without. */
    int headerHeight() const;

    /** The key of the selected chip. */
    const juce::String& getFilter() const noexcept { return filter; }

    /** The chips of the last paint. */
    const std::vector<std::pair<juce::String, juce::Rectangle<float>>>& getChipRects() const noexcept { return chipRects; }

    /** The cards that exist (the rows in view, a row above and below, and a card holding
        the keyboard focus), in the order of their products. */
    const juce::OwnedArray<ProductCard>& getCards() const noexcept { return cards; }

    /** The number of products shown, each with a place in the grid. */
    int shownCount() const noexcept { return shownCodes.size(); }

    /** The card of the product shown at index, made (and the grid scrolled to it) when it does
        not exist; null for an index outside the products shown. */
    ProductCard* cardAt (int index);

    /** The index among the products shown of a card that exists, or -1. */
    int indexOf (const ProductCard* card) const;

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
    GridViewport viewport;
    /** The filter chips as one Tab stop: the arrow keys move among them, Space or Return
        selects the one the ring is on. */
    vandrell::ui::FocusGroup chips;

private:
    /** Makes the chip key the filter and scrolls back to the top. */
    void selectChip (const juce::String& key);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void visibilityChanged() override;

    /** Lets the cards of products with a task show its progress. */
    void showProgress();

    /** The title, the summary and the chips, in the header's area at x, top, w wide, hh high. */
    void paintHeader (juce::Graphics& g, float x, float top, float w, float hh);

    void makeSearchField();

    /** Makes the cards for the rows in view and a row on either side, and places them. */
    void placeCards();

    /** The product shown at index, from the Hub, or null when the Hub no longer has it. */
    const Product* shownProduct (int index) const;


    /** What the header shows, as one text: the view repaints only when it changes. */
    juce::String headerState() const;

    Hub& hub;
    ImageCache& pictures;
    const Mode mode;
    std::function<void (const juce::String&)> onOpen;
    juce::String filter { "all" };
    Grid grid { *this };
    juce::StringArray shownCodes;             // the products shown, in order
    std::vector<int> shownAt;                 // where each was in the Hub's list at the last update
    juce::OwnedArray<ProductCard> cards;      // in the order of cardIndices
    std::vector<int> cardIndices;             // each card's index among the products shown
    bool placing = false;
    bool staleWhileHidden = false; // the Hub changed while the owner hid the page
    std::map<juce::String, ProductCard*> cardsByCode;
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
