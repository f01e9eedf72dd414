#pragma once

#include "hub/Hub.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

/** The manager's icon in the menu bar, there for the whole run; a click opens its menu:
    open the window, check for updates, quit. */
class HubTray final : public juce::SystemTrayIconComponent
{
public:
    /** The icon for this Hub; open shows the main window. */
    HubTray (hub::Hub& hub, std::function<void()> open);

    ~HubTray() override;

    /** The menu-bar image: five rounded bars of a level meter in black on transparent, 64 x 64. */
    static juce::Image templateImage();

    /** The colour image: the application icon fitted into 64 x 64. */
    static juce::Image colourImage();

    /** @internal */
    void mouseDown (const juce::MouseEvent& event) override;

private:
    void chosen (int id);

    hub::Hub& hub;
    std::function<void()> open;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HubTray)
};
