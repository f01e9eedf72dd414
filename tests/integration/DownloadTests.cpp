// Downloads against the reference server through nginx: every check of the answer, the
// transfer with its faults, cancelling, and the complete installer that is not fetched again.
#include "hub/Download.h"
#include "hub/PartialDownload.h"
#include "platform/Digest.h"
#include "tests/support/ReleaseSigner.h"
#include "tests/support/ServerHub.h"

#include <gtest/gtest.h>

using hub::Task;
using vandrell::test::pumpUntil;
using vandrell::test::ReferenceServer;
using vandrell::test::fakeRunner;
using vandrell::test::ServerFaults;
using vandrell::test::ServerHub;

namespace
{
ReferenceServer& server()
{
    return ReferenceServer::get();
}

} // namespace

TEST (Download, EveryFailureEndsWithItsMessage)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);

    const juce::String unsafe = "The download address is not safe. Please try again later.";
    const juce::String unsigned_ = "The download has no valid Vandrell Audio signature, so it was not installed.";
    const juce::String cannotStart = "The download could not start. Check the internet connection.";
    const juce::String interrupted = "The download was interrupted. Check the internet connection and try again.";
    const juce::String damaged = "The downloaded file is damaged (its checksum does not match). Please try again.";

    const struct
    {
        const char* resource;
        const char* fault;
        juce::String message;
    } rows[] = {
        { "download", "error:rate_limited", "Too many attempts. Please wait a few minutes and try again." },
        { "download", "server-error", "The server answered with an error (Internal server error). Please try again later." },
        { "download", "unavailable", "The server answered with an error (HTTP 503). Please try again later." },
        { "download", "redirect", "HTTP 302" },
        { "download", "zero-size", unsafe },
        { "download", "http-url", unsafe },
        { "download", "userinfo-url", unsafe },
        { "download", "no-host-url", unsafe },
        { "download", "bad-file-name", unsafe },
        { "download", "exe-file-name", unsafe },
        { "download", "bad-version", unsafe },
        { "download", "other-product", unsafe },
        { "download", "other-platform", unsafe },
        { "download", "bad-signature", unsigned_ },
        { "download", "padded-signature", unsigned_ },
        { "download", "no-signature", unsigned_ },
        { "download", "unknown-key", unsigned_ },
        { "download", "unknown-host-url", cannotStart },
        { "download", "wrong-host-certificate", cannotStart },
        { "download", "untrusted-certificate", cannotStart },
        { "files", "cut-off", interrupted },
        { "files", "html-404", interrupted },
        { "files", "server-error", interrupted },
        { "download", "wrong-digest", damaged },
        { "download", "wrong-size", damaged },
        { "files", "longer", damaged },
    };

    for (const auto& row : rows)
    {
        server().clearFaults();
        server().setFault (row.resource, row.fault);
        s.hub.notices.clear();

        s.hub.install ("aurora");
        ASSERT_TRUE (s.waitFor ("aurora", Task::failed)) << row.fault;
        EXPECT_EQ (s.messageOf ("aurora"), row.message) << row.fault;
        EXPECT_EQ (s.hub.notices.getLast().text, row.message) << row.fault;
        EXPECT_TRUE (s.hub.notices.getLast().isError);
        EXPECT_TRUE (s.hub.downloads.empty()) << row.fault;

        // Nothing half-done is left behind: no damaged installer, and a partial file only
        // where the transfer broke after some bytes, with the record that lets it resume.
        const auto folder = s.hub.settings.installersFolder();
        const auto broken = juce::String (row.fault) == "cut-off";
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), broken ? 2 : 0) << row.fault;

        if (broken)
        {
            EXPECT_TRUE (hub::PartialDownload::read (folder.getChildFile (s.hub.task ("aurora")->fileName + ".part")).has_value());
        }

        s.hub.cancel ("aurora");
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0) << row.fault;
    }
}

