/*
 * Feeds pictures to the decoder in hub::picture and checks the sizes, pixel formats and pixel
 * values that come back. The helpers make the input: the framework's writers for ordinary
 * pictures, libpng and libjpeg row by row for large ones, and corpus files for damaged ones. The
 * tests then cover shrinking, refusal of bad or oversized input, and the stored copy that
 * storeDecoded writes and readDecoded takes back. Some calls pass an image type that keeps RGB as
 * ARGB, so that the four-byte path runs on other hosts too. The tests share no state, so their
 * order is free.
 */
#include "hub/Picture.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <vector>

// jpeglib.h uses FILE and size_t without including a header for them, so cstdio has to come before
// it.
extern "C"
{
#include <jpeglib.h>
}

namespace
{
// The image is drawn as ARGB whatever the format, so a PNG made here carries an alpha channel,
// while a JPEG has none to carry. The format is taken by rvalue reference so that a temporary can
// be written, or one whose quality was set beforehand can be moved in.
juce::MemoryBlock encoded (juce::ImageFileFormat&& format, int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    format.writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** A grey PNG of one bit a pixel, written row by row: large pictures stay cheap to make. */
juce::MemoryBlock greyPng (int width, int height)
{
    juce::MemoryOutputStream out;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    auto* info = png_create_info_struct (png);
    // A lambda without captures is needed here, as libpng takes a plain function pointer; the
    // stream reaches it through libpng's io pointer instead. The last argument is the flush
    // callback, which a memory stream can do without.
    png_set_write_fn (png, &out, [] (png_structp p, png_bytep data, size_t size)
                      { static_cast<juce::MemoryOutputStream*> (png_get_io_ptr (p))->write (data, size); },
                      nullptr);
    png_set_IHDR (png, info, (png_uint_32) width, (png_uint_32) height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);
    // Eight pixels share a byte and a partly used last byte still counts, hence the rounding up:
    // 4000 pixels take 4007 / 8 = 500 bytes, 4001 would take 501. 0x55 is 01010101 in bits, so
    // black and white pixels alternate.
    std::vector<png_byte> row ((size_t) (width + 7) / 8, 0x55);
    for (int y = 0; y < height; ++y)
        png_write_row (png, row.data());
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    return out.getMemoryBlock();
}

/** A grey JPEG, written row by row. */
juce::MemoryBlock greyJpeg (int width, int height)
{
    jpeg_compress_struct jpeg {};
    jpeg_error_mgr errors {};
    // The error manager has to be in place before jpeg_create_compress, which already reports its
    // own errors through it.
    jpeg.err = jpeg_std_error (&errors);
    jpeg_create_compress (&jpeg);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    // With a null pointer and a size of 0 libjpeg allocates the buffer itself and grows it as
    // needed. Both variables are final only after jpeg_finish_compress, so they are read below
    // that call.
    jpeg_mem_dest (&jpeg, &bytes, &size);
    jpeg.image_width = (JDIMENSION) width;
    jpeg.image_height = (JDIMENSION) height;
    jpeg.input_components = 1;
    jpeg.in_color_space = JCS_GRAYSCALE;
    // The defaults are chosen from in_color_space, so the colour space must be set before this
    // call.
    jpeg_set_defaults (&jpeg);
    jpeg_start_compress (&jpeg, TRUE);
    std::vector<JSAMPLE> row ((size_t) width, 128);
    // libjpeg advances next_scanline with each row it takes, which is what ends the loop; the same
    // grey row is handed over each time.
    for (JSAMPROW rows[] = { row.data() }; jpeg.next_scanline < jpeg.image_height;)
        jpeg_write_scanlines (&jpeg, rows, 1);
    jpeg_finish_compress (&jpeg);
    jpeg_destroy_compress (&jpeg);
    juce::MemoryBlock data (bytes, size);
    // The block above holds its own copy. jpeg_destroy_compress leaves the output buffer to the
    // caller, and it came from malloc, so free is its counterpart.
    free (bytes);
    return data;
}

juce::MemoryBlock corpusFile (const char* name)
{
    juce::MemoryBlock data;
    juce::File (VANDRELL_SOURCE_DIR).getChildFile ("fuzz/corpus/picture_decode").getChildFile (name).loadFileAsData (data);
    return data;
}

/** Makes images as the Mac's own type does: an RGB picture is kept as ARGB, in memory that is
    not cleared (here alpha 0 throughout, as fresh pages of the allocator give). */
struct MacLikeImageType final : juce::ImageType
{
    // The clear flag is ignored and the software type is always asked for zeroed memory. A reader
    // that copies three colour bytes and forgets the fourth therefore leaves alpha at 0, which the
    // opacity checks below notice.
    juce::ImagePixelData::Ptr create (juce::Image::PixelFormat format, int width, int height, bool) const override
    {
        return juce::SoftwareImageType().create (format == juce::Image::RGB ? juce::Image::ARGB : format, width, height, true);
    }

    int getTypeID() const override { return 100; }
};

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
    // Both sides already fit into 520 x 280, so the picture keeps its size: decoding shrinks but
    // does not enlarge.
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 40, 20));
    EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    const auto pixel = image.getPixelAt (10, 10);
    // 0.5 of 255 is about 128. The image holds premultiplied colour, so red is divided by alpha
    // again when read, and rounding may move it by a few steps.
    EXPECT_NEAR (pixel.getAlpha(), 128, 2);
    EXPECT_NEAR (pixel.getRed(), 255, 6);

    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);
    image = decode (encoded (std::move (jpeg), 2000, 500, juce::Colours::blue));
    ASSERT_TRUE (image.isValid());
    // The tighter side decides the scale: 520 / 2000 = 0.26 against 280 / 500 = 0.56, so the
    // height becomes 500 x 0.26 = 130.
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (0, 0, 520, 130));
    EXPECT_GT (image.getPixelAt (100, 60).getBlue(), 240);
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);
}

