// The connection coming and going against the reference server: downloads it broke retried
// by themselves, the manager back online without a click, and the errors of the connection
// and of an old session gone once those are over.
#include "hub/PartialDownload.h"
#include "tests/support/ServerHub.h"
#include "ui/SignInView.h"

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

int errorNotices (const hub::Hub& hub)
{
    int count = 0;
    for (const auto& n : hub.notices)
        count += n.isError ? 1 : 0;
    return count;
}
} // namespace

TEST (Connection, ABrokenDownloadIsRetriedByItselfAndResumes)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);

    // The first attempts break off halfway; the card says the download will be tried again.
    server().setFault ("files", "cut-off");
    s.hub.install ("aurora");
    ASSERT_TRUE (pumpUntil ([&]
                            { return s.hub.stateOf ("aurora").activity == hub::ProductState::Activity::retrying; },
                            20000));
    EXPECT_EQ (errorNotices (s.hub), 1);

    // Once the file server is whole again the retry, a few seconds later, finishes the job.
    server().clearFaults();
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! s.hub.task ("aurora").has_value() && ! s.hub.jobRunning; },
                            30000))
        << s.messageOf ("aurora");
    EXPECT_TRUE (s.hub.notices.getLast().text.endsWith (" is installed."));

    // The retry asked nginx for the rest of what the broken attempt had kept.
    auto resumed = false;
    const auto served = server().siteRequests();
    for (const auto& r : *served.getArray())
        resumed = resumed || ((int) r["status"] == 206 && r["range"].toString().startsWith ("bytes="));
    EXPECT_TRUE (resumed);
}

TEST (Connection, BackOnlineWithinSecondsOfTheServerAndTheBrokenDownloadGoesOn)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;
    fakeRunner (s.hub);

    server().stop();
    s.hub.install ("aurora");
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! s.hub.online && s.hub.stateOf ("aurora").activity == hub::ProductState::Activity::retrying; },
                            30000));
    EXPECT_TRUE (s.hub.stateOf ("aurora").offline);
    ASSERT_FALSE (s.hub.notices.isEmpty());

    // Nobody presses anything: the manager notices the server by itself, clears the toast
    // the connection caused and finishes the install.
    ASSERT_TRUE (server().start()) << server().problem();
    const auto back = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (pumpUntil ([&]
                            { return s.hub.online; },
                            15000));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - back, 10000.0);
    EXPECT_EQ (s.hub.phase, hub::Hub::Phase::signedIn) << "the server's restart kept the session";
    EXPECT_EQ (errorNotices (s.hub), 0);
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! s.hub.task ("aurora").has_value() && ! s.hub.jobRunning; },
                            30000))
        << s.messageOf ("aurora");
}

TEST (Connection, TheSignInScreenKnowsOfTheServersReturnWithoutAClick)
{
    ASSERT_TRUE (server().start()) << server().problem();
    const ServerFaults faults;
    vandrell::test::TempHome home;
    hub::Hub h { std::make_unique<vandrell::test::FakeSessionStore>() };
    hub::ui::SignInView view (h);
    view.setSize (1100, 720);

    // Nobody is signed in, and the server is gone when the code is asked for.
    server().stop();
    view.emailField.setText ("back-online@example.com", true);
    view.sendCode();
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! view.isRequestRunning(); },
                            30000));
    hub::ApiResult network;
    network.error = "network";
    EXPECT_EQ (view.message(), hub::Hub::describe (network, {}));
    EXPECT_FALSE (h.online);

    // It comes back: within seconds, with nothing pressed, the screen no longer says it
    // cannot be reached, and the button gets the code.
    ASSERT_TRUE (server().start()) << server().problem();
    const auto back = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (pumpUntil ([&]
                            { return h.online && view.message().isEmpty(); },
                            15000));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - back, 10000.0);
    EXPECT_EQ (h.phase, hub::Hub::Phase::signedOut);

    view.sendButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return view.onCodeStep(); },
                            30000))
        << view.message();

    // Online and signed out, nothing more is asked of the server.
    const auto asked = server().requests ("account").size();
    vandrell::test::pumpFor (2500);
    EXPECT_EQ (server().requests ("account").size(), asked);
}

TEST (Connection, SigningInAgainClearsTheOldSessionsErrors)
{
    ServerHub s;
    ASSERT_TRUE (s.signedIn) << server().problem();
    const ServerFaults faults;

    // The session is refused: a download fails with it and the manager signs out.
    server().setFault ("download", "error:invalid_session");
    s.hub.install ("aurora");
    ASSERT_TRUE (s.waitFor ("aurora", Task::failed));
    s.hub.sessionEnded();
    ASSERT_GE (errorNotices (s.hub), 2);
    server().clearFaults();

    bool asked = false;
    s.hub.requestCode (s.email, [&asked] (const hub::ApiResult&)
                       { asked = true; });
    ASSERT_TRUE (pumpUntil ([&]
                            { return asked; },
                            20000));
    s.hub.signIn (s.email, server().lastCodeFor (s.email), {});
    ASSERT_TRUE (pumpUntil ([&]
                            { return s.hub.phase == hub::Hub::Phase::signedIn; },
                            20000));
    EXPECT_EQ (errorNotices (s.hub), 0);
    EXPECT_FALSE (s.hub.task ("aurora").has_value());
}
