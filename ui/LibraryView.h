#pragma once

#include "hub/Hub.h"
#include "toolkit/HubButton.h"
#include "toolkit/IconButton.h"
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
    every change broadcast and reuses its cards, creating or deleting only the difference.
    A transfer's progress reaches only the cards of products with a task: the page is not
    filtered, laid out or painted again for it. */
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

    /** The number of the Hub's products that pass the filter key. */
    int count (const juce::String& key) const;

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

    /** The mode the page was made with. */
    Mode getMode() const noexcept { return mode; }

    /** The key of the selected chip. */
    const juce::String& getFilter() const noexcept { return filter; }

    /** The chips of the last paint. */
    const std::vector<std::pair<juce::String, juce::Rectangle<float>>>& getChipRects() const noexcept { return chipRects; }

    /** The cards, one per product shown, in order. */
    const juce::OwnedArray<ProductCard>& getCards() const noexcept { return cards; }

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
    juce::Viewport viewport;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Lets the cards of products with a task show its progress. */
    void showProgress();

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
    juce::Component grid;
    juce::OwnedArray<ProductCard> cards;
    std::map<juce::String, ProductCard*> cardsByCode;
    vandrell::ui::Spinner spinner;
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> chipRects;
    juce::String hoveredChip;
    juce::String lastHeader;
    juce::String searchText; // while the search field is gone

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryView)
};
} // namespace hub::ui
