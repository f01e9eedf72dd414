#pragma once

#include "platform/Receipts.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace hub
{
/** One reading of the receipt folders on a thread of its own.

    The scan reads and parses every receipt file, which for a large library takes longer
    than a frame, so it never runs on the message thread. Destroying the scan stops it
    between two files and waits for its thread; a result that was already delivered is left
    to the receiver, which must check that it still wants it.
*/
class ReceiptScan final : private juce::Thread
{
public:
    /** Reads the receipts on the scan's thread; asked to stop through the check. */
    using Read = std::function<receipts::ReceiptMap (const receipts::StopCheck&)>;

    /** Called on the scan's own thread with everything found; never called for a scan that
        was stopped before it finished. */
    using Done = std::function<void (receipts::ReceiptMap)>;

    /** Prepares a scan; nothing is read before start. */
    ReceiptScan (Read read, Done done);

    /** Stops the scan, if it still runs, and waits for its thread. */
    ~ReceiptScan() override;

    /** Starts the thread; false when the system would not give one. */
    bool start();

private:
    void run() override;

    const Read read;
    const Done done;

    JUCE_DECLARE_NON_COPYABLE (ReceiptScan)
};
} // namespace hub
