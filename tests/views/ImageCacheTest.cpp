#include "ui/ImageCache.h"
#include "hub/Picture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/Pump.h"
#include "tests/support/TempHome.h"
#include "ui/ProductArt.h"

#include <gtest/gtest.h>

#include <mutex>

using hub::ui::ImageCache;
using vandrell::test::pumpFor;
using vandrell::test::pumpUntil;

namespace
{
juce::MemoryBlock pngOf (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

/** Answers from a table of bodies and counts what it was asked, optionally holding every
    fetch until released. */
struct FakeSource final : ImageCache::Source
{
    std::optional<juce::MemoryBlock> fetch (const juce::String& url) override
    {
        {
            // The request is recorded before any holding, so a test can tell that a fetch has
            // begun while it is still held. The lock ends with this block; kept through the wait,
            // it would block timesAsked().
            const std::lock_guard<std::mutex> guard (lock);
            asked.add (url);
        }
        while (holding && ! cancelled)
            juce::Thread::sleep (2);
        if (cancelled)
            return std::nullopt;
        const std::lock_guard<std::mutex> guard (lock);
        // Checked with count() first, since operator[] would insert an empty body for an unknown
        // address and turn a failure into an empty answer.
        if (! bodies.count (url))
            return std::nullopt;
        return bodies[url];
    }

    void cancel() override
    {
        cancelled = true;
        *seenCancel = true;
    }

    int timesAsked (const juce::String& url)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return (int) std::count (asked.begin(), asked.end(), url);
    }

    std::mutex lock;
    std::map<juce::String, juce::MemoryBlock> bodies;
    juce::StringArray asked;
    std::atomic<bool> holding { false };
    std::atomic<bool> cancelled { false };
    // Shared so that a test can keep it after the source has been destroyed along with the cache.
    std::shared_ptr<std::atomic<bool>> seenCancel = std::make_shared<std::atomic<bool>> (false);
};

struct Broadcasts final : juce::ChangeListener
{
    // JUCE delivers change messages on the message thread and merges those still pending, so this
    // counts deliveries, not sends, and a plain int is enough.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

struct CacheFixture
{
    CacheFixture (juce::Point<int> largest = { 520, 280 })
        : place (largest)
    {
        std::map<juce::String, juce::MemoryBlock> bodies;
        bodies[red] = pngOf (40, 30, juce::Colours::red);
        bodies[large] = pngOf (2400, 1200, juce::Colours::blue);
        bodies[garbage] = juce::MemoryBlock ("not a picture", 13);
        start (std::move (bodies));
    }

    /** A new cache on the same folder and the same pictures on the network: the next start. */
    void restart()
    {
        auto bodies = source->bodies;
        cache->changes.removeChangeListener (&broadcasts);
        cache.reset();
        start (std::move (bodies));
    }

    void start (std::map<juce::String, juce::MemoryBlock> bodies)
    {
        auto s = std::make_unique<FakeSource>();
        source = s.get();
        source->bodies = std::move (bodies);
        cache = std::make_unique<ImageCache> (std::move (s), home.path().getChildFile ("Pictures"), place);
        cache->changes.addChangeListener (&broadcasts);
    }

    ~CacheFixture()
    {
        // Null once a test has reset the cache itself.
        if (cache != nullptr)
            cache->changes.removeChangeListener (&broadcasts);
    }

    juce::Image waitFor (const juce::String& url)
    {
        juce::Image image;
        // Every round asks the cache again and keeps the answer; on timeout the last, invalid
        // image is returned, which the callers assert on.
        pumpUntil ([&] { return (image = cache->get (url)).isValid(); }, 5000);
        return image;
    }

    juce::File fileFor (const juce::String& url) const
    {
        return home.path().getChildFile ("Pictures").getChildFile (ImageCache::fileNameFor (url));
    }

    const juce::String red = "https://vandrell-audio.test/pictures/red.png";
    const juce::String large = "https://vandrell-audio.test/pictures/large.png";
    const juce::String garbage = "https://vandrell-audio.test/pictures/garbage.png";
    const juce::String missing = "https://vandrell-audio.test/pictures/missing.png";

