#include "hub/Hub.h"
#include "hub/PrefetchedReceipts.h"
#include "hub/ReceiptScan.h"
#include "hub/Texts.h"
#include "platform/Platform.h"
#include "platform/Receipts.h"

#include <utility>

namespace hub
{
namespace
{
constexpr double uninstallLimitMs = 180000.0;

juce::int64 nowSeconds()
{
    return juce::Time::currentTimeMillis() / 1000;
}
} // namespace

void Hub::rescanInstalled()
{
    // Anything still on its way was read before this and must not replace it.
    ++receiptGeneration;
    lastScan = nowSeconds();
    applyReceipts (receiptReader (platform::receiptFolders(), platform::programFolders(), {}));
    runAfterScan();
}

void Hub::takeStartReceipts (PrefetchedReceipts& early)
{
    auto found = early.take (platform::receiptFolders(), platform::programFolders());
    if (! found)
    {
        rescanInstalled();
        return;
    }

    // As a scan here: anything still on its way was read before it.
    ++receiptGeneration;
    lastScan = nowSeconds();
    applyReceipts (std::move (*found));
    runAfterScan();
}

void Hub::rescanInBackground (std::function<void()> then)
{
    if (then)
        afterScan.push_back (std::move (then));

    ++receiptGeneration;

    if (receiptScanRunning)
        receiptScanAgain = true;
    else
        startReceiptScan();
}

bool Hub::isScanningReceipts() const
{
    return receiptScanRunning || receiptScanAgain;
}

void Hub::startReceiptScan()
{
    receiptScanAgain = false;
    lastScan = nowSeconds();

    // The folders are worked out here: they come from the environment, which only the
    // message thread may read while tests and the host change it.
    auto done = [token = alive, this, generation = receiptGeneration] (receipts::ReceiptMap found)
    {
        auto result = std::make_shared<receipts::ReceiptMap> (std::move (found));
        juce::MessageManager::callAsync ([token, this, generation, result]
                                         {
                                             if (token->load())
                                                 receiptsScanned (generation, std::move (*result)); });
    };

    // The previous scan has delivered its result by now, so this only joins an ending thread.
    auto read = [reader = receiptReader, folders = platform::receiptFolders(), roots = platform::programFolders()] (const receipts::StopCheck& shouldStop)
    { return reader (folders, roots, shouldStop); };

    receiptScan = std::make_unique<ReceiptScan> (std::move (read), std::move (done));
    receiptScanRunning = receiptScan->start();

    // Without a thread the receipts are still read, here, rather than never.
    if (! receiptScanRunning)
    {
        receiptScan.reset();
        rescanInstalled();
    }
}

void Hub::receiptsScanned (uint64_t generation, std::map<juce::String, Receipt> found)
{
    receiptScanRunning = false;

    if (receiptScanAgain)
    {
        startReceiptScan();
        return;
    }

    // Read before a job started or ended, or before a scan here: older than what is known.
    if (generation != receiptGeneration)
        return;

    if (applyReceipts (std::move (found)))
        sendChangeMessage();

    runAfterScan();
}

void Hub::runAfterScan()
{
    // A step may ask for another scan; what it adds waits for that one.
    auto steps = std::exchange (afterScan, {});
    for (auto& step : steps)
        step();
}

bool Hub::applyReceipts (std::map<juce::String, Receipt> found)
{
    const bool changed = found != receipts;

    if (changed)
    {
        receipts = std::move (found);

        for (auto& p : products)
        {
            if (const auto r = receipts.find (p.code); r != receipts.end())
                p.receipt = r->second;
            else
                p.receipt.reset();
        }
    }

    const auto watched = uninstallWatch.size();
    finishWatchedUninstalls();
    if (uninstallWatch.size() != watched && isTimerRunning())
        paceTimer();

    return changed || uninstallWatch.size() != watched;
}

void Hub::finishWatchedUninstalls()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    for (auto it = uninstallWatch.begin(); it != uninstallWatch.end();)
    {
        const auto& code = it->first;
        const bool gone = receipts.count (code) == 0;
        if (! gone && now - it->second <= uninstallLimitMs)
        {
            ++it;
            continue;
        }

        const auto p = product (code);
        const auto name = p ? p->name : code;
        tasks.erase (code);
        it = uninstallWatch.erase (it);

        if (gone)
            notify ("{0} was uninstalled.", { name }, false);
        else
            notify ("The uninstaller of {0} did not finish. Check the Applications folder and the plug-in folders in Finder.", { name }, true);
    }
}

void Hub::paceTimer()
{
    if (! uninstallWatch.empty())
    {
        if (getTimerInterval() != 2000)
            startTimer (2000);
    }
    else if (getTimerInterval() != 30000)
    {
        startTimer (30000);
    }
}
} // namespace hub
