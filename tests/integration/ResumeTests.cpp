// Broken transfers against the reference server: the partial file and its record are kept,
// the next attempt asks nginx for the rest, and anything that does not continue the same
// release starts from zero. The whole file is checked either way.
#include "hub/Download.h"
#include "hub/PartialDownload.h"
#include "platform/Digest.h"
#include "tests/support/ReleaseSigner.h"
#include "tests/support/ServerHub.h"

#include <gtest/gtest.h>

using hub::PartialDownload;
using hub::Task;
using vandrell::test::FakeSessionStore;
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

/** A large installer of random bytes in the server's files for one test, and a task for it
    that the test starts by hand (it is in no catalog). */
struct LargeRelease
{
    explicit LargeRelease (const juce::String& tag, size_t bytes = (size_t) (9 << 20) + 4321)
        : code ("resume-" + tag), name ("resume-" + tag + "-" + juce::String ((int) getpid()) + ".pkg"), source (server().fixtureFolder().getChildFile ("files").getChildFile (name))
    {
        rewrite (bytes, 27);
    }

    ~LargeRelease() { source.deleteFile(); }

    /** New contents of the same size on the server, with their own signed digest. */
    void rewrite (size_t bytes, int seed)
    {
        data.setSize (bytes);
        juce::Random random (seed);

        for (size_t i = 0; i < data.getSize(); ++i)
            static_cast<uint8_t*> (data.getData())[i] = (uint8_t) random.nextInt (256);

        source.replaceWithData (data.getData(), data.getSize());
    }

    /** Puts the task in `hub` as downloading from nginx (or from the server's faulty files). */
    Task& start (hub::Hub& hub, bool throughFaults, const char* files = "/files/")
    {
        Task task;
        task.product = code;
        task.version = "1.0.0";
        task.url = server().siteUrl() + (throughFaults ? "/fault-files/" : files) + name;
        task.sha256 = hub::platform::sha256OfFile (source).sha256;
        task.size = (int64_t) data.getSize();
        task.signatureKid = 1;
        task.signature = vandrell::test::ReleaseSigner::sign (code, hub::platform::name(), task.version, task.sha256, task.size);
        task.fileName = name;
        hub.settings.installersFolder().createDirectory();
        task.file = hub.settings.installersFolder().getChildFile (name);
        task.state = Task::downloading;
        task.startedAt = juce::Time::getMillisecondCounterHiRes();
        hub.tasks[code] = task;
        hub.startTransfer (code);
        return hub.tasks[code];
    }

    juce::File installer (hub::Hub& hub) const { return hub.settings.installersFolder().getChildFile (name); }
    juce::File partial (hub::Hub& hub) const { return PartialDownload::partialFileOf (installer (hub)); }

    /** True when the ready installer holds exactly the server's bytes. */
    bool installerMatches (hub::Hub& hub) const
    {
        juce::MemoryBlock onDisk;
        return installer (hub).loadFileAsData (onDisk) && onDisk == data;
    }

    /** nginx's log lines for this installer, oldest first, once `count` of them are there. */
    juce::Array<juce::var> served (int count) const
    {
        juce::Array<juce::var> found;
        pumpUntil ([&]
                   {
                       found.clear();
                       const auto all = server().siteRequests();
                       for (const auto& r : *all.getArray())
                           if (r["uri"].toString().endsWith ("/" + juce::URL::addEscapeChars (name, false)) || r["uri"].toString().endsWith ("/" + name))
                               found.add (r);
                       return found.size() >= count; },
                   10000);
        return found;
    }

    const juce::String code;
    const juce::String name;
    const juce::File source;
    juce::MemoryBlock data;
};

bool waitForEnd (hub::Hub& hub, const juce::String& code, int timeoutMs = 60000)
{
    return pumpUntil ([&]
                      {
                          const auto t = hub.task (code);
                          return t.has_value() && (t->state == Task::ready || t->state == Task::failed); },
                      timeoutMs);
}
} // namespace

