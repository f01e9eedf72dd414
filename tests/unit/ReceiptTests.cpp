#include "platform/Receipts.h"
#include "platform/Security.h"
#include "platform/Versions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using hub::Receipt;

struct ParseCase
{
    const char* label;
    const char* json;
    bool accepted;
    const char* product = "";
    const char* version = "";
    const char* components = ""; // "kind=path;..." in order of the receipt map
    const char* uninstaller = "";
};

juce::String componentsText (const Receipt& receipt)
{
    juce::StringArray parts;
    for (const auto& key : receipt.components.getAllKeys())
        parts.add (key + "=" + receipt.components[key]);
    return parts.joinIntoString (";");
}

const ParseCase parseCases[] = {
    { "minimal", R"({"product":"pro-amp","version":"1.2"})", true, "pro-amp", "1.2" },
    { "trimmed code and version", R"({"product":"  pro-amp ","version":" 2.0 "})", true, "pro-amp", "2.0" },
    { "capital letters in code", R"({"product":"Pro-Amp","version":"1.0"})", false },
    { "space inside code", R"({"product":"pro amp","version":"1.0"})", false },
    { "missing version", R"({"product":"pro-amp"})", false },
    { "blank version", R"({"product":"pro-amp","version":"  "})", false },
    { "number version becomes its text", R"({"product":"pro-amp","version":3})", true, "pro-amp", "3" },
    { "not an object", R"(["product","pro-amp"])", false },
    { "not JSON", "product=pro-amp", false },
    { "relative app dropped, others kept",
      R"({"product":"pro-amp","version":"1","components":{"app":"Apps/Pro.app","vst3":"/Library/Audio/Plug-Ins/VST3/Pro.vst3"}})",
      true,
      "pro-amp",
      "1",
      "vst3=/Library/Audio/Plug-Ins/VST3/Pro.vst3" },
    { "parent part and empty value dropped",
      R"({"product":"pro-amp","version":"1","components":{"vst3":"/Library/../etc/x.vst3","au":"","standalone":"/Applications/Pro.app"}})",
      true,
      "pro-amp",
      "1",
      "standalone=/Applications/Pro.app" },
    { "later kind replaces earlier, whatever its case",
      R"({"product":"pro-amp","version":"1","components":{"vst3":"/a.vst3","VST3":"/b.vst3"}})",
      true,
      "pro-amp",
      "1",
      "vst3=/b.vst3" },
    { "absolute uninstaller", R"({"product":"pro-amp","version":"1","uninstall":"/Applications/Pro Uninstall.app"})", true, "pro-amp", "1", "", "/Applications/Pro Uninstall.app" },
    { "relative uninstaller ignored", R"({"product":"pro-amp","version":"1","uninstall":"bin/uninstall"})", true, "pro-amp", "1", "", "" },
};

class ReceiptParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (ReceiptParse, FollowsTheFileRules)
{
    const auto& c = GetParam();
    const auto receipt = hub::receipts::parseText (c.json, {}, Receipt::Source::file);

    ASSERT_EQ (receipt.has_value(), c.accepted);
    if (! receipt)
        return;

    EXPECT_EQ (receipt->product, juce::String (c.product));
    EXPECT_EQ (receipt->version, juce::String (c.version));
    EXPECT_EQ (componentsText (*receipt), juce::String (c.components));
    EXPECT_EQ (receipt->uninstaller.getFullPathName(), juce::String (c.uninstaller));
}

INSTANTIATE_TEST_SUITE_P (Cases, ReceiptParse, ::testing::ValuesIn (parseCases), [] (const auto& info)
                          { return juce::String (info.param.label).toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz ").replace (" ", "_").toStdString(); });

TEST (ReceiptParse, AllowedRootsLimitLaunchablesAndUninstaller)
{
    const juce::Array<juce::File> roots { juce::File ("/Applications") };
    const auto receipt = hub::receipts::parseText (R"({"product":"pro-amp","version":"1","uninstall":"/opt/u",
        "components":{"app":"/opt/Pro.app","APP":"/opt/Other.app","Standalone":"Pro.app","standalone":"/Applications/Pro.app","vst3":"/opt/Pro.vst3"}})",
                                                   roots,
                                                   Receipt::Source::file);
    ASSERT_TRUE (receipt.has_value());
    EXPECT_EQ (componentsText (*receipt), "standalone=/Applications/Pro.app;vst3=/opt/Pro.vst3");
    EXPECT_EQ (receipt->components["app"], juce::String());
    EXPECT_EQ (receipt->uninstaller, juce::File());
}

