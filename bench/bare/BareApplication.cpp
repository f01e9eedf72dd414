// The benchmarks' baseline: a bare application on the same JUCE library as the manager, with
// one empty window of the manager's size and frame, started the same way. "--background"
// leaves the window hidden and puts a menu-bar icon up, as the manager's background start
// does. The first paint of the window's content prints the monotonic clock, so a launcher
// can measure exec to first paint the way it does for the manager's library page.

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <chrono>
#include <cstdio>

namespace
{
double monotonicMilliseconds()
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

class EmptyContent final : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff07090c));

        if (! painted)
        {
            painted = true;
            std::printf ("First paint; monotonic ms %.3f\n", monotonicMilliseconds());
            std::fflush (stdout);
        }
    }

private:
    bool painted = false;
};

class BareWindow final : public juce::DocumentWindow
{
public:
    BareWindow()
        : juce::DocumentWindow ("Bare window", juce::Colour (0xff07090c), juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (new EmptyContent(), false);
        setResizable (true, true);
        setResizeLimits (1000, 680, 4000, 3000);
        centreWithSize (1240, 820);
    }

    void closeButtonPressed() override { juce::JUCEApplicationBase::quit(); }
};

class BareTray final : public juce::SystemTrayIconComponent
{
public:
    BareTray()
    {
        setSize (24, 24);
        addToDesktop (juce::ComponentPeer::windowIsTemporary);
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics (image).fillAll (juce::Colours::black);
        setIconImage (image, image);
    }
};

class BareApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Bare window"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<BareWindow>();

        if (getCommandLineParameterArray().contains ("--background"))
            tray = std::make_unique<BareTray>();
        else
            window->setVisible (true);
    }

    void shutdown() override
    {
        tray.reset();
        window.reset();
    }

private:
    std::unique_ptr<BareWindow> window;
    std::unique_ptr<BareTray> tray;
};
} // namespace

START_JUCE_APPLICATION (BareApplication)