    const juce::Point<int> place;
    vandrell::test::TempHome home;
    FakeSource* source = nullptr;
    Broadcasts broadcasts;
    // Declared last, so it is destroyed first, while the folder and the listener still exist.
    std::unique_ptr<ImageCache> cache;
};
} // namespace

TEST (ImageCache, TwoAsksBeforeTheLoadMakeOneDownloadAndOneBroadcast)
{
    // The fetch is held, so the second ask surely comes before the load.
    CacheFixture f;
    f.source->holding = true;
    EXPECT_FALSE (f.cache->get (f.red).isValid());
    EXPECT_FALSE (f.cache->get (f.red).isValid());
    f.source->holding = false;

    const auto image = f.waitFor (f.red);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 40);
    pumpFor (100);
    EXPECT_EQ (f.source->timesAsked (f.red), 1);
    EXPECT_EQ (f.broadcasts.count, 1);

    // The bytes are kept as they came, under the hashed name.
    juce::MemoryBlock stored;
    ASSERT_TRUE (f.fileFor (f.red).loadFileAsData (stored));
    EXPECT_EQ (stored, f.source->bodies[f.red]);
}

TEST (ImageCache, AFailedPictureIsNotAskedForAgainInTheRun)
{
    CacheFixture f;
    for (const auto& url : { f.missing, f.garbage })
    {
        SCOPED_TRACE (url);
        f.cache->get (url);
        ASSERT_TRUE (pumpUntil ([&] { return f.source->timesAsked (url) == 1; }, 5000));
        pumpFor (100);
        EXPECT_FALSE (f.cache->get (url).isValid());
        pumpFor (100);
        EXPECT_EQ (f.source->timesAsked (url), 1);
    }
    EXPECT_EQ (f.broadcasts.count, 0);

    // Nothing is stored for a picture that never came or does not decode, so the next run
    // asks again.
    EXPECT_FALSE (f.fileFor (f.missing).exists());
    EXPECT_FALSE (f.fileFor (f.garbage).exists());
}

TEST (ImageCache, APictureOnDiskIsTakenFromThereWithoutTheNetwork)
{
    CacheFixture f;
    const auto file = f.fileFor (f.missing);
    file.getParentDirectory().createDirectory();
    const auto png = pngOf (20, 10, juce::Colours::green);
    file.replaceWithData (png.getData(), png.getSize());

    EXPECT_TRUE (f.waitFor (f.missing).isValid());
    EXPECT_EQ (f.source->timesAsked (f.missing), 0);

    // A stored file that does not decode (cut short by a full disk) is not fetched again in
    // the run, but it goes, with its decoded copy, so that the next start fetches it.
    const auto cut = f.fileFor (f.red);
    const auto copy = cut.getSiblingFile (ImageCache::decodedNameFor (f.red));
    const auto whole = f.source->bodies[f.red]; // a copy: a restart ends this source
    ASSERT_TRUE (cut.replaceWithData (whole.getData(), whole.getSize() / 2));
    ASSERT_TRUE (copy.replaceWithText ("VPIC"));
    f.cache->get (f.red);
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! cut.exists(); },
                            5000));
    EXPECT_FALSE (copy.exists());
    pumpFor (100);
    EXPECT_FALSE (f.cache->get (f.red).isValid());
    EXPECT_EQ (f.source->timesAsked (f.red), 0);

    f.restart();
    EXPECT_TRUE (f.waitFor (f.red).isValid());
    EXPECT_EQ (f.source->timesAsked (f.red), 1);
    EXPECT_EQ (cut.getSize(), (juce::int64) whole.getSize());
}

TEST (ImageCache, APictureTheDiskCouldNotTakeWholeIsShownAndFetchedAgainAtTheNextStart)
{
    CacheFixture f;
    const auto whole = f.source->bodies[f.red]; // a copy: a restart ends this source
    const auto folder = f.fileFor (f.red).getParentDirectory();
    {
        const vandrell::test::FullDisk full ((rlim_t) whole.getSize() / 2);
        EXPECT_TRUE (f.waitFor (f.red).isValid());
    }
    // Neither a cut original nor a cut decoded copy, nor a temporary, is left behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 0);

    f.restart();
    EXPECT_TRUE (f.waitFor (f.red).isValid());
    EXPECT_EQ (f.source->timesAsked (f.red), 1);
    juce::MemoryBlock stored;
    ASSERT_TRUE (f.fileFor (f.red).loadFileAsData (stored));
    EXPECT_EQ (stored, whole);
}

