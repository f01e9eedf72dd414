#include "ui/ProductArt.h"

#include "toolkit/Theme.h"
#include "ui/PaintLayers.h"

#include <array>
#include <cmath>

namespace hub::ui
{
juce::String initialsOf (const juce::String& name)
{
    juce::StringArray words;
    words.addTokens (name, " -", {});
    words.removeEmptyStrings();

    juce::String initials;
    for (const auto& word : words)
    {
        if (initials.length() >= 2)
            break;
        initials << vandrell::ui::upper (juce::String::charToString (word[0]));
    }
    return initials;
}

namespace
{
/** Where the parts of the field lie, in the physical pixels of the field's image. */
struct FieldShape
{
    float top, bottom;   // where the dark gradient starts and ends
    juce::Point<float> centre;
    float radius, alpha; // the glow
};

/** The dark field with the accent's glow, computed pixel by pixel for w by h physical pixels:
    the vertical gradient, then the glow's three stops blended over it, as the renderer fills
    them but in about two thirds of the time (the glow is a radial gradient over nearly every
    pixel, the costliest fill there is). */
juce::Image fieldImage (juce::Colour accent, int w, int h, const FieldShape& shape)
{
    juce::Image image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    const auto top = juce::Colour (0xff0f1217), bottom = juce::Colour (0xff090b0e);
    const float cx = shape.centre.x, cy = shape.centre.y, radius = juce::jmax (1.0e-3f, shape.radius);
    const float ar = accent.getFloatRed() * 255.0f, ag = accent.getFloatGreen() * 255.0f, ab = accent.getFloatBlue() * 255.0f;
    const float inner = shape.alpha, middle = shape.alpha * 0.35f;

    // The glow's strength by squared distance over the radius squared, so that no pixel needs
    // a square root: fine enough steps that neighbouring pixels never differ by one.
    constexpr int steps = 4096;
    std::array<float, steps + 1> glow;
    for (int i = 0; i <= steps; ++i)
    {
        const auto d = std::sqrt ((float) i / (float) steps);
        glow[(size_t) i] = d < 0.45f ? inner + (middle - inner) * (d / 0.45f) : middle * (1.0f - d) / 0.55f;
    }
    const float toStep = (float) steps / (radius * radius);

    for (int y = 0; y < h; ++y)
    {
        const auto row = top.interpolatedWith (bottom, juce::jlimit (0.0f, 1.0f, ((float) y + 0.5f - shape.top) / juce::jmax (1.0e-3f, shape.bottom - shape.top)));
        const float br = row.getFloatRed() * 255.0f, bg = row.getFloatGreen() * 255.0f, bb = row.getFloatBlue() * 255.0f;
        const float dr = ar - br, dg = ag - bg, db = ab - bb;
        const float dy = (float) y + 0.5f - cy;
        auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));

        for (int x = 0; x < w; ++x)
        {
            const float dx = (float) x + 0.5f - cx;
            const auto a = glow[(size_t) juce::jmin (steps, (int) ((dx * dx + dy * dy) * toStep + 0.5f))];
            line[x].setARGB (255, (juce::uint8) (br + dr * a + 0.5f), (juce::uint8) (bg + dg * a + 0.5f), (juce::uint8) (bb + db * a + 0.5f));
        }
    }
    return image;
}

juce::Rectangle<float> pictureArea (juce::Rectangle<float> area)
{
    return area.reduced (juce::jmax (0.0f, 0.06f * area.getWidth()), juce::jmax (0.0f, 0.08f * area.getHeight()));
}
} // namespace

juce::Point<int> picturePlace (const juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto place = pictureArea (area) * g.getInternalContext().getPhysicalPixelScaleFactor();
    return { juce::roundToInt (place.getWidth()), juce::roundToInt (place.getHeight()) };
}

void drawProductArt (juce::Graphics& g, const Product& product, const juce::Image& image, juce::Rectangle<float> area, float radius, bool hero)
{
    namespace colour = vandrell::ui::colour;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;

    // The field under the picture and the shade over it, with the rounded corners cut out,
    // are the same on every paint of a card of this size and accent: drawn once and copied
    // pixel for pixel after that. The picture lies inside the corners, so nothing needs a
    // clip region.
    const juce::SharedResourcePointer<PaintLayers> layers;
    const auto place = LayerPlace::of (g, area);
    const auto shape = [&] (juce::Graphics& lg)
    {
        juce::Path clip;
        clip.addRoundedRectangle (x, y, w, h, radius, radius, true, true, ! hero, ! hero);
        lg.reduceClipRegion (clip);
    };
    const auto size = place.key() + "/" + juce::String (radius, 2) + (hero ? "h" : "c") + juce::String (w, 3) + "x" + juce::String (h, 3);

    const auto field = layers->get ("field/" + product.accent.toString() + "/" + size, [&]
                                    {
                                        return place.draw ([&] (juce::Graphics& lg)
                                                           {
                                                               shape (lg);
                                                               const FieldShape fieldShape { y * place.scale - (float) place.top, (y + h) * place.scale - (float) place.top,
                                                                                             { (x + 0.5f * w) * place.scale - (float) place.left, (y + 0.68f * h) * place.scale - (float) place.top },
                                                                                             0.62f * w * place.scale, hero ? 0.22f : 0.18f };
                                                               lg.setColour (juce::Colours::black);
                                                               lg.drawImageTransformed (fieldImage (product.accent, place.width, place.height, fieldShape),
                                                                                        juce::AffineTransform::translation ((float) place.left, (float) place.top).scaled (1.0f / place.scale));
                                                           });
                                    });
    place.blit (g, field);

    if (image.isValid())
        vandrell::ui::drawImageFit (g, image, pictureArea (area), false, 1.0f);
    else
    {
        juce::ColourGradient fill (colour::text, 0.0f, y + 0.25f * h, colour::text4, 0.0f, y + 0.8f * h, false);
        fill.addColour (0.55, colour::text2);
        g.setGradientFill (fill);
        g.setFont (vandrell::ui::font (0.42f * h, 700));
        g.drawText (initialsOf (product.name), area, juce::Justification::centred, false);
    }

    const juce::Rectangle<float> shaded (x, y + 0.7f * h, w, juce::jmax (0.0f, 0.3f * h));
    const auto shadePlace = LayerPlace::of (g, shaded);
    const auto shade = layers->get ("shade/" + shadePlace.key() + "/" + size, [&]
                                    {
                                        return shadePlace.drawEnds (radius, [&] (juce::Graphics& lg)
                                                           {
                                                               shape (lg);
                                                               lg.setGradientFill (juce::ColourGradient::vertical (juce::Colours::transparentBlack, y + 0.7f * h,
                                                                                                                  colour::card.withAlpha (0.85f), y + h));
                                                               lg.fillRect (shaded);
                                                           });
                                    });
    shadePlace.blitEnds (g, shade, radius);
}
} // namespace hub::ui
