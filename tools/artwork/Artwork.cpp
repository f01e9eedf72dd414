// Draws the maker's wordmark and the manager's application icon from vector shapes and the
// typefaces on disk, so that no binary artwork lives in the repository. Run by the build:
//
//     vandrell-artwork FONT_DIR OUTPUT_DIR
//
// writes OUTPUT_DIR/logo.png (424 x 88), OUTPUT_DIR/icon.png (512 x 512, the bundle's) and
// OUTPUT_DIR/icon-128.png (the one the views draw, at most 64 x 64: twice that size).

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// The toolkit's palette cannot be linked here (the toolkit embeds what this program draws),
// so the few colours the artwork uses are repeated.
const juce::Colour copper { 0xfff28c38 };
const juce::Colour copperLight { 0xffffb27a };
const juce::Colour copperDeep { 0xffa14a0c };

// Twice the size the views draw the wordmark at (about 212 x 44): every pixel of a 2x
// display, and nothing larger is decoded and kept at run time.
constexpr int logoWidth = 424;
constexpr int logoHeight = 88;
constexpr int iconSize = 512;

/** The five bars of the level-meter mark in a 64-unit box: left edge, top and height. The
    menu-bar icon uses the same shape, so the three images read as one family. */
struct Bar
{
    float x, y, height;
};

constexpr Bar meterBars[] = { { 8.5f, 25.0f, 14.0f },
                              { 18.5f, 17.0f, 30.0f },
                              { 28.5f, 9.0f, 46.0f },
                              { 38.5f, 17.0f, 30.0f },
                              { 48.5f, 25.0f, 14.0f } };
constexpr float barWidth = 7.0f;

/** The bars mapped into area, which stands for the 47 x 46 units they cover. */
juce::Path meterPath (juce::Rectangle<float> area)
{
    const auto sx = area.getWidth() / 47.0f;
    const auto sy = area.getHeight() / 46.0f;

    juce::Path path;
    for (const auto& bar : meterBars)
    {
        const auto w = barWidth * sx;
        path.addRoundedRectangle (area.getX() + (bar.x - 8.5f) * sx,
                                  area.getY() + (bar.y - 9.0f) * sy,
                                  w,
                                  bar.height * sy,
                                  w * 0.5f);
    }
    return path;
}

juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() == 0)
        return nullptr;

    auto typeface = juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
    if (typeface == nullptr || typeface->getName().isEmpty())
        return nullptr;
    return typeface;
}

/** The glyph outlines of text, with extra tracking given as a fraction of the font height. */
juce::Path textPath (const juce::Typeface::Ptr& typeface, const juce::String& text, float tracking)
{
    const auto font = juce::Font (typeface).withHeight (100.0f).withExtraKerningFactor (tracking);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path path;
    glyphs.createPath (path);
    return path;
}

juce::ColourGradient copperGradient (float top, float bottom)
{
    juce::ColourGradient gradient (copperLight, 0.0f, top, copperDeep.brighter (0.35f), 0.0f, bottom, false);
    gradient.addColour (0.45, copper);
    return gradient;
}

