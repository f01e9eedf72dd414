#pragma once

#include <juce_core/juce_core.h>

namespace hub
{
/** What an installer left on disk about one installed product. */
struct Receipt
{
    /** Where a receipt came from; this system only has receipt files. */
    enum class Source
    {
        file
    };

    Source source = Source::file;
    juce::String product;
    juce::String name;
    juce::String version;
    juce::String installedAt;
    juce::StringPairArray components { true };
    juce::File uninstaller;
    juce::File file;

    /** The application to open: "app", else "standalone", whichever names an existing item. */
    juce::File appFile() const;

    /** The VST3 bundle named by the receipt, whether or not it still exists. */
    juce::File vst3File() const;

    /** The version that update decisions use; empty when it cannot be trusted for them. */
    juce::String decisionVersion() const;

    /** True when every field is the same. */
    bool operator== (const Receipt& other) const;
    bool operator!= (const Receipt& other) const { return ! operator== (other); }
};
} // namespace hub