// Decodes into images that keep RGB as ARGB, at full size and shrunk, then sends each result
// through the stored copy. It guards three things: alpha filled in as 255, colour bytes in the
// right order, and rows that start where they should although the source may have three bytes a
// pixel and the target four.
TEST (Picture, AnOpaquePictureInAnImageKeptAsArgbIsOpaqueAndItsCopyKeepsItsColours)
{
    // A picture of bands, so that colours in the wrong bytes or shifted rows show.
    juce::Image bands (juce::Image::RGB, 64, 48, true, juce::SoftwareImageType());
    // The bands start at x = 0, 16, 32 and 48 and run from (40, 200, 90) to (184, 152, 138). The
    // channels differ within each band, so swapped red and blue cannot pass.
    for (int x = 0; x < 64; x += 16)
        bands.clear ({ x, 0, 16, 48 }, juce::Colour ((juce::uint8) (40 + x * 3), (juce::uint8) (200 - x), (juce::uint8) (90 + x)));
    const auto written = [&bands] (juce::ImageFileFormat&& format)
    {
        juce::MemoryOutputStream out;
        format.writeImageToStream (bands, out);
        return out.getMemoryBlock();
    };
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (1.0f);
    const MacLikeImageType macLike;

    const struct
    {
        const char* name;
        juce::MemoryBlock data;
        // The side of the square the picture must fit into: 100 leaves 64 x 48 as it is, 32 halves
        // it to 32 x 24.
        int place;
    } rows[] = {
        { "png", written (juce::PNGImageFormat()), 100 },
        { "png, shrunk", written (juce::PNGImageFormat()), 32 },
        { "jpeg", written (std::move (jpeg)), 100 },
        { "jpeg, shrunk", written (juce::JPEGImageFormat()), 32 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        const auto image = hub::picture::decode (row.data.getData(), row.data.getSize(), row.place, row.place, macLike);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
        const auto scale = 64.0f / (float) image.getWidth();
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 255) << x << "," << y;
        for (int x = 0; x < 64; x += 16)
        {
            // Samples the middle of each band, where neither scaling nor JPEG blurring mixes in a
            // neighbour. Shrunk by 2, the band at x = 16 covers columns 8 to 15, and its sample is
            // (16 + 8) / 2 = 12.
            const auto wanted = bands.getPixelAt (x + 8, 24);
            const auto got = image.getPixelAt ((int) ((float) (x + 8) / scale), image.getHeight() / 2);
            EXPECT_NEAR (got.getRed(), wanted.getRed(), 6) << x;
            EXPECT_NEAR (got.getGreen(), wanted.getGreen(), 6) << x;
            EXPECT_NEAR (got.getBlue(), wanted.getBlue(), 6) << x;
        }

        // Stored as the next start reads it: the same pixels.
        const auto stored = hub::picture::storeDecoded ({ image, { 64, 48 } });
        const auto read = hub::picture::readDecoded (stored.getData(), stored.getSize(), macLike);
        ASSERT_TRUE (read.has_value());
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (read->image.getPixelAt (x, y), image.getPixelAt (x, y)) << x << "," << y;
    }

    // A copy of three bytes a pixel read into an image of four: no row shifted, opaque.
    const auto stored = hub::picture::storeDecoded ({ bands, { 64, 48 } });
    // Byte 5 of the stored header is the number of bytes a pixel. This proves the copy really
    // holds three, so that the read below has to widen them.
    ASSERT_EQ (static_cast<const uint8_t*> (stored.getData())[5], 3);
    const auto read = hub::picture::readDecoded (stored.getData(), stored.getSize(), macLike);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->image.getFormat(), juce::Image::ARGB);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ (read->image.getPixelAt (x, y), bands.getPixelAt (x, y)) << x << "," << y;
}

