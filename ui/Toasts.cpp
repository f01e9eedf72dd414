/*
 * Draws the Hub's notices as cards from the bottom edge upwards and turns clicks on them into
 * dismissals. update() decides whether a repaint is due, paint() lays out the cards and records
 * their rectangles with the notice ids, and hitTest() and mouseUp() read that record. Clicks
 * therefore follow what was last drawn, and before the first paint nothing is hit.
 */
#include "ui/Toasts.h"

#include "toolkit/Icons.h"
#include "toolkit/Theme.h"

namespace hub::ui
{
namespace
{
constexpr float toastWidth = 390.0f;
constexpr float textWidth = 330.0f;
constexpr float margin = 24.0f;
constexpr float gap = 10.0f;
} // namespace

Toasts::Toasts (hub::Hub& h)
    : hub (h)
{
    setInterceptsMouseClicks (true, false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Toasts::update()
{
    // Id, error mark and text go into the comparison, so a notice that changes under the same id
    // is redrawn too.
    juce::StringArray parts;
    for (const auto& notice : hub.notices)
        parts.add (juce::String (notice.id) + (notice.isError ? "!" : " ") + notice.shown());
    auto state = parts.joinIntoString ("\n");
    if (state == lastNotices)
        return;

    // The overlay covers the window: only the column of cards, with its shadows, changes.
    lastNotices = std::move (state);
    // 390 + 24 + 24 = 438 pixels: the card, its right margin and room for the shadow on its left.
    const auto column = (int) std::ceil (toastWidth + margin + 24.0f);
    repaint (getLocalBounds().removeFromRight (column));
}

bool Toasts::hitTest (int x, int y)
{
    const juce::Point<float> p ((float) x, (float) y);
    for (const auto& entry : toastRects)
        if (entry.second.contains (p))
            return true;
    return false;
}

void Toasts::mouseUp (const juce::MouseEvent& event)
{
    for (const auto& entry : toastRects)
    {
        if (entry.second.contains (event.position))
        {
            // The loop ends right after this call, so it never goes on over toastRects should the
            // dismissal change it.
            hub.dismissNotice (entry.first);
            return;
        }
    }
}

void Toasts::paint (juce::Graphics& g)
{
    using namespace vandrell::ui;
    toastRects.clear();
    auto bottom = (float) getHeight() - margin;

    // Walks from the last notice back, stacking upwards. In a view 800 high, a text 20 high gives
    // a card from 726 to 776, and the next one ends at 716.
    for (int i = hub.notices.size(); --i >= 0;)
    {
        const auto& notice = hub.notices.getReference (i);

        juce::AttributedString body;
        body.append (notice.shown(), font (14.0f, 500), colour::text);
        body.setLineSpacing (2.0f);
        body.setWordWrap (juce::AttributedString::byWord);
        juce::TextLayout layout;
        layout.createLayout (body, textWidth);
        const auto th = layout.getHeight();
        const auto h = th + 30.0f;
        const juce::Rectangle<float> r ((float) getWidth() - margin - toastWidth, bottom - h, toastWidth, h);
        const auto accent = notice.isError ? colour::red : colour::green;

        juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 24, { 0, 8 }).drawForRectangle (g, r.toNearestInt());
        g.setColour (juce::Colour (0xff161a20));
        g.fillRoundedRectangle (r, 12.0f);
        g.setColour (accent.withAlpha (0.45f));
        g.drawRoundedRectangle (halfPixelInset (r), 12.0f, 1.0f);
        g.setColour (accent);
        g.fillRoundedRectangle ({ r.getX() + 8.0f, r.getY() + 10.0f, 4.0f, juce::jmax (0.0f, h - 20.0f) }, 2.0f);
        drawIcon (g, notice.isError ? Icon::warning : Icon::check, { r.getX() + 22.0f, r.getY() + 15.0f, 18.0f, 18.0f }, accent, 1.7f);
        layout.draw (g, { r.getX() + 50.0f, r.getY() + 15.0f, textWidth, th });

        toastRects.emplace_back (notice.id, r);
        bottom -= h + gap;
    }
}
} // namespace hub::ui
