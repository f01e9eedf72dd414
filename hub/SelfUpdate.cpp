#include "hub/Hub.h"
#include "hub/JobThread.h"
#include "hub/TaskBuilders.h"
#include "hub/Texts.h"

namespace hub
{
namespace
{
const char* const hubApplicationPath = "/Applications/Vandrell Audio Manager.app";
const char* const hubName = "Vandrell Audio Manager";
} // namespace

juce::File Hub::installedHubApplication()
{
    return juce::File (hubApplicationPath);
}

void Hub::updateHub()
{
    if (hubProductCode.isEmpty() || availableHubVersion.isEmpty())
        return;

    // A second click while the update downloads or waits at the prompt would start another
    // transfer, or a second prompt beside the first; a failed update may be tried again.
    if (const auto it = tasks.find (hubProductCode); it != tasks.end() && it->second.hubUpdate && it->second.state != Task::failed)
        return;

    auto task = newTask (hubProductCode, Task::queued);
    task.hubUpdate = true;
    tasks[hubProductCode] = task;
    sendChangeMessage();

    beginDownload (hubProductCode);
}

void Hub::startHubUpdate (const juce::String& code)
{
    const auto it = tasks.find (code);

    if (it == tasks.end())
        return;

    auto& task = it->second;
    juce::Logger::writeToLog ("Starting the Hub update " + task.version);

    auto item = installItem (code, task);
    item.standardVst3 = true;
    item.hubUpdate = true;

    task.state = Task::installing;
    sendChangeMessage();

    // Its own thread and its own prompt: the product queue neither waits for it nor holds it.
    hubUpdateJob = std::make_unique<JobThread> (
        "Hub update job",
        [runner = jobRunner, item]
        { return runner ({ item }, {}); },
        [hub = this, token = alive, code, startedAt = task.startedAt] (const platform::JobResult& result)
        {
            juce::MessageManager::callAsync ([hub, token, code, startedAt, result]
                                             {
                                                 if (! token->load())
                                                     return;
                                                 hub->hubUpdateJob.reset();
                                                 hub->hubUpdateFinished (code, startedAt, result); });
        });
}

void Hub::hubUpdateFinished (const juce::String& code, double startedAt, const platform::JobResult& result)
{
    const auto it = tasks.find (code);

    if (it == tasks.end() || it->second.startedAt != startedAt)
        return;

    const auto installed = result.started && ! result.codes.isEmpty() && result.codes.getFirst() == 0;

    if (! installed)
        return fail (code, result.error == "declined" ? tr ("Installation needs the administrator's permission. Try again and confirm it.")
                                                      : tr ("The update could not start."));

    juce::Logger::writeToLog ("The Hub update " + it->second.version + " is installed; starting it");

    if (! hubRelauncher (installedHubApplication()))
        return fail (code, tr ("{0} could not be started.", { hubName }));

    quitRequest();
}
} // namespace hub
