#pragma once

#include <cstdint>

namespace hub
{
/** A download's speed, smoothed over a few seconds so that the speed and the time left the
    user reads do not jump with every progress report, and known only once it has settled.
    Each task keeps its own; the Hub feeds it the received bytes of each report. */
class TransferRate
{
public:
    /** How quickly the speed follows a change: the weight of a report falls off with this
        time constant (milliseconds). */
    static constexpr double smoothingMs = 3000.0;

    /** How long the transfer must have been measured before its figures are shown. */
    static constexpr double settleMs = 3000.0;

    /** How long no byte may arrive before the transfer counts as stalled. */
    static constexpr double stallMs = 3000.0;

    /** Takes the bytes received so far at a moment (milliseconds of any steady clock). Fewer
        bytes than before mean a transfer that started again: the measurement starts over.
        The same count again is a moment in which nothing arrived: the speed falls, which is
        why a transfer reports now and then while nothing comes. */
    void add (double timeMs, int64_t received);

    /** True once the speed has been measured for long enough to be shown. */
    bool isStable() const noexcept;

    /** True when the last stallMs or more of the measurement brought no byte. */
    bool isStalled() const noexcept;

    /** The smoothed speed in bytes per second; 0 before the second report. */
    double bytesPerSecond() const noexcept { return rate; }

    /** Whole seconds until `remaining` more bytes are in at the smoothed speed, rounded up;
        -1 when that cannot be told (not stable, stalled, or no speed). */
    int64_t secondsLeft (int64_t remaining) const noexcept;

private:
    double firstMs = -1.0;
    double lastMs = -1.0;
    double lastGainMs = -1.0; // when the count last grew
    int64_t lastBytes = 0;
    double rate = 0.0;
    bool measured = false;
};
} // namespace hub
