// The library page with 300 products and their pictures, against the same number of plain
// toolkit cards without pictures, in one run:
//   - building the page and painting its first frame;
//   - one download's progress update while three downloads run (the message thread's time:
//     the Hub's broadcast handled by the page, then the repaint of what it marked dirty);
//   - resident memory with all 300 pictures loaded against the same process with none, and
//     what they add against their decoded size at the size the cards draw them (4 bytes a
//     pixel).
//
//   bench_library [ROUNDS]        (bench/library.sh runs it in the stand-in host)

// The benchmark drives the message loop itself, as the tests do.
#define JUCE_MODAL_LOOPS_PERMITTED 1

#include "bench/lib/Frames.h"
#include "hub/Hub.h"
#include "hub/SecureStore.h"
#include "platform/Platform.h"
#include "toolkit/LookAndFeel.h"
#include "toolkit/Theme.h"
#include "ui/ImageCache.h"
#include "ui/LibraryView.h"
#include "ui/ProductArt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using bench::DirtyArea;
using bench::NoSessionStore;
using bench::now;
using bench::paintFrame;

constexpr int productCount = 300;
constexpr int width = 1200;
constexpr int height = 900;

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

/** Resident memory of this process in bytes. */
int64_t residentBytes()
{
    const auto statm = juce::File ("/proc/self/statm").loadFileAsString();
    juce::StringArray fields;
    fields.addTokens (statm, " ", {});
    return fields[1].getLargeIntValue() * (int64_t) sysconf (_SC_PAGESIZE);
}

juce::String pictureUrl (int i)
{
    return "https://vandrell-audio.test/pictures/bench-" + juce::String (i) + ".png";
}

/** 300 pictures of 1200 x 600, as a server might send them, in the disk cache. */
void storePictures()
{
    const auto folder = hub::platform::cacheFolder().getChildFile ("Pictures");
    folder.createDirectory();
    juce::Random random (42);
    for (int i = 0; i < productCount; ++i)
    {
        juce::Image image (juce::Image::RGB, 1200, 600, true);
        {
            juce::Graphics g (image);
            g.setGradientFill (juce::ColourGradient (juce::Colour (random.nextInt()), 0, 0, juce::Colour (random.nextInt()), 1200, 600, false));
            g.fillAll();
        }
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        folder.getChildFile (hub::ui::ImageCache::fileNameFor (pictureUrl (i))).replaceWithData (out.getData(), out.getDataSize());
    }
}

void fillCatalog (hub::Hub& hub, bool withPictures)
{
    hub.products.clear();
    for (int i = 0; i < productCount; ++i)
    {
        hub::Product p;
        p.code = "bench-" + juce::String (i);
        p.name = "Bench Product " + juce::String (i);
        p.kind = "Benchmark plug-in";
        p.categoryName = "Effects";
        p.image = withPictures ? pictureUrl (i) : juce::String();
        hub::Release r;
        r.version = "1.0.0";
        r.size = 50 << 20;
        p.release = r;
        hub.products.add (p);
    }
    hub.catalogLoaded = true;
}

/** The baseline: a toolkit card with a name and a status line, nothing else. */
struct PlainCard final : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        const auto inner = getLocalBounds().toFloat().reduced (8.0f);
        vandrell::ui::drawCard (g, inner, 14.0f, false);
        g.setColour (vandrell::ui::colour::text);
        g.setFont (vandrell::ui::font (18.0f, 600));
        g.drawText (name, inner.reduced (18.0f, 0).withTrimmedTop (inner.getHeight() * 0.55f).withHeight (26.0f), juce::Justification::centredLeft, true);
        g.setColour (vandrell::ui::colour::text3);
        g.setFont (vandrell::ui::font (13.0f, 500));
        g.drawText (status, inner.reduced (18.0f, 0).withTrimmedTop (inner.getHeight() * 0.75f).withHeight (20.0f), juce::Justification::centredLeft, true);
    }
    juce::String name, status;
};

/** The same grid of plain cards in a viewport of the same size. */
struct PlainGrid final : juce::Component
{
    PlainGrid()
    {
        viewport.setViewedComponent (&grid, false);
        viewport.setScrollBarsShown (true, false);
        addAndMakeVisible (viewport);
        for (int i = 0; i < productCount; ++i)
        {
            auto* card = cards.add (new PlainCard());
            card->name = "Bench Product " + juce::String (i);
            card->status = "Version 1.0.0";
            grid.addAndMakeVisible (card);
        }
    }

    void resized() override
    {
        viewport.setBounds (getLocalBounds().withTrimmedTop (168));
        const auto layout = hub::ui::LibraryView::gridFor (viewport.getWidth());
        for (int i = 0; i < cards.size(); ++i)
            cards[i]->setBounds (layout.cardBounds (i));
        grid.setSize (layout.width, layout.height (cards.size(), 0));
    }

    void paint (juce::Graphics& g) override { g.fillAll (vandrell::ui::colour::bg); }

    juce::Viewport viewport;
    juce::Component grid;
    juce::OwnedArray<PlainCard> cards;
};

} // namespace

