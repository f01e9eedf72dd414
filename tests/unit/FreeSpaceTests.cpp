// Free space before a download and before the job: refused with the volume's name and both
// sizes, nothing written, and the task left to try again.
#include "hub/Format.h"
#include "hub/PartialDownload.h"
#include "tests/support/PipelineFixture.h"

#include <gtest/gtest.h>

using hub::Task;
using vandrell::test::PipelineFixture;

namespace
{
/** Every volume is "Samples" with this much room. */
void volumesWith (hub::Hub& hub, int64_t freeBytes)
{
    hub.volumeOf = [freeBytes] (const juce::File&)
    { return hub::platform::Volume { "Samples", freeBytes, "/Volumes/Samples", {} }; };
}

juce::String expected (int64_t needed, int64_t freeBytes)
{
    return "There is not enough free space on Samples: " + hub::formatSize (needed) + " is needed and "
           + hub::formatSize (freeBytes) + " is free. Free some space and try again.";
}
} // namespace

TEST (FreeSpace, ADownloadThatWouldNotFitNeverStarts)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    auto task = f.verifiedTask ("alpha");
    task.file.deleteFile();
    task.size = 500 * 1024 * 1024;
    task.state = Task::downloading;
    f.hub.tasks["alpha"] = task;
    volumesWith (f.hub, 100 * 1024 * 1024);

    f.hub.startTransfer ("alpha");
    EXPECT_EQ (f.hub.tasks["alpha"].state, Task::failed);
    EXPECT_EQ (f.hub.tasks["alpha"].message, expected (task.size + hub::Hub::downloadMarginBytes, 100 * 1024 * 1024));
    EXPECT_TRUE (f.hub.downloads.empty());
    EXPECT_FALSE (hub::PartialDownload::partialFileOf (task.file).exists());

    // Nothing ties the refusal to the connection: it is not retried by itself, but by hand.
    EXPECT_EQ (f.hub.stateOf ("alpha").activity, hub::ProductState::Activity::failed);
    EXPECT_EQ (f.hub.tasks["alpha"].retryAt, 0.0);
}

TEST (FreeSpace, AnInstallThatWouldNotFitIsLeftOutOfTheJob)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addProduct ("beta", "Beta");
    f.addReadyTask ("alpha");
    f.addReadyTask ("beta").size = 1 << 30;
    f.hub.volumeOf = [] (const juce::File& folder)
    {
        return folder == hub::platform::programsFolder() ? hub::platform::Volume { "Samples", int64_t (1 << 20), "/Volumes/Samples", {} }
                                                         : hub::platform::Volume { "Macintosh HD", int64_t (1) << 40, "/", {} };
    };

    f.settle();
    ASSERT_TRUE (f.waitForJob());
    ASSERT_EQ (f.recordedJobs().size(), 1u);
    EXPECT_EQ (f.recordedJobs()[0][0].product, "alpha");
    EXPECT_EQ (f.hub.tasks["beta"].state, Task::failed);
    EXPECT_EQ (f.hub.tasks["beta"].message, expected (1 << 30, 1 << 20));
}

namespace
{
constexpr int64_t gigabyte = int64_t (1) << 30;

/** The applications' folder on a volume "Apps" with `appsFree` bytes free and everything
    else on "Macintosh HD" with `systemFree`; the same volume when both are named alike. */
void volumesWith (hub::Hub& hub, int64_t appsFree, int64_t systemFree, bool oneVolume)
{
    hub.volumeOf = [=] (const juce::File& folder)
    {
        if (oneVolume)
            return hub::platform::Volume { "Macintosh HD", systemFree, "/", {} };

        return folder.isAChildOf (hub::platform::programsFolder()) || folder == hub::platform::programsFolder()
                   ? hub::platform::Volume { "Apps", appsFree, "/Volumes/Apps", {} }
                   : hub::platform::Volume { "Macintosh HD", systemFree, "/", {} };
    };
}

juce::String alone (int64_t needed, int64_t freeBytes)
{
    return expected (needed, freeBytes).replace ("on Samples:", "on Macintosh HD:");
}

juce::String together (const juce::String& volume, const juce::String& product, int64_t needed, int64_t freeBytes)
{
    return "There is not enough free space on " + volume + " to install " + product + " along with the rest: " + hub::formatSize (needed)
           + " is needed in all and " + hub::formatSize (freeBytes) + " is free. Free some space and try again.";
}
} // namespace

