#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <map>
#include <memory>
#include <optional>

namespace hub::ui
{
/** Product pictures for the views, loaded without ever blocking the message thread.

    Views ask for a picture on every paint, saying how large its place is there; until it
    is loaded they draw the product's initials and wait for the broadcast on `changes`. One
    low-priority thread reads the disk cache, fetches what is missing, and decodes each
    picture shrunk to its place, so no full-size copy is kept and painting never resamples a
    large picture. A picture asked for in a larger place than it was decoded for (a wider
    card, the product panel's banner) is decoded again for that place from the disk cache,
    and the smaller one is drawn until then. A picture that fails to load or decode is not
    asked for again in this run; one stored that does not decode is deleted, so that the
    next start fetches it again. The newest ask is served first, so the pictures of the
    cards on the screen come before those of cards scrolled past.
*/
class ImageCache final : private juce::Thread
{
public:
    /** Where the bytes of a picture that is not on disk come from. */
    struct Source
    {
        virtual ~Source() = default;

        /** The picture's bytes, or nothing; called on the cache's thread, one at a time. */
        virtual std::optional<juce::MemoryBlock> fetch (const juce::String& url) = 0;

        /** Makes a fetch in progress, and every later one, give up at once; any thread. */
        virtual void cancel() = 0;
    };

    /** The fetch from the network: HTTPS to allowed addresses only, 15 s to connect, a stall
        limit, and at most maxBytes. */
    static std::unique_ptr<Source> networkSource();

    /** The place of a picture on a card of the window at its first size (1240 wide: two
        columns of cards 456 wide), at the display scale: the place of a picture asked for
        without one. */
    static juce::Point<int> firstPlace (float displayScale);

    /** A picture is never larger than this on the wire. */
    static constexpr int64_t maxBytes = 16 << 20;

    /** The decoded pictures kept take at most this many bytes (the least recently asked for
        go first). The cards and the panel on the screen hold their own pictures whatever is
        kept here, so this is the margin for the rows just scrolled past: about sixteen
        pictures of the cards of the first window (190 KB each), two screens of them; one let
        go comes back from its decoded copy on disk. */
    static constexpr int64_t maxKeptBytes = 3 << 20;

    /** The application's cache: files in the cache folder's "Pictures", pictures from the
        network, by default for the cards of the main display; starts its thread. Its owner
        ends it before the framework shuts down, and hands it to the views that draw pictures. */
    ImageCache();

    /** A cache that keeps its files in folder and fetches through source, decoding pictures
        asked for without a place for defaultPlace; starts its thread. */
    ImageCache (std::unique_ptr<Source> source, const juce::File& folder, juce::Point<int> defaultPlace);

    /** Stops the thread (a fetch in progress is cancelled) and waits for it. */
    ~ImageCache() override;

    /** The picture for url if it is loaded; otherwise an invalid image, and the picture is
        queued unless it was asked for already or failed. place is the size in physical
        pixels of the area the picture is fitted into where it is drawn (none: the default
        place); a loaded picture smaller than it would be there is queued to be decoded
        again for it. Never blocks on I/O. */
    juce::Image get (const juce::String& url, juce::Point<int> place = {});

    /** The picture for url if it is kept, else an invalid image; asks for nothing. */
    juce::Image find (const juce::String& url) const;

    /** The bytes of the pixels of every picture kept, for the memory benchmark. */
    int64_t keptPixelBytes() const;

    /** The name of a picture's file in the disk cache: its address's 64-bit string hash in
        lower-case hexadecimal, then ".img". */
    static juce::String fileNameFor (const juce::String& url);

    /** The name of the copy of a picture decoded for its last place, beside its file: the
        same hash, then ".decoded". */
    static juce::String decodedNameFor (const juce::String& url);

    /** The number of decoded pictures kept. */
    int keptCount() const;

    /** Broadcast after each picture that was loaded and decoded. */
    juce::ChangeBroadcaster changes;

private:
    /** A decoded picture and the size of the original it came from. */
    struct Kept
    {
        juce::Image image;
        juce::Point<int> original;
        uint64_t used = 0; // when it was last asked for, by the cache's count of asks
    };

    /** Lets the least recently asked for go until the kept pictures no card or panel draws
        fit maxKeptBytes. */
    void trim();

    void run() override;
    std::optional<Kept> load (const juce::String& url, juce::Point<int> place);

    /** True when decoding the original for place would give a larger picture than kept. */
    static bool growsIn (const Kept& kept, juce::Point<int> place);

    const std::unique_ptr<Source> source;
    const juce::File folder;
    const juce::Point<int> defaultPlace;

    mutable juce::CriticalSection lock;
    std::map<juce::String, Kept> images;
    uint64_t asks = 0;
    juce::StringArray pendingUrls;
    std::map<juce::String, juce::Point<int>> pendingPlaces;
    juce::StringArray failedUrls;
    bool loadedSinceWait = false; // the cache's thread only

    JUCE_DECLARE_NON_COPYABLE (ImageCache)
};
} // namespace hub::ui
