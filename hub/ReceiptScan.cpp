#include "hub/ReceiptScan.h"

namespace hub
{
namespace
{
// A scan checks for the stop between files, and one file is at most a megabyte.
constexpr int stopTimeoutMs = 2000;
} // namespace

ReceiptScan::ReceiptScan (Read reader, Done whenDone)
    : juce::Thread ("Hub receipt scan"), read (std::move (reader)), done (std::move (whenDone))
{
}

ReceiptScan::~ReceiptScan()
{
    stopThread (stopTimeoutMs);
}

bool ReceiptScan::start()
{
    return startThread (juce::Thread::Priority::low);
}

void ReceiptScan::run()
{
    auto found = read ([this]
                       { return threadShouldExit(); });

    // A stopped scan holds only part of the folders: nobody may take it for what is installed.
    if (! threadShouldExit() && done)
        done (std::move (found));
}
} // namespace hub
