#include "toolkit/Icons.h"

#include <initializer_list>
#include <optional>

namespace vandrell::ui
{
namespace
{
using Points = std::initializer_list<juce::Point<float>>;

/** Builds an icon in its 24-unit box with the few strokes the icon table speaks in. */
class Sketch
{
public:
    /** A new open sub-path through the points. */
    Sketch& polyline (Points points)
    {
        auto first = true;
        for (auto p : points)
        {
            if (first)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
            first = false;
        }
        return *this;
    }

    /** A polyline whose end joins its start. */
    Sketch& closed (Points points)
    {
        polyline (points);
        path.closeSubPath();
        return *this;
    }

    Sketch& rect (float x, float y, float w, float h, float corner)
    {
        path.addRoundedRectangle (x, y, w, h, corner);
        return *this;
    }

    Sketch& ellipse (float x, float y, float w, float h)
    {
        path.addEllipse (x, y, w, h);
        return *this;
    }

    /** Angles in radians, clockwise from 12 o'clock. */
    Sketch& arc (float cx, float cy, float r, float from, float to)
    {
        path.addCentredArc (cx, cy, r, r, 0.0f, from, to, true);
        return *this;
    }

    Sketch& start (float x, float y)
    {
        path.startNewSubPath (x, y);
        return *this;
    }

    Sketch& line (float x, float y)
    {
        path.lineTo (x, y);
        return *this;
    }

    Sketch& cubic (float x1, float y1, float x2, float y2, float x3, float y3)
    {
        path.cubicTo (x1, y1, x2, y2, x3, y3);
        return *this;
    }

    Sketch& quadratic (float x1, float y1, float x2, float y2)
    {
        path.quadraticTo (x1, y1, x2, y2);
        return *this;
    }

    Sketch& close()
    {
        path.closeSubPath();
        return *this;
    }

