/*
 * Checks how notices raised with hub.notify() appear as toasts, which of them catch the mouse and
 * how a click removes one. Each test renders the component before it reads rects(), whose entries
 * pair a notice id with its rectangle, newest first.
 */
#include "hub/Hub.h"
#include "tests/support/FakeSessionStore.h"
#include "tests/support/Mouse.h"
#include "tests/support/Pixels.h"
#include "tests/support/TempHome.h"
#include "tests/support/Shots.h"
#include "toolkit/Theme.h"
#include "ui/Toasts.h"

#include <gtest/gtest.h>

namespace
{
class ToastsTest : public ::testing::Test
{
protected:
    ToastsTest() { toasts.setSize (1000, 700); }

    juce::Image render() { return vandrell::test::render (toasts); }

    // The temporary home comes first so that it exists before the hub is built and outlives both
    // hub and toasts.
    vandrell::test::TempHome home;
    hub::Hub hub { std::make_unique<vandrell::test::FakeSessionStore>() };
    hub::ui::Toasts toasts { hub };
};
} // namespace

TEST_F (ToastsTest, NoNoticesDrawNothingAndLetEveryClickThrough)
{
    EXPECT_TRUE (vandrell::test::isTransparent (render()));
    EXPECT_TRUE (toasts.rects().empty());
    // A false hitTest lets the click reach whatever lies beneath. The point (900, 650) is where
    // the newest toast would be if there were one.
    for (const auto p : { juce::Point<int> (900, 650), juce::Point<int> (0, 0), juce::Point<int> (500, 350) })
        EXPECT_FALSE (toasts.hitTest (p.x, p.y));
}

TEST_F (ToastsTest, NewestSitsLowestAndOlderOnesStackTenPixelsApart)
{
    hub.notify ("Echo Delay was installed.", false);
    hub.notify ("The download of Pro Amp failed because the server sent a file of the wrong size. Try again later.", true);
    hub.notify ("Tape Room was removed.", false);
    const auto image = render();
    vandrell::test::keepShot (image, "toasts");
    const auto& rects = toasts.rects();
    // This has to stop the test on failure, because the code below indexes the entries.
    ASSERT_EQ (rects.size(), 3u);

    EXPECT_EQ (rects[0].first, hub.notices.getLast().id) << "the newest is painted first";
    // In the 1000 by 700 area the newest toast ends at y = 676 and spans x from 586 to 976.
    EXPECT_FLOAT_EQ (rects[0].second.getBottom(), 700.0f - 24.0f);
    for (size_t i = 0; i < rects.size(); ++i)
    {
        EXPECT_FLOAT_EQ (rects[i].second.getWidth(), 390.0f);
        EXPECT_FLOAT_EQ (rects[i].second.getRight(), 1000.0f - 24.0f);
        if (i > 0)
        {
            EXPECT_FLOAT_EQ (rects[i].second.getBottom(), rects[i - 1].second.getY() - 10.0f);
        }
    }
    EXPECT_GT (rects[1].second.getHeight(), rects[0].second.getHeight()) << "the long text wraps";

    // Accent bars: green for the newest, red for the error above it.
    const auto bar = [&] (size_t i)
    { return image.getPixelAt ((int) rects[i].second.getX() + 10, (int) rects[i].second.getCentreY()); };
    // The sample lies 10 pixels inside the left edge, at x = 596, and may differ slightly from the
    // theme colour.
    EXPECT_TRUE (vandrell::test::near (bar (0), vandrell::ui::colour::green, 16));
    EXPECT_TRUE (vandrell::test::near (bar (1), vandrell::ui::colour::red, 16));

    // The gap between two toasts lets the click through; the toasts themselves catch it.
    const auto x = (int) rects[0].second.getCentreX();
    EXPECT_FALSE (toasts.hitTest (x, (int) rects[0].second.getY() - 5));
    EXPECT_TRUE (toasts.hitTest (x, (int) rects[0].second.getY()));
    // The right edge is exclusive: x = 976 already misses, as does 585 on the left.
    EXPECT_FALSE (toasts.hitTest ((int) rects[0].second.getRight(), (int) rects[0].second.getCentreY()));
    EXPECT_FALSE (toasts.hitTest ((int) rects[0].second.getX() - 1, (int) rects[0].second.getCentreY()));
}

TEST_F (ToastsTest, AClickDismissesThatNoticeOnly)
{
    hub.notify ("First", false);
    hub.notify ("Second", false);
    render();
    // The entry is copied because dismissing a notice may change the list. Index 1 is the older
    // notice, "First".
    const auto older = toasts.rects()[1];
    // The release alone dismisses the toast; no mouseDown is needed before it.
    toasts.mouseUp (vandrell::test::mouseAt (toasts, older.second.getCentre()));
    ASSERT_EQ (hub.notices.size(), 1);
    EXPECT_EQ (hub.notices[0].text, "Second");

    toasts.mouseUp (vandrell::test::mouseAt (toasts, { 10.0f, 10.0f }));
    EXPECT_EQ (hub.notices.size(), 1) << "a click beside every toast dismisses nothing";
}