TEST (ImageCache, APictureIsKeptAtItsPlaceAndDecodedAgainFromDiskForALargerOne)
{
    // 2400 x 1200 fitted into a card's place of 386 x 199, with no full-size copy kept.
    CacheFixture f (ImageCache::firstPlace (1.0f));
    ASSERT_TRUE (f.waitFor (f.large).isValid());
    // Width limits the fit: 386 / 2400 * 1200 = 193, within the 199 allowed.
    EXPECT_EQ (f.cache->get (f.large).getBounds(), juce::Rectangle<int> (386, 193));
    EXPECT_EQ (ImageCache::firstPlace (2.0f), juce::Point<int> (772, 398));
    ASSERT_TRUE (f.waitFor (f.red).isValid());
    const auto bytes = f.cache->keptPixelBytes();
    // 386 * 193 + 40 * 30 is 75698 pixels, taken at 3 bytes each for the lower bound and 4 for the
    // upper, with 64 bytes of slack per picture.
    EXPECT_GE (bytes, (386 * 193 + 40 * 30) * 3);
    EXPECT_LE (bytes, (386 * 193 + 40 * 30) * 4 + 2 * 64);

    // A few pixels more are not worth a decode, and a small picture is never enlarged.
    f.cache->get (f.large, { 392, 203 });
    f.cache->get (f.red, { 800, 600 });
    vandrell::test::pumpFor (200);
    EXPECT_EQ (f.cache->get (f.large).getWidth(), 386);
    EXPECT_EQ (f.cache->get (f.red).getWidth(), 40);

    // The product panel's banner: the smaller picture serves until the larger one is there,
    // which comes from the disk cache, not the network, with one broadcast.
    const auto broadcastsBefore = f.broadcasts.count;
    EXPECT_EQ (f.cache->get (f.large, { 466, 252 }).getWidth(), 386);
    ASSERT_TRUE (pumpUntil ([&] { return f.cache->get (f.large).getWidth() == 466; }, 5000));
    vandrell::test::pumpFor (50);
    EXPECT_EQ (f.cache->get (f.large).getHeight(), 233);
    EXPECT_EQ (f.broadcasts.count, broadcastsBefore + 1);
    EXPECT_EQ (f.source->timesAsked (f.large), 1);
    // Both sizes of the large picture together would exceed this even at 3 bytes a pixel (552828
    // against 439240), so the smaller one must have been let go.
    EXPECT_LE (f.cache->keptPixelBytes(), (466 * 233 + 40 * 30) * 4 + 2 * 64);
}

TEST (ImageCache, ShutdownDoesNotWaitForAFetchOnTheWire)
{
    CacheFixture f;
    f.source->holding = true;
    f.cache->get (f.red);
    // Makes sure the fetch is already being held when the cache goes; from then on only cancel()
    // can end it.
    ASSERT_TRUE (pumpUntil ([&] { return f.source->timesAsked (f.red) == 1; }, 5000));
    const auto seenCancel = f.source->seenCancel;
    f.cache.reset();
    EXPECT_TRUE (seenCancel->load());
}

TEST (ImageCache, FileNamesFollowTheStringHash)
{
    // h = h * 101 + c over the code points, modulo 2^64, in hexadecimal without leading zeros.
    EXPECT_EQ (ImageCache::fileNameFor ("a"), "61.img");
    // 97 * 101 + 98 = 9895, so the name is 26a7.img.
    EXPECT_EQ (ImageCache::fileNameFor ("ab"), juce::String::toHexString ((juce::uint64) (0x61 * 101 + 0x62)) + ".img");
    uint64_t h = 0;
    const juce::String url = "https://vandrell-audio.test/pictures/ż.png";
    // Unsigned arithmetic wraps by itself, which supplies the modulo 2^64 for a string this long.
    for (auto p = url.getCharPointer(); ! p.isEmpty();)
        h = h * 101 + (uint64_t) p.getAndAdvance();
    EXPECT_EQ (ImageCache::fileNameFor (url), juce::String::toHexString (h) + ".img");
}