    juce::Path path;
};

void refreshCircle (Sketch& s)
{
    // The gap at the top right is where the arrow head sits.
    s.arc (12, 12, 7.5f, 0.6981317f, 5.7595863f).polyline ({ { 15.6f, 3 }, { 16.9f, 6.3f }, { 13.6f, 7.6f } });
}

void folderOutline (Sketch& s)
{
    s.polyline ({ { 3.5f, 8 }, { 3.5f, 18.5f }, { 20.5f, 18.5f }, { 20.5f, 8.5f }, { 11.5f, 8.5f }, { 9.5f, 5.5f }, { 3.5f, 5.5f }, { 3.5f, 8 } });
}

juce::Path unitPath (Icon icon, bool withDot = true)
{
    Sketch s;

    switch (icon)
    {
        case Icon::none:
            break;

        case Icon::grid:
            s.rect (3.5f, 3.5f, 7, 7, 2).rect (13.5f, 3.5f, 7, 7, 2).rect (3.5f, 13.5f, 7, 7, 2).rect (13.5f, 13.5f, 7, 7, 2);
            break;

        case Icon::update:
            refreshCircle (s);
            s.polyline ({ { 12, 8.5f }, { 12, 15.5f } }).polyline ({ { 9, 12.8f }, { 12, 15.8f }, { 15, 12.8f } });
            break;

        case Icon::user:
            s.ellipse (8.3f, 4, 7.4f, 7.4f).start (4.5f, 20).cubic (5, 15.5f, 8, 13.6f, 12, 13.6f).cubic (16, 13.6f, 19, 15.5f, 19.5f, 20);
            break;

        case Icon::sliders:
            s.polyline ({ { 4, 7 }, { 20, 7 } }).polyline ({ { 4, 12 }, { 20, 12 } }).polyline ({ { 4, 17 }, { 20, 17 } });
            s.ellipse (13, 5, 4, 4).ellipse (6.5f, 10, 4, 4).ellipse (11, 15, 4, 4);
            break;

        case Icon::download:
            s.polyline ({ { 12, 3.5f }, { 12, 14.5f } }).polyline ({ { 7.5f, 10 }, { 12, 14.5f }, { 16.5f, 10 } });
            s.polyline ({ { 4, 15.5f }, { 4, 19.5f }, { 20, 19.5f }, { 20, 15.5f } });
            break;

        case Icon::check:
            s.polyline ({ { 5, 12.5f }, { 10, 17 }, { 19, 7 } });
            break;

        case Icon::close:
            s.polyline ({ { 6.5f, 6.5f }, { 17.5f, 17.5f } }).polyline ({ { 17.5f, 6.5f }, { 6.5f, 17.5f } });
            break;

        case Icon::refresh:
            refreshCircle (s);
            break;

        case Icon::external:
            s.polyline ({ { 17.5f, 13.5f }, { 17.5f, 19 }, { 5, 19 }, { 5, 6.5f }, { 10.5f, 6.5f } });
            s.polyline ({ { 11, 13 }, { 19.5f, 4.5f } }).polyline ({ { 13.5f, 4.5f }, { 19.5f, 4.5f }, { 19.5f, 10.5f } });
            break;

        case Icon::play:
            s.path.addTriangle (8, 5.5f, 18.5f, 12, 8, 18.5f);
            break;

        case Icon::pause:
            s.rect (7, 5.5f, 3.6f, 13, 1.2f).rect (13.4f, 5.5f, 3.6f, 13, 1.2f);
            break;

        case Icon::stop:
            s.rect (6.5f, 6.5f, 11, 11, 2.2f);
            break;

        case Icon::previous:
            s.polyline ({ { 6.5f, 6 }, { 6.5f, 18 } }).closed ({ { 17.5f, 6.5f }, { 9.5f, 12 }, { 17.5f, 17.5f } });
            break;

        case Icon::trash:
            s.polyline ({ { 4.5f, 7 }, { 19.5f, 7 } }).polyline ({ { 9.5f, 7 }, { 9.5f, 4.5f }, { 14.5f, 4.5f }, { 14.5f, 7 } });
            s.polyline ({ { 6.5f, 7 }, { 7.5f, 19.5f }, { 16.5f, 19.5f }, { 17.5f, 7 } });
            break;

        case Icon::computer:
            s.rect (3.5f, 4.5f, 17, 11.5f, 1.8f).polyline ({ { 12, 16 }, { 12, 19.5f } }).polyline ({ { 8.5f, 19.5f }, { 15.5f, 19.5f } });
            break;

        case Icon::shield:
            s.start (12, 3).line (19, 6).line (19, 11.5f).cubic (19, 16, 15.8f, 19.2f, 12, 21).cubic (8.2f, 19.2f, 5, 16, 5, 11.5f).line (5, 6).close();
            s.polyline ({ { 8.8f, 12 }, { 11.2f, 14.4f }, { 15.4f, 9.6f } });
            break;

        case Icon::folder:
            folderOutline (s);
            break;

        case Icon::search:
            s.ellipse (4.5f, 4.5f, 12, 12).polyline ({ { 15, 15 }, { 20, 20 } });
            break;

        case Icon::sparkle:
            s.start (12, 3).cubic (12.8f, 8.5f, 15.5f, 11.2f, 21, 12).cubic (15.5f, 12.8f, 12.8f, 15.5f, 12, 21);
            s.cubic (11.2f, 15.5f, 8.5f, 12.8f, 3, 12).cubic (8.5f, 11.2f, 11.2f, 8.5f, 12, 3).close();
            break;

        case Icon::key:
            s.ellipse (3.5f, 11.5f, 8, 8).polyline ({ { 10.3f, 12.7f }, { 19.5f, 3.5f } });
            s.polyline ({ { 16.5f, 6.5f }, { 19, 9 } }).polyline ({ { 14, 9 }, { 16, 11 } });
            break;

        case Icon::info:
            s.ellipse (3, 3, 18, 18).polyline ({ { 12, 11 }, { 12, 16.5f } });
            if (withDot)
                s.ellipse (11.2f, 7, 1.6f, 1.6f);
            break;

        case Icon::warning:
            s.path.addTriangle (12, 4, 21, 19.5f, 3, 19.5f);
            s.polyline ({ { 12, 9.8f }, { 12, 14 } });
            if (withDot)
                s.ellipse (11.2f, 16.2f, 1.6f, 1.6f);
            break;

        case Icon::chevronLeft:
            s.polyline ({ { 14.5f, 6 }, { 8.5f, 12 }, { 14.5f, 18 } });
            break;

        case Icon::chevronRight:
            s.polyline ({ { 9.5f, 6 }, { 15.5f, 12 }, { 9.5f, 18 } });
            break;

        case Icon::signOut:
            s.polyline ({ { 13.5f, 4.5f }, { 5, 4.5f }, { 5, 19.5f }, { 13.5f, 19.5f } });
            s.polyline ({ { 10, 12 }, { 20, 12 } }).polyline ({ { 16.5f, 8.5f }, { 20, 12 }, { 16.5f, 15.5f } });
            break;

        case Icon::plug:
            s.rect (6.5f, 9, 11, 7.5f, 2).polyline ({ { 9.5f, 9 }, { 9.5f, 4 } }).polyline ({ { 14.5f, 9 }, { 14.5f, 4 } });
            s.polyline ({ { 12, 16.5f }, { 12, 21 } });
            break;

        case Icon::window:
            s.rect (4, 4, 16, 16, 4).polyline ({ { 4, 9 }, { 20, 9 } });
            break;

        case Icon::layers:
            s.closed ({ { 12, 3.5f }, { 20.5f, 8 }, { 12, 12.5f }, { 3.5f, 8 } });
            s.polyline ({ { 3.5f, 12 }, { 12, 16.5f }, { 20.5f, 12 } }).polyline ({ { 3.5f, 16 }, { 12, 20.5f }, { 20.5f, 16 } });
            break;

        case Icon::drum:
            s.ellipse (4, 7, 16, 5.5f).polyline ({ { 4, 9.75f }, { 4, 16.5f } }).polyline ({ { 20, 9.75f }, { 20, 16.5f } });
            s.start (4, 16.5f).cubic (4, 20.3f, 20, 20.3f, 20, 16.5f);
            s.polyline ({ { 6.5f, 2.5f }, { 10, 7.5f } }).polyline ({ { 17.5f, 2.5f }, { 14, 7.5f } });
            break;

        case Icon::plus:
            s.polyline ({ { 12, 5 }, { 12, 19 } }).polyline ({ { 5, 12 }, { 19, 12 } });
            break;

        case Icon::terminal:
            s.rect (3.5f, 4.5f, 17, 15, 2.5f).polyline ({ { 7.5f, 9.5f }, { 10.5f, 12 }, { 7.5f, 14.5f } });
            s.polyline ({ { 12.5f, 15 }, { 16.5f, 15 } });
            break;

        case Icon::music:
            s.ellipse (4, 15, 6.5f, 4.8f).ellipse (13, 13, 6.5f, 4.8f);
            s.polyline ({ { 10.5f, 17.2f }, { 10.5f, 5.5f }, { 19.5f, 3.5f }, { 19.5f, 15.2f } });
            break;

        case Icon::speaker:
            s.closed ({ { 4, 9.5f }, { 8, 9.5f }, { 12.5f, 5.5f }, { 12.5f, 18.5f }, { 8, 14.5f }, { 4, 14.5f } });
            s.arc (12.5f, 12, 4, 0.9424779f, 2.1991148f).arc (12.5f, 12, 7.5f, 0.87964594f, 2.261947f);
            break;

        case Icon::waveform:
            s.polyline ({ { 4.5f, 10 }, { 4.5f, 14 } }).polyline ({ { 8.5f, 6.5f }, { 8.5f, 17.5f } });
            s.polyline ({ { 12.5f, 9 }, { 12.5f, 15 } }).polyline ({ { 16.5f, 4 }, { 16.5f, 20 } }).polyline ({ { 20, 9 }, { 20, 15 } });
            break;

        case Icon::columns:
            s.rect (3.5f, 5.5f, 17, 13, 2).polyline ({ { 8, 5.5f }, { 8, 18.5f } });
            s.polyline ({ { 12, 5.5f }, { 12, 18.5f } }).polyline ({ { 16, 5.5f }, { 16, 18.5f } });
            break;

        case Icon::globe:
            s.ellipse (3, 3, 18, 18).ellipse (8, 3, 8, 18).polyline ({ { 3, 12 }, { 21, 12 } });
            break;

        case Icon::document:
            s.closed ({ { 6, 3.5f }, { 14, 3.5f }, { 18.5f, 8 }, { 18.5f, 20.5f }, { 6, 20.5f } });
            s.polyline ({ { 14, 3.5f }, { 14, 8 }, { 18.5f, 8 } });
            break;

        case Icon::chip:
            s.rect (6, 6, 12, 12, 2);
            s.polyline ({ { 9.5f, 3 }, { 9.5f, 6 } }).polyline ({ { 9.5f, 18 }, { 9.5f, 21 } });
            s.polyline ({ { 3, 9.5f }, { 6, 9.5f } }).polyline ({ { 18, 9.5f }, { 21, 9.5f } });
            s.polyline ({ { 14.5f, 3 }, { 14.5f, 6 } }).polyline ({ { 14.5f, 18 }, { 14.5f, 21 } });
            s.polyline ({ { 3, 14.5f }, { 6, 14.5f } }).polyline ({ { 18, 14.5f }, { 21, 14.5f } });
            break;

        case Icon::eye:
            s.start (2.5f, 12).quadratic (12, 3, 21.5f, 12).quadratic (12, 21, 2.5f, 12).close().ellipse (9, 9, 6, 6);
            break;

        case Icon::lines:
            s.polyline ({ { 4, 6 }, { 20, 6 } }).polyline ({ { 4, 10 }, { 20, 10 } });
            s.polyline ({ { 4, 14 }, { 17, 14 } }).polyline ({ { 4, 18 }, { 12, 18 } });
            break;

        case Icon::transcribe:
            s.polyline ({ { 3.5f, 10 }, { 3.5f, 14 } }).polyline ({ { 6.5f, 7 }, { 6.5f, 17 } }).polyline ({ { 9.5f, 9.5f }, { 9.5f, 14.5f } });
            s.polyline ({ { 13, 8 }, { 20.5f, 8 } }).polyline ({ { 13, 12 }, { 20.5f, 12 } }).polyline ({ { 13, 16 }, { 18, 16 } });
            break;

        case Icon::translate:
            s.polyline ({ { 2.5f, 18.5f }, { 6.75f, 6 }, { 11, 18.5f } }).polyline ({ { 4.2f, 14 }, { 9.3f, 14 } });
            s.polyline ({ { 14, 7 }, { 21, 7 } }).polyline ({ { 17.5f, 4.5f }, { 17.5f, 7 } });
            s.polyline ({ { 14.5f, 18.5f }, { 19.5f, 11 } }).polyline ({ { 15, 11 }, { 20.5f, 18.5f } });
            break;

        case Icon::docTranslate:
            s.closed ({ { 5, 3.5f }, { 13.5f, 3.5f }, { 18.5f, 8.5f }, { 18.5f, 20.5f }, { 5, 20.5f } });
            s.polyline ({ { 13.5f, 3.5f }, { 13.5f, 8.5f }, { 18.5f, 8.5f } });
            s.polyline ({ { 8, 17.5f }, { 11, 10 }, { 14, 17.5f } }).polyline ({ { 9.2f, 15 }, { 12.8f, 15 } });
            break;

        case Icon::film:
            s.rect (3.5f, 5, 17, 14, 2).polyline ({ { 7.5f, 5 }, { 7.5f, 19 } }).polyline ({ { 16.5f, 5 }, { 16.5f, 19 } });
            s.polyline ({ { 3.5f, 12 }, { 7.5f, 12 } }).polyline ({ { 16.5f, 12 }, { 20.5f, 12 } });
            break;

        case Icon::folderAdd:
            folderOutline (s);
            s.polyline ({ { 12, 10.5f }, { 12, 16.5f } }).polyline ({ { 9, 13.5f }, { 15, 13.5f } });
            break;

        case Icon::save:
            s.closed ({ { 4.5f, 4.5f }, { 16, 4.5f }, { 19.5f, 8 }, { 19.5f, 19.5f }, { 4.5f, 19.5f } });
            s.polyline ({ { 8, 4.5f }, { 8, 9 }, { 15, 9 }, { 15, 4.5f } }).rect (7.5f, 13, 9, 6.5f, 1.2f);
            break;

        case Icon::undo:
            s.polyline ({ { 9, 4.5f }, { 4.5f, 9 }, { 9, 13.5f } });
            s.start (4.5f, 9).line (14.5f, 9).cubic (18, 9, 20, 11.5f, 20, 14).cubic (20, 16.5f, 18, 19, 14.5f, 19).line (10, 19);
            break;

        case Icon::redo:
            s.polyline ({ { 15, 4.5f }, { 19.5f, 9 }, { 15, 13.5f } });
            s.start (19.5f, 9).line (9.5f, 9).cubic (6, 9, 4, 11.5f, 4, 14).cubic (4, 16.5f, 6, 19, 9.5f, 19).line (14, 19);
            break;

        case Icon::scissors:
            s.ellipse (3.8f, 4.3f, 5.4f, 5.4f).ellipse (3.8f, 14.3f, 5.4f, 5.4f);
            s.polyline ({ { 8.7f, 8.6f }, { 20, 17.5f } }).polyline ({ { 8.7f, 15.4f }, { 20, 6.5f } });
            break;

        case Icon::exit:
            s.polyline ({ { 9.5f, 5 }, { 5.5f, 5 }, { 5.5f, 19 }, { 9.5f, 19 } });
            s.polyline ({ { 10, 12 }, { 19, 12 } }).polyline ({ { 15.5f, 8.5f }, { 19, 12 }, { 15.5f, 15.5f } });
            break;

        case Icon::enter:
            s.polyline ({ { 14.5f, 5 }, { 18.5f, 5 }, { 18.5f, 19 }, { 14.5f, 19 } });
            s.polyline ({ { 5, 12 }, { 14, 12 } }).polyline ({ { 10.5f, 8.5f }, { 14, 12 }, { 10.5f, 15.5f } });
            break;
    }

    return std::move (s.path);
}
} // namespace

namespace
{
juce::AffineTransform unitToArea (juce::Rectangle<float> area)
{
    return juce::AffineTransform::scale (area.getWidth() / 24.0f, area.getHeight() / 24.0f).translated (area.getX(), area.getY());
}

/** The dot of info and warning, in the 24-unit box. */
std::optional<juce::Rectangle<float>> dotOf (Icon icon)
{
    if (icon == Icon::info)
        return juce::Rectangle<float> (11.2f, 7, 1.6f, 1.6f);
    if (icon == Icon::warning)
        return juce::Rectangle<float> (11.2f, 16.2f, 1.6f, 1.6f);
    return std::nullopt;
}
} // namespace

juce::Path iconPath (Icon icon, juce::Rectangle<float> area)
{
    const auto value = static_cast<int> (icon);
    if (value <= 0 || value > lastIcon)
        return {};

    auto path = unitPath (icon);
    path.applyTransform (unitToArea (area));
    return path;
}

bool isFilledIcon (Icon icon)
{
    return icon == Icon::play || icon == Icon::pause || icon == Icon::stop;
}

void drawIcon (juce::Graphics& g, Icon icon, juce::Rectangle<float> area, juce::Colour colour, float weight)
{
    if (icon == Icon::none)
        return;

    g.setColour (colour);

    if (isFilledIcon (icon))
    {
        g.fillPath (iconPath (icon, area));
        return;
    }

    const auto width = area.getWidth() * weight / 20.0f;
    const auto dot = dotOf (icon);
    if (! dot)
    {
        g.strokePath (iconPath (icon, area), juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        return;
    }

    // A dot stroked with a line wider than itself leaves a hole in its middle: fill it, as
    // large as the stroke would have drawn it.
    auto path = unitPath (icon, false);
    path.applyTransform (unitToArea (area));
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillEllipse (dot->transformedBy (unitToArea (area)).expanded (width / 2.0f));
}
} // namespace vandrell::ui
