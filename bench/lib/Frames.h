// Shared by the benchmarks that paint the views themselves, as the window would: a Hub with
// no stored session, the clock, and what a repaint marks dirty.
#pragma once

#include "hub/SecureStore.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bench
{
struct NoSessionStore final : hub::SessionStore
{
    std::optional<juce::String> read() override { return std::nullopt; }
    bool write (const juce::String&) override { return false; }
    void remove() override {}
};

inline double now() { return juce::Time::getMillisecondCounterHiRes(); }

/** Paints area of c into frame, as a window's repaint of it would. */
inline void paintFrame (juce::Component& c, juce::Image& frame, juce::Rectangle<int> area)
{
    juce::Graphics g (frame);
    g.reduceClipRegion (area);
    c.paintEntireComponent (g, true);
}

/** Records what a repaint marks dirty below the component of size bounds it is put on. */
struct DirtyArea final : juce::CachedComponentImage
{
    explicit DirtyArea (juce::Rectangle<int> b) : bounds (b) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        area = area.getUnion (bounds);
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& r) override
    {
        area = area.isEmpty() ? r : area.getUnion (r);
        return true;
    }
    void releaseResources() override {}
    const juce::Rectangle<int> bounds;
    juce::Rectangle<int> area;
};
} // namespace bench
