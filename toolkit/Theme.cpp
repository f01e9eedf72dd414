#include "toolkit/Theme.h"

#include <HubAssets.h>
#include <VandrellUiAssets.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#if JUCE_LINUX
 #include <sys/mman.h>
 #include <unistd.h>
#endif
#include <cmath>

namespace vandrell::ui
{
namespace
{
struct TypefaceSet
{
    TypefaceSet()
    {
        const std::pair<const char*, int> data[] = {
            { VandrellUiAssets::InterMedium_ttf, VandrellUiAssets::InterMedium_ttfSize },
            { VandrellUiAssets::InterSemiBold_ttf, VandrellUiAssets::InterSemiBold_ttfSize },
            { VandrellUiAssets::InterBold_ttf, VandrellUiAssets::InterBold_ttfSize },
            { VandrellUiAssets::BarlowSemiCondensedMedium_ttf, VandrellUiAssets::BarlowSemiCondensedMedium_ttfSize },
            { VandrellUiAssets::BarlowSemiCondensedSemiBold_ttf, VandrellUiAssets::BarlowSemiCondensedSemiBold_ttfSize },
        };

        for (size_t i = 0; i < faces.size(); ++i)
        {
            faces[i] = juce::Typeface::createSystemTypefaceFor (data[i].first, (size_t) data[i].second);
            releaseProgramPages (data[i].first, (size_t) data[i].second);
        }
    }

    /** The framework keeps its own copy of an embedded typeface, and the program's pages of
        it (1.2 MB for the five) are never read again; the system may take them back, and
        would read them from the program file again if they ever were. */
    static void releaseProgramPages (const char* bytes, size_t size)
    {
#if JUCE_LINUX
        const auto page = (uintptr_t) sysconf (_SC_PAGESIZE);
        const auto begin = ((uintptr_t) bytes + page - 1) & ~(page - 1);
        const auto end = ((uintptr_t) bytes + size) & ~(page - 1);
        if (end > begin)
            madvise (reinterpret_cast<void*> (begin), end - begin, MADV_DONTNEED);
#else
        juce::ignoreUnused (bytes, size);
#endif
    }

    std::array<juce::Typeface::Ptr, 5> faces;
};

const TypefaceSet& typefaces()
{
    static const TypefaceSet set;
    return set;
}

/** Decodes UTF-8 one code point at a time; a malformed sequence gives U+FFFD and decoding
    resumes at the first byte that did not fit, as Unicode recommends. */
class Utf8Decoder
{
public:
    explicit Utf8Decoder (const char* text)
        : p (reinterpret_cast<const unsigned char*> (text)) {}

    bool atEnd() const { return *p == 0; }

    juce::juce_wchar next()
    {
        constexpr juce::juce_wchar replacement = 0xfffd;
        const auto lead = *p++;

        if (lead < 0x80)
            return lead;

        int extra = 0;
        juce::juce_wchar cp = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extra = 1;
            cp = lead & 0x1f;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            cp = lead & 0x0f;
            if (lead == 0xe0)
                low = 0xa0; // overlong
            if (lead == 0xed)
                high = 0x9f; // surrogates
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            cp = lead & 0x07;
            if (lead == 0xf0)
                low = 0x90; // overlong
            if (lead == 0xf4)
                high = 0x8f; // beyond U+10FFFF
        }
        else
        {
            return replacement;
        }

        for (int i = 0; i < extra; ++i)
        {
            const auto byte = *p;
            if (byte < low || byte > high)
                return replacement;
            low = 0x80;
            high = 0xbf;
            cp = (cp << 6) | (byte & 0x3f);
            ++p;
        }
        return cp;
    }

private:
    const unsigned char* p;
};

juce::juce_wchar upperOf (juce::juce_wchar c)
{
    if (c >= 0x61 && c <= 0x7a)
        return c - 0x20;
    if (c >= 0xe0 && c <= 0xfe && c != 0xf7)
        return c - 0x20;
    if (c == 0xff)
        return 0x178;
    if (c == 0x131)
        return 0x49;
    if (((c >= 0x100 && c <= 0x137) || (c >= 0x14a && c <= 0x177)) && (c % 2) == 1)
        return c - 1;
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17e)) && (c % 2) == 0)
        return c - 1;
    if (c >= 0x430 && c <= 0x44f)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45f)
        return c - 0x50;
    if (c == 0x491)
        return 0x490;
    return c;
}

