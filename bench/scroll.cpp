// The library page of 300 products, each with a picture and an accent of its own, scrolled
// from the top to the end in wheel steps, against a bare component repainting the same area,
// in one run. A frame is what the window does for a step: the scroll (the page makes and
// places the cards coming into view) and the painting of the area it marked dirty; between
// frames the message loop runs, so pictures decoded meanwhile reach their cards. The first
// pass decodes the original pictures from the disk cache as their cards come into view, the
// second reads the copies decoded at the cards' size. Prints the frame times' median and 99th
// percentile of each against the bare component's.
//
//   bench_scroll [STEP_PIXELS]       (bench/scroll.sh runs it in the stand-in host)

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
constexpr int width = 992; // the library page in a window of 1240 x 820, beside the sidebar
constexpr int height = 820;

double percentile (std::vector<double> values, double p)
{
    std::sort (values.begin(), values.end());
    return values[(size_t) juce::jlimit (0, (int) values.size() - 1, (int) (p * (double) values.size()))];
}

juce::String pictureUrl (int i)
{
    return "https://vandrell-audio.test/pictures/scroll-" + juce::String (i) + ".png";
}

/** 300 pictures of 960 x 600, each of its own, in the disk cache as if fetched. */
void storePictures()
{
    const auto folder = hub::platform::cacheFolder().getChildFile ("Pictures");
    folder.createDirectory();
    juce::Random random (42);
    for (int i = 0; i < productCount; ++i)
    {
        juce::Image image (juce::Image::RGB, 960, 600, true);
        {
            juce::Graphics g (image);
            g.setGradientFill (juce::ColourGradient (juce::Colour (random.nextInt()), 0, 0, juce::Colour (random.nextInt()), 960, 600, false));
            g.fillAll();
        }
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        folder.getChildFile (hub::ui::ImageCache::fileNameFor (pictureUrl (i))).replaceWithData (out.getData(), out.getDataSize());
    }
}

void fillCatalog (hub::Hub& hub)
{
    hub.products.clear();
    for (int i = 0; i < productCount; ++i)
    {
        hub::Product p;
        p.code = "scroll-" + juce::String (i);
        p.name = "Scroll Product " + juce::String (i);
        p.kind = "Benchmark plug-in";
        p.categoryName = "Effects";
        p.image = pictureUrl (i);
        p.accent = juce::Colour::fromHSV ((float) i / (float) productCount, 0.6f, 0.85f, 1.0f);
        hub::Release r;
        r.version = "1.0.0";
        r.size = 50 << 20;
        p.release = r;
        hub.products.add (p);
    }
    hub.catalogLoaded = true;
}


/** The bare window's content: one colour. */
struct Bare final : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff07090c)); }
};

struct Pass
{
    std::vector<double> page, bare;
};

/** One scroll from the top to the end in steps of step pixels. */
Pass scrollDown (juce::Component& window, hub::ui::LibraryView& page, DirtyArea& dirty, int step)
{
    Bare bare;
    bare.setSize (width, height);
    juce::Image frame (juce::Image::ARGB, width, height, true), bareFrame (juce::Image::ARGB, width, height, true);

    page.viewport.setViewPosition (0, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    dirty.area = {};

    Pass pass;
    const auto end = page.viewport.getViewedComponent()->getHeight() - page.viewport.getHeight();
    for (int y = step; y - step < end; y += step)
    {
        const auto start = now();
        page.viewport.setViewPosition (0, juce::jmin (y, end));
        // A moved grid repaints the whole viewport (the framework copies nothing on the
        // screen); off the desktop it does not say so, so the area is added here.
        const auto area = dirty.area.getUnion (window.getLocalArea (&page, page.viewport.getBounds()));
        paintFrame (window, frame, area);
        pass.page.push_back (now() - start);
        dirty.area = {};

        const auto bareStart = now();
        paintFrame (bare, bareFrame, area);
        pass.bare.push_back (now() - bareStart);

        // A display's frame apart: pictures decoded meanwhile reach their cards, whose
        // repaints belong to the next frame.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (4);
    }
    return pass;
}

void report (const char* what, const Pass& pass)
{
    const auto median = percentile (pass.page, 0.5), p99 = percentile (pass.page, 0.99);
    const auto bareMedian = percentile (pass.bare, 0.5), bareP99 = percentile (pass.bare, 0.99);
    std::printf ("%s, %d frames: page median %.2f ms, 99th percentile %.2f ms; bare %.2f ms, %.2f ms; ratio %.2fx, %.2fx\n",
                 what, (int) pass.page.size(), median, p99, bareMedian, bareP99, median / bareMedian, p99 / bareP99);
}
} // namespace

int main (int argc, char** argv)
{
    const auto step = argc > 1 ? juce::jmax (1, juce::String (argv[1]).getIntValue()) : 44; // one wheel click

    // A private home, so the disk cache holds only this run's pictures.
    const auto home = juce::File::createTempFile ("bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    vandrell::ui::LookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    storePictures();

    {
        hub::Hub hub (std::make_unique<NoSessionStore>());
        hub.stopTimer();
        fillCatalog (hub);
        hub::ui::ImageCache pictures;

        juce::Component window;
        window.setVisible (true);
        hub::ui::LibraryView page (hub, pictures, hub::ui::LibraryView::Mode::library, {});
        window.addAndMakeVisible (page);
        window.setSize (width, height);
        page.setBounds (window.getLocalBounds());
        auto* dirty = new DirtyArea ({ 0, 0, width, height });
        window.setCachedComponentImage (dirty);

        report ("first scroll (pictures decoded from their originals)", scrollDown (window, page, *dirty, step));
        report ("second scroll (from the decoded copies)", scrollDown (window, page, *dirty, step));
        window.setCachedComponentImage (nullptr);
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    home.deleteRecursively();
    return 0;
}
