#pragma once

#include "hub/Hub.h"
#include "ui/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

/** The manager's one document window, holding the main component. Closing it quits the
    manager, or only hides it when the manager starts with the system and so stays in the
    menu bar. It opens where the user last left it. */
class HubWindow final : public juce::DocumentWindow
{
public:
    /** The window for this Hub, at its remembered or default place; not yet visible. */
    explicit HubWindow (hub::Hub& hub);

    /** Keeps the window's place for the next start. */
    ~HubWindow() override;

    /** Makes the window visible, un-minimised and frontmost with the keyboard focus. */
    void showAndFront();

    /** The main component inside. */
    hub::ui::MainComponent& content() noexcept { return *main; }

    /** Called once, from the message loop, after the window has painted its first frame. */
    std::function<void()> onFirstFrame;

    /** @internal */
    void visibilityChanged() override;
    /** @internal */
    void activeWindowStatusChanged() override;
    /** @internal */
    void closeButtonPressed() override;
    /** @internal */
    bool keyPressed (const juce::KeyPress& key) override;
    /** @internal */
    void focusGained (FocusChangeType cause) override;
    /** @internal */
    void moved() override;
    /** @internal */
    void paintOverChildren (juce::Graphics& g) override;

private:
    void keepPlace();
    void releaseNativeWindow();

    hub::Hub& hub;
    hub::ui::MainComponent* main = nullptr;

    /** Sets the size limits of the content, counting the frame where the system does. */
    void applySizeLimits();

    /** Gives the keyboard focus to the first control of what the window shows, unless a
        control inside has it already. */
    void focusContent();
    bool everShown = false;
    /** Where the window was asked to open, until its next show has been checked against it. */
    std::optional<juce::Rectangle<int>> askedPlace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HubWindow)
};
