#include "ui/ProductPanel.h"

#include "hub/Texts.h"
#include "toolkit/Theme.h"

namespace hub::ui
{
namespace
{
constexpr int scrollBarThickness = 10;
} // namespace

ProductPanel::ProductPanel (Hub& h, ImageCache& pictures, std::function<void()> closed, AskFunction ask)
    : hub (h)
    , onClosed (std::move (closed))
    , closeButton (vandrell::ui::Icon::close, tr ("Close"))
    , content (h, pictures, std::move (ask))
{
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    // The page's controls take the focus; a focused viewport shows nothing where the keyboard is.
    viewport.setWantsKeyboardFocus (false);
    viewport.setScrollBarThickness (scrollBarThickness);
    addAndMakeVisible (viewport);

    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.onClick = [this] { close(); };
    // In the drawer's top corner, it reads first, before the page under the title.
    closeButton.setExplicitFocusOrder (1);
    addAndMakeVisible (closeButton);
}

ProductPanel::~ProductPanel()
{
    viewport.setViewedComponent (nullptr, false);
}

void ProductPanel::startAnimation()
{
    animationStart = clock();
    startTimerHz (60);
}

void ProductPanel::show (const juce::String& newCode)
{
    const auto product = hub.product (newCode);
    if (! product.has_value())
        return;

    const auto wasShowing = code.isNotEmpty();
    const auto wasClosing = closing;

    code = newCode;
    closing = false;
    closeButton.setTooltip (tr ("Close"));
    content.setProduct (*product);
    viewport.setViewPosition (0, 0);

    if (! wasShowing || wasClosing)
        startAnimation();

    if (! wasShowing || wasClosing)
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && ! isParentOf (focused))
            opener = focused;

    setVisible (true);
    resized();
    toFront (false);
    // The focus moves into the drawer, onto its first control, once the drawer is in.
    if (! isTimerRunning())
        focusInside();
}

void ProductPanel::close()
{
    if (code.isEmpty() || closing)
        return;

    closing = true;
    startAnimation();

    // Back to the card (or whatever opened the drawer) at once, not when the drawer is gone.
    auto back = opener;
    opener = nullptr;
    if (hasKeyboardFocus (true) && back != nullptr && back->isShowing())
        back->grabKeyboardFocus();
}

void ProductPanel::focusInside()
{
    if (isShowing() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

float ProductPanel::openAmount() const
{
    if (! isTimerRunning())
        return closing ? 0.0f : 1.0f;

    const auto t = (clock() - animationStart) / animationMs;
    const auto rest = 1.0 - juce::jlimit (0.0, 1.0, t);
    // Cubic easing, fast at first and slow at the end: 110 of 220 ms leaves rest at 0.5 and e at
    // 0.125, so an opening drawer is already 0.875 open.
    const auto e = (float) (rest * rest * rest);
    return closing ? e : 1.0f - e;
}

juce::Rectangle<int> ProductPanel::drawer() const
{
    const auto width = getWidth();
    const auto drawerWidth = width < 600 ? juce::jmax (0, width - 60) : 540;
    // Only x moves; the width stays whole, so the texts need no new layout during a slide. In a
    // 1000 px panel at 0.875, x is 1000 - 472 = 528.
    const auto x = width - (int) ((float) drawerWidth * openAmount());
    return { x, 0, drawerWidth, getHeight() };
}

void ProductPanel::timerCallback()
{
    if (clock() - animationStart >= animationMs)
    {
        stopTimer();
        if (closing)
        {
            setVisible (false);
            if (onClosed != nullptr)
                onClosed();
            return;
        }
    }

    resized();
    repaint();
    if (! isTimerRunning())
        focusInside();
}

void ProductPanel::visibilityChanged()
{
    // Hidden by the animation's end or by the window (signing out): either way the panel is
    // closed now, and nothing in it keeps a timer going.
    if (isVisible())
        return;

    stopTimer();
    closing = false;
    code.clear();
    content.primaryButton.setBusy (false);
}

void ProductPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The language may have changed.
    closeButton.setTooltip (tr ("Close"));
    if (code.isEmpty() || closing)
        return;

    // Other products' downloads move on without this panel.
    if (source == &hub.progressChanges && hub.tasks.count (code) == 0)
        return;

    if (const auto product = hub.product (code))
        content.setProduct (*product);
    else
        close();
}

void ProductPanel::resized()
{
    const auto area = drawer();
    viewport.setBounds (area);

    const auto contentWidth = juce::jmax (0, area.getWidth() - viewport.getScrollBarThickness());
    content.setSize (contentWidth, content.layout (contentWidth));

    closeButton.setBounds (area.getRight() - 56, 16, 40, 40);
}

void ProductPanel::paint (juce::Graphics& g)
{
    namespace colour = vandrell::ui::colour;

    g.fillAll (juce::Colours::black.withAlpha (0.55f * openAmount()));

    const auto area = drawer();
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 40, { -10, 0 }).drawForRectangle (g, area);

    g.setColour (colour::well);
    g.fillRect (area);
}

void ProductPanel::paintOverChildren (juce::Graphics& g)
{
    // Over the content, so the edge runs past the banner too.
    g.setColour (vandrell::ui::colour::lineHi);
    g.fillRect (drawer().getX(), 0, 1, getHeight());
}

void ProductPanel::mouseUp (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();
    const auto area = drawer();
    // The dimmed part left of the drawer closes it, and so does a drag released beyond the panel's
    // edges.
    if (p.x < area.getX() || p.y < 0 || p.x >= area.getRight() || p.y >= getHeight())
        close();
}

bool ProductPanel::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    close();
    return true;
}
} // namespace hub::ui
