#pragma once

#include "FakeSessionStore.h"
#include "Pump.h"
#include "ReleaseSigner.h"
#include "TempHome.h"
#include "hub/Hub.h"
#include "platform/Digest.h"
#include "platform/Platform.h"

#include <mutex>
#include <vector>

namespace vandrell::test
{
/** A Hub in a private home whose privileged runner and application launcher are fakes: the
    runner records every job and answers what the test asked for, the launcher records what
    it was asked to open. */
struct PipelineFixture
{
    PipelineFixture()
    {
        hub.jobRunner = [this] (const juce::Array<hub::platform::JobItem>& items, const hub::platform::JobProgress& progress)
        {
            if (progress != nullptr)
                progress (0);

            const std::lock_guard<std::mutex> guard (lock);
            jobs.push_back (items);
            auto result = answer;

            if (result.started && result.codes.isEmpty())
                result.codes.insertMultiple (0, 0, items.size());

            return result;
        };

        hub.clock = [this]
        { return clockMs; };

        hub.applicationLauncher = [this] (const juce::File& file)
        {
            opened.add (file);
            return launchWorks;
        };
    }

    /** A catalog product with a release. */
    hub::Product& addProduct (const juce::String& code, const juce::String& name, const juce::String& version = "1.2.0")
    {
        hub::Product p;
        p.code = code;
        p.name = name;
        hub::Release release;
        release.version = version;
        p.release = release;
        hub.products.add (p);
        return hub.products.getReference (hub.products.size() - 1);
    }

    /** A signed installer of `bytes` random bytes in the installers folder. */
    hub::Task verifiedTask (const juce::String& code, const juce::String& version = "1.2.0", int bytes = 4096)
    {
        const auto folder = hub.settings.installersFolder();
        folder.createDirectory();
        const auto file = folder.getChildFile (code + " " + version + ".pkg");
        juce::MemoryBlock data ((size_t) bytes);
        juce::Random random;

        for (size_t i = 0; i < data.getSize(); ++i)
            static_cast<uint8_t*> (data.getData())[i] = (uint8_t) random.nextInt (256);

        file.replaceWithData (data.getData(), data.getSize());

        hub::Task task;
        task.product = code;
        task.version = version;
        task.url = "https://vandrell-audio.test/files/" + file.getFileName();
        task.sha256 = hub::platform::sha256OfFile (file).sha256;
        task.fileName = file.getFileName();
        task.size = bytes;
        task.signatureKid = 1;
        task.signature = ReleaseSigner::sign (code, hub::platform::name(), version, task.sha256, task.size);
        task.file = file;
        task.state = hub::Task::ready;
        task.startedAt = juce::Time::getMillisecondCounterHiRes();
        return task;
    }

    /** Puts a ready task with its installer in place. */
    hub::Task& addReadyTask (const juce::String& code)
    {
        hub.tasks[code] = verifiedTask (code);
        return hub.tasks[code];
    }

    /** Lets the batch settle time pass on the fake clock and tries the job, as its timer would. */
    void settle()
    {
        clockMs += hub::Hub::batchSettleMs;
        hub.maybeRunJob();
    }

    /** The jobs the fake runner was given so far. */
    std::vector<juce::Array<hub::platform::JobItem>> recordedJobs()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return jobs;
    }

    /** Waits until the running job (if any) has been applied. */
    bool waitForJob()
    {
        return pumpUntil ([this]
                          { return ! hub.jobRunning; });
    }

    /** The texts of the current notices, oldest first. */
    juce::StringArray noticeTexts() const
    {
        juce::StringArray texts;

        for (const auto& n : hub.notices)
            texts.add ((n.isError ? "! " : "") + n.text);

        return texts;
    }

    TempHome home;
    hub::Hub hub { std::make_unique<FakeSessionStore>() };

    /** What the fake runner answers; without codes, every item succeeds. */
    hub::platform::JobResult answer { true, {}, {} };

    /** The Hub's clock for the batch settle time, in milliseconds. */
    double clockMs = 1000000.0;

    juce::Array<juce::File> opened;
    bool launchWorks = true;

private:
    std::mutex lock;
    std::vector<juce::Array<hub::platform::JobItem>> jobs;
};
} // namespace vandrell::test
