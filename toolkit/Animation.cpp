#include "toolkit/Animation.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace vandrell::ui
{
namespace
{
std::optional<double>& frozenTime()
{
    static std::optional<double> time;
    return time;
}
} // namespace

double animationTime()
{
    if (const auto& frozen = frozenTime())
        return *frozen;
    return juce::Time::getMillisecondCounterHiRes();
}

FrozenAnimationTime::FrozenAnimationTime (double ms)
{
    jassert (! frozenTime().has_value());
    frozenTime() = ms;
}

FrozenAnimationTime::~FrozenAnimationTime()
{
    frozenTime().reset();
}
} // namespace vandrell::ui