TEST (Resume, ADroppedTransferFetchesOnlyTheRestWithARange)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);
    LargeRelease release ("drop");
    const auto third = (int64_t) release.data.getSize() / 3;

    server().setFault ("files", "drop:" + juce::String (third));
    release.start (s.hub, true);
    ASSERT_TRUE (waitForEnd (s.hub, release.code));
    EXPECT_EQ (s.messageOf (release.code), "The download was interrupted. Check the internet connection and try again.");

    // The broken transfer keeps its bytes and the release they belong to.
    EXPECT_EQ (release.partial (s.hub).getSize(), third);
    const auto record = PartialDownload::read (release.partial (s.hub));
    ASSERT_TRUE (record.has_value());
    EXPECT_EQ (record->product, release.code);
    EXPECT_EQ (record->size, (int64_t) release.data.getSize());
    EXPECT_TRUE (record->etag.startsWith ("\""));

    server().clearFaults();
    const auto before = release.served (0).size();
    release.start (s.hub, false);
    EXPECT_EQ (s.hub.task (release.code)->received, third);
    ASSERT_TRUE (waitForEnd (s.hub, release.code));
    ASSERT_EQ (s.hub.task (release.code)->state, Task::ready) << s.messageOf (release.code);
    EXPECT_TRUE (release.installerMatches (s.hub));
    EXPECT_FALSE (release.partial (s.hub).exists());
    EXPECT_FALSE (PartialDownload::recordFileOf (release.partial (s.hub)).exists());

    // nginx was asked for the rest only, on condition of the file it named, and sent just that.
    const auto log = release.served (before + 1);
    ASSERT_EQ (log.size(), before + 1);
    const auto& last = log.getLast();
    EXPECT_EQ (last["range"].toString(), "bytes=" + juce::String (third) + "-");
    EXPECT_EQ (last["if_range"].toString(), record->etag);
    EXPECT_EQ ((int) last["status"], 206);
    EXPECT_EQ ((juce::int64) last["bytes"], (int64_t) release.data.getSize() - third);
}

TEST (Resume, WhatDoesNotContinueTheSameFileStartsFromZero)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);

    // The same bytes with a new date (nginx answers the whole file to the If-Range), new
    // bytes with a new signed digest (the record names another release), a partial file
    // longer than the release, one of another version, and one without a record.
    enum Change
    {
        touched,
        rewritten,
        longer,
        otherVersion,
        noRecord
    };

    for (const auto change : { touched, rewritten, longer, otherVersion, noRecord })
    {
        SCOPED_TRACE (change);
        LargeRelease release ("change-" + juce::String ((int) change), (size_t) (3 << 20) + 77);
        const auto part = release.partial (s.hub);
        const auto third = (int64_t) release.data.getSize() / 3;

        server().setFault ("files", "drop:" + juce::String (third));
        release.start (s.hub, true);
        ASSERT_TRUE (waitForEnd (s.hub, release.code));
        ASSERT_EQ (part.getSize(), third);
        server().clearFaults();

        if (change == touched)
            release.source.setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (30));
        else if (change == rewritten)
            release.rewrite (release.data.getSize(), 99);
        else if (change == longer)
            part.appendData (release.data.getData(), release.data.getSize());
        else if (change == otherVersion)
        {
            auto record = *PartialDownload::read (part);
            record.version = "0.9.0";
            record.write (part);
        }
        else
            PartialDownload::recordFileOf (part).deleteFile();

        const auto before = release.served (0).size();
        release.start (s.hub, false);
        ASSERT_TRUE (waitForEnd (s.hub, release.code));
        ASSERT_EQ (s.hub.task (release.code)->state, Task::ready) << s.messageOf (release.code);
        EXPECT_TRUE (release.installerMatches (s.hub));

        // Whole from the start: a fresh request, after the refused range if one was asked.
        const auto log = release.served (before + (change == touched ? 2 : 1));
        ASSERT_GE (log.size(), before + 1);
        EXPECT_EQ (log.getLast()["range"].toString(), "");
        EXPECT_EQ ((int) log.getLast()["status"], 200);
        EXPECT_EQ ((juce::int64) log.getLast()["bytes"], (int64_t) release.data.getSize());

        if (change == touched)
            EXPECT_EQ (log[before]["range"].toString(), "bytes=" + juce::String (third) + "-");
        else
            EXPECT_EQ (log.size(), before + 1);

        release.installer (s.hub).deleteFile();
        s.hub.tasks.erase (release.code);
    }
}

