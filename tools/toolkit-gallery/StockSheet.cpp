#include "tools/toolkit-gallery/Sheet.h"

#include <iostream>

namespace gallery
{
namespace
{

juce::Component* newestDesktopComponent (const juce::Component& except)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c != &except && c->isVisible())
            return c;
    return nullptr;
}

} // namespace

OnScreen captureOnScreen (juce::Component& window)
{
    OnScreen shots;

    juce::PopupMenu menu;
    menu.addItem (1, "Open Vandrell Audio Manager");
    menu.addItem (2, "Check for updates");
    menu.addSeparator();
    menu.addItem (3, "Quit Vandrell Audio Manager");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 300, 200, 1, 1 }));
    pump (300);
    if (auto* shown = newestDesktopComponent (window))
        shots.menu = snapshot (*shown, shown->getLocalBounds());
    juce::PopupMenu::dismissAllActiveMenus();
    pump (200);

    {
        ui::TooltipWindow tip (nullptr, 0);
        // The window can take a while to appear when a tip was shown a moment ago, and its
        // timer hides it again once it sees no tooltip under the mouse: catch it in between.
        for (int i = 0; i < 100 && ! shots.tooltip.isValid(); ++i)
        {
            tip.displayTip ({ 300, 200 }, "Check for updates");
            pump (30);
            if (tip.isOnDesktop() && tip.isVisible())
                shots.tooltip = snapshot (tip, tip.getLocalBounds());
        }
        tip.hideTip();
    }
    pump (100);

    if (! shots.menu.isValid() || ! shots.tooltip.isValid())
        std::cerr << "toolkit-gallery: the real menu or tooltip did not show\n";
    return shots;
}

std::unique_ptr<Sheet> stockSheet (ui::LookAndFeel& lf, const OnScreen& shots)
{
    auto sheet = std::make_unique<Sheet> (1000, 560);
    sheet->caption ("as drawn, every item state", { 20, 28, 270, 14 });
    sheet->caption ("the real menu window", { 320, 196, 270, 14 });
    sheet->caption ("the real tooltip window", { 620, 196, 270, 14 });

    sheet->caption ("Popup menu", { 20, 10, 300, 24 }, true);
    sheet->caption ("Tooltip", { 320, 10, 300, 24 }, true);
    sheet->caption ("Slider", { 20, 330, 300, 24 }, true);
    sheet->caption ("Scrollbar", { 520, 330, 300, 24 }, true);

    // Sliders: real components.
    const char* sliderNames[] = { "enabled, 35 %", "full", "disabled, 60 %" };
    const double values[] = { 0.35, 1.0, 0.6 };
    for (int i = 0; i < 3; ++i)
    {
        sheet->caption (sliderNames[i], { 20, 360 + i * 50, 200, 16 });
        auto& slider = sheet->place (std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox), { 20, 376 + i * 50, 400, 28 });
        slider.setRange (0.0, 1.0);
        slider.setValue (values[i], juce::dontSendNotification);
        slider.setEnabled (i != 2);
    }

    // Scrollbars: a real one, and the thumb as the look-and-feel draws it over and pressed.
    sheet->caption ("vertical", { 520, 360, 80, 16 });
    auto& bar = sheet->place (std::make_unique<juce::ScrollBar> (true), { 540, 380, 10, 160 });
    bar.setRangeLimits (0.0, 100.0);
    bar.setCurrentRange (20.0, 30.0);
    sheet->caption ("over / down", { 600, 360, 120, 16 });
    sheet->caption ("horizontal", { 740, 360, 120, 16 });
    auto& horizontal = sheet->place (std::make_unique<juce::ScrollBar> (false), { 740, 390, 200, 10 });
    horizontal.setRangeLimits (0.0, 100.0);
    horizontal.setCurrentRange (50.0, 40.0);

    sheet->overlay = [&lf, shots] (juce::Graphics& g)
    {
        if (shots.menu.isValid())
            drawSnapshot (g, shots.menu, { 320, 214, juce::roundToInt (shots.menu.getWidth() / renderScale()), juce::roundToInt (shots.menu.getHeight() / renderScale()) });
        if (shots.tooltip.isValid())
            drawSnapshot (g, shots.tooltip, { 620, 214, juce::roundToInt (shots.tooltip.getWidth() / renderScale()), juce::roundToInt (shots.tooltip.getHeight() / renderScale()) });

        // The menu-bar icon's menu, plus the other item states.
        struct Item
        {
            const char* text;
            bool separator, active, highlighted, ticked;
        };
        const Item items[] = {
            { "Open Vandrell Audio Manager", false, true, false, false },
            { "Check for updates", false, true, true, false },
            { "Start with the system", false, true, false, true },
            { "", true, true, false, false },
            { "Disabled item", false, false, false, false },
            { "Disabled, highlighted", false, false, true, false },
            { "Quit Vandrell Audio Manager", false, true, false, false },
        };

        const juce::Rectangle<int> menu (20, 46, 270, 0);
        int height = 4;
        std::vector<juce::Rectangle<int>> areas;
        for (const auto& item : items)
        {
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSize (item.text, item.separator, -1, w, h);
            areas.push_back ({ 0, height, menu.getWidth(), h });
            height += h;
        }
        height += 4;

        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (menu.getPosition());
            g.reduceClipRegion (0, 0, menu.getWidth(), height);
            lf.drawPopupMenuBackground (g, menu.getWidth(), height);
            for (size_t i = 0; i < std::size (items); ++i)
                lf.drawPopupMenuItem (g, areas[i], items[i].separator, items[i].active, items[i].highlighted, items[i].ticked, false, items[i].text, {}, nullptr, nullptr);
        }

        // Tooltips: one short, one that wraps at the width cap.
        const juce::String tips[] = { "Refresh", "Installs every update that is ready, one administrator prompt for the whole batch, then checks each product again." };
        auto y = 44;
        for (const auto& tip : tips)
        {
            const auto bounds = lf.getTooltipBounds (tip, { 300, y - 6 }, { 0, 0, 1000, 560 });
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (bounds.getPosition());
            g.reduceClipRegion (0, 0, bounds.getWidth(), bounds.getHeight());
            lf.drawTooltip (g, tip, bounds.getWidth(), bounds.getHeight());
            y += bounds.getHeight() + 20;
        }

        // Scrollbar thumbs over and pressed.
        for (int i = 0; i < 2; ++i)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ({ 620 + i * 40, 380 });
            juce::ScrollBar dummy (true);
            lf.drawScrollbar (g, dummy, 0, 0, 10, 160, true, 30, 60, true, i == 1);
        }
    };
    return sheet;
}
} // namespace gallery
