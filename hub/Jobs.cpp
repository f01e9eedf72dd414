#include "hub/Hub.h"
#include "hub/JobThread.h"
#include "hub/TaskBuilders.h"
#include "hub/Texts.h"
#include "platform/Platform.h"
#include "platform/Receipts.h"
#include "platform/Security.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace hub
{
void Hub::maybeRunJob()
{
    if (jobRunning || jobHolds > 0)
        return;

    // One job for everything: wait until every download has been checked. The manager's own
    // update runs as a job of its own and holds nothing back.
    if (downloadsPending())
        return;

    // A batch is what the user asked for together: a request a moment after the last one
    // still joins it, even when every download so far is done.
    const auto waitMs = lastRequestAt.has_value() ? *lastRequestAt + batchSettleMs - clock() : 0.0;
    const auto anyReady = std::any_of (tasks.begin(), tasks.end(), [] (const auto& entry)
                                       { return entry.second.state == Task::ready && ! entry.second.hubUpdate; });

    if (anyReady && waitMs > 0.0)
    {
        if (! settleTimer.isTimerRunning())
        {
            settleTimer.fire = [this]
            { maybeRunJob(); };
            settleTimer.startTimer (juce::jmax (1, (int) std::ceil (waitMs)));
        }

        return;
    }

    settleTimer.stopTimer();

    juce::Array<platform::JobItem> items;
    juce::StringArray owners;
    std::vector<std::pair<juce::String, juce::String>> refusals;

    // The whole batch must fit on the disks before the administrator is asked, not each
    // install alone.
    juce::StringArray installs;

    for (const auto& [code, task] : tasks)
        if (task.state == Task::ready && ! task.hubUpdate && ! task.uninstall && product (code).has_value())
            installs.add (code);

    const auto roomless = installsThatDoNotFit (installs);

    for (const auto& [code, task] : tasks)
    {
        if (task.state != Task::ready || task.hubUpdate)
            continue;

        const auto p = product (code);

        if (! p.has_value())
            continue;

        if (p->receipt.has_value())
        {
            const auto inUse = [] (const juce::File& f)
            { return f != juce::File() && platform::isFileInUse (f); };

            if (inUse (p->receipt->vst3File()) || inUse (p->receipt->appFile()))
            {
                refusals.emplace_back (code, tr ("{0} is open in another program (for example your DAW). Close it and try again.", { p->name }));
                continue;
            }
        }

        if (! task.uninstall)
        {
            if (const auto problem = roomless.find (code); problem != roomless.end())
            {
                refusals.emplace_back (code, problem->second);
                continue;
            }

            auto item = installItem (code, task);
            item.vandrellFolder = settings.vandrellFolderOrDefault();
            item.vst3Folder = settings.vst3FolderOrDefault();
            item.standardVst3 = settings.usesStandardVst3Folder();
            items.add (item);
            owners.add (code);
            continue;
        }

        // Only a record that root alone could have written may decide what root removes.
        if (! p->receipt.has_value() || ! platform::isRootControlledReceipt (p->receipt->file))
        {
            refusals.emplace_back (code, tr ("The installation record of {0} is not protected, so it cannot be removed here. Remove it with the uninstaller of the product.", { p->name }));
            continue;
        }

        const auto& receipt = *p->receipt;
        const auto& owner = code; // a lambda cannot name a structured binding before C++20
        const auto removal = [&] (const juce::File& path, bool isReceipt)
        {
            platform::JobItem item;
            item.product = owner;
            item.productName = receipt.name;
            item.file = path;
            item.uninstall = true;
            item.receipt = isReceipt;
            items.add (item);
            owners.add (owner);
        };

        const auto before = items.size();

        for (const auto& path : receipt.components.getAllValues())
            if (security::isAbsolutePath (path))
                removal (juce::File (path), false);

        // The scan found this record for the product, whatever the file is called.
        if (security::isAllowedMacUninstallPath (receipt.file.getFullPathName()))
            removal (receipt.file, true);

        // With nothing to remove the task would wait for ever: no job ever takes it.
        if (items.size() == before)
            refusals.emplace_back (code, tr (texts::nothingToRemove, { p->name }));
    }

    // Failing calls maybeRunJob again, so the refusals wait until this job is settled.
    const auto applyRefusals = [this, &refusals]
    {
        for (const auto& [code, message] : refusals)
            fail (code, message);
    };

    if (items.isEmpty())
    {
        applyRefusals();
        sendChangeMessage();
        return;
    }

    jobRunning = true;
    // A scan on its way may read the folders half-way through the job.
    ++receiptGeneration;

    for (const auto& code : owners)
        if (const auto it = tasks.find (code); it != tasks.end())
            it->second.state = it->second.uninstall ? Task::uninstalling : Task::installing;

    sendChangeMessage();
    applyRefusals();

    // The job thread gets copies only; whatever it reports is applied on the message thread.
    const auto progress = [hub = this, token = alive, owners] (int index)
    {
        juce::MessageManager::callAsync ([hub, token, owners, index]
                                         {
                                             if (token->load())
                                                 hub->jobProgress (owners, index); });
    };

    jobOwners = owners;
    job = std::make_unique<JobThread> (
        "Hub job",
        [runner = jobRunner, items, progress]
        { return runner (items, progress); },
        [hub = this, token = alive, owners] (const platform::JobResult& result)
        {
            juce::MessageManager::callAsync ([hub, token, owners, result]
                                             {
                                                 if (! token->load())
                                                     return;
                                                 hub->job.reset();
                                                 hub->jobOwners.clear();
                                                 hub->jobFinished (owners, result.codes, result.started, result.error); });
        });
}

void Hub::recordInstalled (const juce::String& code, const Task& task)
{
    hubInstalls[code] = task.sha256;

    if (! settings.keepInstallers)
        task.file.deleteFile();
}

void Hub::finishJobsAtQuit()
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + quitJobWaitMs;
    const auto left = [deadline]
    { return (int) juce::jmax (0.0, deadline - juce::Time::getMillisecondCounterHiRes()); };

    if (job != nullptr)
    {
        const auto result = job->waitForResult (left());

        if (! result.has_value())
            juce::Logger::writeToLog ("A job was still running at quit; the next start reads what it did from the receipts");
        else if (result->started)
        {
            for (int i = 0; i < jobOwners.size() && i < result->codes.size(); ++i)
                if (const auto it = tasks.find (jobOwners[i]); it != tasks.end() && result->codes[i] == 0 && ! it->second.uninstall)
                {
                    recordInstalled (jobOwners[i], it->second);
                    juce::Logger::writeToLog (it->second.product + " " + it->second.version + " was installed as the manager quit");
                }

            saveHubInstalls();
        }
    }

    // The update reports nothing to keep; it only gets its time to end.
    if (hubUpdateJob != nullptr && ! hubUpdateJob->waitForResult (left()).has_value())
        juce::Logger::writeToLog ("The manager's update was still running at quit");
}