TEST (Resume, KeptBytesReadBackSlowlyNeverLeaveTheConnectionIdle)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);
    LargeRelease release ("idle", (size_t) (48 << 20) + 99);
    const auto kept = (int64_t) 12 << 20;

    server().setFault ("files", "drop:" + juce::String (kept));
    release.start (s.hub, true);
    ASSERT_TRUE (waitForEnd (s.hub, release.code));
    ASSERT_EQ (release.partial (s.hub).getSize(), kept);
    server().clearFaults();

    // A slow disk gives the kept bytes back in four seconds; the file server hangs up on a
    // client that reads nothing for one, and the rest is far more than the buffers between.
    hub::Hub::Download::keptReadPace = kept / 4;
    const auto before = release.served (0).size();
    release.start (s.hub, false, "/idle-files/");
    const auto ended = waitForEnd (s.hub, release.code);
    hub::Hub::Download::keptReadPace = 0;
    ASSERT_TRUE (ended);
    ASSERT_EQ (s.hub.task (release.code)->state, Task::ready) << s.messageOf (release.code);
    EXPECT_TRUE (release.installerMatches (s.hub));

    const auto log = release.served (before + 1);
    ASSERT_EQ (log.size(), before + 1);
    EXPECT_EQ ((int) log.getLast()["status"], 206);
    EXPECT_EQ ((juce::int64) log.getLast()["bytes"], (int64_t) release.data.getSize() - kept);
}

TEST (Resume, AServerThatCannotAnswerNowKeepsThePartialFileForTheNextAttempt)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);
    LargeRelease release ("busy", (size_t) (3 << 20) + 77);
    const auto part = release.partial (s.hub);
    const auto third = (int64_t) release.data.getSize() / 3;

    server().setFault ("files", "drop:" + juce::String (third));
    release.start (s.hub, true);
    ASSERT_TRUE (waitForEnd (s.hub, release.code));
    ASSERT_EQ (part.getSize(), third);

    server().clearFaults();

    // Overloaded or rate limited: neither says the file changed, so the bytes and their record
    // wait for the next attempt.
    for (const auto* busy : { "/unavailable-files/", "/limited-files/" })
    {
        SCOPED_TRACE (busy);
        release.start (s.hub, false, busy);
        ASSERT_TRUE (waitForEnd (s.hub, release.code));
        EXPECT_EQ (s.hub.task (release.code)->state, Task::failed);
        EXPECT_EQ (s.messageOf (release.code), "The download was interrupted. Check the internet connection and try again.");
        EXPECT_EQ (part.getSize(), third);
        EXPECT_TRUE (PartialDownload::read (part).has_value());
    }

    const auto before = release.served (0).size();
    release.start (s.hub, false);
    ASSERT_TRUE (waitForEnd (s.hub, release.code));
    ASSERT_EQ (s.hub.task (release.code)->state, Task::ready) << s.messageOf (release.code);
    EXPECT_TRUE (release.installerMatches (s.hub));
    const auto log = release.served (before + 1);
    ASSERT_EQ (log.size(), before + 1);
    EXPECT_EQ ((int) log.getLast()["status"], 206);
}

TEST (Resume, APartialFileOfAnEarlierRunIsResumedAfterARestart)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    LargeRelease release ("restart");
    juce::File part;

    {
        // Quit while the bytes trickle in: the manager stops the transfer and reports nothing.
        hub::Hub earlier { std::make_unique<FakeSessionStore>() };
        server().setFault ("files", "slow:60000");
        release.start (earlier, true);
        part = release.partial (earlier);
        ASSERT_TRUE (pumpUntil ([&]
                                { return part.getSize() >= (1 << 20) && PartialDownload::recordFileOf (part).existsAsFile(); },
                                30000));
    }

    server().clearFaults();
    const auto kept = part.getSize();
    ASSERT_GT (kept, 0);
    ASSERT_LT (kept, (int64_t) release.data.getSize());

    hub::Hub later { std::make_unique<FakeSessionStore>() };
    fakeRunner (later);
    const auto before = release.served (0).size();
    release.start (later, false);
    ASSERT_TRUE (waitForEnd (later, release.code));
    ASSERT_EQ (later.task (release.code)->state, Task::ready) << later.task (release.code)->message;
    EXPECT_TRUE (release.installerMatches (later));

    const auto log = release.served (before + 1);
    ASSERT_EQ (log.size(), before + 1);
    EXPECT_EQ (log.getLast()["range"].toString(), "bytes=" + juce::String (kept) + "-");
    EXPECT_EQ ((int) log.getLast()["status"], 206);
}

TEST (Resume, CancelRemovesThePartialFileAndItsRecord)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);
    LargeRelease release ("cancel", (size_t) (2 << 20));
    const auto part = release.partial (s.hub);

    server().setFault ("files", "drop:100000");
    release.start (s.hub, true);
    ASSERT_TRUE (waitForEnd (s.hub, release.code));
    ASSERT_TRUE (part.existsAsFile());
    ASSERT_TRUE (PartialDownload::recordFileOf (part).existsAsFile());

    s.hub.cancel (release.code);
    EXPECT_FALSE (part.exists());
    EXPECT_FALSE (PartialDownload::recordFileOf (part).exists());
}
