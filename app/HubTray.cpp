#include "app/HubTray.h"

#include "hub/Format.h"
#include "hub/Texts.h"
#include "toolkit/Theme.h"

namespace
{
constexpr int iconSide = 24;

enum MenuItem
{
    openItem = 1,
    checkItem = 2,
    quitItem = 3,
    downloadsItem = 4
};
} // namespace

HubTray::HubTray (hub::Hub& h, std::function<void()> openWindow)
    : hub (h), open (std::move (openWindow))
{
    // Where the icon is a window of its own that a tray takes in (an XEmbed tray), it must
    // not look like a top-level window, or a window manager frames it before the tray can
    // take it. Where the system draws the icon itself, this window is never shown.
    setSize (iconSide, iconSide);
    addToDesktop (juce::ComponentPeer::windowIsTemporary);
    setIconImage (colourImage(), templateImage());
    setIconTooltip ("Vandrell Audio Manager");
    juce::Logger::writeToLog ("Menu-bar icon created");
}

HubTray::~HubTray()
{
    juce::Logger::writeToLog ("Menu-bar icon released");
}

juce::Image HubTray::templateImage()
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::black);
    const float lefts[] = { 8.5f, 18.5f, 28.5f, 38.5f, 48.5f };
    const float heights[] = { 14.0f, 30.0f, 46.0f, 30.0f, 14.0f };
    for (int i = 0; i < 5; ++i)
        g.fillRoundedRectangle (lefts[i], 32.0f - heights[i] / 2.0f, 7.0f, heights[i], 3.5f);
    return image;
}

juce::Image HubTray::colourImage()
{
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageWithin (vandrell::ui::appIcon(), 0, 0, 64, 64, juce::RectanglePlacement::centred);
    return image;
}

void HubTray::mouseDown (const juce::MouseEvent&)
{
    juce::PopupMenu menu;

    // What is still coming, as the sidebar shows it; a line to read, not to choose.
    if (const auto summary = hub.downloadSummary(); summary.count > 0)
    {
        menu.addItem (downloadsItem, hub::formatDownloads (summary.count, summary.fraction()), false);
        menu.addSeparator();
    }

    menu.addItem (openItem, hub::tr ("Open Vandrell Audio Manager"));
    menu.addItem (checkItem, hub::tr ("Check for updates"));
    menu.addSeparator();
    menu.addItem (quitItem, hub::tr ("Quit Vandrell Audio Manager"));

    // The menu answers later; the icon may be gone by then.
    std::weak_ptr<bool> token = alive;
    menu.showMenuAsync (juce::PopupMenu::Options(), [this, token] (int id)
                        {
                            if (! token.expired())
                                chosen (id); });
}

void HubTray::chosen (int id)
{
    switch (id)
    {
        case openItem:
            open();
            break;
        case checkItem:
            hub.refresh();
            open();
            break;
        case quitItem:
            juce::JUCEApplicationBase::getInstance()->systemRequestedQuit();
            break;
        default:
            break;
    }
}
