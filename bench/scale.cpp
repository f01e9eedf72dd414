// A large library against one 60 Hz frame (16.7 ms), with Google Benchmark. The counter
// "of_a_frame" is the time of one call as a share of a frame: below 1 fits in one.
//
//   receipt scan, worker          reading and parsing 1,000 receipts, as the scan's thread does,
//                                 against the same files listed and read with the framework's calls
//   receipt scan, message thread  what the message thread spends per background scan of those
//                                 receipts against 2,000 products: starting the scan, taking its
//                                 result and attaching it (its own CPU time: it sleeps while the
//                                 worker reads); "changed" after an install, "unchanged" the
//                                 usual half-minute tick
//   receipt scan at start-up      a scan on the message thread, as a start without a thread to spare
//                                 reads; a start reads them on a worker from its beginning and
//                                 waits only for what is left of it
//   applyCatalog                  a catalog answer of 2,000 products
//   library page update()         the library page over those 2,000 products
//
//   bench_scale CATALOG_JSON [benchmark options]     (bench/scale.sh makes the catalog answer)

// The benchmark drives the message loop itself, as the tests do.
#define JUCE_MODAL_LOOPS_PERMITTED 1

#include "bench/lib/NoSessionStore.h"
#include "hub/Hub.h"
#include "platform/Receipts.h"
#include "platform/Security.h"
#include "toolkit/LookAndFeel.h"
#include "ui/LibraryView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <sys/stat.h>

namespace
{
using vandrell::bench::NoSessionStore;

constexpr double frameSeconds = 1.0 / 60.0;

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

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec / 1e9;
}

/** 1,000 receipts in a folder of their own, named after the first products of the catalog
    answer so that they attach to them. */
struct ReceiptFolder
{
    ReceiptFolder()
    {
        folder.createDirectory();
        const auto* list = catalogAnswer["products"].getArray();
        for (int i = 0; i < 1000; ++i)
        {
            const auto code = list != nullptr && i < list->size() ? (*list)[i]["code"].toString() : "product-" + juce::String (i);
            write (code, "1." + juce::String (i % 40) + ".0");
        }
    }

    ~ReceiptFolder() { folder.deleteRecursively(); }

    void write (const juce::String& code, const juce::String& version) const
    {
        folder.getChildFile (code + ".json").replaceWithText (R"({"product":")" + code + R"(","version":")" + version + R"(","components":{"vst3":"/Library/Audio/Plug-Ins/VST3/)" + code + R"(.vst3"}})");
    }

    juce::String firstCode() const { return folder.findChildFiles (juce::File::findFiles, false, "*.json").getFirst().getFileNameWithoutExtension(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("bench-receipts-" + juce::Uuid().toString());
};

/** A Hub holding the 2,000 products, reading its receipts from the folder. */
struct ScanningHub
{
    explicit ScanningHub (const ReceiptFolder& receipts)
    {
        hub.stopTimer();
        hub.applyCatalog (catalogAnswer);
        hub.receiptReader = [folder = receipts.folder] (const auto&, const auto&, const auto& shouldStop)
        { return hub::receipts::scan ({ folder }, { folder }, shouldStop); };
    }

    hub::Hub hub { std::make_unique<NoSessionStore>() };
};

void receiptScanWorker (benchmark::State& state)
{
    const ReceiptFolder receipts;
    size_t found = 0;
    timed (state, [&] { found = hub::receipts::scan ({ receipts.folder }, { receipts.folder }).size(); });
    state.counters["receipts"] = (double) found;
}

// The same folder listed and read with the framework's own calls (and one stat per file, to
// refuse what is no receipt), parsed the same way: the scan's earlier reading, which its own
// listing and reading are measured against.
void receiptScanWorkerFrameworkReading (benchmark::State& state)
{
    const ReceiptFolder receipts;
    size_t found = 0;
    timed (state, [&]
           {
               hub::receipts::ReceiptMap map;
               auto files = receipts.folder.findChildFiles (juce::File::findFiles, false, "*.json");
               files.sort();
               for (const auto& file : files)
                   if (struct stat info {}; ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= 1024 * 1024)
                       if (auto r = hub::receipts::parseText (file.loadFileAsString(), { receipts.folder }, hub::Receipt::Source::file))
                           map.emplace (r->product, std::move (*r));
               found = map.size(); });
    state.counters["receipts"] = (double) found;
}

void receiptScanMessageThread (benchmark::State& state)
{
    const ReceiptFolder receipts;
    ScanningHub scanning (receipts);
    auto& hub = scanning.hub;
    const auto code = receipts.firstCode();
    const bool withChanges = state.range (0) != 0;
    int round = 0;
    double total = 0.0;

    // The manager's message thread sleeps in its loop until the result is posted; here it
    // waits on an event instead of spinning the loop, which would add the benchmark's polling.
    juce::WaitableEvent read;
    hub.receiptReader = [folder = receipts.folder, &read] (const auto&, const auto&, const auto& shouldStop)
    {
        auto found = hub::receipts::scan ({ folder }, { folder }, shouldStop);
        read.signal();
        return found;
    };

    for (auto _ : state)
    {
        // With changes, another version every round, so that each result changes what is
        // installed, as after an install; without, the half-minute tick's usual case.
        if (withChanges)
            receipts.write (code, "2." + juce::String (++round) + ".0");

        const auto start = threadCpuSeconds();
        hub.rescanInBackground();
        read.wait();
        while (hub.isScanningReceipts())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        const auto seconds = threadCpuSeconds() - start;

        state.SetIterationTime (seconds);
        total += seconds;
    }

    state.counters["of_a_frame"] = total / (double) state.iterations() / frameSeconds;
    state.counters["attached"] = (double) std::count_if (hub.products.begin(), hub.products.end(), [] (const hub::Product& p)
                                                         { return p.receipt.has_value(); });
}

void receiptScanAtStartUp (benchmark::State& state)
{
    const ReceiptFolder receipts;
    ScanningHub scanning (receipts);
    timed (state, [&] { scanning.hub.rescanInstalled(); });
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
    hub::ui::ImageCache pictures;
    hub::ui::LibraryView view (hub, pictures, hub::ui::LibraryView::Mode::library, {});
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

    benchmark::RegisterBenchmark ("receipt scan, worker, 1000 receipts", receiptScanWorker)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("receipt scan, worker, framework's reading (baseline)", receiptScanWorkerFrameworkReading)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("receipt scan, message thread, 1000 receipts, 2000 products, changed", receiptScanMessageThread)->Arg (1)->UseManualTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("receipt scan, message thread, 1000 receipts, 2000 products, unchanged", receiptScanMessageThread)->Arg (0)->UseManualTime()->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("receipt scan at start-up (message thread), 1000 receipts", receiptScanAtStartUp)->Unit (benchmark::kMillisecond);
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
