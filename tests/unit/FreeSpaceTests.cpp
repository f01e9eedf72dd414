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
    { return hub::platform::Volume { "Samples", freeBytes }; };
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
    { return hub::platform::Volume { "Samples", folder == hub::platform::programsFolder() ? int64_t (1 << 20) : int64_t (1) << 40 }; };

    f.settle();
    ASSERT_TRUE (f.waitForJob());
    ASSERT_EQ (f.recordedJobs().size(), 1u);
    EXPECT_EQ (f.recordedJobs()[0][0].product, "alpha");
    EXPECT_EQ (f.hub.tasks["beta"].state, Task::failed);
    EXPECT_EQ (f.hub.tasks["beta"].message, expected (1 << 30, 1 << 20));
}
