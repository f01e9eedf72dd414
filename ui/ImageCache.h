#pragma once

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>

namespace hub::ui
{
/** Product pictures for the views, loaded without ever blocking the message thread.

    Views ask for a picture on every paint; until it is there they draw the product's
    initials and wait for the broadcast on `changes`. One low-priority thread reads the disk
    cache, fetches what is missing, and decodes each picture once, shrunk to the largest size
    it is drawn at (the product panel's banner at the display's scale), so painting never
    resamples a large picture. A picture that fails to load or decode is not asked for again
    in this run.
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

    /** The largest picture the cache keeps, for the product panel's banner and the widest
        card at the display scale. */
    static juce::Point<int> largestDrawnSize (float displayScale);

    /** A picture is never larger than this on the wire. */
    static constexpr int64_t maxBytes = 16 << 20;

    /** A cache that keeps its files in folder and fetches through source; starts its thread. */
    ImageCache (std::unique_ptr<Source> source, const juce::File& folder, juce::Point<int> largestSize);

    /** Stops the thread (a fetch in progress is cancelled) and waits for it. */
    ~ImageCache() override;

    /** The one cache of the application: files in the cache folder's "Pictures", pictures
        from the network, kept at the size the main display needs. */
    static ImageCache& instance();

    /** The picture for url if it is loaded; otherwise an invalid image, and the picture is
        queued unless it was asked for already or failed. Never blocks on I/O. */
    juce::Image get (const juce::String& url);

    /** The name of a picture's file in the disk cache: its address's 64-bit string hash in
        lower-case hexadecimal, then ".img". */
    static juce::String fileNameFor (const juce::String& url);

    /** Broadcast after each picture that was loaded and decoded. */
    juce::ChangeBroadcaster changes;

private:
    void run() override;
    juce::Image load (const juce::String& url);

    const std::unique_ptr<Source> source;
    const juce::File folder;
    const juce::Point<int> largestSize;

    juce::CriticalSection lock;
    std::map<juce::String, juce::Image> images;
    juce::StringArray pendingUrls;
    juce::StringArray failedUrls;

    JUCE_DECLARE_NON_COPYABLE (ImageCache)
};
} // namespace hub::ui