juce::Image drawLogo (const juce::Typeface::Ptr& strong, const juce::Typeface::Ptr& light)
{
    // The mark stands a little taller than the capitals; the word "AUDIO" is lighter and
    // spaced wider, so that the maker's name leads.
    auto name = textPath (strong, "VANDRELL", 0.03f);
    auto audio = textPath (light, "AUDIO", 0.07f);

    // Both words keep their common baseline; the capitals of the name set the band the mark
    // is centred on.
    const auto capitals = name.getBounds();
    const auto capHeight = capitals.getHeight();

    const auto markHeight = capHeight * 1.6f;
    const auto markWidth = markHeight * 47.0f / 46.0f;
    const auto gap = capHeight * 0.42f;
    const auto wordGap = capHeight * 0.45f;

    const auto nameX = markWidth + gap;
    name.applyTransform (juce::AffineTransform::translation (nameX - capitals.getX(), -capitals.getY()));
    const auto audioX = nameX + capitals.getWidth() + wordGap;
    audio.applyTransform (juce::AffineTransform::translation (audioX - audio.getBounds().getX(), -capitals.getY()));

    juce::Path all;
    all.addPath (meterPath ({ 0.0f, (capHeight - markHeight) * 0.5f, markWidth, markHeight }));
    all.addPath (name);
    all.addPath (audio);

    const auto margin = 1.5f;
    all.applyTransform (all.getTransformToScaleToFit ({ margin, margin, logoWidth - 2 * margin, logoHeight - 2 * margin }, true));

    juce::Image image (juce::Image::ARGB, logoWidth, logoHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto bounds = all.getBounds();
    g.setGradientFill (copperGradient (bounds.getY(), bounds.getBottom()));
    g.fillPath (all);
    return image;
}

juce::Image drawIcon()
{
    juce::Image image (juce::Image::ARGB, iconSize, iconSize, true, juce::SoftwareImageType());
    juce::Graphics g (image);

    // A dark rounded square with the system's usual margin around it.
    const auto square = juce::Rectangle<float> (0.0f, 0.0f, (float) iconSize, (float) iconSize).reduced (32.0f);
    const auto corner = 100.0f;

    juce::DropShadow (juce::Colours::black.withAlpha (0.45f), 22, { 0, 8 }).drawForRectangle (g, square.reduced (10.0f).toNearestInt());

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b2029), 0.0f, square.getY(), juce::Colour (0xff07090c), 0.0f, square.getBottom(), false));
    g.fillRoundedRectangle (square, corner);

    // A faint copper light behind the bars, as the manager's pages have.
    juce::ColourGradient glow (copper.withAlpha (0.20f), square.getCentreX(), square.getCentreY() + 40.0f, copper.withAlpha (0.0f), square.getCentreX(), square.getBottom() + 60.0f, true);
    g.setGradientFill (glow);
    g.fillRoundedRectangle (square, corner);

    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawRoundedRectangle (square.reduced (1.5f), corner - 1.5f, 3.0f);

    const auto bars = juce::Rectangle<float> (0.0f, 0.0f, 47.0f * 5.6f, 46.0f * 5.6f).withCentre (square.getCentre());
    const auto meter = meterPath (bars);
    g.setGradientFill (copperGradient (bars.getY(), bars.getBottom()));
    g.fillPath (meter);
    return image;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    const auto part = file.getSiblingFile (file.getFileName() + ".part");
    part.deleteFile();
    {
        juce::FileOutputStream out (part);
        juce::PNGImageFormat png;
        if (! out.openedOk() || ! png.writeImageToStream (image, out))
            return false;
    }
    return part.moveFileTo (file);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: vandrell-artwork FONT_DIR OUTPUT_DIR\n";
        return 2;
    }

    const juce::File fonts (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));

    const auto strong = loadTypeface (fonts.getChildFile ("BarlowSemiCondensed-SemiBold.ttf"));
    const auto light = loadTypeface (fonts.getChildFile ("BarlowSemiCondensed-Medium.ttf"));
    if (strong == nullptr || light == nullptr)
    {
        std::cerr << "vandrell-artwork: cannot read the Barlow Semi Condensed fonts in "
                  << fonts.getFullPathName() << " (run scripts/setup)\n";
        return 1;
    }

    if (! output.createDirectory())
    {
        std::cerr << "vandrell-artwork: cannot create " << output.getFullPathName() << "\n";
        return 1;
    }

    if (! writePng (drawLogo (strong, light), output.getChildFile ("logo.png"))
        || ! writePng (drawIcon(), output.getChildFile ("icon.png"))
        || ! writePng (drawIcon().rescaled (128, 128, juce::Graphics::highResamplingQuality), output.getChildFile ("icon-128.png")))
    {
        std::cerr << "vandrell-artwork: cannot write into " << output.getFullPathName() << "\n";
        return 1;
    }
    return 0;
}
