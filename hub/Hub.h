#pragma once

#include "hub/Api.h"
#include "hub/ProductState.h"
#include "hub/Records.h"
#include "hub/SecureStore.h"
#include "hub/Settings.h"
#include "platform/JobRunner.h"
#include "platform/Receipts.h"
#include "platform/Volumes.h"
#include "platform/host/SystemOpener.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace hub
{
class JobThread;
class PrefetchedReceipts;
class ReceiptScan;

/** The one model object: account, catalog, installed state, tasks and notices.

    Views read the members directly on the message thread and listen to the change
    broadcast; every change goes through one of the operations, each of which ends with one
    change message. A transfer's progress is the exception: it comes several times a second
    for each download and changes only its task's received bytes, so it goes to
    `progressChanges` instead, and views that show no task's progress never hear of it.
    Background work posts its results back to the message thread and applies them only while
    `alive` is still true.
*/
class Hub final : public juce::ChangeBroadcaster,
                  public juce::Timer
{
public:
    /** Whether somebody is signed in. */
    enum class Phase
    {
        signedOut = 0,
        signedIn = 1
    };

    /** A running transfer of one installer; destroying it stops the transfer. */
    struct Download;

    /** The slowest an installer transfer may run: fewer bytes than bytesPerSecond over a whole
        window and it ends as interrupted. A job waits for every download, so an installer
        that trickles in for days would hold every other ready install back. */
    struct TransferFloor
    {
        int64_t bytesPerSecond = 16 * 1024;
        int windowMs = 60000;
    };

    /** Loads the settings and the installed state, resumes a stored session (showing the
        cached library at once) and starts the timer. The session lives in the keychain. */
    Hub();

    /** The same, with the session kept in another store (tests pass fakes). */
    explicit Hub (std::unique_ptr<SessionStore> sessionStore);

    /** The same, taking the cached library from a worker that has been reading it since the
        start began (the application's start); null reads it here. */
    Hub (std::unique_ptr<SessionStore> sessionStore, std::unique_ptr<PrefetchedLibrary> cachedLibrary);

    /** The same, also taking the start's receipt scan from a worker that began it early in the
        start; null scans here. Either way the first state already holds what is installed. */
    Hub (std::unique_ptr<SessionStore> sessionStore,
         std::unique_ptr<PrefetchedLibrary> cachedLibrary,
         std::unique_ptr<PrefetchedReceipts> startReceipts);

    /** Stops the timer and all background work, waiting briefly for the server client. A
        job or the manager's own update still running gets up to quitJobWaitMs to report;
        what a job reports then is recorded, and what root does later shows in the next
        start's receipt scan. */
    ~Hub() override;

    /** How long a quit waits for a running job's report. */
    static constexpr int quitJobWaitMs = 3000;

    //==========================================================================
    // Accessors

    /** The first catalog product with exactly this code. */
    std::optional<Product> product (const juce::String& code) const;

    /** The task for a product code, if there is one. */
    std::optional<Task> task (const juce::String& code) const;

    /** What a catalog product is and is doing, with its task: what the views show of it. */
    ProductState stateOf (const Product& product) const;

    /** The same for a product code; for a code the catalog lacks (the manager's own), only
        the task's part says anything. */
    ProductState stateOf (const juce::String& code) const;

    /** The downloads still on their way (asked for, transferring or being checked), the
        manager's own update included, with their bytes so far and their sizes. */
    DownloadSummary downloadSummary() const;

    /** The updates the user can still start (ProductState::canStartUpdate): not those
        already under way. */
    int updatesToStart() const;

    /** The bytes that "Update all" would download: the release sizes of the updates the
        user can still start. */
    int64_t updatesSize() const;

    /** The newer manager version the catalog offers, or empty. */
    juce::String hubUpdateVersion() const;

    /** The product a link asked the views to show; each request is taken once. */
    juce::String takeFocusRequest();

    //==========================================================================
    // Server messages

    /** The one sentence the user sees for a failed server call, in the interface language;
        empty for a successful call. productName names the product the call was about.
    */
    static juce::String describe (const ApiResult& result, const juce::String& productName);

    //==========================================================================
    // Catalog refresh, installed state and library cache

    /** Fetches catalog and account in the background and applies them; signed in only. While
        a refresh of the same session is on its way, a new one only asks for one more once it
        is back, so ticks, links and jobs never pile requests up in the queue. */
    void refresh();

    /** The catalog request's query: the platform, the language, and the installed versions in
        order of product code, as many as keep the encoded query within maxCatalogQueryBytes.
        Servers and the proxies before them read request lines of about 8 KB and refuse longer
        ones; the versions only tell the server what is installed (the manager decides its
        updates from its own receipts), so those that do not fit are left out rather than
        have every refresh of a large library refused. */
    Api::Query catalogQuery() const;

    /** The most the catalog request's encoded query may take, with room to spare in 8 KB for
        the rest of the request line and the headers. */
    static constexpr int maxCatalogQueryBytes = 6000;

    /** Applies the library cache file, if it holds a saved library. */
    void loadCache();

    /** Writes the library cache for a catalog and account answer (account may be null). */
    static void saveCache (const juce::var& catalog, const juce::var& account);

    /** Replaces the account from an account document; anything but an object is ignored. */
    void applyAccount (const juce::var& json);

    /** Rebuilds the products, the manager's own entry and the links from a catalog document,
        then starts the job of any ready task whose product has come back. */
    void applyCatalog (const juce::var& json);

    /** Reads the receipts on this thread and applies them at once: the start-up's first scan
        (the library's first page and the first refresh want to know what is installed) and
        tests. Whatever a background scan still on its way finds is dropped as older. */
    void rescanInstalled();

    /** The start-up's first scan taken from the worker that read it (waiting for it), or read
        here when it read other folders than this Hub's. */
    void takeStartReceipts (PrefetchedReceipts& early);

    /** Reads the receipts on a worker and applies them on the message thread when they come.
        A scan already on its way may predate what the caller has just changed, so its result
        is dropped and a fresh scan follows it; `then` (may be empty) runs on the message
        thread right after the first result that is applied from now on. */
    void rescanInBackground (std::function<void()> then = {});

    /** True while a background scan is on its way or waits to start. */
    bool isScanningReceipts() const;

    /** Takes a scan's receipts as what is installed (message thread): attaches them to the
        products and finishes the watched uninstalls whose receipt has gone. Answers whether
        anything changed; the caller sends the change message. */
    bool applyReceipts (std::map<juce::String, Receipt> found);

    /** Starts a background rescan every half a minute outside jobs, finishes watched
        uninstalls, paces refreshes and expires notices. */
    void timerCallback() override;

    //==========================================================================
    // Sign-in and session

    /** Asks the server to mail a sign-in code; done (may be empty) gets the answer. */
    void requestCode (const juce::String& email, std::function<void (const ApiResult&)> done);

    /** Exchanges an address and a mailed code for a session; done (may be empty) gets the answer. */
    void signIn (const juce::String& email, const juce::String& code, std::function<void (const ApiResult&)> done);

    /** What the server is told about this computer when signing in. */
    juce::var computerFields() const;

    /** Ends the session at the user's request, at once and whatever the server says. */
    void signOut();

    /** Ends the session because the server no longer accepts it. */
    void sessionEnded();

    /** Resumes the session kept from an earlier run, if there is a usable one. */
    void startFromStoredSession();

    //==========================================================================
    // Notices, links and outside pages

    /** Posts a notice for the toasts and the log; only the newest four are kept. An error
        caused by the connection or the session goes once that is over. */
    void notify (const juce::String& text, bool isError, Cause cause = Cause::other);

    /** Posts a notice of this English text with its arguments, shown in the language of the
        moment (it follows a later switch); the log gets it in the language of the moment. */
    void notify (const juce::String& english, const juce::StringArray& arguments, bool isError, Cause cause = Cause::other);

    /** Removes the notice with this id, if there is one. */
    void dismissNotice (int32_t id);

    /** Handles a "vandrell://" link: remembers the product it names and refreshes. */
    void handleLink (const juce::String& link);

    /** Opens an address of the maker's site in the browser; false for any other address. */
    static bool openSite (const juce::String& url);

    /** Opens the product's web page, if it has one on the maker's site. */
    void openProductPage (const juce::String& code);

    /** Opens the account page from the catalog, or the site's default one. */
    void openAccountPage();

    /** Shows the manager's log file in the system's file manager. */
    void showLog();

    /** Follows the main window being shown or hidden; showing it after a while refreshes. */
    void setWindowVisible (bool visible);

    //==========================================================================
    // Settings and the installed-by-hub record

    /** Saves the settings and applies their language and login item. */
    void saveSettings();

    /** Reads which installer the manager itself last installed per product. */
    void loadHubInstalls();

    /** Writes which installer the manager itself last installed per product. */
    void saveHubInstalls();

    //==========================================================================
    // Installing: tasks and downloads

    /** Starts installing or updating a product: queues its task and asks for the download. */
    void install (const juce::String& code);

    /** Asks the server for the download of the task's product. */
    void beginDownload (const juce::String& code);

    /** Starts the transfer of a downloading task's installer: resumes the partial file of an
        earlier attempt when its record names the same release, else starts from zero. */
    void startTransfer (const juce::String& code);

    /** A transfer's progress (message thread, from the product's Download). */
    void downloadProgress (const juce::String& code, int64_t downloaded, int64_t total);

    /** The end of a transfer, or of the wait when the complete installer was already there. */
    void downloadFinished (const juce::String& code, bool ok);

    /** The result of the size and SHA-256 check; a sound, signed installer becomes ready. */
    void verified (const juce::String& code, bool ok);

    /** True when the task's release signature and values are accepted. */
    bool releaseSignatureOk (const Task& task) const;

    /** Ends a task with a message: stops its download, shows the message as an error.
        errorCode is the failure's code for support, where it has one. A download that
        failed for the connection's sake (a product's or the manager's own update) is tried
        again by itself, with growing pauses while online and at once when the connection
        returns, for a while; only its first failure shows a notice. */
    void fail (const juce::String& code, const juce::String& message, const juce::String& errorCode = {}, Cause cause = Cause::other);

    //==========================================================================
    // The connection

    /** Takes what the last server call showed about the connection. Going offline starts
        checking the server with growing pauses; coming back clears the errors the
        connection caused and retries the downloads it broke. */
    void setOnline (bool reachable);

    /** What a failed server call came from: the connection, the session, or anything else. */
    static Cause causeOf (const ApiResult& result);

    //==========================================================================
    // Free space

    /** Room kept free beyond the installer when it downloads. */
    static constexpr int64_t downloadMarginBytes = 64 * 1024 * 1024;

    /** The message for a folder whose volume has less than `needed` bytes free, or empty text
        when there is room (or the volume cannot tell). */
    juce::String lackOfSpace (const juce::File& folder, int64_t needed) const;

    /** The bytes that the downloads other than `except` still have to write on the volume of
        `folder`: the rest of each running transfer and of each one waiting to go on. */
    int64_t downloadsToComeOn (const juce::File& folder, const juce::String& except) const;

    /** Which of a batch's installs (ready tasks, in the job's order) do not fit, each with its
        message. Summed per volume: each package's size on every volume it installs to (the
        applications, the plug-ins, the data folder), the largest package once more where
        root copies it before installing, and what downloads still on their way will write.
        The installs that fit are taken in order; the rest are refused. */
    std::map<juce::String, juce::String> installsThatDoNotFit (const juce::StringArray& codes) const;

    /** The first pause before a broken download is tried again, its longest pause, and how
        long a download that keeps failing is retried before it is left failed. */
    static constexpr double firstRetryPauseMs = 3000.0;
    static constexpr double longestRetryPauseMs = 60000.0;
    static constexpr double retryLimitMs = 10.0 * 60000.0;
    /** What an attempt must fetch to count as progress: the pauses and the bound start again
        after it, so a long download on a connection that keeps breaking goes on by itself. */
    static constexpr int64_t retryProgressBytes = 1 << 20;

    /** The first and the longest pause between checks of the server while offline. */
    static constexpr double firstProbePauseMs = 1000.0;
    static constexpr double longestProbePauseMs = 8000.0;

    /** Stops and forgets a task that is not part of a running job. */
    void cancel (const juce::String& code);

    /** Installs every product that has an update. */
    void installUpdates();

    /** The number of products whose task has failed. */
    int failedCount() const;

    /** Tries every failed task again, installs and uninstalls alike, as one batch: nothing
        starts a job until all of them are under way again. */
    void retryFailed();

    //==========================================================================
    // Install and uninstall jobs

    /** How long a job waits after the last install, update or uninstall the user asked for:
        what they ask for within a few seconds of each other is installed behind one prompt,
        however quickly each small download is done. */
    static constexpr double batchSettleMs = 3000.0;

    /** Runs every ready task in one privileged job, once no download is still on its way and
        the settle time since the user's last request has passed. */
    void maybeRunJob();

    /** True while ready tasks wait only for the settle time since the user's last request. */
    bool isBatchSettling() const;

    /** The job reached an item (message thread, from the job thread). */
    void jobProgress (const juce::StringArray& owners, int index);

    /** The job's result: one code per item, item i belonging to owners[i]. */
    void jobFinished (const juce::StringArray& owners, const juce::Array<int32_t>& codes, bool started, const juce::String& error);

    /** Starts removing an installed product. */
    void uninstall (const juce::String& code);

    /** Opens an installed product's application. */
    void launch (const juce::String& code);

    //==========================================================================
    // The manager's own update

    /** Starts updating the manager to the version the catalog offers: downloads and checks its
        installer like a product's, then installs it in a job of its own. Does nothing without
        an offered version, or while an earlier update is still under way. */
    void updateHub();

    /** Installs the manager's verified installer behind the administrator prompt, outside the
        product job queue; once it is in place the new manager starts and this one quits. */
    void startHubUpdate (const juce::String& code);

    /** Where the manager's own installer puts the application. */
    static juce::File installedHubApplication();

    //==========================================================================
    // State, read by the views on the message thread

    juce::String accountLink;
    juce::String supportLink;
    juce::String downloadsLink;
    Api api;
    Settings settings;
    Phase phase = Phase::signedOut;
    Account account;
    juce::Array<Product> products;
    std::map<juce::String, Receipt> receipts;
    std::map<juce::String, Task> tasks;
    std::map<juce::String, std::unique_ptr<Download>> downloads;
    TransferFloor transferFloor;
    std::map<juce::String, juce::String> hubInstalls;
    std::map<juce::String, double> uninstallWatch;
    juce::Array<Notice> notices;
    /** Broadcasts when a downloading task's received bytes (or its size) change, and nothing else. */
    juce::ChangeBroadcaster progressChanges;
    juce::String focusRequest;
    juce::String availableHubVersion;
    juce::String hubProductCode;
    juce::String machineId;
    bool online = true;
    bool catalogLoaded = false;
    bool windowVisible = false;
    bool jobRunning = false;
    /** While above zero, no job starts: an operation that starts several tasks at once holds
        the jobs until the last of them is under way. */
    int32_t jobHolds = 0;
    int32_t busyCount = 0;
    int32_t nextNoticeId = 1;
    int64_t lastSync = 0;
    int64_t lastScan = 0;
    bool refreshing = false;
    bool refreshAgain = false;
    juce::String refreshingSession;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    /** Raised by everything that makes a scan already on its way out of date: a scan on the
        message thread, a job starting or ending. A result is applied only under the
        generation it was started in. */
    uint64_t receiptGeneration = 0;

    //==========================================================================
    // Side effects on the system; tests put fakes in their place

    /** Runs a privileged job; called on the job's own thread with copies only. */
    std::function<platform::JobResult (const juce::Array<platform::JobItem>&, const platform::JobProgress&)> jobRunner = platform::runJob;

    /** Reads the receipt folders, with launchable paths limited to the program folders (see
        receipts::scan). Called on a scan's own thread with copies only, or on the message
        thread by rescanInstalled. */
    std::function<receipts::ReceiptMap (const juce::Array<juce::File>& receiptFolders,
                                        const juce::Array<juce::File>& allowedRoots,
                                        const receipts::StopCheck& shouldStop)>
        receiptReader = [] (const auto& folders, const auto& roots, const auto& shouldStop)
    { return receipts::scan (folders, roots, shouldStop); };

    /** The millisecond clock of the batch settle time and of the retries of broken downloads. */
    std::function<double()> clock = []
    { return juce::Time::getMillisecondCounterHiRes(); };

    /** Tells the volume of a folder and its free space. */
    std::function<platform::Volume (const juce::File&)> volumeOf = platform::volumeOf;

    /** Opens an application; answers false when it could not be started. */
    std::function<bool (const juce::File&)> applicationLauncher = platform::host::openApplication;

    /** Shows a file in the system's file manager; answers false when it could not. */
    std::function<bool (const juce::File&)> fileRevealer = platform::host::revealInFileManager;

    /** Opens the updated manager once this process has ended, so the new one never finds this
        one still holding the single-instance rule; answers false when that cannot be arranged. */
    std::function<bool (const juce::File&)> hubRelauncher = platform::host::openApplicationAfterExit;

    /** Asks the running application to quit, as the user's Quit does. */
    std::function<void()> quitRequest = []
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    };

private:
    /** Wakes the Hub for what waits on the connection; it runs only while something does. */
    struct ConnectionTimer final : juce::Timer
    {
        explicit ConnectionTimer (std::function<void()> callback)
            : tick (std::move (callback)) {}
        void timerCallback() override { tick(); }
        std::function<void()> tick;
    };

    /** Checks the server while offline and starts the retries that are due. */
    void connectionTick();

    /** Sets the connection timer for the next check or retry, or stops it when none waits. */
    void planConnectionTimer();

    /** Signed out and offline: asks the server for anything, to learn whether it answers. */
    void probeServer();

    /** The connection came back: its errors go and the downloads it broke start again. */
    void connectionReturned();

    /** A user signed in again: the errors of the old session and of the connection go. */
    void clearStaleErrors();

    double nextProbeAt = 0.0;
    int32_t probes = 0;
    bool probing = false; // a signed-out check is on its way
    ConnectionTimer connectionTimer { [this]
                                      { connectionTick(); } };

    /** Starts a worker scan under the current generation (the timer, rescanInBackground). */
    void startReceiptScan();

    /** A worker scan's result, on the message thread. */
    void receiptsScanned (uint64_t generation, std::map<juce::String, Receipt> found);

    /** Runs what waited for fresh receipts. */
    void runAfterScan();

    /** Ends the watched uninstalls whose receipt is gone or that waited too long. */
    void finishWatchedUninstalls();

    /** The short tick while an uninstall is watched, the half-minute one otherwise. */
    void paceTimer();

    /** The outcome of the manager's own update job (message thread). */
    void hubUpdateFinished (const juce::String& code, double startedAt, const platform::JobResult& result);

    /** Deletes the partial file and record of the product's task, unless another task holds them. */
    void forgetPartial (const juce::String& code);

    /** Checks the server's download answer for a task as it was when it was asked. */
    void downloadAnswered (const juce::String& code, const Task& asked, const ApiResult& result);

    /** True while a product's download is asked for, transferring or being checked. */
    bool downloadsPending() const;

    /** Remembers that the user asked for an install, update or uninstall just now. */
    void noteRequest();

    /** A timer that fires once; it runs only while ready tasks wait for the settle time. */
    struct OneShot final : public juce::Timer
    {
        std::function<void()> fire;

        void timerCallback() override
        {
            stopTimer();
            fire();
        }
    };

    std::unique_ptr<SessionStore> sessionStore;
    std::unique_ptr<PrefetchedLibrary> cachedLibrary; // until the start has taken it

    std::optional<double> lastRequestAt;
    OneShot settleTimer;

    /** Records an installed product's digest, and removes its installer unless it is kept. */
    void recordInstalled (const juce::String& code, const Task& task);

    /** At quit: waits for a running job and the manager's update up to quitJobWaitMs in
        all, and records what the job reported in that time. */
    void finishJobsAtQuit();

    std::unique_ptr<JobThread> job;
    juce::StringArray jobOwners;
    std::unique_ptr<JobThread> hubUpdateJob;

    std::unique_ptr<ReceiptScan> receiptScan;
    bool receiptScanRunning = false;
    bool receiptScanAgain = false;
    std::vector<std::function<void()>> afterScan;

    JUCE_DECLARE_NON_COPYABLE (Hub)
};
} // namespace hub
