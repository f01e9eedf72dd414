#pragma once

#include "toolkit/AnimationTimer.h"
#include "toolkit/FocusRing.h"
#include "toolkit/Icons.h"

namespace vandrell::ui
{
/** The toolkit's text button: a pill in one of five styles, with an optional icon, a progress
    fill behind the label and a busy state that turns the icon into a rotating arc. The pill
    keeps ringMargin free inside the bounds for its hover halo and its keyboard-focus ring. */
class HubButton final : public FocusRingButton
{
public:
    /** The look of the button. */
    enum class Style
    {
        primary, ///< copper gradient fill, dark label
        secondary, ///< raised card fill with a border, light label; copper border on hover
        ghost, ///< transparent; a faint fill on hover, press or when toggled on
        danger, ///< as secondary, with a red label and a red border on hover
        link ///< label only, copper, underlined on hover
    };

    /** A button with this label, style and icon (Icon::none for none); no progress, not busy. */
    explicit HubButton (const juce::String& text = {}, Style style = Style::secondary, Icon icon = Icon::none);

    /** Shows a fill of p (0 to 1) behind the label; a negative value removes it. Changes
        smaller than a thousandth are ignored. */
    void setProgress (double p);

    /** The fill fraction shown, or a negative value for none. */
    double getProgress() const noexcept { return progress; }

    /** Shows a rotating arc in place of the icon while b is true. */
    void setBusy (bool b);

    /** True while the rotating arc shows. */
    bool isBusy() const noexcept { return busy; }

    /** A width that fits the label, the icon and the padding. */
    int idealWidth() const;

    /** @internal */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Look of the button; repaint after changing it. */
    Style style;

    /** Icon left of the label; Icon::none for none. Repaint after changing it. */
    Icon icon;

    /** Smaller font, icon and padding; set by the owner before layout. */
    bool compact = false;

protected:
    /** @internal */
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    juce::Colour paintBackground (juce::Graphics& g, juce::Rectangle<float> r, bool hover, bool down);
    void paintProgress (juce::Graphics& g, juce::Rectangle<float> r);
    void paintContent (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour labelColour, bool hover);
    juce::Rectangle<float> filledPart (juce::Rectangle<float> r) const;

    double progress = -1.0;
    bool busy = false;
    AnimationTimer busyArc { *this, [this] { repaint(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HubButton)
};
} // namespace vandrell::ui
