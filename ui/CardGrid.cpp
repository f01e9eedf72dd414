#include "ui/CardGrid.h"

#include <algorithm>

namespace hub::ui
{
CardGrid::CardGrid (Hub& h, ImageCache& p, std::function<void (const juce::String&)> open)
    : hub (h), pictures (p), onOpen (std::move (open))
{
    setViewedComponent (&content, false);
    setScrollBarsShown (true, false);
    // The page's controls take the focus; a focused viewport shows nothing where the keyboard is.
    setWantsKeyboardFocus (false);
    setScrollBarThickness (10);
}

CardGrid::~CardGrid()
{
    cards.clear();
    setViewedComponent (nullptr, false);
}

void CardGrid::setProducts (juce::StringArray codes, std::vector<int> placesInHub)
{
    shownCodes = std::move (codes);
    shownAt = std::move (placesInHub);
}

void CardGrid::showProgress()
{
    // A few tasks at most, among hundreds of cards.
    for (const auto& entry : hub.tasks)
        if (const auto card = cardsByCode.find (entry.first); card != cardsByCode.end())
            card->second->showTask();
}

void CardGrid::visibleAreaChanged (const juce::Rectangle<int>&)
{
    // Before the newly shown part paints.
    placeCards();
}

CardGrid::Layout CardGrid::layoutFor (int viewportWidth)
{
    Layout grid;
    grid.width = juce::jmax (viewportWidth - 10, 300);
    grid.columns = juce::jmax (1, (grid.width - 58) / 322);
    grid.cardWidth = (grid.width - 6 * grid.columns - 58) / grid.columns;
    grid.cardHeight = (int) ((float) (grid.cardWidth - 16) * 0.54f) + 202;
    return grid;
}

juce::Rectangle<int> CardGrid::Layout::cardBounds (int index) const
{
    return { 32 + (cardWidth + 6) * (index % columns), (cardHeight + 6) * (index / columns), cardWidth, cardHeight };
}

int CardGrid::Layout::height (int count, int minimumHeight) const
{
    const auto rows = (count + columns - 1) / columns;
    return juce::jmax ((cardHeight + 6) * rows + 32, minimumHeight);
}

void CardGrid::layoutGrid()
{
    const auto layout = layoutFor (getWidth());
    content.setSize (layout.width, layout.height (shownCodes.size(), getHeight()));
    placeCards();
}

const Product* CardGrid::shownProduct (int index) const
{
    if (! juce::isPositiveAndBelow (index, shownCodes.size()))
        return nullptr;

    // The place the product had at the last update, unless the Hub's list changed since.
    const auto& code = shownCodes[index];
    const auto at = shownAt[(size_t) index];
    if (juce::isPositiveAndBelow (at, hub.products.size()) && hub.products.getReference (at).code == code)
        return &hub.products.getReference (at);
    for (const auto& product : hub.products)
        if (product.code == code)
            return &product;
    return nullptr;
}

void CardGrid::placeCards()
{
    if (placing)
        return;
    const juce::ScopedValueSetter<bool> guard (placing, true);

    const auto layout = layoutFor (getWidth());
    const auto rowHeight = layout.cardHeight + 6;
    const auto count = shownCodes.size();
    const auto top = getViewPositionY();
    const auto bottom = top + juce::jmax (1, getHeight());
    const auto first = juce::jmin (count, juce::jmax (0, top / rowHeight - 1) * layout.columns);
    const auto end = juce::jmin (count, ((bottom - 1) / rowHeight + 2) * layout.columns);

    // Every card by the product it shows; those of products still in view stay with them.
    std::map<juce::String, std::unique_ptr<ProductCard>> byCode;
    std::vector<std::unique_ptr<ProductCard>> spare;
    while (! cards.isEmpty())
    {
        std::unique_ptr<ProductCard> card (cards.removeAndReturn (cards.size() - 1));
        auto& slot = byCode[card->getProduct().code];
        if (slot == nullptr)
            slot = std::move (card);
        else
            spare.push_back (std::move (card));
    }

    std::map<int, std::unique_ptr<ProductCard>> placed;
    std::vector<int> wanting;
    for (auto i = first; i < end; ++i)
    {
        if (auto found = byCode.find (shownCodes[i]); found != byCode.end())
        {
            placed[i] = std::move (found->second);
            byCode.erase (found);
        }
        else
        {
            wanting.push_back (i);
        }
    }

    // A card holding the keyboard focus stays with its product wherever it is.
    for (auto it = byCode.begin(); it != byCode.end();)
    {
        const auto index = shownCodes.indexOf (it->first);
        if (index >= 0 && it->second->hasKeyboardFocus (true))
        {
            placed[index] = std::move (it->second);
            it = byCode.erase (it);
        }
        else
        {
            ++it;
        }
    }
    // A card whose product left the page is reused for another: the focus leaves it first, or
    // the next Space would press a button of a product the user never chose.
    for (auto& [code, card] : byCode)
    {
        if (card->hasKeyboardFocus (true))
            card->giveAwayKeyboardFocus();

        spare.push_back (std::move (card));
    }

    for (const auto index : wanting)
    {
        if (! spare.empty())
        {
            placed[index] = std::move (spare.back());
            spare.pop_back();
        }
        else
        {
            placed[index] = std::make_unique<ProductCard> (hub, pictures, onOpen);
            content.addAndMakeVisible (*placed[index]);
        }
    }
    spare.clear();

    cardIndices.clear();
    cardsByCode.clear();
    for (auto& [index, card] : placed)
    {
        if (const auto* product = shownProduct (index))
            card->setProduct (*product);
        card->setBounds (layout.cardBounds (index));
        cardIndices.push_back (index);
        cardsByCode[shownCodes[index]] = card.get();
        cards.add (card.release());
    }
}

int CardGrid::indexOf (const ProductCard* card) const
{
    const auto at = cards.indexOf (card);
    return at < 0 ? -1 : cardIndices[(size_t) at];
}

ProductCard* CardGrid::cardAt (int index)
{
    if (! juce::isPositiveAndBelow (index, shownCodes.size()))
        return nullptr;

    const auto find = [this, index]() -> ProductCard*
    {
        const auto at = std::find (cardIndices.begin(), cardIndices.end(), index);
        return at == cardIndices.end() ? nullptr : cards[(int) (at - cardIndices.begin())];
    };
    if (auto* card = find())
        return card;

    // Scrolled just far enough for the card to be in view, then made with its neighbours.
    const auto place = layoutFor (getWidth()).cardBounds (index);
    auto y = getViewPositionY();
    if (place.getY() < y)
        y = place.getY();
    else if (place.getBottom() > y + getHeight())
        y = place.getBottom() - getHeight();
    setViewPosition (getViewPositionX(), y);
    placeCards();
    return find();
}

juce::Component* CardGrid::Content::stepFocus (juce::Component* current, bool forwards)
{
    // The current stop counts even when it was just disabled (an Install button whose
    // download starts), so the focus moves on to the next button of its own card.
    const auto stops = [current] (ProductCard& card)
    {
        std::vector<juce::Component*> list;
        for (auto* c : { static_cast<juce::Component*> (&card), static_cast<juce::Component*> (&card.primaryButton), static_cast<juce::Component*> (&card.secondaryButton) })
            if ((c->isVisible() && c->isEnabled() && c->getWantsKeyboardFocus() && ! c->getBounds().isEmpty()) || c == current)
                list.push_back (c);
        return list;
    };

    const auto count = grid.shownCount();
    auto index = forwards ? 0 : count - 1;
    if (current != nullptr)
    {
        ProductCard* card = nullptr;
        for (auto* c = current; c != nullptr && c != this && card == nullptr; c = c->getParentComponent())
            card = dynamic_cast<ProductCard*> (c);
        const auto at = grid.indexOf (card);
        if (at < 0)
            return nullptr;

        const auto list = stops (*card);
        const auto here = std::find (list.begin(), list.end(), current);
        if (here != list.end())
        {
            if (forwards && here + 1 != list.end())
                return *(here + 1);
            if (! forwards && here != list.begin())
                return *(here - 1);
        }
        index = at + (forwards ? 1 : -1);
    }

    for (; juce::isPositiveAndBelow (index, count); index += forwards ? 1 : -1)
        if (auto* card = grid.cardAt (index))
            if (const auto list = stops (*card); ! list.empty())
                return forwards ? list.front() : list.back();
    return nullptr;
}

} // namespace hub::ui
