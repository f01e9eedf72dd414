#pragma once

#include "hub/Records.h"

namespace hub
{
/** What a product is on this computer and what it is doing, worked out in one place
    (productState) from the product, its task, its receipt and its release. Views read it
    and never derive a product's status from the records themselves; two states are equal
    exactly when nothing a view shows of them differs.

    A new state is a value of Standing, Activity or Wait here, the branch that finds it in
    productState, and its words and buttons in ui/CardActions (the compiler points at each
    switch that does not know it yet). A new fact is a member here, set in productState and
    named in the comparison in ProductState.cpp.
*/
struct ProductState
{
    /** What the product is, whatever its task does; the first that holds wins. */
    enum class Standing
    {
        comingSoon = 0,      // announced; nothing to install yet
        updateAvailable = 1, // installed, and the offered release should replace it
        installed = 2,       // installed, nothing newer offered
        notInstalled = 3,    // a release for this system is offered
        unavailable = 4      // no release for this system
    };

    /** What the product's task is doing; none without a task. */
    enum class Activity
    {
        none = 0,
        preparing = 1,    // asking the server for the download
        downloading = 2,  // received of size bytes so far
        checking = 3,     // the download's size, digest and signature
        waiting = 4,      // for the job; wait says why
        installing = 5,
        uninstalling = 6,
        failed = 7,       // message says why
        retrying = 8      // a download the connection broke, tried again by itself soon
    };

    /** Why a waiting task waits. */
    enum class Wait
    {
        none = 0,
        otherDownloads = 1, // a checked install, for the downloads its job takes along
        uninstallTurn = 2,  // an uninstall, for its job
        settling = 3,       // a checked install, for the user to stop asking for more
        jobTurn = 4         // for the job under way to end: it goes into the next one
    };

    Standing standing = Standing::unavailable;
    /** A receipt is on this computer (also while the product is coming soon). */
    bool installed = false;
    /** The offered release should replace what is installed (Product::updateAvailable). */
    bool updateAvailable = false;
    /** Installed and up to date as an app whose receipt names an application that is there. */
    bool launchable = false;
    /** Not public yet: only staff see it. */
    bool staffOnly = false;
    juce::String installedVersion;
    juce::String offeredVersion;
    int64_t offeredSize = 0;

    Activity activity = Activity::none;
    Wait wait = Wait::none;
    /** The task removes the product (also once it has failed). */
    bool uninstall = false;
    /** Bytes of the installer received so far and expected in all. */
    int64_t received = 0;
    int64_t size = 0;
    /** The download's smoothed speed in bytes per second and the whole seconds it still
        needs, once they have settled; 0 and -1 until then. */
    double bytesPerSecond = 0.0;
    int64_t secondsLeft = -1;
    /** The download has brought nothing for a few seconds: no speed and no time left. */
    bool stalled = false;
    /** Why the task failed. */
    juce::String message;
    /** The server cannot be reached: nothing that needs it can start now. */
    bool offline = false;

    /** The product has a task, under way or failed. */
    bool hasTask() const noexcept { return activity != Activity::none; }

    /** A task is under way: nothing else can start for the product until it ends. */
    bool isBusy() const noexcept { return hasTask() && activity != Activity::failed; }

    /** An update the user can start now: none is under way (a failed one can be tried
        again). What "Update all" takes, and what the Updates page and its badge count. */
    bool canStartUpdate() const noexcept { return updateAvailable && ! isBusy(); }

    /** An update waits and nothing is being done about it yet (the card's "Update" pill). */
    bool offersUpdate() const noexcept { return updateAvailable && ! hasTask(); }

    /** The share of the installer received, 0 to 1; 0 while its size is unknown. */
    double downloadFraction() const noexcept;

    bool operator== (const ProductState& other) const;
    bool operator!= (const ProductState& other) const { return ! operator== (other); }
};

/** The one derivation of a product's state; task is the Hub's task for it, or null.
    installWait is why a checked install waits, as the Hub's queue tells (otherDownloads,
    settling or jobTurn); an uninstall always waits for its turn. online is whether the server
    can be reached. */
ProductState productState (const Product& product, const Task* task, ProductState::Wait installWait = ProductState::Wait::otherDownloads, bool online = true);
} // namespace hub