juce::TextLayout wrappedLayout (const juce::String& text, const juce::Font& font, juce::Colour colour, float width)
{
    juce::AttributedString attributed;
    attributed.append (text, font, colour);
    attributed.setLineSpacing (2.0f);
    attributed.setWordWrap (juce::AttributedString::byWord);

    juce::TextLayout layout;
    layout.createLayout (attributed, width);
    return layout;
}

} // namespace

void limitSystemFontSearch (const juce::File& folder)
{
#if JUCE_LINUX
    // The framework splits the variable at ';' and ','; a folder named with either would be
    // read as other folders, perhaps large ones.
    const auto path = folder.getFullPathName();
    if (! path.containsAnyOf (";,"))
        setenv ("JUCE_FONT_PATH", path.toRawUTF8(), 0);
#else
    juce::ignoreUnused (folder);
#endif
}

juce::Typeface::Ptr typeface (TypefaceSlot slot)
{
    return typefaces().faces[(size_t) slot];
}

juce::Font font (float size, int weight)
{
    const auto slot = weight >= 700 ? TypefaceSlot::interBold
                                    : (weight >= 600 ? TypefaceSlot::interSemiBold : TypefaceSlot::interMedium);
    return juce::Font (typeface (slot)).withHeight (size);
}

juce::Font labelFont (float size, int weight)
{
    const auto slot = weight >= 600 ? TypefaceSlot::barlowSemiBold : TypefaceSlot::barlowMedium;
    return juce::Font (typeface (slot)).withHeight (size).withExtraKerningFactor (0.08f);
}

juce::String upper (const juce::String& text)
{
    std::u32string out;
    out.reserve ((size_t) text.length());

    for (Utf8Decoder decoder (text.toRawUTF8()); ! decoder.atEnd();)
        out.push_back ((char32_t) upperOf (decoder.next()));

    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (out.c_str())));
}

juce::String dotSeparator()
{
    return juce::String::fromUTF8 ("  \xc2\xb7  ");
}

juce::Rectangle<float> halfPixelInset (juce::Rectangle<float> r)
{
    return { r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f), juce::jmax (r.getHeight() - 1.0f, 0.0f) };
}

float glyphWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0.0f;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}

float textHeight (const juce::String& text, const juce::Font& font, float width)
{
    if (width <= 0.0f || text.isEmpty())
        return 0.0f;

    return std::ceil (wrappedLayout (text, font, juce::Colours::white, width).getHeight());
}

void drawWrapped (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Colour colour, juce::Rectangle<float> area)
{
    if (text.isEmpty())
        return;

    wrappedLayout (text, font, colour, area.getWidth()).draw (g, area);
}

void drawCard (juce::Graphics& g, juce::Rectangle<float> r, float radius, bool highlighted)
{
    g.setGradientFill (juce::ColourGradient::vertical (highlighted ? colour::cardHi : colour::card, r.getY(), colour::card.darker (0.08f), r.getBottom()));
    g.fillRoundedRectangle (r, radius);

    g.setColour (highlighted ? colour::lineHi : colour::line);
    g.drawRoundedRectangle (halfPixelInset (r), radius, 1.0f);

    g.setColour (juce::Colours::white.withAlpha (highlighted ? 0.07f : 0.045f));
    const auto y = std::floor (r.getY()) + 1.0f;
    if (r.getRight() - radius > r.getX() + radius)
        g.fillRect (juce::Rectangle<float>::leftTopRightBottom (r.getX() + radius, y, r.getRight() - radius, y + 1.0f));
}

void drawGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float alpha)
{
    juce::ColourGradient gradient (colour.withAlpha (alpha), centre, colour.withAlpha (0.0f), centre.translated (radius, 0.0f), true);
    gradient.addColour (0.45, colour.withAlpha (alpha * 0.35f));
    g.setGradientFill (gradient);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
}

void drawImageFit (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area, bool cover, float opacity)
{
    // A repaint of a small part of a view must not resample a picture that lies outside it.
    if (! image.isValid() || area.getWidth() <= 0.0f || area.getHeight() <= 0.0f
        || ! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;

    const auto sx = area.getWidth() / (float) image.getWidth();
    const auto sy = area.getHeight() / (float) image.getHeight();
    const auto scale = cover ? juce::jmax (sx, sy) : juce::jmin (sx, sy);
    const auto drawnWidth = (float) image.getWidth() * scale;
    const auto drawnHeight = (float) image.getHeight() * scale;

    auto source = image;
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto physicalWidth = juce::roundToInt (drawnWidth * physical);
    const auto physicalHeight = juce::roundToInt (drawnHeight * physical);
    if (physicalWidth > 0 && physicalHeight > 0 && physicalWidth * 2 < image.getWidth())
        source = image.rescaled (physicalWidth * 2, physicalHeight * 2, juce::Graphics::highResamplingQuality);

    juce::Graphics::ScopedSaveState state (g);
    if (cover)
        g.reduceClipRegion (area.toNearestInt());
    g.setOpacity (opacity);

    // A picture already made at the size it is drawn (the picture cache's) is copied pixel for
    // pixel at a whole physical pixel: resampling it would cost several times the copy and
    // show no difference.
    if (std::abs (physicalWidth - source.getWidth()) <= 1 && std::abs (physicalHeight - source.getHeight()) <= 1)
    {
        const auto left = std::round ((area.getCentreX() - drawnWidth / 2.0f) * physical);
        const auto top = std::round ((area.getCentreY() - drawnHeight / 2.0f) * physical);
        g.drawImageTransformed (source, juce::AffineTransform::translation (left, top).scaled (1.0f / physical));
        return;
    }

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (source,
                 juce::Rectangle<float> (drawnWidth, drawnHeight).withCentre (area.getCentre()),
                 juce::RectanglePlacement::stretchToFit);
}

float pillWidth (const juce::String& text)
{
    return glyphWidth (labelFont (12.0f, 600), upper (text)) + 18.0f;
}

void drawPill (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, juce::Colour colour, bool filled)
{
    const auto corner = r.getHeight() / 2.0f;

    if (filled)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (r, corner);
        g.setColour (juce::Colour (0xff140a02));
    }
    else
    {
        g.setColour (colour.withAlpha (0.13f));
        g.fillRoundedRectangle (r, corner);
        g.setColour (colour.withAlpha (0.38f));
        g.drawRoundedRectangle (halfPixelInset (r), corner, 1.0f);
        g.setColour (colour.brighter (0.15f));
    }

    g.setFont (labelFont (12.0f, 600));
    g.drawText (upper (text), r.translated (0.0f, 0.5f), juce::Justification::centred, false);
}

// Decoded once and shared by every holder. Not through the framework's image cache: that
// one keeps a timer running for as long as it holds an image, and these are held for the
// whole run, so it would wake the manager every two seconds in the menu bar for nothing.
juce::Image logo()
{
    static const auto image = juce::ImageFileFormat::loadFrom (VandrellUiAssets::logo_png, VandrellUiAssets::logo_pngSize);
    return image;
}

juce::Image appIcon()
{
    static const auto image = juce::ImageFileFormat::loadFrom (HubAssets::icon128_png, HubAssets::icon128_pngSize);
    return image;
}
} // namespace vandrell::ui