TEST (Download, AcceptedAnswersEndReady)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    const auto jobs = fakeRunner (s.hub);

    // No fault, an answer without "product" and "platform", an upper-case digest, another
    // host of the site, a transfer moved to another address and a slow one.
    const struct
    {
        const char* resource;
        const char* fault;
    } rows[] = { { "*", "" }, { "download", "bare" }, { "download", "upper-case-digest" }, { "download", "cdn-url" }, { "files", "redirect" }, { "files", "slow:1500" } };

    for (const auto& row : rows)
    {
        server().clearFaults();

        if (juce::String (row.fault).isNotEmpty())
            server().setFault (row.resource, row.fault);

        const auto before = jobs->load();
        s.hub.install ("tidewater");
        ASSERT_TRUE (pumpUntil ([&]
                                { return jobs->load() > before && ! s.hub.jobRunning; },
                                30000))
            << row.fault << ": " << s.messageOf ("tidewater");
        EXPECT_FALSE (s.hub.task ("tidewater").has_value()) << row.fault;
        EXPECT_EQ (s.hub.notices.getLast().text, "Tidewater 1.4.2 is installed.") << row.fault;
    }
}

TEST (Download, ALargeTransferIsHashedAndWrittenByteForByte)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);

    // More than the blocks in flight at once, ending in a short block: the blocks are reused
    // several times over while the hashing and the writing go on side by side.
    const juce::String code = "ring-test";
    const auto name = "ring-test-" + juce::String ((int) getpid()) + ".pkg";
    const auto source = server().fixtureFolder().getChildFile ("files").getChildFile (name);
    const struct Removal
    {
        juce::File file;
        ~Removal() { file.deleteFile(); }
    } removal { source };

    juce::MemoryBlock bytes ((size_t) (21 << 20) + 12345);
    juce::Random random (20);
    for (size_t i = 0; i < bytes.getSize(); ++i)
        static_cast<uint8_t*> (bytes.getData())[i] = (uint8_t) random.nextInt (256);
    ASSERT_TRUE (source.replaceWithData (bytes.getData(), bytes.getSize()));

    Task task;
    task.product = code;
    task.version = "1.0.0";
    task.url = server().siteUrl() + "/files/" + name;
    task.sha256 = hub::platform::sha256OfFile (source).sha256;
    task.size = (int64_t) bytes.getSize();
    task.signatureKid = 1;
    task.signature = vandrell::test::ReleaseSigner::sign (code, hub::platform::name(), task.version, task.sha256, task.size);
    task.fileName = name;
    s.hub.settings.installersFolder().createDirectory();
    task.file = s.hub.settings.installersFolder().getChildFile (name);
    task.state = Task::downloading;
    task.startedAt = juce::Time::getMillisecondCounterHiRes();
    s.hub.tasks[code] = task;
    s.hub.downloads[code] = std::make_unique<hub::Hub::Download> (s.hub, code, task.url, juce::File (task.file.getFullPathName() + ".part"), task.size);

    // Ready means the digest taken on the way in matched: the file on disk must be the same bytes.
    ASSERT_TRUE (s.waitFor (code, Task::ready)) << s.messageOf (code);
    ASSERT_EQ (s.hub.task (code)->state, Task::ready) << s.messageOf (code);
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (task.file.loadFileAsData (onDisk));
    EXPECT_TRUE (onDisk == bytes);
    EXPECT_FALSE (juce::File (task.file.getFullPathName() + ".part").exists());
}

