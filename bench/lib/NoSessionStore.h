#pragma once

#include "hub/SecureStore.h"

namespace vandrell::bench
{
/** A session store that holds nothing: the benchmarks' Hubs never sign in or out. */
struct NoSessionStore final : hub::SessionStore
{
    std::optional<juce::String> read() override { return std::nullopt; }
    bool write (const juce::String&) override { return false; }
    void remove() override {}
};
} // namespace vandrell::bench
