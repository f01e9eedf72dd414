#include "platform/StartRequest.h"

#include <gtest/gtest.h>

using hub::security::parseCommandLine;
using hub::security::splitCommandLine;
using hub::security::StartRequest;

namespace
{
const juce::String goodWorkDir = "VandrellAudioManager-0123456789abcdef0123456789abcdef";

struct StartCase
{
    const char* name;
    juce::StringArray arguments;
    StartRequest::Mode mode;
    bool background;
    juce::String link;
};

void PrintTo (const StartCase& c, std::ostream* os)
{
    *os << c.name;
}

class StartRequestTable : public ::testing::TestWithParam<StartCase>
{
};

TEST_P (StartRequestTable, ParsesArguments)
{
    const auto& c = GetParam();
    const auto request = parseCommandLine (c.arguments);
    EXPECT_EQ (request.mode, c.mode);
    EXPECT_EQ (request.background, c.background);
    EXPECT_EQ (request.link, c.link);
}

const StartCase startCases[] = {
    { "none", {}, StartRequest::launch, false, {} },
    { "background", { "--background" }, StartRequest::launch, true, {} },
    { "backgroundWithAnother", { "--background", "--verbose" }, StartRequest::launch, false, {} },
    { "otherSingle", { "--background " }, StartRequest::launch, false, {} },
    { "link", { "vandrell://product/one" }, StartRequest::openLink, false, "vandrell://product/one" },
    { "upperCaseLinkWithBlanks", { "  VANDRELL://Product/One \t" }, StartRequest::openLink, false, "VANDRELL://Product/One" },
    { "linkAmongSeveral", { "vandrell://product/one", "--background" }, StartRequest::launch, false, {} },
    // A job never starts through the command line: its exact form is refused like any other.
    { "jobForm", { "--run-installers", "/tmp/job.json", "--workdir", goodWorkDir }, StartRequest::refused, false, {} },
    { "jobEmptyFile", { "--run-installers", "", "--workdir", goodWorkDir }, StartRequest::refused, false, {} },
    { "jobBadWorkDir", { "--run-installers", "/tmp/job.json", "--workdir", "VandrellAudioManager-../../etc" }, StartRequest::refused, false, {} },
    { "jobUpperHexWorkDir", { "--run-installers", "/tmp/job.json", "--workdir", goodWorkDir.toUpperCase() }, StartRequest::refused, false, {} },
    { "jobFormWithLink", { "--run-installers", "vandrell://x", "--workdir", goodWorkDir }, StartRequest::refused, false, {} },
    { "jobWrongOrder", { "--workdir", goodWorkDir, "--run-installers", "/tmp/job.json" }, StartRequest::refused, false, {} },
    { "runInstallersAlone", { "--run-installers" }, StartRequest::refused, false, {} },
    { "e2eInsideText", { "x--e2e-mode" }, StartRequest::refused, false, {} },
    { "privilegedBesideLink", { "vandrell://product/one", "--run-installers=1" }, StartRequest::refused, false, {} },
    { "privilegedInsideLinkIsALink", { "vandrell://x?--e2e" }, StartRequest::openLink, false, "vandrell://x?--e2e" },
};

INSTANTIATE_TEST_SUITE_P (Cases, StartRequestTable, ::testing::ValuesIn (startCases), [] (const auto& info)
                          { return std::string (info.param.name); });

TEST (StartRequest, ALinkLongerThanAHandOverIsNotTaken)
{
    const auto linkOf = [] (int bytes)
    {
        return "vandrell://open/" + juce::String::repeatedString ("a", bytes - 16);
    };

    const auto longest = parseCommandLine ({ linkOf (hub::security::maximumCommandLineBytes) });
    EXPECT_EQ (longest.mode, StartRequest::openLink);
    EXPECT_EQ (longest.link.getNumBytesAsUTF8(), (size_t) hub::security::maximumCommandLineBytes);

    const auto tooLong = parseCommandLine ({ linkOf (70 * 1024) });
    EXPECT_EQ (tooLong.mode, StartRequest::launch);
    EXPECT_TRUE (tooLong.link.isEmpty());
    EXPECT_FALSE (tooLong.background);
}

TEST (SplitCommandLine, KeepsQuotedArgumentsTogetherAndUnquotesThem)
{
    const auto arguments = splitCommandLine ("--background \"/Users/Shared/My Folder/file\"");
    ASSERT_EQ (arguments.size(), 2);
    EXPECT_EQ (arguments[0], "--background");
    EXPECT_EQ (arguments[1], "/Users/Shared/My Folder/file");

    EXPECT_EQ (splitCommandLine ("  a   b\tc  ").size(), 3);
    EXPECT_TRUE (splitCommandLine ("").isEmpty());
}
} // namespace
