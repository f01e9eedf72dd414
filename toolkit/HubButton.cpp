#include "toolkit/HubButton.h"

#include "toolkit/Animation.h"
#include "toolkit/ButtonAccessibility.h"
#include "toolkit/Theme.h"

#include <cmath>

namespace vandrell::ui
{
namespace
{
juce::Font labelFontFor (bool compact)
{
    return font (compact ? 13.0f : 14.0f, 600);
}

juce::Path pill (juce::Rectangle<float> r)
{
    juce::Path path;
    path.addRoundedRectangle (r, r.getHeight() / 2.0f);
    return path;
}

void highlightLine (juce::Graphics& g, juce::Rectangle<float> r, float corner, float alpha)
{
    const auto y = std::floor (r.getY()) + 1.0f;
    if (r.getRight() - corner <= r.getX() + corner)
        return;
    g.setColour (juce::Colours::white.withAlpha (alpha));
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (r.getX() + corner, y, r.getRight() - corner, y + 1.0f));
}

/** The done part of a progress bar on every style but an enabled primary one. */
juce::Colour progressFill()
{
    return colour::copper.darker (0.5f);
}

/** The part still to come on an enabled primary button, whose copper is the done part. */
juce::Colour progressTrack()
{
    return colour::copperDeep.darker (1.0f);
}
} // namespace

HubButton::HubButton (const juce::String& text, Style s, Icon i)
    : FocusRingButton (text)
    , style (s)
    , icon (i)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void HubButton::setProgress (double p)
{
    if (std::abs (p - progress) <= 0.001)
        return;

    progress = p;
    repaint();
}

void HubButton::setBusy (bool b)
{
    if (b == busy)
        return;

    busy = b;
    if (busy)
        busyArc.start();
    else
        busyArc.stop();
    repaint();
}

int HubButton::idealWidth() const
{
    const auto w = glyphWidth (labelFontFor (compact), getButtonText());
    const auto padding = compact ? 28.0f : 40.0f;
    const auto extra = (icon != Icon::none || busy) ? 24.0f : 0.0f;
    return (int) std::ceil (w + padding + extra);
}

std::unique_ptr<juce::AccessibilityHandler> HubButton::createAccessibilityHandler()
{
    return std::make_unique<ButtonAccessibility> (*this, juce::AccessibilityRole::button, [this]
                                                  { return progress < 0.0 ? juce::String() : juce::String (juce::roundToInt (juce::jlimit (0.0, 1.0, progress) * 100.0)) + " %"; });
}

juce::Rectangle<float> HubButton::filledPart (juce::Rectangle<float> r) const
{
    return r.withWidth (r.getWidth() * (float) juce::jlimit (0.0, 1.0, progress));
}

void HubButton::paintProgress (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto corner = r.getHeight() / 2.0f;
    const auto filled = filledPart (r);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (pill (r));

    if (style == Style::primary && isEnabled())
    {
        // A copper tint cannot show on copper: the part still to come is drawn deep and dark
        // instead, so the bright part is the progress.
        g.setColour (progressTrack());
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (filled.getRight(), r.getY(), r.getRight(), r.getBottom()));
        highlightLine (g, r, corner, 0.12f);
        return;
    }

    if (style == Style::ghost || style == Style::link)
    {
        // These have no shape of their own: give the fill its track, so it reads as a bar.
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.fillRoundedRectangle (r, corner);
        g.setColour (colour::lineHi);
        g.drawRoundedRectangle (r, corner, 1.0f);
    }

    // Solid, not a tint: the done part must stand out from the dark track whatever lies
    // under the button, and the light label must still read on it.
    g.setColour (progressFill());
    g.fillRect (filled);
}

juce::Colour HubButton::paintBackground (juce::Graphics& g, juce::Rectangle<float> r, bool hover, bool down)
{
    const auto enabled = isEnabled();
    const auto corner = r.getHeight() / 2.0f;

    switch (style)
    {
        case Style::primary:
        {
            auto top = colour::copper.brighter (0.12f);
            auto bottom = juce::Colour (0xffde7424);
            if (! enabled)
            {
                top = colour::cardHi.brighter (0.06f);
                bottom = colour::cardHi;
            }
            else
            {
                if (hover)
                {
                    top = top.brighter (0.08f);
                    bottom = bottom.brighter (0.08f);
                }
                if (down)
                {
                    top = top.darker (0.12f);
                    bottom = bottom.darker (0.12f);
                }
            }

            g.setGradientFill (juce::ColourGradient::vertical (top, r.getY(), bottom, r.getBottom()));
            g.fillRoundedRectangle (r, corner);
            highlightLine (g, r, corner, enabled ? 0.28f : 0.05f);

            if (hover)
            {
                // Inside the bounds: the pill keeps ringMargin free for it.
                const auto halo = r.expanded (1.5f);
                g.setColour (colour::copper.withAlpha (0.25f));
                g.drawRoundedRectangle (halo, corner + 1.5f, 2.0f);
            }

            if (enabled)
                return colour::onCopper;

            g.setColour (colour::lineHi);
            g.drawRoundedRectangle (r, corner, 1.0f);
            return colour::text3;
        }

        case Style::secondary:
        case Style::danger:
        {
            const auto fill = down ? colour::cardHi.darker (0.1f) : (hover ? colour::cardHi.brighter (0.05f) : colour::cardHi);
            g.setColour (fill);
            g.fillRoundedRectangle (r, corner);

            const auto accent = style == Style::danger ? colour::red : colour::copper;
            g.setColour (hover ? accent.withAlpha (0.55f) : colour::lineHi);
            g.drawRoundedRectangle (r, corner, 1.0f);
            return style == Style::danger ? colour::red.brighter (0.1f) : colour::text;
        }

        case Style::ghost:
        {
            const auto on = getToggleState();
            if (down || on)
            {
                g.setColour (juce::Colours::white.withAlpha (0.08f));
                g.fillRoundedRectangle (r, corner);
            }
            else if (hover)
            {
                g.setColour (juce::Colours::white.withAlpha (0.05f));
                g.fillRoundedRectangle (r, corner);
            }
            return (hover || on) ? colour::text : colour::text2;
        }

        case Style::link:
            return hover ? colour::copperLight : colour::copper;
    }

    return colour::text;
}

