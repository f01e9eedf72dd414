#include "tools/toolkit-gallery/Sheet.h"

#include <iostream>

namespace gallery
{
float& renderScale()
{
    static float scale = 1.0f;
    return scale;
}

juce::Image snapshot (juce::Component& component, juce::Rectangle<int> area)
{
    return component.createComponentSnapshot (area, true, renderScale());
}

void drawSnapshot (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    g.drawImage (image, area.toFloat());
}

bool save (juce::Component& sheet, const juce::File& file)
{
    const auto image = snapshot (sheet, sheet.getLocalBounds());
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    const auto ok = out.openedOk() && png.writeImageToStream (image, out);
    std::cout << (ok ? "wrote " : "could not write ") << file.getFullPathName() << "\n";
    return ok;
}

void pump (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

void apply (juce::Button& b, State state)
{
    b.setEnabled (state != State::disabled);
    b.setToggleState (state == State::toggled, juce::dontSendNotification);
    b.setState (state == State::hover ? juce::Button::buttonOver
                                      : (state == State::down ? juce::Button::buttonDown : juce::Button::buttonNormal));
}
} // namespace gallery
