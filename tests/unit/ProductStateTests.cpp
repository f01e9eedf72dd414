/*
 * Pins down how a product's catalog entry, its receipt and its task become one hub::ProductState.
 * The first two tests are tables: one varies the product without a task, the other varies the task
 * over a fixed product with an update pending. The rest check the download fraction, when two
 * states are equal, and how the Hub finds product and task by code. Products for the tables come
 * from productFor, and those tests use a temporary home because whether an app can be launched
 * depends on the disk.
 */
#include "hub/Hub.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
using State = hub::ProductState;
using Standing = State::Standing;
using Activity = State::Activity;
using Wait = State::Wait;

/** A product as the catalog and the receipts leave it. */
struct Given
{
    // The defaults describe a plug-in on offer at 1.2.0 and not installed, so a case names just
    // what differs. Designated initializers must follow the order of these members.
    hub::Product::Status status = hub::Product::Status::available;
    const char* installed = nullptr; // receipt version
    const char* offered = "1.2.0";   // release version, nullptr for none
    bool app = false;
    bool appFileThere = false;
};

// A null version means that the release or the receipt is absent altogether, not that it is there
// with an empty version.
hub::Product productFor (const Given& s, const juce::File& folder)
{
    hub::Product p;
    p.code = "alpha";
    p.status = s.status;
    p.type = s.app ? "app" : "plugin";
    if (s.offered != nullptr)
    {
        p.release = hub::Release();
        p.release->version = s.offered;
        p.release->size = 5000;
    }
    if (s.installed != nullptr)
    {
        hub::Receipt r;
        r.product = "alpha";
        r.version = s.installed;
        const auto app = folder.getChildFile ("Alpha.app");
        if (s.appFileThere)
            app.createDirectory();
        // The path is recorded whether or not the folder was made above, so a receipt alone cannot
        // show that the application is still there.
        r.components.set ("app", app.getFullPathName());
        p.receipt = r;
    }
    return p;
}

TEST (ProductState, WhatAProductIs)
{
    using Status = hub::Product::Status;
    // Shows which rule wins. Coming soon beats installed, though the update from 1.0.0 to 1.2.0 is
    // still reported. An installed product without a release stays installed, while one neither
    // installed nor offered is unavailable. An app with an update pending is not launchable even
    // though its file exists.
    struct Case
    {
        const char* name;
        Given setup;
        Standing standing;
        bool installed, update, launchable, staffOnly;
    } cases[] = {
        { "coming soon", { .status = Status::comingSoon, .offered = nullptr }, Standing::comingSoon, false, false, false, false },
        { "coming soon wins over installed", { .status = Status::comingSoon, .installed = "1.0.0" }, Standing::comingSoon, true, true, false, false },
        { "update", { .installed = "1.0.0" }, Standing::updateAvailable, true, true, false, false },
        { "installed plug-in", { .installed = "1.2.0" }, Standing::installed, true, false, false, false },
        { "installed app, application there", { .installed = "1.2.0", .app = true, .appFileThere = true }, Standing::installed, true, false, true, false },
        { "installed app, application gone", { .installed = "1.2.0", .app = true }, Standing::installed, true, false, false, false },
        { "an app with an update opens nothing", { .installed = "1.0.0", .app = true, .appFileThere = true }, Standing::updateAvailable, true, true, false, false },
        { "installed, nothing offered", { .installed = "1.2.0", .offered = nullptr }, Standing::installed, true, false, false, false },
        { "not installed", {}, Standing::notInstalled, false, false, false, false },
        { "staff only", { .status = Status::hidden }, Standing::notInstalled, false, false, false, true },
        { "nothing for this system", { .offered = nullptr }, Standing::unavailable, false, false, false, false },
    };

    vandrell::test::TempHome home;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case has its own folder, so an Alpha.app made for one is not found by another.
        const auto folder = home.path().getChildFile (c.name);
        folder.createDirectory();
        const auto s = hub::productState (productFor (c.setup, folder), nullptr);
        EXPECT_EQ (s.standing, c.standing);
        EXPECT_EQ (s.installed, c.installed);
        EXPECT_EQ (s.updateAvailable, c.update);
        // Without a task the update is offered exactly when there is one; the next test shows a
        // task taking the offer away.
        EXPECT_EQ (s.offersUpdate(), c.update);
        EXPECT_EQ (s.launchable, c.launchable);
        EXPECT_EQ (s.staffOnly, c.staffOnly);
        EXPECT_EQ (s.installedVersion, c.setup.installed != nullptr ? c.setup.installed : "");
        EXPECT_EQ (s.offeredVersion, c.setup.offered != nullptr ? c.setup.offered : "");
        EXPECT_EQ (s.offeredSize, c.setup.offered != nullptr ? 5000 : 0);
        EXPECT_EQ (s.activity, Activity::none);
        EXPECT_FALSE (s.hasTask());
        EXPECT_FALSE (s.isBusy());
    }
}

