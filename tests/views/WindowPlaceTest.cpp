#include "tests/support/TempHome.h"
#include "ui/WindowPlace.h"

#include <gtest/gtest.h>

namespace place = hub::ui::windowPlace;
using R = juce::Rectangle<int>;

TEST (WindowPlace, AStoredPlaceComesBackOnlyWhileItsTopIsOnAScreen)
{
    const R main (0, 28, 1920, 1172);
    const R second (1920, 0, 1280, 1024);
    const juce::Array<R> screens { main, second };
    const juce::Point<int> minimum (1000, 680);
    const auto centred = R (1240, 820).withCentre (main.getCentre());

    struct Case
    {
        std::optional<R> stored;
        R expected;
        const char* what;
    };
    const Case cases[] = {
        { std::nullopt, centred, "a first start" },
        { R (100, 100, 1100, 760), R (100, 100, 1100, 760), "a place on the main screen" },
        { R (2000, 50, 1100, 760), R (2000, 50, 1100, 760), "a place on the second screen" },
        { R (5000, 3000, 1100, 760), centred, "a screen that is gone" },
        { R (-1050, 100, 1100, 760), centred, "only a sliver of its title bar left on a screen" },
        { R (100, 100, 600, 400), R (100, 100, 1000, 680), "too small a place grows to the limits" },
        { R (2000, 50, 3000, 2000), R (2000, 50, 1280, 1024), "no larger than its screen" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (place::choose (c.stored, screens, main, minimum), c.expected) << c.what;
}

TEST (WindowPlace, ThePlaceFileKeepsFourWholeNumbersAndRefusesAnythingElse)
{
    vandrell::test::TempHome home;
    EXPECT_FALSE (place::load().has_value());

    ASSERT_TRUE (place::save ({ 12, -30, 1100, 760 }));
    EXPECT_EQ (place::load(), std::optional<R> (R (12, -30, 1100, 760)));

    for (const auto* text : { "", "[]", "{\"x\": 1}", "{\"x\": \"1\", \"y\": 2, \"width\": 3, \"height\": 4}",
                              "{\"x\": 1, \"y\": 2, \"width\": 0, \"height\": 4}", "{\"x\": 1e300, \"y\": 2, \"width\": 3, \"height\": 4}", "not json" })
    {
        place::file().replaceWithText (text);
        EXPECT_FALSE (place::load().has_value()) << text;
    }
}