TEST (Download, ATransferThatStaysBelowTheFloorIsInterrupted)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);

    // Bytes keep arriving, far too few of them: no stall, yet it must end.
    s.hub.transferFloor = { 1 << 30, 1000 };
    server().setFault ("files", "slow:20000");

    s.hub.install ("loom");
    ASSERT_TRUE (s.waitFor ("loom", Task::failed));
    EXPECT_EQ (s.messageOf ("loom"), "The download was interrupted. Check the internet connection and try again.");

    // What did arrive stays, with its record, for the next attempt to resume.
    const auto part = hub::PartialDownload::partialFileOf (s.hub.task ("loom")->file);
    EXPECT_GT (part.getSize(), 0);
    EXPECT_TRUE (hub::PartialDownload::read (part).has_value());
    EXPECT_EQ (s.hub.settings.installersFolder().getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST (Download, AFastStartDoesNotCarryATransferThatThenFallsBelowTheFloor)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);

    // Half the installer at once fills the first window many times over; the rest comes far
    // below the floor, and the next window must notice that.
    s.hub.transferFloor = { 256 * 1024, 1000 };
    server().setFault ("files", "fast-then-slow:20000");

    s.hub.install ("loom");
    ASSERT_TRUE (s.waitFor ("loom", Task::failed, 12000));
    EXPECT_EQ (s.messageOf ("loom"), "The download was interrupted. Check the internet connection and try again.");

    // Only the partial file and its record stay, for the next attempt to resume.
    EXPECT_TRUE (hub::PartialDownload::read (hub::PartialDownload::partialFileOf (s.hub.task ("loom")->file)).has_value());
    EXPECT_EQ (s.hub.settings.installersFolder().getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST (Download, AnAnswerWithoutALengthNeverTakesMoreThanTheSignedSize)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);

    // The extra bytes come after a pause, and the answer ends only later: bytes taken past the
    // signed size would show in the progress and on disk for a while.
    server().setFault ("files", "longer-unannounced");
    s.hub.install ("loom");
    ASSERT_TRUE (s.waitFor ("loom", Task::downloading));

    const auto size = s.hub.task ("loom")->size;
    ASSERT_GT (size, 0);
    int64_t mostReported = 0, mostOnDisk = 0;
    pumpUntil ([&]
               {
                   // A failed task keeps the last progress it had.
                   const auto t = s.hub.task ("loom");
                   if (! t.has_value())
                       return true;

                   mostReported = std::max (mostReported, t->received);
                   mostOnDisk = std::max<int64_t> (mostOnDisk, juce::File (t->file.getFullPathName() + ".part").getSize());
                   return t->state != Task::downloading;
               },
               30000);

    ASSERT_TRUE (s.hub.task ("loom").has_value());
    EXPECT_EQ (s.hub.task ("loom")->state, Task::failed);
    EXPECT_EQ (s.messageOf ("loom"), "The downloaded file is damaged (its checksum does not match). Please try again.");
    EXPECT_LE (mostReported, size);
    EXPECT_LE (mostOnDisk, size);
    EXPECT_EQ (s.hub.settings.installersFolder().getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (Download, ProgressIsReportedWhileTheBytesArrive)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);
    server().setFault ("files", "slow:2000");

    s.hub.install ("loom");
    ASSERT_TRUE (s.waitFor ("loom", Task::downloading));

    juce::Array<int64_t> seen;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    pumpUntil ([&]
               {
                   const auto t = s.hub.task ("loom");

                   if (t.has_value() && t->state == Task::downloading && (seen.isEmpty() || seen.getLast() != t->received))
                       seen.add (t->received);

                   return ! t.has_value() || t->state != Task::downloading;
               },
               30000);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    // Reports keep coming while the bytes arrive, each further on, but at most one per 120 ms.
    EXPECT_GE (seen.size(), 4);
    EXPECT_LE (seen.size(), (int) (elapsed / hub::Hub::Download::progressIntervalMs) + 2);

    for (int i = 1; i < seen.size(); ++i)
        EXPECT_GT (seen[i], seen[i - 1]);
}

TEST (Download, CancelStopsTheTransferAndRemovesThePartialFile)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    const auto jobs = fakeRunner (s.hub);
    server().setFault ("files", "slow:20000");

    s.hub.install ("aurora");
    ASSERT_TRUE (pumpUntil ([&]
                            { return s.hub.task ("aurora").has_value() && s.hub.tasks["aurora"].received > 0; },
                            20000));
    const juce::File part (s.hub.tasks["aurora"].file.getFullPathName() + ".part");
    EXPECT_TRUE (part.existsAsFile());

    s.hub.cancel ("aurora");
    EXPECT_FALSE (s.hub.task ("aurora").has_value());
    EXPECT_TRUE (s.hub.downloads.empty());
    EXPECT_FALSE (part.exists());

    vandrell::test::pumpFor (500);
    EXPECT_FALSE (part.exists());
    EXPECT_TRUE (s.hub.notices.isEmpty());
    EXPECT_EQ (jobs->load(), 0);
}

