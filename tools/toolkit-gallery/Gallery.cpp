// Renders the toolkit (palette, icons, every control in each of its states, keyboard focus,
// controls on cards, the Polish texts, the restyled stock widgets) into PNG files for review:
//
//     toolkit-gallery [--scale 1|2] OUTPUT_DIR
//
// Without --scale every sheet is written at scale 1 (NAME.png) and 2 (NAME@2x.png). Spinners,
// busy arcs and carets are drawn at one fixed time, so two runs write identical files and a
// sheet can be compared with the one last reviewed. Focused states need a real window, so
// the program needs a display (Xvfb will do).

#include "tools/toolkit-gallery/Sheet.h"

#include <cstdlib>
#include <iostream>
#include <vector>

#if JUCE_LINUX
    #include <unistd.h>
#endif

using namespace gallery;

namespace
{
bool renderAll (ui::LookAndFeel& lookAndFeel, const juce::File& output, float scale)
{
    renderScale() = scale;
    const juce::String suffix = scale == 1.0f ? ".png" : "@" + juce::String (juce::roundToInt (scale)) + "x.png";
    const auto file = [&] (const char* name)
    { return output.getChildFile (name + suffix); };

    auto ok = true;
    juce::Component window;
    window.setSize (1100, 700);
    window.setOpaque (true);
    window.addToDesktop (0);
    window.setVisible (true);
    pump (200);

    ok = save (*paletteSheet(), file ("palette")) && ok;
    ok = save (*iconSheet(), file ("icons")) && ok;
    ok = save (*buttonSheet(), file ("buttons")) && ok;
    {
        auto controls = controlSheet (window);
        ok = save (*controls, file ("controls")) && ok;
    }
    ok = save (*focusSheet(), file ("focus")) && ok;
    ok = save (*surfaceSheet(), file ("surfaces")) && ok;
    ok = save (*polishSheet(), file ("polish")) && ok;
    ok = save (*stockSheet (lookAndFeel, captureOnScreen (window)), file ("stock-widgets")) && ok;
    ok = save (*themeSheet(), file ("theme")) && ok;
    window.removeFromDesktop();
    return ok;
}
} // namespace

namespace
{
#if JUCE_LINUX
/** The sheets need a display (focus, tooltip windows). Started without one, the gallery runs
    itself again on a private virtual display of its own, which goes when it ends. Returns
    only when that cannot be done. */
void runOnPrivateDisplay (int argc, char** argv)
{
    const auto* display = std::getenv ("DISPLAY");
    if ((display != nullptr && *display != 0) || std::getenv ("VANDRELL_GALLERY_PRIVATE_DISPLAY") != nullptr)
        return;

    setenv ("VANDRELL_GALLERY_PRIVATE_DISPLAY", "1", 1);
    // The framework names window-manager atoms without creating them, and a bare X server
    // knows none: create them first, as a window manager would (-noreset keeps them).
    static const char* const script =
        "for atom in WM_PROTOCOLS WM_STATE WM_CHANGE_STATE WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING; do "
        "xprop -root -f VANDRELL_ATOM 32a -set VANDRELL_ATOM \"$atom\" || exit 1; done; "
        "xprop -root -remove VANDRELL_ATOM; exec \"$@\"";
    std::vector<char*> args { const_cast<char*> ("xvfb-run"), const_cast<char*> ("-a"), const_cast<char*> ("-s"),
                              const_cast<char*> ("-screen 0 1920x1200x24 -nolisten tcp -noreset"),
                              const_cast<char*> ("sh"), const_cast<char*> ("-c"), const_cast<char*> (script), const_cast<char*> ("sh") };
    for (int i = 0; i < argc; ++i)
        args.push_back (argv[i]);
    args.push_back (nullptr);
    execvp (args[0], args.data());
    std::cerr << "toolkit-gallery: no display, and no xvfb-run to make one (packages xvfb, x11-utils)\n";
}
#endif
} // namespace

int main (int argc, char** argv)
{
#if JUCE_LINUX
    runOnPrivateDisplay (argc, argv);
#endif
    std::vector<float> scales { 1.0f, 2.0f };
    juce::String outputName;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--scale" && i + 1 < argc && (juce::String (argv[i + 1]) == "1" || juce::String (argv[i + 1]) == "2"))
            scales = { juce::String (argv[++i]).getFloatValue() };
        else if (outputName.isEmpty() && ! arg.startsWith ("-"))
            outputName = arg;
        else
            outputName = {}, i = argc;
    }
    if (outputName.isEmpty())
    {
        std::cerr << "usage: toolkit-gallery [--scale 1|2] OUTPUT_DIR\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ui::LookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (outputName);
    if (! output.createDirectory())
    {
        std::cerr << "toolkit-gallery: cannot create " << output.getFullPathName() << "\n";
        return 1;
    }

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "toolkit-gallery: no display (run it under xvfb-run)\n";
        return 1;
    }

    auto ok = true;
    {
        // 1.2 s: the spinners stand at an angle and the carets are in their visible phase.
        const ui::FrozenAnimationTime frozen (1200.0);
        for (auto scale : scales)
            ok = renderAll (lookAndFeel, output, scale) && ok;
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return ok ? 0 : 1;
}
