#pragma once

#include "hub/Hub.h"
#include "toolkit/HubButton.h"

#include <functional>

namespace hub::ui
{
/** One tile of the library grid: artwork, category, name and kind, an "Update" pill when an
    update waits, a status line and up to two buttons (from actionsFor, so the card and the
    product panel agree). A click outside the buttons opens the product panel.

    setProduct is called on every Hub change; the card repaints only when what it shows has
    changed, so a download's progress repaints its own card and nothing else.
*/
class ProductCard final : public juce::Component,
                          private juce::ChangeListener
{
public:
    /** A card for hub; onOpen opens the product panel for a product code. */
    ProductCard (Hub& hub, std::function<void (const juce::String&)> onOpen);

    ~ProductCard() override;

    /** Shows a copy of product and applies its actions to the buttons. */
    void setProduct (const Product& product);

    /** The product shown. */
    const Product& getProduct() const noexcept { return product; }

    /** How often the card has painted itself; tests and benchmarks read it. */
    int paintCount() const noexcept { return paints; }

    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& event) override;
    /** @internal */
    void mouseEnter (const juce::MouseEvent& event) override;
    /** @internal */
    void mouseExit (const juce::MouseEvent& event) override;

    vandrell::ui::HubButton primaryButton;
    vandrell::ui::HubButton secondaryButton;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Everything the card shows, as one text: equal texts paint the same card. */
    juce::String shownState() const;

    Hub& hub;
    std::function<void (const juce::String&)> onOpen;
    Product product;
    bool hovered = false;
    bool hasPicture = false;
    juce::String lastShown;
    int paints = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductCard)
};
} // namespace hub::ui
