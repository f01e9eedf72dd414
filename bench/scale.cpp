// A large library on the message thread, each against one 60 Hz frame (16.7 ms), with Google
// Benchmark: a receipt scan of 1,000 receipts, applyCatalog of a catalog answer of 2,000
// products, and the library page's update() over those 2,000 products. The counter
// "of_a_frame" is the time of one call as a share of a frame: below 1 fits in one.
//
//   bench_scale CATALOG_JSON [benchmark options]     (bench/scale.sh makes the catalog answer)

// The benchmark drives the message loop itself, as the tests do.
#define JUCE_MODAL_LOOPS_PERMITTED 1

#include "hub/Hub.h"
#include "hub/SecureStore.h"
#include "platform/Receipts.h"
#include "platform/Security.h"
#include "toolkit/LookAndFeel.h"
#include "ui/LibraryView.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{
constexpr double frameSeconds = 1.0 / 60.0;

struct NoSessionStore final : hub::SessionStore
{
    std::optional<juce::String> read() override { return std::nullopt; }
    bool write (const juce::String&) override { return false; }
    void remove() override {}
};

juce::var catalogAnswer;

template <typename Step>
void timed (benchmark::State& state, Step&& step)
{
    double total = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        step();
        total += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    state.counters["of_a_frame"] = total / (double) state.iterations() / frameSeconds;
}

void receiptScan (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench-receipts-" + juce::Uuid().toString());
    folder.createDirectory();
    for (int i = 0; i < 1000; ++i)
        folder.getChildFile ("product-" + juce::String (i) + ".json")
            .replaceWithText (R"({"product":"product-)" + juce::String (i) + R"(","version":"1.)" + juce::String (i % 40) + R"(.0"})");

    timed (state, [&] { benchmark::DoNotOptimize (hub::receipts::scanFolders ({ folder }, { folder }, false)); });
    folder.deleteRecursively();
}

void applyCatalog (benchmark::State& state)
{
    hub::Hub hub (std::make_unique<NoSessionStore>());
    hub.stopTimer();
    timed (state, [&] { hub.applyCatalog (catalogAnswer); });
    state.counters["products"] = hub.products.size();
}

void libraryUpdate (benchmark::State& state)
{
    hub::Hub hub (std::make_unique<NoSessionStore>());
    hub.stopTimer();
    hub.applyCatalog (catalogAnswer);
    hub.catalogLoaded = true;
    hub::ui::LibraryView view (hub, hub::ui::LibraryView::Mode::library, {});
    view.setSize (1240, 820);
    view.update();
    timed (state, [&] { view.update(); });
    state.counters["cards"] = view.getCards().size();
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: bench_scale CATALOG_JSON [benchmark options]\n");
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    vandrell::ui::LookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    catalogAnswer = hub::security::parseJson (juce::File (juce::String::fromUTF8 (argv[1])).loadFileAsString())["catalog"];

    benchmark::RegisterBenchmark ("receipt scan, 1000 receipts", receiptScan)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("applyCatalog, 2000 products", applyCatalog)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("library page update(), 2000 products", libraryUpdate)->Unit (benchmark::kMillisecond);

    --argc;
    ++argv;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return 0;
}