void HubButton::paintButton (juce::Graphics& g, bool hover, bool down)
{
    const auto r = halfPixelInset (getLocalBounds().toFloat().reduced (ringMargin));
    auto labelColour = paintBackground (g, r, hover, down);

    if (progress >= 0.0)
        paintProgress (g, r);

    if (! isEnabled() && style != Style::primary && progress < 0.0 && ! busy)
        labelColour = labelColour.withAlpha (0.4f);

    if (progress < 0.0)
    {
        paintContent (g, r, labelColour, hover);
    }
    else
    {
        // The label crosses the bar: each part gets the colour that reads on what lies under it.
        const auto onCopperFill = style == Style::primary && isEnabled();
        const auto filled = filledPart (r);
        const auto clipped = [&] (juce::Rectangle<float> area, juce::Colour c)
        {
            juce::Graphics::ScopedSaveState state (g);
            juce::Path part;
            part.addRectangle (area);
            g.reduceClipRegion (part);
            paintContent (g, r, c, hover);
        };

        clipped (filled, onCopperFill ? colour::onCopper : colour::text);
        clipped (juce::Rectangle<float>::leftTopRightBottom (filled.getRight(), r.getY(), r.getRight(), r.getBottom()),
                 onCopperFill || style == Style::danger ? colour::text : labelColour);
    }

    if (showsFocusRing())
        drawFocusRing (g, r, r.getHeight() / 2.0f);
}

void HubButton::paintContent (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour labelColour, bool hover)
{
    const auto text = getButtonText();
    const auto labelFont = labelFontFor (compact);
    const auto s = compact ? 15.0f : 16.0f;
    const auto hasIcon = icon != Icon::none || busy;
    // A label wider than the pill allows (the owner gave less than idealWidth) is shortened
    // with an ellipsis inside the pill instead of running over its ends.
    const auto room = juce::jmax (0.0f, r.getWidth() - r.getHeight() / 2.0f - (hasIcon ? s + 8.0f : 0.0f));
    const auto fullWidth = glyphWidth (labelFont, text);
    const auto shortened = fullWidth > room + 0.5f;
    const auto tw = shortened ? room : fullWidth;

    auto labelX = r.getX() + r.getWidth() / 2.0f - tw / 2.0f;

    if (hasIcon)
    {
        const auto group = s + (tw > 0.0f ? 8.0f : 0.0f) + tw;
        const juce::Rectangle<float> box (r.getX() + r.getWidth() / 2.0f - group / 2.0f, r.getY() + r.getHeight() / 2.0f - s / 2.0f, s, s);

        if (busy)
        {
            const auto centre = box.getCentre();
            const auto radius = 0.38f * s;
            juce::Path arc;
            arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.0f, 4.4f, true);
            // Wrapped in double first: as a float the angle of a long uptime has too few digits
            // left for the small steps between frames.
            const auto angle = std::fmod (animationTime() * 0.006, juce::MathConstants<double>::twoPi);
            arc.applyTransform (juce::AffineTransform::rotation ((float) angle, centre.x, centre.y));
            g.setColour (labelColour);
            g.strokePath (arc, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        else
        {
            drawIcon (g, icon, box, labelColour, 1.7f);
        }

        labelX = box.getX() + s + 8.0f;
    }

    g.setColour (labelColour);
    g.setFont (labelFont);
    g.drawText (text, juce::Rectangle<float> (labelX, r.getY(), tw + (shortened ? 0.0f : 4.0f), r.getHeight()), juce::Justification::centredLeft, shortened);

    if (style == Style::link && hover)
    {
        // Just under the baseline of the vertically centred line.
        const auto baseline = r.getCentreY() - labelFont.getHeight() / 2.0f + labelFont.getAscent();
        g.fillRect (juce::Rectangle<float> (labelX, baseline + 1.0f, tw, 1.0f));
    }
}
} // namespace vandrell::ui
