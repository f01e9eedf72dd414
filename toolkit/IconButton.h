#pragma once

#include "toolkit/AnimationTimer.h"
#include "toolkit/FocusRing.h"
#include "toolkit/Icons.h"

namespace vandrell::ui
{
/** A button that shows only an icon (refresh, close); the icon can spin while work runs. Its
    hover fill keeps ringMargin free inside the bounds for the keyboard-focus ring. */
class IconButton final : public FocusRingButton
{
public:
    /** A button for icon whose name and tooltip are tooltip. */
    explicit IconButton (Icon icon = Icon::none, const juce::String& tooltip = {});

    /** Spins the icon (in copper) while b is true. */
    void setSpinning (bool b);

    /** True while the icon spins. */
    bool isSpinning() const noexcept { return spinning; }

    /** The icon shown; repaint after changing it. */
    Icon icon;

    /** @internal */
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    /** @internal */
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    bool spinning = false;
    AnimationTimer spin { *this, [this] { repaint(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
} // namespace vandrell::ui