TEST (Picture, DamagedOrForeignBytesGiveNoPicture)
{
    const auto png = encoded (juce::PNGImageFormat(), 40, 20, juce::Colours::red);
    const auto jpg = encoded (juce::JPEGImageFormat(), 40, 20, juce::Colours::red);

    // A PNG keeps its width in bytes 16 to 19, high byte first. Byte 16 is already 0 for a width
    // of 40, so 01 86 a0 in the other three make 0x186a0 = 100000.
    juce::MemoryBlock hugePng (png);
    // A header that claims a picture 100000 pixels wide.
    static_cast<uint8_t*> (hugePng.getData())[17] = 0x01;
    static_cast<uint8_t*> (hugePng.getData())[18] = 0x86;
    static_cast<uint8_t*> (hugePng.getData())[19] = 0xa0;

    // The 24 bytes of the header-only row are the signature (8), the chunk's length and name (8),
    // and the width and height (8); the rest of the header chunk is cut away.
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
    // Reading the dimensions and decoding are separate: the first reports what the header claims,
    // even though the chunk's checksum no longer fits the altered width.
    EXPECT_EQ (hub::picture::dimensions (hugePng.getData(), hugePng.getSize()), juce::Point<int> (100000, 20));
}

// The limit counts pixels, and in decimal: 4000 x 4000 = 16,000,000 passes while one row more,
// 16,004,000, does not, though it is still below 2^24.
TEST (Picture, APictureOfMoreThanSixteenMegapixelsIsRefusedWhateverItsSides)
{
    const struct
    {
        int width, height;
        bool decodes;
    } rows[] = {
        { 8192, 8192, false }, // both sides at their own limit, four times the pixels
        { 4000, 4001, false },
        { 4000, 4000, true },
    };

    for (const auto& row : rows)
    {
        for (const bool png : { true, false })
        {
            SCOPED_TRACE (juce::String (png ? "png " : "jpeg ") + juce::String (row.width) + " x " + juce::String (row.height));
            const auto data = png ? greyPng (row.width, row.height) : greyJpeg (row.width, row.height);
            // The header must be readable for the refused sizes too, so a refusal below comes from
            // the size and not from a badly made file.
            ASSERT_EQ (hub::picture::dimensions (data.getData(), data.getSize()), juce::Point<int> (row.width, row.height));
            EXPECT_EQ (decode (data).isValid(), row.decodes);
        }
    }
}

