#pragma once

#include "platform/Receipts.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace hub
{
class ReceiptScan;

/** The start's receipt scan, begun on a worker as early in the start as the folders are
    known, while the rest of the start runs: the Hub takes what it found before its first
    state, so the first page already shows what is installed.
*/
class PrefetchedReceipts final
{
public:
    /** Reads the receipts of these folders, with launchable paths limited to the program
        folders (see receipts::scan). The folders are worked out by the caller, on the message
        thread. */
    PrefetchedReceipts (juce::Array<juce::File> receiptFolders, juce::Array<juce::File> programFolders);

    /** The same, with another reader (tests). */
    PrefetchedReceipts (juce::Array<juce::File> receiptFolders,
                        juce::Array<juce::File> programFolders,
                        std::function<receipts::ReceiptMap (const juce::Array<juce::File>&,
                                                            const juce::Array<juce::File>&,
                                                            const receipts::StopCheck&)> reader);

    /** Stops the scan between two files, if it still runs, and waits for its thread. */
    ~PrefetchedReceipts();

    /** What the scan found, waiting for it to finish; nothing when it read other folders than
        these (the caller then reads them itself) or when it was taken before. */
    std::optional<receipts::ReceiptMap> take (const juce::Array<juce::File>& receiptFolders,
                                              const juce::Array<juce::File>& programFolders);

private:
    const juce::Array<juce::File> folders, roots;
    receipts::ReceiptMap found;
    juce::WaitableEvent finished { true };
    bool taken = false;
    std::unique_ptr<ReceiptScan> scan; // last: stopped and joined before what it writes to goes

    JUCE_DECLARE_NON_COPYABLE (PrefetchedReceipts)
};
} // namespace hub
