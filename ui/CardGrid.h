#pragma once

#include "hub/Hub.h"
#include "toolkit/ReadingOrder.h"
#include "ui/ImageCache.h"
#include "ui/ProductCard.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace hub::ui
{
/** The scrolled grid of product cards under a page's header. The grid is as high as all the
    products' cards, but cards exist only for the rows in view and a row above and below:
    scrolling gives the cards that leave the view to the products that enter it (a card with
    the keyboard focus stays), and Tab walks every product in order, making its card and
    scrolling it into view first. A transfer's progress reaches only the cards of products
    with a task. */
class CardGrid final : public juce::Viewport
{
public:
    /** Where the cards of a grid go for a viewport width. */
    struct Layout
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
    static Layout layoutFor (int viewportWidth);

    /** A grid of hub's products with their pictures from pictures; a card's click calls onOpen
        with its product code. */
    CardGrid (Hub& hub, ImageCache& pictures, std::function<void (const juce::String&)> onOpen);

    /** Lets the cards go before the grid they sit in. */
    ~CardGrid() override;

    /** The products to show, by code in order, each with its place in the Hub's list at this
        moment (a hint: a product that moved is looked up by its code). */
    void setProducts (juce::StringArray codes, std::vector<int> placesInHub);

    /** Sizes the grid to the viewport and places the cards for the rows in view. */
    void layoutGrid();

    /** Lets the cards of products with a task show its progress. */
    void showProgress();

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
    void visibleAreaChanged (const juce::Rectangle<int>& area) override;

private:
    /** The grid itself: its keyboard stops are every product's buttons, in order. */
    struct Content final : public juce::Component,
                           public vandrell::ui::FocusSequence
    {
        explicit Content (CardGrid& owner)
            : grid (owner) {}
        juce::Component* stepFocus (juce::Component* current, bool forwards) override;
        CardGrid& grid;
    };

    /** Makes the cards for the rows in view and a row on either side, and places them. */
    void placeCards();

    /** The product shown at index, from the Hub, or null when the Hub no longer has it. */
    const Product* shownProduct (int index) const;

    Hub& hub;
    ImageCache& pictures;
    std::function<void (const juce::String&)> onOpen;
    Content content { *this };
    juce::StringArray shownCodes; // the products shown, in order
    std::vector<int> shownAt; // where each was in the Hub's list at the last update
    juce::OwnedArray<ProductCard> cards; // in the order of cardIndices
    std::vector<int> cardIndices; // each card's index among the products shown
    std::map<juce::String, ProductCard*> cardsByCode;
    bool placing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CardGrid)
};
} // namespace hub::ui
