#include "hub/PrefetchedReceipts.h"

#include "hub/ReceiptScan.h"

#include <utility>

namespace hub
{
PrefetchedReceipts::PrefetchedReceipts (juce::Array<juce::File> receiptFolders, juce::Array<juce::File> programFolders)
    : PrefetchedReceipts (std::move (receiptFolders), std::move (programFolders), [] (const auto& f, const auto& r, const auto& shouldStop)
                          { return receipts::scan (f, r, shouldStop); })
{
}

PrefetchedReceipts::PrefetchedReceipts (juce::Array<juce::File> receiptFolders,
                                        juce::Array<juce::File> programFolders,
                                        std::function<receipts::ReceiptMap (const juce::Array<juce::File>&,
                                                                            const juce::Array<juce::File>&,
                                                                            const receipts::StopCheck&)> reader)
    : folders (std::move (receiptFolders)), roots (std::move (programFolders))
{
    auto read = [reader = std::move (reader), f = folders, r = roots] (const receipts::StopCheck& shouldStop)
    { return reader (f, r, shouldStop); };

    // Written on the scan's thread before the event: take() reads it only after the wait.
    auto done = [this] (receipts::ReceiptMap map)
    {
        found = std::move (map);
        finished.signal();
    };

    scan = std::make_unique<ReceiptScan> (std::move (read), std::move (done));

    // Without a thread to spare the Hub reads the folders itself, as it would without this.
    if (! scan->start())
    {
        scan.reset();
        taken = true;
    }
}

PrefetchedReceipts::~PrefetchedReceipts() = default;

std::optional<receipts::ReceiptMap> PrefetchedReceipts::take (const juce::Array<juce::File>& receiptFolders,
                                                              const juce::Array<juce::File>& programFolders)
{
    if (std::exchange (taken, true))
        return std::nullopt;

    finished.wait();
    scan.reset();

    // The folders come from the environment: a start that changed it in between reads anew.
    if (receiptFolders != folders || programFolders != roots)
        return std::nullopt;

    return std::move (found);
}
} // namespace hub