TEST (ReceiptParse, APathLongerThanTheSystemOpensNeverBecomesAFile)
{
    // The framework takes out each "." part of a path one at a time: a long run of them took
    // many seconds.
    const auto receiptWith = [] (const juce::String& uninstall)
    {
        return hub::receipts::parseText (R"({"product":"pro-amp","version":"1","uninstall":")" + uninstall
                                             + R"(","components":{"app":")" + uninstall + R"("}})",
                                         {},
                                         Receipt::Source::file);
    };
    const auto slashesAndDots = [] (int bytes)
    {
        std::string path ("/");
        while ((int) path.size() < bytes)
            path += "/.";
        return juce::String (path.substr (0, (size_t) bytes));
    };

    const auto longest = slashesAndDots (hub::security::maximumPathBytes);
    const auto atTheLimit = receiptWith (longest);
    ASSERT_TRUE (atTheLimit.has_value());
    EXPECT_NE (atTheLimit->uninstaller, juce::File());

    for (const auto bytes : { hub::security::maximumPathBytes + 1, 93 * 1024 })
    {
        const auto tooLong = receiptWith (slashesAndDots (bytes));
        ASSERT_TRUE (tooLong.has_value()) << bytes;
        EXPECT_EQ (tooLong->uninstaller, juce::File()) << bytes;
        EXPECT_EQ (tooLong->appFile(), juce::File()) << bytes;
        EXPECT_EQ (hub::security::absoluteFile (slashesAndDots (bytes)), juce::File()) << bytes;
    }
}

//==============================================================================
class ReceiptFolders : public ::testing::Test
{
protected:
    void write (const juce::File& folder, const juce::String& name, const juce::String& product, const juce::String& version)
    {
        folder.createDirectory();
        folder.getChildFile (name).replaceWithText (R"({"product":")" + product + R"(","version":")" + version + R"("})");
    }

    void TearDown() override { root.deleteRecursively(); }

    // A name of its own: every test runs in a process of its own, in parallel, and a name
    // that is merely free now may be picked by another test too.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("receipts-" + juce::Uuid().toString());
    juce::File machine = root.getChildFile ("machine");
};

TEST_F (ReceiptFolders, HigherVersionWinsNumericallyAndTiesKeepTheFirst)
{
    write (machine, "a.json", "pro-amp", "1.10");
    write (machine, "b.json", "pro-amp", "1.2");
    write (machine, "c.json", "verb", "2.0");
    write (machine, "d.json", "verb", "2.0.0");
    write (machine, "e.txt", "other", "1.0");
    write (machine.getChildFile ("sub"), "f.json", "deep", "1.0");

    const auto found = hub::receipts::scanFolders ({ machine }, {}, false);
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found.at ("pro-amp").version, "1.10");
    EXPECT_EQ (found.at ("pro-amp").file, machine.getChildFile ("a.json"));
    EXPECT_EQ (found.at ("verb").file, machine.getChildFile ("c.json"));
}

TEST_F (ReceiptFolders, AFolderOfManyFilesGivesOneReadersAnswer)
{
    // Enough files for several readers, each product met in files that different readers
    // take: the higher version must win and a tie keep the first name, as read one by one.
    constexpr int files = 1200, products = 40;
    std::vector<std::pair<juce::String, juce::String>> written; // file name, code
    for (int i = 0; i < files; ++i)
    {
        const auto name = "r" + juce::String (i).paddedLeft ('0', 4) + ".json";
        const auto code = "p" + juce::String (i % products);
        write (machine, name, code, "1." + juce::String ((i * 7) % 5));
        written.emplace_back (name, code);
    }

    // The winners of the first n files, read one by one: code to file name.
    std::vector<std::map<juce::String, juce::String>> winnersOfFirst (1);
    for (const auto& [name, code] : written)
    {
        auto winners = winnersOfFirst.back();
        const auto version = hub::receipts::parse (machine.getChildFile (name))->version;
        if (const auto best = winners.find (code);
            best == winners.end() || hub::compareVersions (version, hub::receipts::parse (machine.getChildFile (best->second))->version) == 1)
            winners[code] = name;
        winnersOfFirst.push_back (winners);
    }

    const auto namesOf = [] (const hub::receipts::ReceiptMap& found)
    {
        std::map<juce::String, juce::String> names;
        for (const auto& [code, receipt] : found)
            names[code] = receipt.file.getFileName();
        return names;
    };

    EXPECT_EQ (namesOf (hub::receipts::scanFolders ({ machine }, {}, false)), winnersOfFirst.back());

    // A stop asked while the readers read answers what a reader stopped after some file would.
    std::atomic<int> asked { 0 };
    const auto stopped = namesOf (hub::receipts::scanFolders ({ machine }, {}, false, [&asked]
                                                              { return ++asked > files / 2; }));
    EXPECT_NE (std::find (winnersOfFirst.begin(), winnersOfFirst.end() - 1, stopped), winnersOfFirst.end() - 1);
}

