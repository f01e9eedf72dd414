#include "hub/Format.h"
#include "hub/Texts.h"
#include "tests/support/PipelineFixture.h"
#include "toolkit/Theme.h"
#include "ui/CardActions.h"

#include <gtest/gtest.h>

using hub::Task;
using Style = vandrell::ui::HubButton::Style;
using vandrell::ui::Icon;

namespace
{
/** A product fixture: a plug-in or app, optionally installed, with or without a release. */
struct Setup
{
    const char* type = "plugin";
    hub::Product::Status status = hub::Product::Status::available;
    const char* installed = nullptr; // receipt version
    const char* offered = "1.2.0"; // release version, nullptr for none
    bool withAppFile = false;
    bool withPage = true;
    int state = -1; // task state, -1 for none
    bool uninstallTask = false;
    int64_t received = 0;
    int64_t size = 0;
    bool offline = false;
    bool retrying = false; // a failed task the Hub tries again by itself
};

struct Row
{
    const char* name;
    Setup setup;
    const char* status;
    bool isError;
    const char* primary;
    Icon icon;
    Style style;
    bool enabled;
    bool busy;
    double progress;
    const char* secondary;
};

hub::Product makeProduct (vandrell::test::PipelineFixture& f, const Setup& s)
{
    auto& p = f.addProduct ("alpha", "Alpha Synth", s.offered != nullptr ? s.offered : "1.0.0");
    p.type = s.type;
    p.status = s.status;
    p.url = s.withPage ? "https://vandrell-audio.test/alpha" : "";
    if (s.offered == nullptr)
        p.release.reset();
    else
        p.release->size = 50 * 1024 * 1024;

    if (s.installed != nullptr)
    {
        hub::Receipt r;
        r.product = "alpha";
        r.version = s.installed;
        if (s.withAppFile)
        {
            const auto app = f.home.path().getChildFile ("Alpha.app");
            app.createDirectory();
            r.components.set ("app", app.getFullPathName());
        }
        p.receipt = r;
    }

    if (s.state >= 0)
    {
        Task t;
        t.product = "alpha";
        t.state = (Task::State) s.state;
        t.uninstall = s.uninstallTask;
        t.received = s.received;
        t.size = s.size;
        t.message = "The download broke off.";
        t.retryAt = s.retrying ? 1.0 : 0.0;
        f.hub.tasks["alpha"] = t;
    }
    f.hub.online = ! s.offline;
    return p;
}
} // namespace

