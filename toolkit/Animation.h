#pragma once

namespace vandrell::ui
{
/** The clock that spinners, busy arcs and carets take their phase from: the high-resolution
    millisecond counter, or the time a FrozenAnimationTime holds while one lives. */
double animationTime();

/** While it lives, every animation of the toolkit is drawn at one fixed time, so pictures of
    animated controls come out the same on every run. Message thread only; do not nest. */
class FrozenAnimationTime final
{
public:
    /** Draws animations as at ms milliseconds. */
    explicit FrozenAnimationTime (double ms);
    ~FrozenAnimationTime();

    FrozenAnimationTime (const FrozenAnimationTime&) = delete;
    FrozenAnimationTime& operator= (const FrozenAnimationTime&) = delete;
};
} // namespace vandrell::ui
