/*
 * Checks that the picture decoder returns a usable image for sound PNG and JPEG data and an
 * invalid one for anything else. Good input is encoded in memory; bad input is cut or patched from
 * that or read from the fuzzing corpus. The decode helper passes everything on with the same
 * default size limits.
 */
#include "hub/Picture.h"

#include <gtest/gtest.h>

namespace
{
// Takes the format as an rvalue, so a temporary can be passed although writing needs a non-const
// object.
juce::MemoryBlock encoded (juce::ImageFileFormat&& format, int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock corpusFile (const char* name)
{
    juce::MemoryBlock data;
    juce::File (VANDRELL_SOURCE_DIR).getChildFile ("fuzz/corpus/picture_decode").getChildFile (name).loadFileAsData (data);
    return data;
}

juce::Image decode (const juce::MemoryBlock& data, int maxWidth = 520, int maxHeight = 280)
{
    return hub::picture::decode (data.getData(), data.getSize(), maxWidth, maxHeight);
}
} // namespace

TEST (Picture, PngAndJpegDecodeAndShrinkToTheLargestDrawnSize)
{
    const auto png = encoded (juce::PNGImageFormat(), 40, 20, juce::Colours::red.withAlpha (0.5f));
    auto image = decode (png);
    ASSERT_TRUE (image.isValid());
    // Smaller than the limits, so the picture keeps its size and is not enlarged.
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 40, 20));
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    const auto pixel = image.getPixelAt (10, 10);
    // An alpha of 0.5 is about 128 of 255. The tolerance for red is wider because ARGB pixels are
    // stored multiplied by alpha, which costs precision.
    EXPECT_NEAR (pixel.getAlpha(), 128, 2);
    EXPECT_NEAR (pixel.getRed(), 255, 6);

    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);
    image = decode (encoded (std::move (jpeg), 2000, 500, juce::Colours::blue));
    ASSERT_TRUE (image.isValid());
    // The tighter limit sets the scale: 520 / 2000 is 0.26 and 280 / 500 is 0.56, so the height
    // becomes 500 * 0.26 = 130.
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 520, 130));
    EXPECT_GT (image.getPixelAt (100, 60).getBlue(), 240);
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);
}

TEST (Picture, DamagedOrForeignBytesGiveNoPicture)
{
    const auto png = encoded (juce::PNGImageFormat(), 40, 20, juce::Colours::red);
    const auto jpg = encoded (juce::JPEGImageFormat(), 40, 20, juce::Colours::red);

    juce::MemoryBlock hugePng (png);
    // A header that claims a picture 100000 pixels wide.
    static_cast<uint8_t*> (hugePng.getData())[17] = 0x01;
    // A PNG keeps its width big-endian in bytes 16 to 19, and byte 16 is already zero: 0x000186a0
    // is 100000.
    static_cast<uint8_t*> (hugePng.getData())[18] = 0x86;
    static_cast<uint8_t*> (hugePng.getData())[19] = 0xa0;

    const struct
    {
        const char* name;
        juce::MemoryBlock data;
    } rows[] = {
        { "empty", {} },
        { "text", juce::MemoryBlock ("hello there", 11) },
        { "cut-off png", juce::MemoryBlock (png.getData(), png.getSize() / 2) },
        { "cut-off jpeg", juce::MemoryBlock (jpg.getData(), jpg.getSize() / 2) },
        { "png header only", juce::MemoryBlock (png.getData(), 24) },
        { "png claiming a huge size", hugePng },
        // A chunk whose name holds a zero byte: the framework's reader crashed on it.
        { "png with a bad chunk name", corpusFile ("png-bad-chunk-name") },
        { "gif", corpusFile ("c.gif") },
        // Damaged scan data in a large frame: libjpeg would fill it in with grey, slowly.
        { "jpeg with damaged data", corpusFile ("jpeg-damaged-large") },
        // 220 bytes whose text chunk claims 1.9 GB, which libpng would allocate before reading.
        { "png with a chunk longer than the file", corpusFile ("png-text-chunk-claiming-2gb") },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_FALSE (decode (row.data).isValid());
    }
    // The size is read from the header alone, so it is reported even for a picture that decode
    // refuses.
    EXPECT_EQ (hub::picture::dimensions (hugePng.getData(), hugePng.getSize()), juce::Point<int> (100000, 20));
}