TEST (ImageCache, InitialsOfProductNames)
{
    // Words are split at spaces and hyphens, and the first letters of at most two are taken in
    // capitals; a name without letters gives an empty string.
    const struct
    {
        const char* name;
        const char* initials;
    } rows[] = {
        { "Tape-warm Bass Engine", "TW" },
        { "drum - machine", "DM" },
        { "Żuraw", "Ż" },
        { "  -  - ", "" },
        { "", "" },
        { "a b c", "AB" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (hub::ui::initialsOf (juce::String::fromUTF8 (row.name)), juce::String::fromUTF8 (row.initials)) << row.name;
}

TEST (ImageCache, AStartTakesTheDecodedCopyAndTheOriginalWhenTheCopyIsWrong)
{
    // 2400 x 1200 decoded for a card's place of 386 x 199 once, and stored so.
    CacheFixture f (ImageCache::firstPlace (1.0f));
    ASSERT_TRUE (f.waitFor (f.large).isValid());
    const auto original = f.fileFor (f.large);
    const auto copy = original.getSiblingFile (ImageCache::decodedNameFor (f.large));
    juce::MemoryBlock originalBytes, copyBytes;
    ASSERT_TRUE (original.loadFileAsData (originalBytes));
    ASSERT_TRUE (copy.loadFileAsData (copyBytes));
    const auto stored = hub::picture::readDecoded (copyBytes.getData(), copyBytes.getSize());
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (stored->image.getBounds(), juce::Rectangle<int> (386, 193));
    EXPECT_EQ (stored->original, juce::Point<int> (2400, 1200));

    const auto start = [&f]
    {
        f.cache->changes.removeChangeListener (&f.broadcasts);
        f.cache = std::make_unique<ImageCache> (std::make_unique<FakeSource>(), f.home.path().getChildFile ("Pictures"), ImageCache::firstPlace (1.0f));
        f.cache->changes.addChangeListener (&f.broadcasts);
    };

    // The next start draws the copy: the original is not decoded (here it no longer would).
    ASSERT_TRUE (original.replaceWithText ("no longer a picture"));
    start();
    auto image = f.waitFor (f.large);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (386, 193));
    EXPECT_EQ (image.getPixelAt (190, 90), juce::Colours::blue);
    ASSERT_TRUE (original.replaceWithData (originalBytes.getData(), originalBytes.getSize()));

    // A copy that is not sound, or not of the size the place needs, is decoded again from
    // the original, and stored right.
    juce::MemoryBlock cut (copyBytes.getData(), copyBytes.getSize() / 2);
    auto smaller = hub::picture::storeDecoded ({ stored->image.rescaled (193, 96), stored->original });
    for (const auto& wrong : { cut, juce::MemoryBlock ("VPIC", 4), smaller })
    {
        ASSERT_TRUE (copy.replaceWithData (wrong.getData(), wrong.getSize()));
        start();
        image = f.waitFor (f.large);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (386, 193));
        juce::MemoryBlock rewritten;
        ASSERT_TRUE (copy.loadFileAsData (rewritten));
        EXPECT_EQ (rewritten, copyBytes);
    }
}

