#include "hub/Hub.h"

#include "config/Config.h"
#include "hub/Download.h"
#include "hub/JobThread.h"
#include "hub/PrefetchedReceipts.h"
#include "hub/ReceiptScan.h"
#include "hub/Texts.h"
#include "platform/Digest.h"
#include "platform/Platform.h"
#include "platform/host/MachineIdentity.h"

namespace hub
{
namespace
{
// Derived, never the system's identifier itself, so the server cannot link this computer to
// anything else that sees the system's identifier; stable because its sources are.
juce::String computeMachineId()
{
    // Never the computer's name: a renamed computer would turn into another one, and two
    // computers of one name into the same one. Without any identifier, one for this run.
    const auto source = platform::host::machineIdentity().value_or (juce::Uuid().toString());
    const auto text = juce::String (config::applicationId) + "\n" + source;

    platform::Sha256 digest;
    digest.update (text.toRawUTF8(), text.getNumBytesAsUTF8());
    return digest.finishHex();
}
} // namespace

Hub::Hub()
    : Hub (std::make_unique<KeychainSessionStore>())
{
}

Hub::Hub (std::unique_ptr<SessionStore> store)
    : Hub (std::move (store), nullptr)
{
}

Hub::Hub (std::unique_ptr<SessionStore> store, std::unique_ptr<PrefetchedLibrary> library)
    : Hub (std::move (store), std::move (library), nullptr)
{
}

Hub::Hub (std::unique_ptr<SessionStore> store,
          std::unique_ptr<PrefetchedLibrary> library,
          std::unique_ptr<PrefetchedReceipts> startReceipts)
    : sessionStore (std::move (store)), cachedLibrary (std::move (library))
{
    machineId = computeMachineId();

    settings = Settings::load();
    setLanguage (settings.language);

    loadHubInstalls();
    // Known here, before the cached library and the first refresh use it: a scan applied
    // later would let the first page show "Install" for what is installed until it came.
    // The start's own scan has been reading on a worker since the start began.
    if (startReceipts != nullptr)
        takeStartReceipts (*startReceipts);
    else
        rescanInstalled();
    startFromStoredSession();
    cachedLibrary.reset(); // a signed-out start reads none

    startTimer (30000);
}

Hub::~Hub()
{
    stopTimer();
    finishJobsAtQuit();
    alive->store (false);
    job.reset();
    hubUpdateJob.reset();
    // A scan stops between two files; a result it already posted finds the token down.
    receiptScan.reset();
    downloads.clear();
    api.shutDown();
}

void Hub::saveSettings()
{
    settings.save();
    setLanguage (settings.language);
    platform::setLaunchAtLogin (settings.launchAtLogin);
    sendChangeMessage();
}

std::optional<Product> Hub::product (const juce::String& code) const
{
    for (const auto& p : products)
        if (p.code == code)
            return p;
    return std::nullopt;
}

std::optional<Task> Hub::task (const juce::String& code) const
{
    if (const auto it = tasks.find (code); it != tasks.end())
        return it->second;
    return std::nullopt;
}

ProductState Hub::stateOf (const Product& p) const
{
    const auto it = tasks.find (p.code);
    // The settle timer runs only once nothing downloads any more.
    const auto installWait = jobRunning ? ProductState::Wait::jobTurn
                                        : (isBatchSettling() ? ProductState::Wait::settling : ProductState::Wait::otherDownloads);
    return productState (p, it != tasks.end() ? &it->second : nullptr, installWait, online);
}

ProductState Hub::stateOf (const juce::String& code) const
{
    for (const auto& p : products)
        if (p.code == code)
            return stateOf (p);

    Product unknown;
    unknown.code = code;
    return stateOf (unknown);
}

DownloadSummary Hub::downloadSummary() const
{
    DownloadSummary summary;

    for (const auto& [code, task] : tasks)
    {
        if (task.state != Task::queued && task.state != Task::downloading && task.state != Task::verifying)
            continue;

        ++summary.count;
        summary.size += juce::jmax ((int64_t) 0, task.size);
        summary.received += juce::jlimit ((int64_t) 0, juce::jmax ((int64_t) 0, task.size), task.received);
    }

    return summary;
}

int Hub::updatesToStart() const
{
    int count = 0;

    for (const auto& p : products)
        if (stateOf (p).canStartUpdate())
            ++count;

    return count;
}

int64_t Hub::updatesSize() const
{
    int64_t total = 0;

    for (const auto& p : products)
        if (const auto state = stateOf (p); state.canStartUpdate())
            total += juce::jmax ((int64_t) 0, state.offeredSize);

    return total;
}

juce::String Hub::hubUpdateVersion() const
{
    return availableHubVersion;
}

juce::String Hub::takeFocusRequest()
{
    auto code = focusRequest;
    focusRequest.clear();
    return code;
}
} // namespace hub
