#include "tools/toolkit-gallery/Sheet.h"

#include <iostream>

namespace gallery
{
std::unique_ptr<Sheet> buttonSheet()
{
    using Style = ui::HubButton::Style;
    const std::pair<const char*, Style> styles[] = {
        { "primary", Style::primary },
        { "secondary", Style::secondary },
        { "ghost", Style::ghost },
        { "danger", Style::danger },
        { "link", Style::link }
    };

    struct Column
    {
        const char* title;
        State state;
        bool busy = false;
        double progress = -1.0;
        ui::Icon icon = ui::Icon::none;
        bool compact = false;
        const char* text = "Install";
    };

    const Column columns[] = {
        { "normal", State::normal },
        { "hover", State::hover },
        { "down", State::down },
        { "disabled", State::disabled },
        { "toggled", State::toggled },
        { "busy", State::normal, true },
        { "progress 40 %", State::normal, false, 0.4 },
        { "disabled, 70 %", State::disabled, false, 0.7 },
        { "icon", State::normal, false, -1.0, ui::Icon::download },
        { "icon, hover", State::hover, false, -1.0, ui::Icon::download },
        { "icon only", State::normal, false, -1.0, ui::Icon::download, false, "" },
        { "compact", State::normal, false, -1.0, ui::Icon::external, true, "Product page" },
    };

    constexpr int colW = 150, rowH = 64, left = 110;
    auto sheet = std::make_unique<Sheet> (left + (int) std::size (columns) * colW + 20, 60 + 5 * rowH + 20);
    sheet->caption ("HubButton", { 20, 10, 400, 24 }, true);

    for (size_t c = 0; c < std::size (columns); ++c)
        sheet->caption (columns[c].title, { left + (int) c * colW, 36, colW - 10, 16 });

    for (size_t s = 0; s < std::size (styles); ++s)
    {
        const auto y = 60 + (int) s * rowH;
        sheet->caption (styles[s].first, { 20, y + 8, left - 24, 24 });

        for (size_t c = 0; c < std::size (columns); ++c)
        {
            const auto& col = columns[c];
            auto button = std::make_unique<ui::HubButton> (col.text, styles[s].second, col.icon);
            button->compact = col.compact;
            const auto width = juce::jmin (colW - 14, col.text[0] == 0 ? 40 : button->idealWidth() + (col.busy ? 24 : 0));
            auto& b = sheet->place (std::move (button), { left + (int) c * colW + 2, y + (col.compact ? 6 : 2), width, col.compact ? 32 : 40 });
            apply (b, col.state);
            b.setBusy (col.busy);
            b.setProgress (col.progress);
        }
    }
    return sheet;
}

std::unique_ptr<Sheet> controlSheet (juce::Component& window)
{
    auto sheet = std::make_unique<Sheet> (1100, 700);
    const State states[] = { State::normal, State::hover, State::down, State::toggled, State::disabled };
    const char* stateNames[] = { "normal", "hover", "down", "toggled", "disabled" };

    // IconButton
    sheet->caption ("IconButton", { 20, 10, 300, 24 }, true);
    for (int i = 0; i < 5; ++i)
    {
        sheet->caption (stateNames[i], { 20 + i * 90, 36, 80, 16 });
        apply (sheet->place (std::make_unique<ui::IconButton> (ui::Icon::refresh, "Refresh"), { 20 + i * 90, 56, 36, 36 }), states[i]);
    }
    sheet->caption ("spinning", { 470, 36, 80, 16 });
    sheet->place (std::make_unique<ui::IconButton> (ui::Icon::refresh, "Refresh"), { 470, 56, 36, 36 }).setSpinning (true);
    sheet->caption ("close, hover", { 560, 36, 90, 16 });
    apply (sheet->place (std::make_unique<ui::IconButton> (ui::Icon::close, "Close"), { 560, 56, 36, 36 }), State::hover);

    // Switch
    sheet->caption ("Switch", { 20, 110, 300, 24 }, true);
    const std::pair<const char*, std::pair<State, bool>> switches[] = {
        { "off", { State::normal, false } },
        { "off, hover", { State::hover, false } },
        { "on", { State::normal, true } },
        { "on, hover", { State::hover, true } },
        { "off, disabled", { State::disabled, false } },
        { "on, disabled", { State::disabled, true } }
    };
    for (int i = 0; i < 6; ++i)
    {
        sheet->caption (switches[i].first, { 20 + i * 110, 136, 100, 16 });
        auto& s = sheet->place (std::make_unique<ui::Switch>(), { 20 + i * 110, 156, 60, 30 });
        apply (s, switches[i].second.first);
        s.setToggleState (switches[i].second.second, juce::dontSendNotification);
    }

    // Segmented
    sheet->caption ("Segmented", { 20, 200, 300, 24 }, true);
    const std::pair<const char*, int> segments[] = { { "first selected", 0 }, { "last selected", 2 }, { "disabled", 1 }, { "no items", -1 } };
    for (int i = 0; i < 4; ++i)
    {
        sheet->caption (segments[i].first, { 20 + i * 270, 226, 200, 16 });
        auto& seg = sheet->place (std::make_unique<ui::Segmented>(), { 20 + i * 270, 246, 250, 38 });
        if (segments[i].second >= 0)
            seg.items = { "System", "English", "Polski" };
        seg.selected = juce::jmax (0, segments[i].second);
        seg.setEnabled (i != 2);
    }

    // Spinner
    sheet->caption ("Spinner", { 20, 300, 300, 24 }, true);
    sheet->place (std::make_unique<ui::Spinner>(), { 20, 330, 28, 28 });
    sheet->place (std::make_unique<ui::Spinner>(), { 70, 326, 40, 40 });

    // TextInput
    sheet->caption ("TextInput", { 20, 380, 300, 24 }, true);
    const char* inputs[] = { "empty", "filled", "focused", "read-only, focused" };
    std::vector<ui::TextInput*> fields;
    for (int i = 0; i < 4; ++i)
    {
        sheet->caption (inputs[i], { 20 + i * 270, 406, 250, 16 });
        auto& field = sheet->place (std::make_unique<ui::TextInput> ("you@example.com"), { 20 + i * 270, 426, 250, 44 });
        if (i > 0)
            field.setText (juce::String::fromUTF8 ("zo\xc5\xbc\x79\x61@example.com"));
        field.setReadOnly (i == 3);
        fields.push_back (&field);
    }

    // CodeEntry
    sheet->caption ("CodeEntry", { 20, 490, 300, 24 }, true);
    const std::pair<const char*, const char*> codes[] = { { "empty", "" }, { "partly filled", "428" }, { "full", "428913" } };
    for (int i = 0; i < 3; ++i)
    {
        sheet->caption (codes[i].first, { 20 + i * 360, 516, 340, 16 });
        sheet->place (std::make_unique<ui::CodeEntry>(), { 20 + i * 360, 536, 340, 58 }).editor.setText (codes[i].second, false);
    }
    const std::pair<const char*, const char*> focusedCodes[] = { { "focused, empty", "" }, { "focused, partly filled", "42" }, { "focused, full", "428913" } };
    std::vector<ui::CodeEntry*> focusable;
    for (int i = 0; i < 3; ++i)
    {
        sheet->caption (focusedCodes[i].first, { 20 + i * 360, 604, 340, 16 });
        auto& entry = sheet->place (std::make_unique<ui::CodeEntry>(), { 20 + i * 360, 624, 340, 58 });
        entry.editor.setText (focusedCodes[i].second, false);
        focusable.push_back (&entry);
    }

    // The focused states need the real focus, which needs the sheet on screen; each is
    // captured into an image while it holds the focus, and that image stands in for it.
    window.addAndMakeVisible (*sheet);
    std::vector<std::pair<juce::Rectangle<int>, juce::Image>> captured;
    const auto capture = [&] (juce::Component& target, juce::Component& focusTarget)
    {
        focusTarget.grabKeyboardFocus();
        for (int i = 0; i < 100 && ! focusTarget.hasKeyboardFocus (true); ++i)
        {
            pump (20);
            focusTarget.grabKeyboardFocus();
        }
        if (! focusTarget.hasKeyboardFocus (true))
            std::cerr << "toolkit-gallery: could not give a control the keyboard focus\n";
        // The text field's caret blinks on a timer of its own: show it, so every run draws it.
        std::function<void (juce::Component&)> showCarets = [&] (juce::Component& c)
        {
            if (auto* caret = dynamic_cast<juce::CaretComponent*> (&c))
                caret->setVisible (true);
            for (auto* child : c.getChildren())
                showCarets (*child);
        };
        showCarets (focusTarget);
        captured.push_back ({ target.getBounds(), snapshot (*sheet, target.getBounds()) });
    };
    capture (*fields[2], *fields[2]);
    capture (*fields[3], *fields[3]);
    for (auto* entry : focusable)
        capture (*entry, entry->editor);
    sheet->unfocusAllComponents();

    sheet->cover = [captured] (juce::Graphics& g)
    {
        for (const auto& [area, image] : captured)
            drawSnapshot (g, image, area);
    };
    return sheet;
}
} // namespace gallery