TEST (ImageCache, KeepsTheMostRecentlyAskedForWithinItsBoundAndBringsBackTheRestFromDisk)
{
    CacheFixture f;
    // 200 x 200 with transparency: 160 KB each decoded, 60 of them well over the bound.
    const auto urlOf = [] (int i) { return "https://vandrell-audio.test/pictures/" + juce::String (i) + ".png"; };
    for (int i = 0; i < 60; ++i)
        f.source->bodies[urlOf (i)] = pngOf (200, 200, juce::Colour ((juce::uint8) i, 40, 200, (juce::uint8) 200));
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE (f.waitFor (urlOf (i)).isValid()) << i;
    // The first two are asked for again, as a card on the screen repaints. They were let go,
    // so they come back from the disk; the newest ask is served first, so red may come before
    // them, and the wait is for all three.
    f.cache->get (urlOf (0));
    f.cache->get (urlOf (1));
    f.cache->get (f.red);
    ASSERT_TRUE (pumpUntil ([&]
                            { return f.cache->find (f.red).isValid() && f.cache->find (urlOf (0)).isValid()
                                     && f.cache->find (urlOf (1)).isValid(); }));

    EXPECT_LE (f.cache->keptPixelBytes(), ImageCache::maxKeptBytes);
    EXPECT_GE (f.cache->keptPixelBytes(), ImageCache::maxKeptBytes - 200 * 200 * 4);
    EXPECT_LT (f.cache->keptCount(), 60);
    EXPECT_TRUE (f.cache->find (urlOf (0)).isValid());
    EXPECT_TRUE (f.cache->find (urlOf (1)).isValid());
    EXPECT_TRUE (f.cache->find (urlOf (59)).isValid());
    EXPECT_FALSE (f.cache->find (urlOf (2)).isValid());

    // One let go comes back from the disk when asked for, not from the network.
    EXPECT_FALSE (f.cache->get (urlOf (2)).isValid());
    const auto image = f.waitFor (urlOf (2));
    ASSERT_TRUE (image.isValid());
    EXPECT_NEAR (image.getPixelAt (100, 100).getGreen(), 40, 3); // premultiplied and back
    EXPECT_NEAR (image.getPixelAt (100, 100).getRed(), 2, 3);
    EXPECT_EQ (f.source->timesAsked (urlOf (2)), 1);
}

TEST (ImageCache, PicturesTheCardsOnTheScreenDrawAreNotLoadedAgainAtEachPaint)
{
    // Six cards of a large display, each holding its picture as it draws it: together more
    // than the bound, which is for the pictures no card draws.
    const juce::Point<int> place { 772, 398 };
    CacheFixture f (place);
    const auto urlOf = [] (int i) { return "https://vandrell-audio.test/pictures/card" + juce::String (i) + ".png"; };
    std::vector<juce::Image> held;
    for (int i = 0; i < 6; ++i)
        f.source->bodies[urlOf (i)] = pngOf (800, 400, juce::Colour ((juce::uint8) (40 * i), 90, 160));
    for (int i = 0; i < 6; ++i)
    {
        juce::Image image;
        ASSERT_TRUE (pumpUntil ([&] { return (image = f.cache->get (urlOf (i), place)).isValid(); }, 5000)) << i;
        held.push_back (image);
    }
    ASSERT_GT (f.cache->keptPixelBytes(), ImageCache::maxKeptBytes);
    pumpFor (100);
    const auto loads = f.broadcasts.count;

    // Ten repaints of the same cards (a hover sweep, a resize) ask for nothing new.
    for (int round = 0; round < 10; ++round)
    {
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE (f.cache->get (urlOf (i), place).isValid()) << round << " " << i;
        pumpFor (20);
    }
    EXPECT_EQ (f.broadcasts.count, loads);

    // Once the cards let their pictures go, the bound holds again at the next load.
    held.clear();
    ASSERT_TRUE (f.waitFor (f.red).isValid());
    EXPECT_LE (f.cache->keptPixelBytes(), ImageCache::maxKeptBytes);
}

TEST (ImageCache, TheNewestAskIsFetchedFirst)
{
    // A scroll asks for every card it passes; the ones on the screen at its end ask last.
    CacheFixture f;
    f.source->holding = true;
    f.cache->get (f.red);
    ASSERT_TRUE (pumpUntil ([&] { return f.source->timesAsked (f.red) == 1; }, 5000));
    f.cache->get (f.large);
    f.cache->get (f.garbage);
    f.cache->get (f.missing);
    f.cache->get (f.large); // asked again: on the screen again
    f.source->holding = false;
    // Garbage, asked for before the others, is fetched last.
    ASSERT_TRUE (pumpUntil ([&] { return f.source->timesAsked (f.garbage) == 1; }, 5000));
    const std::lock_guard<std::mutex> guard (f.source->lock);
    juce::StringArray expected;
    for (const auto* url : { &f.red, &f.large, &f.missing, &f.garbage })
        expected.add (*url);
    EXPECT_EQ (f.source->asked, expected);
}