TEST (Download, AReinstallRightAfterACancelIsLeftAlone)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    const auto jobs = fakeRunner (s.hub);
    server().setFault ("files", "slow:3000");

    s.hub.install ("aurora");
    ASSERT_TRUE (pumpUntil ([&]
                            { return s.hub.task ("aurora").has_value() && s.hub.tasks["aurora"].received > 0; },
                            20000));

    // Let the old transfer's reports pile up in the queue, then replace its task at once.
    juce::Thread::sleep (400);
    s.hub.cancel ("aurora");
    s.hub.install ("aurora");
    EXPECT_EQ (s.hub.tasks["aurora"].state, Task::queued);

    juce::Array<Task::State> states;
    pumpUntil ([&]
               {
                   if (const auto t = s.hub.task ("aurora"))
                   {
                       if (states.isEmpty() || states.getLast() != t->state)
                           states.add (t->state);

                       // A stale report would show bytes before the new transfer had any.
                       EXPECT_FALSE (t->state == Task::queued && t->received != 0);
                   }

                   return jobs->load() == 1 && ! s.hub.jobRunning; },
               30000);

    // The new task only ever moved on (a stale end would have failed or reset it) and ended
    // with its own installer.
    EXPECT_EQ (jobs->load(), 1);
    ASSERT_FALSE (states.isEmpty());
    EXPECT_EQ (states.getFirst(), Task::queued);

    for (int i = 1; i < states.size(); ++i)
        EXPECT_GT (states[i], states[i - 1]) << "state " << states[i] << " after " << states[i - 1];

    EXPECT_FALSE (states.contains (Task::failed));
    EXPECT_EQ (s.hub.notices.size(), 1);
    EXPECT_EQ (s.hub.notices.getLast().text, "Aurora 2.1.0 is installed.");
}

TEST (Download, ACompleteInstallerIsNotFetchedAgainButStillChecked)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    const auto jobs = fakeRunner (s.hub);
    s.hub.settings.keepInstallers = true;

    s.hub.install ("loom");
    ASSERT_TRUE (pumpUntil ([&]
                            { return jobs->load() == 1 && ! s.hub.jobRunning; },
                            30000))
        << s.messageOf ("loom");
    const auto installer = s.hub.settings.installersFolder().getChildFile ("Vandrell Loom 3.0.1.pkg");
    ASSERT_TRUE (installer.existsAsFile());
    const auto served = server().timesServed (installer.getFileName());
    EXPECT_GT (served, 0);

    s.hub.install ("loom");
    ASSERT_TRUE (pumpUntil ([&]
                            { return jobs->load() == 2 && ! s.hub.jobRunning; },
                            30000))
        << s.messageOf ("loom");
    EXPECT_EQ (server().timesServed (installer.getFileName()), served);

    // Same size, other bytes: found out by the check, deleted, not installed.
    juce::FileOutputStream out (installer);
    out.setPosition (100);
    out.writeText ("spoiled", false, false, nullptr);
    out.flush();

    s.hub.install ("loom");
    ASSERT_TRUE (s.waitFor ("loom", Task::failed));
    EXPECT_EQ (s.messageOf ("loom"), "The downloaded file is damaged (its checksum does not match). Please try again.");
    EXPECT_FALSE (installer.exists());
    EXPECT_EQ (jobs->load(), 2);
}

TEST (Download, AnInstallerNameAnotherTaskHoldsIsLeftToIt)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    const auto jobs = fakeRunner (s.hub);
    const auto folder = s.hub.settings.installersFolder();
    folder.createDirectory();
    const auto shared = folder.getChildFile ("Vandrell Loom 3.0.1.pkg");

    // Another product whose installer has the same name: still downloading into the partial
    // file, or being installed from the complete one.
    const struct
    {
        Task::State state;
        juce::File held;
    } rows[] = { { Task::downloading, juce::File (shared.getFullPathName() + ".part") }, { Task::installing, shared } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.held.getFileName());
        ASSERT_TRUE (row.held.replaceWithText ("the other product's bytes"));
        Task other;
        other.product = "aurora";
        other.state = row.state;
        other.fileName = shared.getFileName();
        other.file = shared;
        s.hub.tasks["aurora"] = other;

        s.hub.install ("loom");
        ASSERT_TRUE (s.waitFor ("loom", Task::failed));
        EXPECT_EQ (s.messageOf ("loom"), "Another download is using the file Vandrell Loom 3.0.1.pkg. Try again when it has finished.");
        EXPECT_EQ (row.held.loadFileAsString(), "the other product's bytes");

        // Dismissing the failed task leaves the other one's file alone too.
        s.hub.cancel ("loom");
        EXPECT_EQ (row.held.loadFileAsString(), "the other product's bytes");
        EXPECT_EQ (s.hub.tasks["aurora"].state, row.state);
        EXPECT_EQ (jobs->load(), 0);

        s.hub.tasks.erase ("aurora");
        row.held.deleteFile();
    }

    // Once the name is free again, the product installs.
    s.hub.install ("loom");
    ASSERT_TRUE (pumpUntil ([&]
                            { return jobs->load() == 1 && ! s.hub.jobRunning; },
                            30000))
        << s.messageOf ("loom");
    EXPECT_EQ (s.hub.notices.getLast().text, "Loom 3.0.1 is installed.");
}