TEST (CardActions, StatusLineAndActionsForEveryState)
{
    const Row rows[] = {
        { "queued", { .state = Task::queued }, "Preparing the download...", false, "Preparing", Icon::none, Style::secondary, false, true, 0.0, "Cancel" },
        { "downloading", { .state = Task::downloading, .received = 1024 * 1024, .size = 4 * 1024 * 1024 }, "Downloading 1.0 MB of 4.0 MB", false, "25 %", Icon::none, Style::secondary, false, false, 0.25, "Cancel" },
        { "size 0", { .state = Task::downloading, .received = 0, .size = 0 }, nullptr, false, "0 %", Icon::none, Style::secondary, false, false, 0.0, "Cancel" },
        { "received > size", { .state = Task::downloading, .received = 900, .size = 300 }, nullptr, false, "100 %", Icon::none, Style::secondary, false, false, 1.0, "Cancel" },
        { "verifying", { .state = Task::verifying }, "Checking the download...", false, "Checking", Icon::none, Style::secondary, false, true, -1.0, "" },
        { "ready install", { .state = Task::ready }, "Waiting for the other downloads...", false, "Waiting", Icon::none, Style::secondary, false, true, -1.0, "Cancel" },
        { "ready uninstall", { .installed = "1.0.0", .state = Task::ready, .uninstallTask = true }, "Waiting to uninstall...", false, "Waiting", Icon::none, Style::secondary, false, true, -1.0, "Cancel" },
        { "installing", { .state = Task::installing }, "Installing... macOS may ask for your password.", false, "Installing", Icon::none, Style::secondary, false, true, -1.0, "" },
        { "uninstalling", { .installed = "1.0.0", .state = Task::uninstalling, .uninstallTask = true }, "Uninstalling...", false, "Removing", Icon::none, Style::secondary, false, true, -1.0, "" },
        { "failed install", { .state = Task::failed }, "The download broke off.", true, "Try again", Icon::refresh, Style::secondary, true, false, -1.0, "Details" },
        { "failed uninstall", { .installed = "1.0.0", .state = Task::failed, .uninstallTask = true }, "The download broke off.", true, "Try again", Icon::refresh, Style::secondary, true, false, -1.0, "Details" },
        { "coming soon", { .status = hub::Product::Status::comingSoon, .offered = nullptr }, "Coming soon to Vandrell Audio Manager", false, "Product page", Icon::external, Style::secondary, true, false, -1.0, "" },
        { "coming soon without a page", { .status = hub::Product::Status::comingSoon, .offered = nullptr, .withPage = false }, "Coming soon to Vandrell Audio Manager", false, "Product page", Icon::external, Style::secondary, false, false, -1.0, "" },
        { "update", { .installed = "1.0.0" }, "Installed 1.0.0 · update 1.2.0 available", false, "Update", Icon::download, Style::primary, true, false, -1.0, "Details" },
        { "app with its file", { .type = "app", .installed = "1.2.0", .withAppFile = true }, "Installed 1.2.0", false, "Open", Icon::play, Style::secondary, true, false, -1.0, "Details" },
        { "app without its file", { .type = "app", .installed = "1.2.0" }, "Installed 1.2.0", false, "Ready to play", Icon::check, Style::ghost, true, false, -1.0, "Details" },
        { "installed plug-in", { .installed = "1.2.0" }, "Installed 1.2.0", false, "Ready to play", Icon::check, Style::ghost, true, false, -1.0, "Details" },
        { "not installed", {}, "Version 1.2.0 · 50 MB", false, "Install", Icon::download, Style::primary, true, false, -1.0, "Details" },
        { "nothing offered", { .offered = nullptr }, "Not available for this system yet", false, "Details", Icon::none, Style::secondary, true, false, -1.0, "" },
        // Offline, what needs the server waits for it; what does not keeps working.
        { "offline not installed", { .offline = true }, "Version 1.2.0 · install when online", false, "Offline", Icon::none, Style::ghost, false, false, -1.0, "Details" },
        { "offline update", { .installed = "1.0.0", .offline = true }, "Installed 1.0.0 · update 1.2.0 when online", false, "Offline", Icon::none, Style::ghost, false, false, -1.0, "Details" },
        { "offline failed install", { .state = Task::failed, .offline = true }, "The download broke off.", true, "Offline", Icon::none, Style::ghost, false, false, -1.0, "Details" },
        { "offline failed uninstall", { .installed = "1.0.0", .state = Task::failed, .uninstallTask = true, .offline = true }, "The download broke off.", true, "Try again", Icon::refresh, Style::secondary, true, false, -1.0, "Details" },
        { "offline app", { .type = "app", .installed = "1.2.0", .withAppFile = true, .offline = true }, "Installed 1.2.0", false, "Open", Icon::play, Style::secondary, true, false, -1.0, "Details" },
        { "retrying", { .state = Task::failed, .retrying = true }, "The download broke off. Trying again shortly...", false, "Try now", Icon::refresh, Style::secondary, true, false, -1.0, "Cancel" },
        { "retrying offline", { .state = Task::failed, .offline = true, .retrying = true }, "Waiting for the connection...", false, "Waiting", Icon::none, Style::secondary, false, true, -1.0, "Cancel" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        vandrell::test::PipelineFixture f;
        const auto product = makeProduct (f, row.setup);

        bool isError = true;
        const auto line = hub::ui::statusLine (f.hub.stateOf (product), isError);
        if (row.status != nullptr)
        {
            EXPECT_EQ (line, juce::String::fromUTF8 (row.status));
        }
        EXPECT_EQ (isError, row.isError);

        int detailsShown = 0;
        const auto a = hub::ui::actionsFor (f.hub, product, [&] { ++detailsShown; });
        EXPECT_EQ (a.primaryLabel, row.primary);
        EXPECT_EQ (a.primaryIcon, row.icon);
        EXPECT_EQ (a.primaryStyle, row.style);
        EXPECT_EQ (a.primaryEnabled && a.onPrimary != nullptr, row.enabled);
        EXPECT_EQ (a.busy, row.busy);
        EXPECT_DOUBLE_EQ (a.progress, row.progress);
        EXPECT_EQ (a.secondaryLabel, row.secondary);
        EXPECT_EQ (a.onSecondary != nullptr, juce::String (row.secondary).isNotEmpty());
    }
}

TEST (CardActions, ADownloadOfZeroBytesShowsTheSizeOfNothing)
{
    vandrell::test::PipelineFixture f;
    const auto product = makeProduct (f, { .state = Task::downloading });
    bool isError = false;
    EXPECT_EQ (hub::ui::statusLine (f.hub.stateOf (product), isError),
               hub::tr ("Downloading {0} of {1}", { hub::formatSize (0), hub::formatSize (0) }));
}

TEST (CardActions, ASettledDownloadSaysItsSpeedAndTimeLeftInBothLanguages)
{
    constexpr int64_t mebibyte = 1048576;
    hub::ProductState state;
    state.activity = hub::ProductState::Activity::downloading;
    state.received = 600 * mebibyte;
    state.size = 1638 * mebibyte;
    bool isError = true;
    EXPECT_EQ (hub::ui::statusLine (state, isError), "Downloading 600 MB of 1.6 GB");
    EXPECT_FALSE (isError);

    state.bytesPerSecond = 42.0 * mebibyte;
    state.secondsLeft = 24;
    const auto dot = vandrell::ui::dotSeparator();
    EXPECT_EQ (hub::ui::statusLine (state, isError), "Downloading 600 MB of 1.6 GB" + dot + "42 MB/s" + dot + "24 s left");

    hub::setLanguage ("pl");
    EXPECT_EQ (hub::ui::statusLine (state, isError), juce::String::fromUTF8 ("Pobieranie: 600 MB z 1,6 GB") + dot + "42 MB/s" + dot + juce::String::fromUTF8 ("zostały 24 s"));

    // A transfer that brings nothing says so, with neither a speed nor a time left.
    hub::ProductState stalled = state;
    stalled.stalled = true;
    stalled.bytesPerSecond = 0.0;
    stalled.secondsLeft = -1;
    EXPECT_EQ (hub::ui::statusLine (stalled, isError), juce::String::fromUTF8 ("Pobieranie: 600 MB z 1,6 GB") + dot + "brak danych");
    hub::setLanguage ("en");
    EXPECT_EQ (hub::ui::statusLine (stalled, isError), "Downloading 600 MB of 1.6 GB" + dot + "stalled");
}

TEST (CardActions, AWaitingInstallSaysWhatItWaitsFor)
{
    using Wait = hub::ProductState::Wait;
    const std::pair<Wait, const char*> rows[] = {
        { Wait::otherDownloads, "Waiting for the other downloads..." },
        { Wait::settling, "Installing in a moment..." },
        { Wait::jobTurn, "Waiting for the installation under way..." },
    };

    for (const auto& [wait, text] : rows)
    {
        hub::ProductState state;
        state.activity = hub::ProductState::Activity::waiting;
        state.wait = wait;
        bool isError = true;
        EXPECT_EQ (hub::ui::statusLine (state, isError), text);
        EXPECT_FALSE (isError);
    }
}

TEST (CardActions, ButtonsRunTheRightHubOperation)
{
    // A failed uninstall tries the uninstall again, a failed install the install.
    {
        vandrell::test::PipelineFixture f;
        const auto product = makeProduct (f, { .installed = "1.0.0", .state = Task::failed, .uninstallTask = true });
        f.hub.tasks["alpha"].message = "old";
        hub::ui::actionsFor (f.hub, product, {}).onPrimary();
        ASSERT_TRUE (f.hub.task ("alpha").has_value());
        EXPECT_TRUE (f.hub.task ("alpha")->uninstall);
        EXPECT_NE (f.hub.task ("alpha")->message, "old");
    }
    {
        vandrell::test::PipelineFixture f;
        const auto product = makeProduct (f, { .state = Task::failed });
        hub::ui::actionsFor (f.hub, product, {}).onPrimary();
        ASSERT_TRUE (f.hub.task ("alpha").has_value());
        EXPECT_FALSE (f.hub.task ("alpha")->uninstall);
        EXPECT_NE (f.hub.task ("alpha")->state, Task::failed);
    }
    // Cancel forgets the waiting task.
    {
        vandrell::test::PipelineFixture f;
        const auto product = makeProduct (f, { .state = Task::ready });
        hub::ui::actionsFor (f.hub, product, {}).onSecondary();
        EXPECT_FALSE (f.hub.task ("alpha").has_value());
    }
    // An installed app without its application file: both buttons open the details.
    {
        vandrell::test::PipelineFixture f;
        const auto product = makeProduct (f, { .type = "app", .installed = "1.2.0" });
        int shown = 0;
        const auto a = hub::ui::actionsFor (f.hub, product, [&] { ++shown; });
        a.onPrimary();
        a.onSecondary();
        EXPECT_EQ (shown, 2);
    }
}

TEST (CardActions, ActionsOutliveTheProductList)
{
    vandrell::test::PipelineFixture f;
    const auto product = makeProduct (f, {});
    const auto a = hub::ui::actionsFor (f.hub, product, {});
    f.hub.products.clear();
    f.addProduct ("alpha", "Alpha Synth");
    a.onPrimary();
    ASSERT_TRUE (f.hub.task ("alpha").has_value());
}