bool Hub::isBatchSettling() const
{
    return settleTimer.isTimerRunning() && ! downloadsPending();
}

bool Hub::downloadsPending() const
{
    for (const auto& [code, task] : tasks)
        if (! task.hubUpdate && (task.state == Task::queued || task.state == Task::downloading || task.state == Task::verifying))
            return true;

    return false;
}

void Hub::noteRequest()
{
    lastRequestAt = clock();
}

void Hub::jobProgress (const juce::StringArray& owners, int index)
{
    if (juce::isPositiveAndBelow (index, owners.size()))
        if (const auto it = tasks.find (owners[index]); it != tasks.end())
            it->second.state = it->second.uninstall ? Task::uninstalling : Task::installing;

    sendChangeMessage();
}

void Hub::jobFinished (const juce::StringArray& owners, const juce::Array<int32_t>& codes, bool started, const juce::String& error)
{
    const auto postNextJob = [this]
    {
        jobRunning = false;
        juce::MessageManager::callAsync ([this, token = alive]
                                         {
                                             if (token->load())
                                                 maybeRunJob(); });
    };

    if (! started)
    {
        const auto message = error == "declined"
                                 ? tr ("Installation needs the administrator's permission. Try again and confirm it.")
                                 : tr ("The installation could not start ({0}).", { error });

        for (const auto& code : owners)
            fail (code, message);

        postNextJob();
        return;
    }

    std::set<juce::String> failed;
    bool installedSomething = false;

    for (int i = 0; i < owners.size(); ++i)
    {
        const auto& code = owners[i];
        const auto result = i < codes.size() ? codes[i] : -1;
        const auto it = tasks.find (code);

        if (it == tasks.end())
            continue;

        if (result != 0)
        {
            failed.insert (code);

            // A removal that failed part-way is reported now; nothing waits for its receipt.
            uninstallWatch.erase (code);
            if (result < 0 && error == "timed_out")
                fail (code, tr (texts::jobTimedOut), error);
            else
                fail (code,
                      result < 0 ? tr ("The installer did not pass the safety check, so it was not run.") : tr ("The installer stopped with an error (code {0}).", { juce::String (result) }),
                      juce::String (result));
            continue;
        }

        if (failed.count (code) > 0)
            continue;

        const auto& task = it->second;
        const auto p = product (code);

        if (task.uninstall)
        {
            if (p.has_value() && p->receipt.has_value() && ! security::isAllowedMacUninstallPath (p->receipt->file.getFullPathName()))
                p->receipt->file.deleteFile();

            uninstallWatch[code] = juce::Time::getMillisecondCounterHiRes();
            continue;
        }

        recordInstalled (code, task);
        notify ("{0} {1} is installed.", { p.has_value() ? p->name : code, task.version }, false);
        installedSomething = true;
    }

    saveHubInstalls();

    for (auto& p : products)
        if (const auto it = hubInstalls.find (p.code); it != hubInstalls.end())
            p.hubSha256 = it->second;

    // Watched removals are confirmed on the short tick, not half a minute later.
    if (! uninstallWatch.empty())
        startTimer (2000);

    sendChangeMessage();

    // What the installers left is read on a worker. Until it is here the job still counts as
    // running, so that no tick scan or next job comes in between, and the installed tasks
    // stay: a card never shows "Install" again between its task and its receipt.
    rescanInBackground ([this, owners, installedSomething, postNextJob]
                        {
                            for (const auto& code : owners)
                                if (const auto it = tasks.find (code); it != tasks.end() && ! it->second.uninstall && it->second.state != Task::failed)
                                    tasks.erase (it);

                            // The refresh tells the server the versions now installed.
                            if (installedSomething)
                                refresh();

                            sendChangeMessage();
                            postNextJob(); });
}

void Hub::uninstall (const juce::String& code)
{
    const auto p = product (code);

    if (! p.has_value() || ! p->receipt.has_value())
        return;

    if (const auto it = tasks.find (code); it != tasks.end() && it->second.state != Task::failed)
        return;

    // An uninstall ends any thought of finishing an earlier download of the product.
    forgetPartial (code);

    auto task = newTask (code, Task::ready);
    task.uninstall = true;
    tasks[code] = task;
    noteRequest();
    sendChangeMessage();
    maybeRunJob();
}

void Hub::launch (const juce::String& code)
{
    const auto p = product (code);

    if (! p.has_value() || ! p->receipt.has_value())
        return;

    const auto app = p->receipt->appFile();

    if (app == juce::File())
        return;

    if (! applicationLauncher (app))
        notify ("{0} could not be started.", { p->name }, true);
}
} // namespace hub
