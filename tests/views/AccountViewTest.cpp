#include "ui/AccountView.h"
#include "hub/SecureStore.h"
#include "hub/Texts.h"
#include "tests/support/FakeSessionStore.h"
#include "tests/support/Pump.h"
#include "tests/support/Shots.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
using hub::ui::AccountView;
using hub::ui::DialogOption;

/** The account page of a signed-in Hub whose session sits in a store the test can read. */
struct Account : public ::testing::Test
{
    Account()
    {
        hub::secure::save ({ "vas_0123456789abcdef0123456789abcdef", "lena@example.com" }, store);
        hub.phase = hub::Hub::Phase::signedIn;
        hub.account.email = "lena@example.com";
        view.setSize (1100, 700);
    }
    ~Account() override { hub::setLanguage ("en"); }

    vandrell::test::TempHome home;
    std::shared_ptr<vandrell::test::FakeSessionStore::Item> item = std::make_shared<vandrell::test::FakeSessionStore::Item>();
    vandrell::test::FakeSessionStore store { item };
    hub::Hub hub { std::make_unique<vandrell::test::FakeSessionStore> (item) };
    std::vector<std::pair<juce::String, std::vector<DialogOption>>> questions;
    AccountView view { hub, [this] (const juce::String& title, const juce::String&, std::vector<DialogOption> options)
                       { questions.emplace_back (title, std::move (options)); } };
};

TEST_F (Account, CardNarrowsBelow960AndTheButtonsSitAtItsRight)
{
    for (const auto& [width, cardWidth] : { std::pair { 700, 620.0f }, { 960, 880.0f }, { 1600, 880.0f } })
    {
        EXPECT_EQ (view.layout (width), 270) << width;
        EXPECT_EQ (view.accountCard(), juce::Rectangle<float> (40.0f, 118.0f, cardWidth, 112.0f)) << width;
        EXPECT_EQ (view.signOutButton.getRight(), (int) (40.0f + cardWidth - 24.0f)) << width;
        EXPECT_EQ (view.pageButton.getRight(), view.signOutButton.getX() - 16) << width;
    }
}

TEST_F (Account, SignOutAsksFirstAndOnlyTheChosenOptionSignsOut)
{
    view.signOutButton.triggerClick();
    vandrell::test::pumpFor (30);
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].first, "Sign out of Vandrell Audio Manager?");
    ASSERT_EQ (questions[0].second.size(), 1u);
    EXPECT_EQ (questions[0].second[0].label, "Sign out");
    EXPECT_EQ (hub.phase, hub::Hub::Phase::signedIn) << "asking changes nothing";
    EXPECT_TRUE (item->text.has_value());

    questions[0].second[0].action();
    EXPECT_EQ (hub.phase, hub::Hub::Phase::signedOut);
    EXPECT_FALSE (item->text.has_value()) << "the stored session is gone";
}

TEST_F (Account, WithoutADialogTheButtonDoesNothing)
{
    AccountView bare { hub, {} };
    bare.signOutButton.triggerClick();
    vandrell::test::pumpFor (30);
    EXPECT_EQ (hub.phase, hub::Hub::Phase::signedIn);
}

TEST_F (Account, PageRendersWithAndWithoutADisplayName)
{
    vandrell::test::keepShot (view.createComponentSnapshot (view.getLocalBounds()), "account-no-name");
    hub.account = { juce::String::fromUTF8 ("\xc5\x82ucja@example.com"), juce::String::fromUTF8 ("\xc5\x81ucja Kowalska"), "pl", false };
    hub::setLanguage ("pl");
    view.update();
    EXPECT_EQ (view.signOutButton.getButtonText(), hub::tr ("Sign out"));
    vandrell::test::keepShot (view.createComponentSnapshot (view.getLocalBounds()), "account-pl");
}
} // namespace
