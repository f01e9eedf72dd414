#pragma once

#include "toolkit/Toolkit.h"

#include <functional>
#include <memory>
#include <vector>

namespace gallery
{
namespace ui = vandrell::ui;

/** A page of the gallery: a background, captions, and components placed as its children so
    that they are clipped and painted exactly as inside a window. */
class Sheet final : public juce::Component
{
public:
    Sheet (int width, int height) { setSize (width, height); }

    void caption (const juce::String& text, juce::Rectangle<int> area, bool heading = false)
    {
        captions.push_back ({ text, area, heading });
    }

    template <typename ComponentType>
    ComponentType& place (std::unique_ptr<ComponentType> c, juce::Rectangle<int> bounds)
    {
        auto& ref = *c;
        ref.setBounds (bounds);
        addAndMakeVisible (ref);
        owned.push_back (std::move (c));
        return ref;
    }

    /** Extra drawing on the background, under the children (for widgets drawn straight
        through the look-and-feel). */
    std::function<void (juce::Graphics&)> overlay;

    /** Extra drawing over the children. */
    std::function<void (juce::Graphics&)> cover;

    void paintOverChildren (juce::Graphics& g) override
    {
        if (cover)
            cover (g);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (ui::colour::bg);
        if (overlay)
            overlay (g);
        for (const auto& c : captions)
        {
            g.setColour (c.heading ? ui::colour::copper : ui::colour::text3);
            g.setFont (c.heading ? ui::labelFont (13.0f, 600) : ui::font (12.0f, 500));
            g.drawText (c.heading ? ui::upper (c.text) : c.text, c.area, juce::Justification::centredLeft, true);
        }
    }

private:
    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> area;
        bool heading;
    };

    std::vector<Caption> captions;
    std::vector<std::unique_ptr<juce::Component>> owned;
};

/** The scale every sheet and every captured window is rendered at (1, or 2 for HiDPI). */
float& renderScale();

/** A snapshot of area of component at renderScale(). */
juce::Image snapshot (juce::Component& component, juce::Rectangle<int> area);

/** Draws an image made by snapshot back into area (logical pixels). */
void drawSnapshot (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area);

/** Writes the sheet as it paints, at renderScale(), into a PNG file; says so on the
    standard output. */
bool save (juce::Component& sheet, const juce::File& file);

/** Runs the message loop for about ms milliseconds. */
void pump (int ms);

/** The states a button is shown in. */
enum class State
{
    normal,
    hover,
    down,
    disabled,
    toggled
};

/** Puts the button into state as the mouse and its owner would. */
void apply (juce::Button& b, State state);

/** The real popup menu and tooltip windows, captured while they show on screen. */
struct OnScreen
{
    juce::Image menu, tooltip;
};

std::unique_ptr<Sheet> paletteSheet();
std::unique_ptr<Sheet> iconSheet();
std::unique_ptr<Sheet> themeSheet();
std::unique_ptr<Sheet> buttonSheet();
/** The focused states need window, which the sheet joins while they are captured. */
std::unique_ptr<Sheet> controlSheet (juce::Component& window);
OnScreen captureOnScreen (juce::Component& window);
std::unique_ptr<Sheet> stockSheet (ui::LookAndFeel& lf, const OnScreen& shots);
/** Every focusable control without and with keyboard focus. */
std::unique_ptr<Sheet> focusSheet();
/** The controls on card and raised-card surfaces. */
std::unique_ptr<Sheet> surfaceSheet();
/** Every control with the longest Polish labels, every font with the Polish letters, and a
    button too narrow for its label. */
std::unique_ptr<Sheet> polishSheet();
} // namespace gallery
