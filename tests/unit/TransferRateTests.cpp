#include "hub/Format.h"
#include "hub/Hub.h"
#include "hub/ProductState.h"
#include "hub/TransferRate.h"
#include "tests/support/PipelineFixture.h"

#include <gtest/gtest.h>

namespace
{
constexpr int64_t mebibyte = 1048576;

/** Feeds reports every 120 ms at bytesPerSecond from `from` to `to` (milliseconds). */
int64_t feed (hub::TransferRate& rate, int64_t bytes, double from, double to, double bytesPerSecond)
{
    for (auto t = from; t <= to + 1e-6; t += 120.0)
    {
        rate.add (t, bytes);
        bytes += (int64_t) (bytesPerSecond * 0.12);
    }
    return bytes;
}
} // namespace

TEST (TransferRate, ShowsASteadySpeedOnlyOnceItHasSettled)
{
    hub::TransferRate rate;
    EXPECT_FALSE (rate.isStable());
    EXPECT_EQ (rate.secondsLeft (100), -1);

    auto bytes = feed (rate, 0, 0.0, 2880.0, 10.0 * mebibyte);
    EXPECT_FALSE (rate.isStable()); // under three seconds of measuring
    EXPECT_EQ (rate.secondsLeft (100 * mebibyte), -1);

    bytes = feed (rate, bytes, 3000.0, 6000.0, 10.0 * mebibyte);
    ASSERT_TRUE (rate.isStable());
    EXPECT_NEAR (rate.bytesPerSecond(), 10.0 * mebibyte, 0.01 * mebibyte);
    EXPECT_EQ (rate.secondsLeft (95 * mebibyte), 10); // 9.5 s, rounded up
    EXPECT_EQ (rate.secondsLeft (0), 0);
}

TEST (TransferRate, FollowsAChangeOverSecondsNotAtOnce)
{
    hub::TransferRate rate;
    auto bytes = feed (rate, 0, 0.0, 6000.0, 10.0 * mebibyte);

    // The line doubles its speed: one report later the figure has hardly moved, three
    // seconds later it is most of the way there, ten seconds later it is there.
    bytes = feed (rate, bytes, 6120.0, 6120.0, 20.0 * mebibyte);
    EXPECT_LT (rate.bytesPerSecond(), 11.0 * mebibyte);
    bytes = feed (rate, bytes, 6240.0, 9120.0, 20.0 * mebibyte);
    EXPECT_GT (rate.bytesPerSecond(), 15.0 * mebibyte);
    EXPECT_LT (rate.bytesPerSecond(), 19.0 * mebibyte);
    feed (rate, bytes, 9240.0, 16000.0, 20.0 * mebibyte);
    EXPECT_NEAR (rate.bytesPerSecond(), 20.0 * mebibyte, 0.5 * mebibyte);
}

TEST (TransferRate, ATransferThatStartsAgainIsMeasuredAfresh)
{
    hub::TransferRate rate;
    feed (rate, 0, 0.0, 6000.0, 10.0 * mebibyte);
    ASSERT_TRUE (rate.isStable());

    rate.add (6120.0, 1000); // fewer bytes than before: a new transfer
    EXPECT_FALSE (rate.isStable());
    EXPECT_EQ (rate.bytesPerSecond(), 0.0);

    rate.add (6120.0, 2000); // no time passed: nothing to measure
    EXPECT_EQ (rate.bytesPerSecond(), 0.0);
}

TEST (TransferRate, TheHubMeasuresEachDownloadOnItsClockAndTheStateCarriesIt)
{
    vandrell::test::PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    f.addProduct ("beta", "Beta");

    for (const auto* code : { "alpha", "beta" })
    {
        auto& task = f.hub.tasks[code];
        task.product = code;
        task.state = hub::Task::downloading;
        task.size = 1600 * mebibyte;
    }

    // Alpha runs at 40 MiB/s for four seconds; beta reports only once.
    f.hub.downloadProgress ("beta", 5 * mebibyte, 1600 * mebibyte);
    for (int i = 0; i <= 40; ++i)
    {
        f.hub.downloadProgress ("alpha", (int64_t) i * 4 * mebibyte, 1600 * mebibyte);
        f.clockMs += 100.0;
    }

    const auto alpha = f.hub.stateOf ("alpha");
    EXPECT_NEAR (alpha.bytesPerSecond, 40.0 * mebibyte, 0.1 * mebibyte);
    EXPECT_EQ (alpha.secondsLeft, 36); // 1440 MiB to go
    EXPECT_NE (alpha, f.hub.stateOf ("beta"));

    const auto beta = f.hub.stateOf ("beta");
    EXPECT_EQ (beta.secondsLeft, -1);
    EXPECT_EQ (beta.bytesPerSecond, 0.0);

    // Both count towards the downloads at a glance; a ready task no longer does.
    auto summary = f.hub.downloadSummary();
    EXPECT_EQ (summary.count, 2);
    EXPECT_EQ (summary.received, 165 * mebibyte);
    EXPECT_DOUBLE_EQ (summary.fraction(), 165.0 / 3200.0);

    f.hub.tasks["beta"].state = hub::Task::ready;
    summary = f.hub.downloadSummary();
    EXPECT_EQ (summary.count, 1);
    EXPECT_EQ (summary.size, 1600 * mebibyte);
}

TEST (TransferRate, AStalledTransferLosesItsSpeedAndItsTimeLeftUntilBytesComeAgain)
{
    vandrell::test::PipelineFixture f;
    f.addProduct ("alpha", "Alpha");
    auto& task = f.hub.tasks["alpha"];
    task.product = "alpha";
    task.state = hub::Task::downloading;
    task.size = 1600 * mebibyte;

    // 40 MiB/s for four seconds, then the same count once a second: nothing arrives.
    int64_t bytes = 0;
    for (int i = 0; i <= 40; ++i, bytes += 4 * mebibyte, f.clockMs += 100.0)
        f.hub.downloadProgress ("alpha", bytes, task.size);
    bytes -= 4 * mebibyte;
    const auto flowing = f.hub.stateOf ("alpha");
    ASSERT_GE (flowing.secondsLeft, 0);

    f.clockMs += 900.0;
    f.hub.downloadProgress ("alpha", bytes, task.size);
    const auto quiet = f.hub.stateOf ("alpha");
    EXPECT_LT (quiet.bytesPerSecond, 0.8 * flowing.bytesPerSecond) << "a second without bytes lowers the speed";
    EXPECT_FALSE (quiet.stalled);

    for (int second = 0; second < 3; ++second)
    {
        f.clockMs += 1000.0;
        f.hub.downloadProgress ("alpha", bytes, task.size);
    }
    const auto stalled = f.hub.stateOf ("alpha");
    EXPECT_TRUE (stalled.stalled);
    EXPECT_EQ (stalled.secondsLeft, -1);
    EXPECT_EQ (stalled.bytesPerSecond, 0.0);
    EXPECT_NE (stalled, quiet);

    // Bytes again: no longer stalled, and the speed comes back as it settles.
    for (int i = 0; i <= 10; ++i)
    {
        f.clockMs += 100.0;
        f.hub.downloadProgress ("alpha", bytes += 4 * mebibyte, task.size);
    }
    EXPECT_FALSE (f.hub.stateOf ("alpha").stalled);
    EXPECT_GE (f.hub.stateOf ("alpha").secondsLeft, 0);
}