// Together the checks pin the layout of a stored copy: magic from byte 0, version at 4, bytes a
// pixel at 5, reserved from 6, width at 8, height at 12, the original's width at 16 and height at
// 20, then the pixels from byte 24. The numbers are little-endian.
TEST (Picture, ADecodedCopyReadsBackAsWrittenAndAnythingElseGivesNothing)
{
    juce::Image argb (juce::Image::ARGB, 7, 5, true);
    argb.clear ({ 0, 0, 7, 3 }, juce::Colours::red.withAlpha (0.5f));
    // A row of 3 RGB pixels is 9 bytes, not a multiple of four, so padding that an image keeps
    // between its rows would show up as shifted pixels if it were stored.
    juce::Image rgb (juce::Image::RGB, 3, 9, true);
    rgb.clear ({ 1, 1, 2, 8 }, juce::Colours::blue);

    for (const auto& image : { argb, rgb })
    {
        const auto stored = hub::picture::storeDecoded ({ image, { 70, 50 } });
        const auto read = hub::picture::readDecoded (stored.getData(), stored.getSize());
        ASSERT_TRUE (read.has_value());
        EXPECT_EQ (read->original, juce::Point<int> (70, 50));
        EXPECT_EQ (read->image.getFormat(), image.getFormat());
        ASSERT_EQ (read->image.getBounds(), image.getBounds());
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                EXPECT_EQ (read->image.getPixelAt (x, y), image.getPixelAt (x, y)) << x << "," << y;
    }

    const auto good = hub::picture::storeDecoded ({ argb, { 70, 50 } });
    // Works on a copy, so each bad row differs from the good block in one place only.
    const auto changed = [&good] (size_t at, uint8_t value)
    {
        juce::MemoryBlock block (good);
        static_cast<uint8_t*> (block.getData())[at] = value;
        return block;
    };
    // Writes the low byte first: 100000 = 0x186a0 becomes a0 86 01 00.
    const auto little = [&good] (size_t at, uint32_t value)
    {
        juce::MemoryBlock block (good);
        for (int i = 0; i < 4; ++i)
            static_cast<uint8_t*> (block.getData())[at + (size_t) i] = (uint8_t) (value >> (8 * i));
        return block;
    };
    juce::MemoryBlock shorter (good.getData(), good.getSize() - 1), longer (good);
    longer.append ("x", 1);
    // The length must match the header exactly. The good block is 24 + 7 x 5 x 4 = 164 bytes; a
    // width of 8 would need 184. The original may not be smaller than the stored picture either,
    // so an original width of 6 beside a stored 7 is refused.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } bad[] = {
        { "nothing", {} },
        { "the header only", juce::MemoryBlock (good.getData(), 24) },
        { "a byte short", shorter },
        { "a byte more", longer },
        { "another magic", changed (0, 'X') },
        { "another version", changed (4, 2) },
        { "two bytes a pixel", changed (5, 2) },
        { "a reserved byte set", changed (6, 1) },
        { "no width", little (8, 0) },
        { "wider than the pixels there are", little (8, 8) },
        { "a side past the limit", little (12, 100000) },
        { "sides whose product wraps", little (8, 0x10000) },
        { "smaller than the original", little (16, 6) },
        { "an original past the limit", little (20, 1u << 31) },
    };
    for (const auto& b : bad)
        EXPECT_FALSE (hub::picture::readDecoded (b.bytes.getData(), b.bytes.getSize()).has_value()) << b.what;

    // Colour above its alpha cannot be premultiplied: it is brought down to the alpha.
    auto bright = good;
    auto* first = static_cast<uint8_t*> (bright.getData()) + 24;
    first[0] = first[1] = first[2] = 255;
    first[3] = 10;
    const auto read = hub::picture::readDecoded (bright.getData(), bright.getSize());
    ASSERT_TRUE (read.has_value());
    // Raw bytes are compared because getPixelAt divides by alpha again: a stored 10 with alpha 10
    // would come back as 255 and hide the reduction.
    const juce::Image::BitmapData pixels (read->image, juce::Image::BitmapData::readOnly);
    EXPECT_EQ (pixels.getLinePointer (0)[0], 10);
}
