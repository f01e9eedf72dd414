#include "ui/Dialog.h"

#include "hub/Texts.h"
#include "toolkit/Theme.h"

namespace hub::ui
{
namespace
{
constexpr float maxCardWidth = 520.0f;
constexpr float sideMargin = 30.0f;
constexpr float padding = 32.0f;
constexpr float textTop = 74.0f;
constexpr float rowHeight = 44.0f;
constexpr float minOptionWidth = 110.0f;
constexpr float gap = 10.0f;
} // namespace

Dialog::Dialog()
    : cancelButton ({}, vandrell::ui::HubButton::Style::ghost)
{
    setWantsKeyboardFocus (true);
    // Tab stays among the dialog's own buttons while it covers the window.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    cancelButton.onClick = [this] { close(); };
    addAndMakeVisible (cancelButton);
    setVisible (false);
}

void Dialog::open (const juce::String& newTitle, const juce::String& newText, std::vector<DialogOption> newOptions)
{
    title = newTitle;
    text = newText;
    options = std::move (newOptions);
    buttons.clear();

    for (const auto& option : options)
    {
        auto button = std::make_unique<vandrell::ui::HubButton> (option.label, option.style);
        const auto index = buttons.size();
        button->onClick = [this, index]
        {
            // Closing deletes this button, so keep what to run before closing; the action
            // may then open the next dialog.
            auto action = options[index].action;
            close();
            if (action)
                action();
        };
        addAndMakeVisible (*button);
        buttons.push_back (std::move (button));
    }

    cancelButton.setButtonText (tr ("Cancel"));
    // The control that asked, to give the focus back to; a dialog replacing a dialog keeps
    // the first one's.
    if (! isVisible())
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && ! isParentOf (focused))
            opener = focused;
    setTitle (title);
    setDescription (text);
    setVisible (true);
    toFront (true);
    resized();
    if (isShowing())
        cancelButton.grabKeyboardFocus();
    repaint();
}

void Dialog::close()
{
    const auto hadFocus = hasKeyboardFocus (true);
    setVisible (false);
    options.clear();
    buttons.clear();
    auto back = opener;
    opener = nullptr;
    if (hadFocus && back != nullptr && back->isShowing())
        back->grabKeyboardFocus();
}

void Dialog::layoutText()
{
    const auto cw = juce::jmin ((float) getWidth() - sideMargin * 2.0f, maxCardWidth);
    juce::AttributedString body;
    body.append (text, vandrell::ui::font (15.0f, 500), vandrell::ui::colour::text2);
    body.setLineSpacing (3.0f);
    body.setWordWrap (juce::AttributedString::byWord);
    textLayout.createLayout (body, juce::jmax (0.0f, cw - padding * 2.0f));
    textHeight = text.isEmpty() ? 0.0f : textLayout.getHeight();
}

juce::Rectangle<float> Dialog::card() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto cw = juce::jmin (w - sideMargin * 2.0f, maxCardWidth);
    const auto ch = textHeight + 186.0f;
    return { w / 2.0f - cw / 2.0f, h / 2.0f - ch / 2.0f, cw, ch };
}

void Dialog::resized()
{
    layoutText();
    const auto c = card();
    const auto top = c.getY() + c.getHeight() - 70.0f;
    const auto left = c.getX() + padding;
    auto available = c.getWidth() - padding * 2.0f;

    // Filled from the right: the last option sits at the right edge, Cancel at the left.
    for (auto i = buttons.size(); i-- > 0;)
    {
        const auto width = juce::jmin (juce::jmax ((float) buttons[i]->idealWidth(), minOptionWidth), available);
        buttons[i]->setBounds ((int) (left + available - width), (int) top, (int) width, (int) rowHeight);
        available -= width + juce::jmin (available - width, gap);
    }

    const auto width = juce::jmin ((float) cancelButton.idealWidth(), available);
    cancelButton.setBounds ((int) (left + available - width), (int) top, (int) juce::jmax (0.0f, width), (int) rowHeight);
}

void Dialog::paint (juce::Graphics& g)
{
    using namespace vandrell::ui;
    g.fillAll (juce::Colours::black.withAlpha (0.62f));

    const auto c = card();
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 50, { 0, 18 }).drawForRectangle (g, c.toNearestInt());

    g.setColour (juce::Colour (0xff12161b));
    g.fillRoundedRectangle (c, 18.0f);
    g.setColour (colour::lineHi);
    g.drawRoundedRectangle (halfPixelInset (c), 18.0f, 1.0f);

    drawGlow (g, { c.getCentreX(), c.getY() }, c.getWidth() / 2.0f, colour::copper, 0.07f);

    g.setColour (colour::text);
    g.setFont (font (21.0f, 700));
    g.drawText (title, juce::Rectangle<float> (c.getX() + padding, c.getY() + 30.0f, c.getWidth() - padding * 2.0f, 30.0f), juce::Justification::centredLeft, true);

    textLayout.draw (g, { c.getX() + padding, c.getY() + textTop, c.getWidth() - padding * 2.0f, textHeight });
}

bool Dialog::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    if (const auto step = vandrell::ui::arrowStep (key); step != 0)
    {
        // Left and right (and up and down) go along the row of buttons, Cancel first.
        std::vector<juce::Component*> row { &cancelButton };
        for (auto& button : buttons)
            row.push_back (button.get());
        const auto here = std::find (row.begin(), row.end(), juce::Component::getCurrentlyFocusedComponent());
        const auto index = here == row.end() ? 0 : juce::jlimit (0, (int) row.size() - 1, (int) (here - row.begin()) + step);
        row[(size_t) index]->grabKeyboardFocus();
        return true;
    }
    return false;
}

std::unique_ptr<juce::ComponentTraverser> Dialog::createKeyboardFocusTraverser()
{
    return std::make_unique<vandrell::ui::ReadingOrderTraverser>();
}

void Dialog::mouseUp (const juce::MouseEvent& event)
{
    if (! card().contains (event.position))
        close();
}
} // namespace hub::ui