TEST_F (ReceiptFolders, BadFilesAreSkippedSilently)
{
    write (machine, "good.json", "pro-amp", "1.0");
    machine.getChildFile ("empty.json").create();
    machine.getChildFile ("broken.json").replaceWithText ("{\"product\":");
    machine.getChildFile ("folder.json").createDirectory();
    // Small enough for a receipt, deep enough to overflow the stack of a recursive parser.
    machine.getChildFile ("deep.json").replaceWithText ("{\"product\": \"verb\", \"version\": \"1.0\", \"x\": " + juce::String::repeatedString ("[", 300000) + "}");

    const auto found = hub::receipts::scanFolders ({ machine, root.getChildFile ("missing") }, {}, false);
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found.count ("pro-amp"), 1u);
}

TEST_F (ReceiptFolders, TakesEveryKindOfJsonNameAndNeverBlocksOrReadsTooMuch)
{
    write (machine, "UPPER.JSON", "upper", "1.0");
    write (machine, ".hidden.json", "hidden", "1.0");
    write (root.getChildFile ("elsewhere"), "target.json", "linked", "1.0");
    ASSERT_EQ (symlink (root.getChildFile ("elsewhere/target.json").getFullPathName().toRawUTF8(), machine.getChildFile ("link.json").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("/nowhere/at/all.json", machine.getChildFile ("dangling.json").getFullPathName().toRawUTF8()), 0);
    // A fifo would hold a reading scan for ever; the scan must go past it.
    ASSERT_EQ (mkfifo (machine.getChildFile ("pipe.json").getFullPathName().toRawUTF8(), 0600), 0);
    // Sound JSON, but padded past the megabyte a receipt may take.
    machine.getChildFile ("big.json").replaceWithText (R"({"product":"big","version":"1.0"})" + juce::String::repeatedString (" ", 1024 * 1024));
    machine.getChildFile ("..json").replaceWithText (R"({"product":"dots","version":"1.0"})");

    const auto found = hub::receipts::scanFolders ({ machine }, {}, false);
    EXPECT_EQ (found.count ("upper"), 1u);
    EXPECT_EQ (found.count ("hidden"), 1u);
    ASSERT_EQ (found.count ("linked"), 1u);
    EXPECT_EQ (found.at ("linked").file, machine.getChildFile ("link.json")) << "the receipt is where it was found";
    EXPECT_EQ (found.count ("big"), 0u);
    EXPECT_EQ (found.count ("dots"), 1u);
    EXPECT_EQ (found.size(), 4u);
}

TEST_F (ReceiptFolders, AStopCheckEndsTheScanBetweenFiles)
{
    for (int i = 0; i < 5; ++i)
        write (machine, "p" + juce::String (i) + ".json", "p" + juce::String (i), "1.0");

    int asked = 0;
    const auto found = hub::receipts::scanFolders ({ machine }, {}, false, [&asked]
                                                   { return ++asked > 2; });
    EXPECT_EQ (found.size(), 2u);
    EXPECT_EQ (found.count ("p0") + found.count ("p1"), 2u) << "in order of name";
}

TEST_F (ReceiptFolders, TrustedOwnerModeWantsTheFileNamedAfterTheCode)
{
    write (machine, "pro-amp.json", "pro-amp", "1.0");
    write (machine, "renamed.json", "verb", "1.0");

    const auto found = hub::receipts::scanFolders ({ machine }, {}, true);
    EXPECT_EQ (found.count ("pro-amp"), 1u);
    EXPECT_EQ (found.count ("verb"), 0u);
}

TEST_F (ReceiptFolders, AppFileFallsBackToAnExistingStandalone)
{
    const auto standalone = root.getChildFile ("Pro.app");
    standalone.createDirectory();
    const auto receipt = hub::receipts::parseText (R"({"product":"pro-amp","version":"1","components":{"app":")"
                                                       + root.getChildFile ("Gone.app").getFullPathName()
                                                       + R"(","standalone":")" + standalone.getFullPathName() + R"("}})",
                                                   {},
                                                   Receipt::Source::file);
    ASSERT_TRUE (receipt.has_value());
    EXPECT_EQ (receipt->appFile(), standalone);

    standalone.deleteRecursively();
    EXPECT_EQ (receipt->appFile(), juce::File());
}
} // namespace