// A ready task waits, and the uninstall flag decides for what: its turn to uninstall, or the other
// downloads. A failed task still counts as a task but no longer as busy.
TEST (ProductState, WhatItsTaskIsDoing)
{
    struct Case
    {
        hub::Task::State state;
        bool uninstall;
        Activity activity;
        Wait wait;
        bool busy;
    } cases[] = {
        { hub::Task::queued, false, Activity::preparing, Wait::none, true },
        { hub::Task::downloading, false, Activity::downloading, Wait::none, true },
        { hub::Task::verifying, false, Activity::checking, Wait::none, true },
        { hub::Task::ready, false, Activity::waiting, Wait::otherDownloads, true },
        { hub::Task::ready, true, Activity::waiting, Wait::uninstallTurn, true },
        { hub::Task::installing, false, Activity::installing, Wait::none, true },
        { hub::Task::uninstalling, true, Activity::uninstalling, Wait::none, true },
        { hub::Task::failed, false, Activity::failed, Wait::none, false },
        { hub::Task::failed, true, Activity::failed, Wait::none, false },
    };

    vandrell::test::TempHome home;
    // Installed 1.0.0 against the offered 1.2.0 keeps an update pending in each case, so a missing
    // offer below can only come from the task.
    const auto product = productFor ({ .installed = "1.0.0" }, home.path());
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.state);
        hub::Task task;
        task.state = c.state;
        task.uninstall = c.uninstall;
        task.received = 30;
        task.size = 120;
        // Set for each state, so the last check proves that the message is held back until the
        // task has failed.
        task.message = "The download broke off.";

        const auto s = hub::productState (product, &task);
        EXPECT_EQ (s.activity, c.activity);
        EXPECT_EQ (s.wait, c.wait);
        EXPECT_EQ (s.uninstall, c.uninstall);
        EXPECT_EQ (s.isBusy(), c.busy);
        EXPECT_TRUE (s.hasTask());
        // The update is being dealt with (or failed being dealt with): no pill for it.
        EXPECT_TRUE (s.updateAvailable);
        EXPECT_FALSE (s.offersUpdate());
        EXPECT_EQ (s.received, 30);
        EXPECT_EQ (s.size, 120);
        EXPECT_EQ (s.message, c.state == hub::Task::failed ? "The download broke off." : "");
    }
}

TEST (ProductState, DownloadFractionStaysWithinWhole)
{
    // A size of 0 gives 0 instead of a division by zero, 30 / 120 gives 0.25, 900 / 300 = 3 is cut
    // to 1, and -5 / 10 is raised to 0. The first entry names the tuple because the element type
    // is deduced from it; the bare braces then follow.
    for (const auto& [received, size, fraction] : { std::tuple { 0, 0, 0.0 }, { 50, 0, 0.0 }, { 30, 120, 0.25 }, { 900, 300, 1.0 }, { -5, 10, 0.0 } })
    {
        State s;
        s.received = received;
        s.size = size;
        EXPECT_DOUBLE_EQ (s.downloadFraction(), fraction) << received << " of " << size;
    }
}

TEST (ProductState, EqualExactlyWhenNothingShownDiffers)
{
    vandrell::test::TempHome home;
    const auto product = productFor ({ .installed = "1.0.0" }, home.path());
    hub::Task task;
    task.state = hub::Task::downloading;
    task.received = 10;
    task.size = 100;

    // The reference state. Each step below changes one thing against it, so a difference has a
    // single cause.
    const auto before = hub::productState (product, &task);
    EXPECT_EQ (hub::productState (product, &task), before);

    // A single byte more is enough to make the state differ.
    task.received = 11;
    EXPECT_NE (hub::productState (product, &task), before);

    // A task's message shows only once it has failed.
    task.received = 10;
    task.message = "an old text";
    EXPECT_EQ (hub::productState (product, &task), before);

    // A copy, so that the product itself still matches the reference in the last comparison.
    auto newer = product;
    newer.release->version = "1.3.0";
    EXPECT_NE (hub::productState (newer, &task), before);
    EXPECT_NE (hub::productState (product, nullptr), before);
}

TEST (ProductState, TheHubReadsTheTaskOfTheProduct)
{
    hub::Hub hub;
    hub::Product p;
    p.code = "alpha";
    p.release = hub::Release();
    hub.products.add (p);
    // Tasks are keyed by product code, and indexing creates the entry. The manager gets a task
    // although it is not among the products.
    hub.tasks["alpha"].state = hub::Task::verifying;
    hub.tasks["manager"].state = hub::Task::downloading;

    EXPECT_EQ (hub.stateOf (hub.products[0]).activity, Activity::checking);
    // Looking up by code gives the same state as passing the product itself.
    EXPECT_EQ (hub.stateOf ("alpha").standing, Standing::notInstalled);
    EXPECT_EQ (hub.stateOf ("alpha").activity, Activity::checking);

    // A code the catalog lacks (the manager's own) still has its task.
    const auto own = hub.stateOf ("manager");
    EXPECT_EQ (own.standing, Standing::unavailable);
    EXPECT_EQ (own.activity, Activity::downloading);
    // A code with neither a product nor a task yields a state without activity.
    EXPECT_EQ (hub.stateOf ("nothing").activity, Activity::none);
}
} // namespace
