// Removing for real in the stand-in host: a product installed through the Hub and taken out
// again, and the removals root refuses.
#include "platform/JobRunner.h"
#include "tests/support/ServerHub.h"

#include <gtest/gtest.h>

using hub::Task;
using vandrell::test::MacHost;
using vandrell::test::pumpUntil;
using vandrell::test::ReferenceServer;
using vandrell::test::ServerHub;

TEST (Uninstall, RemovesEveryComponentAndTheReceipt)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "removes from the stand-in host";

    MacHost::usePrivateControlFolder();
    const vandrell::test::InstalledProducts installed ({ "aurora" });
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << ReferenceServer::get().problem();

    s.hub.install ("aurora");
    ASSERT_TRUE (pumpUntil ([&s]
                            { return s.hub.tasks.empty() && ! s.hub.jobRunning; },
                            60000));
    const auto receipt = s.hub.product ("aurora")->receipt;
    ASSERT_TRUE (receipt.has_value());
    ASSERT_EQ (receipt->components.size(), 2);

    s.hub.uninstall ("aurora");
    ASSERT_TRUE (pumpUntil ([&s]
                            { return ! s.hub.task ("aurora").has_value(); },
                            20000))
        << s.messageOf ("aurora");

    EXPECT_EQ (s.hub.notices.getLast().text, "Aurora was uninstalled.");
    EXPECT_FALSE (s.hub.product ("aurora")->receipt.has_value());
    EXPECT_FALSE (receipt->file.exists());

    for (const auto& path : receipt->components.getAllValues())
        EXPECT_FALSE (juce::File (path).exists()) << path;

    // Two components and the receipt, in one prompt of their own.
    EXPECT_EQ (MacHost::osascriptCalls(), 2);
    const auto script = MacHost::lastRootScriptBody();
    EXPECT_TRUE (script.contains ("rmrec 2 '" + receipt->file.getFullPathName() + "'"));
    EXPECT_FALSE (script.contains ("rmitem 3"));
}

TEST (Uninstall, RootRemovesOnlyWhatItOwnsWhereItStands)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "removes from the stand-in host";

    MacHost::usePrivateControlFolder();
    const juce::File applications ("/Applications");
    const auto elsewhere = juce::File ("/Users/Shared").getChildFile ("Uninstall Test " + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)));
    elsewhere.createDirectory();

    const auto quoted = applications.getChildFile ("Pkg's Editor.app");
    const auto linked = applications.getChildFile ("Linked Pkg.app");
    const auto foreign = applications.getChildFile ("Foreign Pkg.app");
    const auto missing = applications.getChildFile ("Missing Pkg.app");
    const auto target = elsewhere.getChildFile ("Target Pkg.app");
    quoted.getChildFile ("Contents").createDirectory();
    target.createDirectory();
    foreign.createDirectory();
    linked.deleteRecursively();
    ASSERT_TRUE (target.createSymbolicLink (linked, true));
    ASSERT_EQ (::chown (foreign.getFullPathName().toRawUTF8(), 501, 20), 0);

    // A plug-in folder reached through a link: everything inside it is out of bounds.
    const juce::File clapFolder ("/Library/Audio/Plug-Ins/CLAP");
    const auto clapShown = ! clapFolder.exists();
    const auto clapReal = elsewhere.getChildFile ("CLAP");

    if (clapShown)
    {
        clapReal.getChildFile ("Through Pkg.clap").createDirectory();
        clapFolder.getParentDirectory().createDirectory();
        ASSERT_TRUE (clapReal.createSymbolicLink (clapFolder, true));
    }

    const auto item = [] (const juce::File& path)
    {
        hub::platform::JobItem i;
        i.product = "uninstall-test";
        i.productName = "Pkg";
        i.file = path;
        i.uninstall = true;
        return i;
    };

    juce::Array<hub::platform::JobItem> items { item (quoted), item (linked), item (foreign), item (missing), item (juce::File ("/Applications/Line\nFeed Pkg.app")) };

    if (clapShown)
        items.add (item (clapFolder.getChildFile ("Through Pkg.clap")));

    const auto result = hub::platform::runJob (items, {});
    EXPECT_TRUE (result.started);
    juce::Array<int32_t> expected { 0, -1, -1, 0, -1 };

    if (clapShown)
        expected.add (-1);

    EXPECT_EQ (result.codes, expected);
    EXPECT_FALSE (quoted.exists());
    EXPECT_TRUE (linked.isSymbolicLink());
    EXPECT_TRUE (target.isDirectory());
    EXPECT_TRUE (foreign.isDirectory());

    const auto script = MacHost::lastRootScriptBody();
    EXPECT_TRUE (script.contains ("rmitem 0 '/Applications/Pkg'\\''s Editor.app'; "));
    EXPECT_FALSE (script.contains ("Feed"));
    EXPECT_EQ (MacHost::osascriptCalls(), 1);

    if (clapShown)
    {
        EXPECT_TRUE (clapReal.getChildFile ("Through Pkg.clap").isDirectory());
        clapFolder.deleteFile();
    }

    linked.deleteFile();
    foreign.deleteRecursively();
    elsewhere.deleteRecursively();
}

TEST (Uninstall, ALineFeedAloneNeverReachesThePrompt)
{
    if (! MacHost::isInside())
        GTEST_SKIP() << "runs the root script in the stand-in host";

    MacHost::usePrivateControlFolder();
    hub::platform::JobItem item;
    item.product = "feed";
    item.productName = "Feed";
    item.file = juce::File ("/Applications/Line\nFeed.app");
    item.uninstall = true;

    const auto result = hub::platform::runJob ({ item }, {});
    EXPECT_TRUE (result.started);
    EXPECT_EQ (result.codes, juce::Array<int32_t> ({ -1 }));
    EXPECT_EQ (MacHost::osascriptCalls(), 0);
}
