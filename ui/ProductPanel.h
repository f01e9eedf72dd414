#pragma once

#include "toolkit/IconButton.h"
#include "toolkit/ScopedListener.h"
#include "ui/ProductPanelContent.h"

#include <functional>

namespace hub::ui
{
/** The product drawer: slides in from the right over the page area, dims what lies beside
    it, and shows one product's details in a scrolling column.

    It animates only while it moves: the timer runs from show or close until the drawer has
    arrived, and never while it is closed or fully open.
*/
class ProductPanel final : public juce::Component,
                           public juce::ChangeListener,
                           private juce::Timer
{
public:
    /** The scrollable inside of the drawer. */
    using Content = ProductPanelContent;

    /** A closed panel on this Hub; onClosed (may be empty) runs when a closing animation
        has finished, and ask confirms an uninstall in the window's dialog. */
    ProductPanel (Hub& hub, ImageCache& pictures, std::function<void()> onClosed, AskFunction ask = {});

    /** Stops listening to the Hub. */
    ~ProductPanel() override;

    /** Opens the drawer on a product of the catalog; an unknown code does nothing. While
        open it swaps the product at once; while closing it opens again from closed. */
    void show (const juce::String& code);

    /** Slides the drawer away, when it is open and not already closing. */
    void close();

    /** 0 (closed) to 1 (open) at this moment. */
    float openAmount() const;

    /** The drawer's rectangle at this moment. */
    juce::Rectangle<int> drawer() const;

    /** The product code shown; empty while closed. */
    const juce::String& shownCode() const noexcept { return code; }

    /** True while the closing animation runs. */
    bool isClosing() const noexcept { return closing; }

    /** True while the drawer moves (the animation timer runs). */
    bool isMoving() const noexcept { return isTimerRunning(); }

    /** The content inside the drawer. */
    Content& getContent() noexcept { return content; }

    /** The viewport that scrolls the content. */
    juce::Viewport& getViewport() noexcept { return viewport; }

    /** The button that closes the drawer. */
    vandrell::ui::IconButton& getCloseButton() noexcept { return closeButton; }

    /** The clock the animation reads, in milliseconds; tests drive it by hand. */
    std::function<double()> clock = [] { return juce::Time::getMillisecondCounterHiRes(); };

    /** Advances the animation to the clock's present time; the timer calls it 60 times a
        second while the drawer moves. */
    void timerCallback() override;

    /** @internal (the Hub changed) */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** @internal */
    void resized() override;
    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void paintOverChildren (juce::Graphics& g) override;
    /** @internal */
    void visibilityChanged() override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& event) override;
    /** @internal */
    bool keyPressed (const juce::KeyPress& key) override;

    /** How long one slide takes, in milliseconds. */
    static constexpr double animationMs = 220.0;

private:
    void startAnimation();

    Hub& hub;
    std::function<void()> onClosed;
    juce::String code;
    vandrell::ui::IconButton closeButton;
    juce::Viewport viewport;
    Content content;
    double animationStart = 0.0;
    /** Gives the keyboard focus to the drawer's first control, unless it is inside already. */
    void focusInside();

    bool closing = false;
    juce::Component::SafePointer<juce::Component> opener;

    // Last, so the broadcasts stop reaching this view before anything it reads goes.
    vandrell::ui::ScopedChangeListener hubChanges { hub, *this };
    vandrell::ui::ScopedChangeListener progressChanges { hub.progressChanges, *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductPanel)
};
} // namespace hub::ui
