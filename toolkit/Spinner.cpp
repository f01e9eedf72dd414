#include "toolkit/Spinner.h"

#include "toolkit/Animation.h"
#include "toolkit/Theme.h"

#include <cmath>

namespace vandrell::ui
{
Spinner::Spinner()
{
    turning.start();
}

void Spinner::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (2.0f);
    const auto angle = std::fmod (animationTime() * 0.005, juce::MathConstants<double>::twoPi);

    juce::Path arc;
    arc.addCentredArc (box.getCentreX(), box.getCentreY(), box.getWidth() / 2.0f, box.getHeight() / 2.0f, 0.0f, 0.0f, 4.2f, true);
    arc.applyTransform (juce::AffineTransform::rotation ((float) angle, box.getCentreX(), box.getCentreY()));

    g.setColour (colour::copper);
    g.strokePath (arc, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

std::unique_ptr<juce::AccessibilityHandler> Spinner::createAccessibilityHandler()
{
    // A busy indicator: the text beside it says what is loading.
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::progressBar);
}
} // namespace vandrell::ui
