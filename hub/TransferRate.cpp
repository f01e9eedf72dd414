#include "hub/TransferRate.h"

#include <algorithm>
#include <cmath>

namespace hub
{
void TransferRate::add (double timeMs, int64_t received)
{
    if (firstMs < 0.0 || received < lastBytes)
    {
        *this = {};
        firstMs = lastMs = lastGainMs = timeMs;
        lastBytes = received;
        return;
    }

    const auto dt = timeMs - lastMs;

    if (dt <= 0.0)
        return;

    const auto sample = (double) (received - lastBytes) * 1000.0 / dt;
    // The first gap gives the first figure; later ones move it by their share of the time.
    rate = measured ? rate + (1.0 - std::exp (-dt / smoothingMs)) * (sample - rate) : sample;
    measured = true;
    lastMs = timeMs;
    if (received > lastBytes)
        lastGainMs = timeMs;
    lastBytes = received;
}

bool TransferRate::isStalled() const noexcept
{
    return measured && lastMs - lastGainMs >= stallMs;
}

bool TransferRate::isStable() const noexcept
{
    return measured && lastMs - firstMs >= settleMs;
}

int64_t TransferRate::secondsLeft (int64_t remaining) const noexcept
{
    if (! isStable() || isStalled() || rate < 1.0)
        return -1;

    return (int64_t) std::ceil ((double) std::max<int64_t> (remaining, 0) / rate);
}
} // namespace hub
