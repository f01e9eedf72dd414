#include "app/HubWindow.h"

#include "platform/Platform.h"
#include "toolkit/Theme.h"
#include "ui/WindowPlace.h"

#include <utility>

namespace
{
constexpr int minimumWidth = 1000;
constexpr int minimumHeight = 680;
constexpr int maximumWidth = 4000;
constexpr int maximumHeight = 3000;

juce::Rectangle<int> startingPlace()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    juce::Array<juce::Rectangle<int>> screens;
    for (const auto& display : displays.displays)
        screens.add (display.userArea);

    auto main = juce::Rectangle<int> (0, 0, 1240, 820);
    if (const auto* primary = displays.getPrimaryDisplay())
        main = primary->userArea;

    return hub::ui::windowPlace::choose (hub::ui::windowPlace::load(), screens, main, { minimumWidth, minimumHeight });
}
} // namespace

HubWindow::HubWindow (hub::Hub& h)
    : juce::DocumentWindow ("Vandrell Audio Manager", vandrell::ui::colour::bg, juce::DocumentWindow::allButtons, false),
      hub (h)
{
    setUsingNativeTitleBar (true);
    main = new hub::ui::MainComponent (hub);
    setContentOwned (main, false);
    // Off the screen until the first show: a start in the background keeps no text field,
    // whose framework-wide mouse listener would have the framework ask the X server where
    // the pointer is ten times a second while the manager sits in the menu bar.
    main->setOnScreen (false);
    setResizable (true, true);
    applySizeLimits();
    askedPlace = startingPlace();
    // Made off the desktop: the first show makes the native window, at this place, and a
    // start in the background never makes one.
    setBounds (*askedPlace);
    juce::Logger::writeToLog ("Window created");
}

HubWindow::~HubWindow()
{
    keepPlace();
    juce::Logger::writeToLog ("Window released");
}

void HubWindow::keepPlace()
{
    // A window never shown still stands at its starting place: nothing new to keep.
    if (everShown && ! isMinimised() && ! isFullScreen())
        hub::ui::windowPlace::save (getBounds());
}

void HubWindow::releaseNativeWindow()
{
    // A native window wakes the message thread at the display's rate even while hidden, so a
    // window that lives in the menu bar gives it up. The component keeps its size, place and
    // content; the next show makes a new native window from them and puts it back there.
    if (isVisible() || ! isOnDesktop())
        return;
    askedPlace = getBounds();
    removeFromDesktop();
    main->setOnScreen (false);
}

void HubWindow::showAndFront()
{
    main->setOnScreen (true);
    if (! isOnDesktop())
        addToDesktop();
    setVisible (true);
    if (isMinimised())
        setMinimised (false);
    toFront (true);
    hub::platform::useDarkTitleBar (*this);
}

void HubWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    const auto showing = isShowing();
    everShown = everShown || showing;
    hub.setWindowVisible (showing);
    if (showing)
    {
        hub::platform::useDarkTitleBar (*this);
        applySizeLimits();
    }
}

void HubWindow::applySizeLimits()
{
    // The limits are the content's. On X11 the framework counts the window manager's frame
    // in them (it takes the frame off before it tells the window manager), so add the frame
    // once it is known.
    juce::BorderSize<int> frame;
    if (auto* peer = getPeer())
        if (const auto known = peer->getFrameSizeIfPresent())
            frame = *known;
    const auto w = frame.getLeftAndRight(), h = frame.getTopAndBottom();
    if (auto* c = getConstrainer(); c != nullptr && c->getMinimumWidth() == minimumWidth + w && c->getMinimumHeight() == minimumHeight + h)
        return;
    setResizeLimits (minimumWidth + w, minimumHeight + h, maximumWidth + w, maximumHeight + h);
}

void HubWindow::moved()
{
    juce::DocumentWindow::moved();
    applySizeLimits();

    // A window manager that knows the frame only once the window is mapped may put the frame
    // where the content was asked to go; put the content back there once, now that the
    // frame is known, so a restored window does not creep by a title bar per start. Only its
    // place: a size that changed meanwhile (a resize that came first on a busy desktop, or
    // the window manager's own limit) stays.
    auto* peer = getPeer();
    if (! askedPlace.has_value() || ! isShowing() || peer == nullptr || ! peer->getFrameSizeIfPresent())
        return;
    const auto asked = askedPlace->getPosition();
    askedPlace.reset();
    if (getPosition() != asked)
        setTopLeftPosition (asked);
}

void HubWindow::paintOverChildren (juce::Graphics& g)
{
    juce::DocumentWindow::paintOverChildren (g);
    if (onFirstFrame)
        juce::MessageManager::callAsync (std::exchange (onFirstFrame, {}));
}

void HubWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    if (isActiveWindow())
    {
        hub.setWindowVisible (true);
        focusContent();
    }
}

void HubWindow::focusGained (FocusChangeType cause)
{
    juce::DocumentWindow::focusGained (cause);
    // The framework gives the focus to the window itself when it has no control to give it
    // back to; the window hands it on, so typing and Tab work at once.
    focusContent();
}

void HubWindow::focusContent()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<hub::ui::MainComponent> (main)]
                                     {
                                         if (safe != nullptr && safe->isShowing())
                                             safe->focusFirstControl(); });
}

bool HubWindow::keyPressed (const juce::KeyPress& key)
{
    // The focus is on the window itself only when nothing inside could take it yet.
    if (key.isKeyCode (juce::KeyPress::tabKey) && main != nullptr && ! main->hasKeyboardFocus (true))
    {
        main->focusFirstControl();
        return true;
    }

    // A control that hides while it has the focus (a Cancel button once its download has
    // failed) leaves the focus nowhere, and keys then come here: Escape must still close the
    // dialog or the drawer.
    if (main != nullptr && ! main->hasKeyboardFocus (true) && main->keyPressed (key))
        return true;

    return juce::DocumentWindow::keyPressed (key);
}

void HubWindow::closeButtonPressed()
{
    keepPlace();

    if (! hub.settings.launchAtLogin)
    {
        juce::JUCEApplicationBase::getInstance()->systemRequestedQuit();
        return;
    }

    setVisible (false);
    releaseNativeWindow();
    hub.setWindowVisible (false);
    juce::Logger::writeToLog ("Window hidden; the manager stays in the menu bar");
    if (! hub.settings.welcomed)
    {
        hub.settings.welcomed = true;
        hub.settings.save();
    }
}
