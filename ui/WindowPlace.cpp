/*
 * Keeps the window's rectangle in a small JSON file and works out where to open from it. save()
 * writes the four numbers, load() gives them back only if all of them pass its checks, and
 * choose() weighs the result against the current screens. choose() touches no file, so a caller
 * passes it what load() returned, and an empty value leads to the default size.
 */
#include "ui/WindowPlace.h"

#include "platform/Platform.h"

namespace hub::ui::windowPlace
{
namespace
{
constexpr int maximumSide = 4000;
// A place counts as on a screen when this much of its top strip is on one.
constexpr int grabWidth = 120;
constexpr int grabHeight = 24;

bool onSomeScreen (juce::Rectangle<int> place, const juce::Array<juce::Rectangle<int>>& screens)
{
    // The strip's full height must be on one screen. On a 1920 x 1080 screen at the origin, a
    // 1240-wide window at x = 1850 shows only 70 pixels and fails, as does one at y = -10.
    const auto strip = place.withHeight (juce::jmin (grabHeight, place.getHeight()));
    for (const auto& screen : screens)
    {
        const auto common = strip.getIntersection (screen);
        if (common.getWidth() >= juce::jmin (grabWidth, strip.getWidth()) && common.getHeight() >= strip.getHeight())
            return true;
    }
    return false;
}
} // namespace

juce::File file()
{
    return platform::dataFolder().getChildFile ("window.json");
}

std::optional<juce::Rectangle<int>> load()
{
    const auto f = file();
    // The file holds four numbers; anything much larger was not written by us.
    if (! f.existsAsFile() || f.getSize() > 4096)
        return std::nullopt;

    // This var owns the parsed object, so it has to outlive the raw pointer taken from it.
    const auto json = juce::JSON::parse (f.loadFileAsString());
    const auto* object = json.getDynamicObject();
    if (object == nullptr)
        return std::nullopt;

    int values[4] = {};
    const char* keys[] = { "x", "y", "width", "height" };
    for (int i = 0; i < 4; ++i)
    {
        const auto& v = object->getProperty (keys[i]);
        // A missing key yields a void value, which fails here as well.
        if (! (v.isInt() || v.isInt64() || v.isDouble()))
            return std::nullopt;
        const auto d = (double) v;
        // Checked before rounding, so the conversion to int cannot overflow.
        if (! std::isfinite (d) || std::abs (d) > 100000.0)
            return std::nullopt;
        values[i] = juce::roundToInt (d);
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return juce::Rectangle<int> (values[0], values[1], values[2], values[3]);
}

bool save (juce::Rectangle<int> bounds)
{
    // The var built from this pointer below takes over ownership by reference count.
    auto* object = new juce::DynamicObject();
    object->setProperty ("x", bounds.getX());
    object->setProperty ("y", bounds.getY());
    object->setProperty ("width", bounds.getWidth());
    object->setProperty ("height", bounds.getHeight());
    file().getParentDirectory().createDirectory();
    // Going to plain "\n" first keeps an existing "\r\n" from becoming "\r\r\n".
    return platform::replaceFileText (file(), juce::JSON::toString (juce::var (object)).replace ("\r\n", "\n").replace ("\n", "\r\n"));
}

juce::Rectangle<int> choose (std::optional<juce::Rectangle<int>> stored,
                             const juce::Array<juce::Rectangle<int>>& screens,
                             juce::Rectangle<int> mainScreen,
                             juce::Point<int> minimumSize)
{
    const auto fit = [&] (juce::Rectangle<int> r, juce::Rectangle<int> screen)
    {
        // The inner jmax keeps the upper limit from falling below the lower one, so the minimum
        // wins on a smaller screen. With a minimum of 900, a width of 1600 becomes 1280 on a
        // 1280-wide screen. Only the size changes, not the position.
        const auto w = juce::jlimit (minimumSize.x, juce::jmax (minimumSize.x, juce::jmin (maximumSide, screen.getWidth())), r.getWidth());
        const auto h = juce::jlimit (minimumSize.y, juce::jmax (minimumSize.y, juce::jmin (maximumSide, screen.getHeight())), r.getHeight());
        return r.withSize (w, h);
    };

    if (stored.has_value() && onSomeScreen (*stored, screens))
    {
        for (const auto& screen : screens)
            if (screen.intersects (*stored))
                return fit (*stored, screen);
    }

    return fit ({ defaultWidth, defaultHeight }, mainScreen).withCentre (mainScreen.getCentre());
}
} // namespace hub::ui::windowPlace
