#include "hub/Texts.h"
#include "tools/toolkit-gallery/Sheet.h"

namespace gallery
{
namespace
{
using Style = ui::HubButton::Style;

const std::pair<const char*, Style> buttonStyles[] = {
    { "primary", Style::primary },
    { "secondary", Style::secondary },
    { "ghost", Style::ghost },
    { "danger", Style::danger },
    { "link", Style::link }
};

/** Focus as the Tab key gives it, which shows the ring without a window. */
void focusByKeyboard (juce::Component& c)
{
    c.focusGained (juce::Component::focusChangedByTabKey);
}
} // namespace

std::unique_ptr<Sheet> focusSheet()
{
    auto sheet = std::make_unique<Sheet> (900, 510);
    sheet->caption ("Keyboard focus", { 20, 10, 400, 24 }, true);
    sheet->caption ("without focus", { 130, 36, 160, 16 });
    sheet->caption ("focus from the keyboard", { 330, 36, 200, 16 });
    sheet->caption ("focused and hovered", { 560, 36, 200, 16 });

    for (size_t i = 0; i < std::size (buttonStyles); ++i)
    {
        const auto y = 60 + (int) i * 56;
        sheet->caption (buttonStyles[i].first, { 20, y + 8, 100, 24 });
        for (int column = 0; column < 3; ++column)
        {
            auto& b = sheet->place (std::make_unique<ui::HubButton> ("Install", buttonStyles[i].second, ui::Icon::download), { 130 + column * 215, y, 150, 40 });
            if (column > 0)
                focusByKeyboard (b);
            if (column == 2)
                apply (b, State::hover);
        }
    }

    const auto y = 60 + 5 * 56;
    sheet->caption ("IconButton", { 20, y + 8, 100, 24 });
    for (int column = 0; column < 2; ++column)
    {
        auto& b = sheet->place (std::make_unique<ui::IconButton> (ui::Icon::refresh, "Refresh"), { 130 + column * 215, y + 2, 36, 36 });
        if (column > 0)
            focusByKeyboard (b);
    }
    sheet->caption ("Switch", { 20, y + 58, 100, 24 });
    for (int column = 0; column < 3; ++column)
    {
        auto& s = sheet->place (std::make_unique<ui::Switch>(), { 130 + column * 215, y + 56, 60, 30 });
        s.setToggleState (column == 2, juce::dontSendNotification);
        if (column > 0)
            focusByKeyboard (s);
    }
    sheet->caption ("CodeEntry", { 20, y + 100, 100, 24 });
    for (int column = 0; column < 2; ++column)
    {
        auto& entry = sheet->place (std::make_unique<ui::CodeEntry>(), { 130 + column * 330, y + 94, 300, 50 });
        entry.editor.setText ("42", false);
        if (column > 0)
            focusByKeyboard (entry.editor);
    }
    return sheet;
}

std::unique_ptr<Sheet> surfaceSheet()
{
    auto sheet = std::make_unique<Sheet> (1000, 380);
    sheet->caption ("Controls on cards", { 20, 10, 400, 24 }, true);

    std::vector<std::pair<juce::Rectangle<float>, bool>> cards;
    for (int c = 0; c < 2; ++c)
    {
        const auto highlighted = c == 1;
        const juce::Rectangle<int> card (20 + c * 490, 44, 470, 316);
        cards.push_back ({ card.toFloat(), highlighted });
        sheet->caption (highlighted ? "cardHi (highlighted card)" : "card", card.withHeight (24).translated (16, 10));

        auto x = card.getX() + 16;
        for (const auto& [name, style] : buttonStyles)
        {
            auto& b = sheet->place (std::make_unique<ui::HubButton> (name, style, ui::Icon::none), { x, card.getY() + 44, 86, 36 });
            b.compact = true;
            x += 88;
        }
        auto& progress = sheet->place (std::make_unique<ui::HubButton> ("Downloading", Style::primary, ui::Icon::none), { card.getX() + 16, card.getY() + 92, 150, 40 });
        progress.setProgress (0.45);
        sheet->place (std::make_unique<ui::HubButton> ("Downloading", Style::ghost, ui::Icon::none), { card.getX() + 176, card.getY() + 92, 150, 40 }).setProgress (0.45);
        apply (sheet->place (std::make_unique<ui::IconButton> (ui::Icon::close, "Close"), { card.getX() + 340, card.getY() + 94, 36, 36 }), State::hover);
        sheet->place (std::make_unique<ui::Spinner>(), { card.getX() + 394, card.getY() + 100, 24, 24 });

        sheet->place (std::make_unique<ui::Switch>(), { card.getX() + 16, card.getY() + 146, 60, 30 });
        sheet->place (std::make_unique<ui::Switch>(), { card.getX() + 86, card.getY() + 146, 60, 30 }).setToggleState (true, juce::dontSendNotification);
        auto& segmented = sheet->place (std::make_unique<ui::Segmented>(), { card.getX() + 166, card.getY() + 142, 288, 38 });
        segmented.items = { "System", "English", "Polski" };
        segmented.selected = 1;

        sheet->place (std::make_unique<ui::TextInput> ("you@example.com"), { card.getX() + 16, card.getY() + 194, 438, 44 });
        sheet->place (std::make_unique<ui::CodeEntry>(), { card.getX() + 16, card.getY() + 250, 300, 50 }).editor.setText ("4289", false);
    }

    sheet->overlay = [cards] (juce::Graphics& g)
    {
        for (const auto& [area, highlighted] : cards)
            ui::drawCard (g, area, 14.0f, highlighted);
    };
    return sheet;
}

std::unique_ptr<Sheet> polishSheet()
{
    const auto previous = hub::language();
    hub::setLanguage ("pl");
    const auto t = [] (const char* text)
    { return hub::tr (text); };

    auto sheet = std::make_unique<Sheet> (1000, 640);
    sheet->caption (t ("Settings") + " (polski)", { 20, 10, 400, 24 }, true);

    // The longest labels each control carries in the manager.
    const std::pair<juce::String, Style> labels[] = {
        { t ("Update all"), Style::primary },
        { t ("Try again"), Style::secondary },
        { t ("Uninstall"), Style::danger },
        { t ("Sign out"), Style::ghost },
        { t ("Product page"), Style::link },
    };
    auto x = 20;
    for (const auto& [label, style] : labels)
    {
        auto button = std::make_unique<ui::HubButton> (label, style, style == Style::link ? ui::Icon::external : ui::Icon::none);
        const auto width = button->idealWidth();
        sheet->place (std::move (button), { x, 44, width, 40 });
        x += width + 12;
    }
    auto& update = sheet->place (std::make_unique<ui::HubButton> (hub::tr ("Update to {0}", { "2.14.1" }), Style::primary, ui::Icon::update), { 20, 96, 0, 40 });
    update.setSize (update.idealWidth(), 40);
    auto& busy = sheet->place (std::make_unique<ui::HubButton> (t ("Preparing the download..."), Style::secondary, ui::Icon::none), { update.getRight() + 12, 96, 0, 40 });
    busy.setBusy (true);
    busy.setSize (busy.idealWidth(), 40);
    auto& progress = sheet->place (std::make_unique<ui::HubButton> (hub::tr ("Downloading {0} of {1}", { "12 MB", "48 MB" }), Style::primary, ui::Icon::none), { busy.getRight() + 12, 96, 0, 40 });
    progress.setProgress (0.25);
    progress.setSize (progress.idealWidth(), 40);

    sheet->caption ("too narrow: " + t ("Update all"), { 20, 148, 300, 16 });
    sheet->place (std::make_unique<ui::HubButton> (t ("Update all"), Style::primary, ui::Icon::none), { 20, 168, 110, 40 });
    sheet->place (std::make_unique<ui::HubButton> (t ("Update all"), Style::secondary, ui::Icon::download), { 150, 168, 110, 40 });

    auto& segmented = sheet->place (std::make_unique<ui::Segmented>(), { 300, 168, 330, 38 });
    segmented.items = { t ("Automatic"), "English", "Polski" };
    sheet->caption (t ("Start with the system"), { 660, 168, 230, 38 });
    sheet->place (std::make_unique<ui::Switch>(), { 900, 172, 60, 30 }).setToggleState (true, juce::dontSendNotification);
    sheet->place (std::make_unique<ui::TextInput> (juce::String::fromUTF8 ("zażółć@example.com")), { 20, 222, 400, 44 });
    sheet->place (std::make_unique<ui::IconButton> (ui::Icon::refresh, t ("Check for updates")), { 440, 226, 36, 36 });

    const std::pair<juce::String, juce::Colour> pills[] = {
        { t ("Staff only"), ui::colour::amber },
        { t ("Installed"), ui::colour::green },
        { t ("Offline"), ui::colour::red },
    };

    // Every typeface with the Polish letters.
    const auto letters = juce::String::fromUTF8 ("\xc4\x85\xc4\x87\xc4\x99\xc5\x82\xc5\x84\xc3\xb3\xc5\x9b\xc5\xba\xc5\xbc \xc4\x84\xc4\x86\xc4\x98\xc5\x81\xc5\x83\xc3\x93\xc5\x9a\xc5\xb9\xc5\xbb");
    const std::pair<const char*, juce::Font> fonts[] = {
        { "Inter Medium", ui::font (22.0f, 500) },
        { "Inter SemiBold", ui::font (22.0f, 600) },
        { "Inter Bold", ui::font (22.0f, 700) },
        { "Barlow Semi Condensed Medium", ui::labelFont (22.0f, 500) },
        { "Barlow Semi Condensed SemiBold", ui::labelFont (22.0f, 600) },
    };
    for (int i = 0; i < 5; ++i)
        sheet->caption (fonts[i].first, { 20, 340 + i * 50, 220, 30 });

    const auto wrapped = t ("The update could not start.") + " " + t ("Install it now or later.");
    sheet->overlay = [pills, letters, fonts, wrapped] (juce::Graphics& g)
    {
        auto px = 20.0f;
        for (const auto& [label, colour] : pills)
        {
            const auto w = ui::pillWidth (label);
            ui::drawPill (g, { px, 290.0f, w, 22.0f }, label, colour, false);
            px += w + 10.0f;
        }
        for (int i = 0; i < 5; ++i)
        {
            g.setColour (ui::colour::text);
            g.setFont (fonts[i].second);
            g.drawText (letters, juce::Rectangle<int> (250, 340 + i * 50, 700, 30), juce::Justification::centredLeft, false);
        }
        ui::drawWrapped (g, wrapped, ui::font (14.0f, 500), ui::colour::text2, { 500.0f, 286.0f, 300.0f, 60.0f });
    };

    hub::setLanguage (previous);
    return sheet;
}
} // namespace gallery