int main (int argc, char** argv)
{
    const auto rounds = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 9;

    // A private home, so the disk cache holds only this run's pictures.
    const auto home = juce::File::createTempFile ("bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    vandrell::ui::LookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    juce::Image frame (juce::Image::ARGB, width, height, true);

    {
        hub::Hub hub (std::make_unique<NoSessionStore>());
        hub.stopTimer();

        // Memory and frames without pictures first.
        fillCatalog (hub, false);
        std::vector<double> plainBuild, plainFrame;
        for (int r = 0; r < rounds; ++r)
        {
            auto start = now();
            {
                PlainGrid plain;
                plain.setSize (width, height);
                paintFrame (plain, frame, frame.getBounds());
                plainBuild.push_back (now() - start);
                start = now();
                paintFrame (plain, frame, frame.getBounds());
                plainFrame.push_back (now() - start);
            }
        }
        const auto rssWithout = residentBytes();

        storePictures();
        fillCatalog (hub, true);
        hub::ui::ImageCache cache;
        for (int i = 0; i < productCount; ++i)
            cache.get (pictureUrl (i));
        const auto loadStart = now();
        while (! cache.get (pictureUrl (productCount - 1)).isValid() && now() - loadStart < 120000.0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        int loaded = 0;
        for (int i = 0; i < productCount; ++i)
            loaded += cache.get (pictureUrl (i)).isValid() ? 1 : 0;
        const auto rssWith = residentBytes();

        const auto kept = cache.keptPixelBytes();

        // The size each card draws its picture at: fitted into the card's place for it.
        int64_t drawnBytes = 0;
        {
            hub::ui::LibraryView page (hub, cache, hub::ui::LibraryView::Mode::library, {});
            page.setSize (width, height);
            juce::Image scratch (juce::Image::ARGB, 1, 1, false);
            juce::Graphics g (scratch);
            for (auto* card : page.getCards())
            {
                const auto place = hub::ui::picturePlace (g, card->artArea());
                const auto scale = juce::jmin ((double) place.x / 1200.0, (double) place.y / 600.0); // the stored pictures' size
                drawnBytes += (int64_t) juce::roundToInt (1200 * scale) * juce::roundToInt (600 * scale) * 4;
            }
        }

        std::vector<double> pageBuild, pageFirst, pageAgain;
        for (int r = 0; r < rounds; ++r)
        {
            const auto start = now();
            hub::ui::LibraryView page (hub, cache, hub::ui::LibraryView::Mode::library, {});
            page.setSize (width, height);
            const auto built = now();
            paintFrame (page, frame, frame.getBounds());
            pageBuild.push_back (now() - start);
            pageFirst.push_back (now() - built);
            const auto again = now();
            paintFrame (page, frame, frame.getBounds());
            pageAgain.push_back (now() - again);
        }

        // Three downloads; each update moves one of them and goes through the page's change
        // callback, then the dirty area is painted as the window would.
        for (int i = 0; i < 3; ++i)
        {
            auto& task = hub.tasks["bench-" + juce::String (i)];
            task.product = "bench-" + juce::String (i);
            task.state = hub::Task::downloading;
            task.size = 50 << 20;
        }

        juce::Component window;
        window.setVisible (true);
        hub::ui::LibraryView page (hub, cache, hub::ui::LibraryView::Mode::library, {});
        window.addAndMakeVisible (page);
        window.setSize (width, height);
        page.setBounds (window.getLocalBounds());
        paintFrame (window, frame, frame.getBounds());
        auto* dirty = new DirtyArea ({ 0, 0, width, height });
        window.setCachedComponentImage (dirty);

        std::vector<double> progress, updateOnly;
        juce::int64 dirtyPixels = 0;
        for (int u = 0; u < rounds * 30; ++u)
        {
            auto& task = hub.tasks["bench-" + juce::String (u % 3)];
            task.received = juce::jmin (task.size, task.received + (1 << 20));
            dirty->area = {};
            const auto start = now();
            page.update();
            const auto updated = now();
            paintFrame (window, frame, dirty->area);
            progress.push_back (now() - start);
            updateOnly.push_back (updated - start);
            dirtyPixels += dirty->area.getWidth() * (juce::int64) dirty->area.getHeight();
        }
        window.setCachedComponentImage (nullptr);

        const auto plainB = median (plainBuild), pageB = median (pageBuild), plainF = median (plainFrame), prog = median (progress);
        std::printf ("pictures loaded: %d of %d\n", loaded, productCount);
        std::printf ("build + first frame: page with pictures %.2f ms, plain toolkit cards %.2f ms, ratio %.2f\n", pageB, plainB, pageB / plainB);
        std::printf ("  of which the first frame %.2f ms; a full frame after it %.2f ms\n", median (pageFirst), median (pageAgain));
        std::printf ("one progress update: %.3f ms on the message thread (%.0f%% of the window repainted), one frame of plain cards %.2f ms, ratio %.3f\n",
                     prog, 100.0 * (double) dirtyPixels / (double) (rounds * 30) / (width * height), plainF, prog / plainF);
        std::printf ("  of which the page's update %.3f ms, the repaint %.3f ms\n", median (updateOnly), prog - median (updateOnly));
        std::printf ("resident memory: %.1f MB with all pictures, %.1f MB with none, ratio %.2f\n",
                     (double) rssWith / 1048576.0, (double) rssWithout / 1048576.0, (double) rssWith / (double) rssWithout);
        std::printf ("pictures' extra memory / their decoded size as drawn: %.2fx (%.1f MB extra; %.1f MB decoded at the cards' size, %.1f MB kept by the cache)\n",
                     (double) (rssWith - rssWithout) / (double) drawnBytes, (double) (rssWith - rssWithout) / 1048576.0,
                     (double) drawnBytes / 1048576.0, (double) kept / 1048576.0);
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    home.deleteRecursively();
    return 0;
}