TEST (Download, AnOlderReleaseThanTheInstalledOneIsRefused)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);

    // The receipt need not be named after the product. When the answer arrives the product
    // may have left the catalog (signed out and in again, or dropped by the server): the
    // receipt still says what is installed.
    const auto receipt = hub::platform::receiptFolders()[1].getChildFile ("aurora-record.json");
    receipt.getParentDirectory().createDirectory();
    receipt.replaceWithText (R"({"product": "aurora", "name": "Aurora", "version": "2.1.0"})");
    server().setFault ("download", "older-version");

    for (const auto leavesTheCatalog : { false, true })
    {
        SCOPED_TRACE (leavesTheCatalog ? "left the catalog" : "in the catalog");
        s.hub.rescanInstalled();
        s.hub.tasks.erase ("aurora");

        s.hub.install ("aurora");

        if (leavesTheCatalog)
            s.hub.products.removeIf ([] (const hub::Product& p)
                                     { return p.code == "aurora"; });

        ASSERT_TRUE (s.waitFor ("aurora", Task::failed));
        EXPECT_EQ (s.messageOf ("aurora"), "The offered version is older than the one you have, so it was not installed.");
    }

    receipt.deleteFile();
}

TEST (Download, AnInstallersFolderThatCannotBeMadeIsNamed)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    fakeRunner (s.hub);
    const auto folder = s.hub.settings.installersFolder();
    folder.deleteRecursively();
    folder.getParentDirectory().createDirectory();
    folder.replaceWithText ("a file where the folder belongs");

    s.hub.install ("aurora");
    ASSERT_TRUE (s.waitFor ("aurora", Task::failed));
    EXPECT_EQ (s.messageOf ("aurora"), "Cannot write to the folder " + folder.getFullPathName() + ". Check that you may write to your home folder.");
}

TEST (Download, InstallStartsOnlyWhereItCan)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);
    server().setFault ("files", "slow:20000");

    for (auto& p : s.hub.products)
        if (p.code == "loom")
            p.release.reset();

    s.hub.tasks["aurora"].state = Task::downloading;
    s.hub.tasks["tidewater"].state = Task::failed;
    s.hub.tasks["tidewater"].message = "an earlier failure";

    for (const auto* code : { "aurora", "tidewater", "loom", "ember", "unknown" })
        s.hub.install (code);

    EXPECT_EQ (s.hub.tasks["aurora"].state, Task::downloading); // one task per product
    EXPECT_EQ (s.hub.tasks["tidewater"].state, Task::queued); // a failed one is replaced
    EXPECT_TRUE (s.hub.tasks["tidewater"].message.isEmpty());
    EXPECT_GT (s.hub.tasks["tidewater"].startedAt, 0.0);
    EXPECT_FALSE (s.hub.task ("loom").has_value()); // no release
    EXPECT_FALSE (s.hub.task ("ember").has_value()); // coming soon
    EXPECT_FALSE (s.hub.task ("unknown").has_value());
    EXPECT_TRUE (s.waitFor ("tidewater", Task::downloading));
    s.hub.cancel ("tidewater");
}

TEST (Download, InstallUpdatesTakesExactlyTheProductsWithAnUpdate)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);
    server().setFault ("files", "slow:20000");

    // Aurora is behind, Tidewater up to date, Loom not installed.
    const auto folder = hub::platform::receiptFolders()[1];
    folder.createDirectory();
    folder.getChildFile ("aurora.json").replaceWithText (R"({"product": "aurora", "name": "Aurora", "version": "2.0.3"})");
    folder.getChildFile ("tidewater.json").replaceWithText (R"({"product": "tidewater", "name": "Tidewater", "version": "1.4.2"})");
    s.hub.rescanInstalled();

    s.hub.installUpdates();
    EXPECT_EQ (s.hub.tasks.size(), 1u);
    EXPECT_TRUE (s.hub.task ("aurora").has_value());
    EXPECT_TRUE (s.waitFor ("aurora", Task::downloading));
    s.hub.cancel ("aurora");
    folder.getChildFile ("aurora.json").deleteFile();
    folder.getChildFile ("tidewater.json").deleteFile();
}