TEST (FreeSpace, ABatchIsSummedPerVolumeAndWhatDoesNotFitIsRefusedBeforeThePrompt)
{
    // Three packages of 2 GB (the third of `third`). Each install writes its package's size on
    // every volume it installs to, and root's copy of the largest package once more where root
    // copies it (here always "Macintosh HD").
    struct Case
    {
        const char* what;
        bool oneVolume;
        int64_t appsFree, systemFree, third, underWay;
        juce::StringArray installed;
        std::map<juce::String, juce::String> refused;
    };

    const Case cases[] = {
        { "one volume: the third does not fit beside the first two", true, 0, 7 * gigabyte, 2 * gigabyte, 0, { "alpha", "beta" }, { { "gamma", together ("Macintosh HD", "Gamma", 8 * gigabyte, 7 * gigabyte) } } },
        { "one volume with 3 GB: not even one fits with root's copy", true, 0, 3 * gigabyte, 2 * gigabyte, 0, {}, { { "alpha", alone (4 * gigabyte, 3 * gigabyte) }, { "beta", alone (4 * gigabyte, 3 * gigabyte) }, { "gamma", alone (4 * gigabyte, 3 * gigabyte) } } },
        { "applications elsewhere: a smaller third still fits after a refusal", false, 3 * gigabyte, int64_t (1) << 40, gigabyte / 2, 0, { "alpha", "gamma" }, { { "beta", together ("Apps", "Beta", 4 * gigabyte, 3 * gigabyte) } } },
        { "a broken download waiting to go on keeps its room", true, 0, 7 * gigabyte, 2 * gigabyte, 3 * gigabyte, { "alpha" }, { { "beta", together ("Macintosh HD", "Beta", 9 * gigabyte, 7 * gigabyte) }, { "gamma", together ("Macintosh HD", "Gamma", 9 * gigabyte, 7 * gigabyte) } } },
        { "a volume that cannot tell refuses nothing", true, 0, -1, 2 * gigabyte, 0, { "alpha", "beta", "gamma" }, {} },
    };

    for (const auto& c : cases)
    {
        PipelineFixture f;

        for (const auto* code : { "alpha", "beta", "gamma", "delta" })
            f.addProduct (code, juce::String (code).substring (0, 1).toUpperCase() + juce::String (code).substring (1));

        f.addReadyTask ("alpha").size = 2 * gigabyte;
        f.addReadyTask ("beta").size = 2 * gigabyte;
        f.addReadyTask ("gamma").size = c.third;

        if (c.underWay > 0)
        {
            // Half of a 6 GB download is still to come once the connection lets it go on.
            auto& coming = f.hub.tasks["delta"];
            coming = f.verifiedTask ("delta");
            coming.state = Task::failed;
            coming.cause = hub::Cause::connection;
            coming.retryAt = f.clockMs + 60000.0;
            coming.size = 2 * c.underWay;
            coming.received = c.underWay;
        }

        volumesWith (f.hub, c.appsFree, c.systemFree, c.oneVolume);
        f.settle();
        ASSERT_TRUE (f.waitForJob()) << c.what;

        juce::StringArray installed;

        for (const auto& job : f.recordedJobs())
            for (const auto& item : job)
                installed.add (item.product);

        EXPECT_EQ (installed.joinIntoString (" "), c.installed.joinIntoString (" ")) << c.what;
        EXPECT_LE (f.recordedJobs().size(), 1u) << c.what << ": more than one prompt";

        for (const auto& [code, message] : c.refused)
        {
            EXPECT_EQ (f.hub.tasks[code].state, Task::failed) << c.what << ": " << code;
            EXPECT_EQ (f.hub.tasks[code].message, message) << c.what << ": " << code;
            // Left to try again: the checked installer stays.
            EXPECT_TRUE (f.hub.tasks[code].file.existsAsFile()) << c.what << ": " << code;
        }
    }
}

TEST (FreeSpace, ADownloadMakesRoomForTheDownloadsAlreadyOnTheirWay)
{
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addProduct ("beta", "Beta");

    // Alpha has 1.5 GB of its 2 GB still to come, on the same volume.
    auto& alpha = f.hub.tasks["alpha"];
    alpha = f.verifiedTask ("alpha");
    alpha.state = Task::downloading;
    alpha.size = 2 * gigabyte;
    alpha.received = gigabyte / 2;

    auto beta = f.verifiedTask ("beta");
    beta.file.deleteFile();
    beta.size = 2 * gigabyte;
    beta.state = Task::downloading;
    f.hub.tasks["beta"] = beta;
    volumesWith (f.hub, 3 * gigabyte);

    f.hub.startTransfer ("beta");
    EXPECT_EQ (f.hub.tasks["beta"].state, Task::failed);
    EXPECT_EQ (f.hub.tasks["beta"].message, expected (2 * gigabyte + hub::Hub::downloadMarginBytes + 3 * gigabyte / 2, 3 * gigabyte));
    EXPECT_TRUE (f.hub.downloads.empty());
}

TEST (FreeSpace, OneVolumeReachedThroughSeveralFoldersIsSummedOnce)
{
    // On the Mac the applications, the plug-ins, the shared folder and root's temporary folder
    // each look like the top of a volume, and all four are the one data volume.
    PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addReadyTask ("alpha").size = 2 * gigabyte;
    f.hub.volumeOf = [] (const juce::File& folder)
    {
        const auto top = "/" + folder.getFullPathName().fromFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("/", false, false);
        return hub::platform::Volume { "Macintosh HD", 3 * gigabyte, top, uint64_t (16777232) };
    };

    EXPECT_EQ (f.hub.installsThatDoNotFit ({ "alpha" }), (std::map<juce::String, juce::String> { { "alpha", alone (4 * gigabyte, 3 * gigabyte) } }));
}
