#pragma once

#include "hub/Hub.h"
#include "toolkit/HubButton.h"
#include "toolkit/ScopedListener.h"
#include "ui/ImageCache.h"
#include "ui/PaintLayers.h"

#include <functional>

namespace hub::ui
{
/** One tile of the library grid: artwork, category, name and kind, an "Update" pill when an
    update waits, a status line and up to two buttons (from actionsFor, so the card and the
    product panel agree). A click outside the buttons opens the product panel.

    setProduct is called on every Hub change; the card repaints only when what it shows has
    changed, so a download's progress repaints its own status line and button and nothing
    else.
*/
class ProductCard final : public juce::Component,
                          public juce::TooltipClient,
                          private juce::ChangeListener
{
public:
    /** A card for hub with its picture from pictures (which outlives the card); onOpen opens
        the product panel for a product code. */
    ProductCard (Hub& hub, ImageCache& pictures, std::function<void (const juce::String&)> onOpen);

    /** Shows a copy of product and applies its actions to the buttons. */
    void setProduct (const Product& product);

    /** Shows the current state of the product's task, repainting only what it changed. */
    void showTask();

    /** The product shown. */
    const Product& getProduct() const noexcept { return product; }

    /** Where the artwork is drawn in the card. */
    juce::Rectangle<float> artArea() const;

    /** How often the card has painted itself; tests and benchmarks read it. */
    int paintCount() const noexcept { return paints; }

    /** The lines a failure's message takes on the card (at most maxMessageLines, the last
        one ending in an ellipsis when the message is longer), and whether all of it fits. */
    juce::StringArray messageLines (bool& whole) const;

    /** A failure's message may take this many lines of the card, in the row of the "Update"
        pill (which a product with a task does not show) and the status line's own. */
    static constexpr int maxMessageLines = 3;

    /** The whole message of a failure that the card cuts; empty otherwise. */
    juce::String getTooltip() override;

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

    /** Where the status line is drawn: its row, and above it the rows a failure's message
        may take. */
    juce::Rectangle<int> statusArea() const;

    /** The column's left, the status row's top and the text's width, in the card. */
    juce::Rectangle<float> statusRow() const;

    Hub& hub;
    ImageCache& pictures;
    std::function<void (const juce::String&)> onOpen;
    Product product;
    bool hovered = false;
    juce::Point<int> pictureSize; // of the picture the cache had last; none before it arrives
    ProductState state;
    // What the card shows, in the language it was shown in: the head (artwork, names and the
    // pills), the status line, the buttons, and of these what sizes the buttons.
    juce::String lastHead, lastStatus, lastButtons, lastLooks;
    bool shownOnce = false;
    int paints = 0;
    std::pair<juce::String, juce::Image> heldPicture; // the last picture drawn, and its address
    juce::SharedResourcePointer<PaintLayers> layers; // the backgrounds and art layers of all cards
    // Only while the pointer is on a card whose message is cut: the framework's tip window
    // polls the pointer for as long as it lives.
    std::unique_ptr<juce::TooltipWindow> tipWindow;

    // Last, so the broadcasts stop reaching this view before anything it reads goes.
    vandrell::ui::ScopedChangeListener pictureChanges { pictures.changes, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductCard)
};
} // namespace hub::ui
