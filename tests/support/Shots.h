#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vandrell::test
{
/** Keeps a rendered view as build/views/NAME.png, for whoever changes the view to look at. */
inline void keepShot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (VANDRELL_BINARY_DIR).getChildFile ("views");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace vandrell::test
