#include "ui/ImageCache.h"

#include "hub/Api.h"
#include "hub/HttpStream.h"
#include "hub/Picture.h"
#include "platform/Platform.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

namespace hub::ui
{
namespace
{
/** One fetch at a time; cancel() reaches the one on the wire. */
class NetworkSource final : public ImageCache::Source
{
public:
    std::optional<juce::MemoryBlock> fetch (const juce::String& url) override
    {
        if (! Api::isAllowedUrl (url))
            return std::nullopt;

        HttpStream::Limits limits;
        limits.connectionTimeoutMs = 15000;
        limits.stallSeconds = 15;
        limits.maxBytes = ImageCache::maxBytes;
        HttpStream stream (url, false, {}, "Accept: image/*\r\n", limits);

        {
            const juce::ScopedLock guard (lock);
            if (cancelled)
                return std::nullopt;
            current = &stream;
        }

        auto answer = stream.perform();

        {
            const juce::ScopedLock guard (lock);
            current = nullptr;
        }

        if (answer.status != 200 || answer.body.isEmpty())
            return std::nullopt;
        return std::move (answer.body);
    }

    void cancel() override
    {
        const juce::ScopedLock guard (lock);
        cancelled = true;
        if (current != nullptr)
            current->cancel();
    }

private:
    juce::CriticalSection lock;
    HttpStream* current = nullptr;
    bool cancelled = false;
};

float largestDisplayScale()
{
    // Asked on the message thread, where the display list may be read.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || ! mm->isThisTheMessageThread())
        return 1.0f;

    auto scale = 1.0;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        scale = juce::jmax (scale, display.scale);
    return (float) juce::jlimit (1.0, 3.0, scale);
}
} // namespace

std::unique_ptr<ImageCache::Source> ImageCache::networkSource()
{
    return std::make_unique<NetworkSource>();
}

juce::Point<int> ImageCache::firstPlace (float displayScale)
{
    // A picture sits in the middle 88 % by 84 % of its card's artwork: about 386 x 199 on a
    // card 456 wide.
    const auto scale = juce::jmax (1.0f, displayScale);
    return { juce::roundToInt (386.0f * scale), juce::roundToInt (199.0f * scale) };
}

ImageCache::ImageCache()
    : ImageCache (networkSource(), platform::cacheFolder().getChildFile ("Pictures"), firstPlace (largestDisplayScale()))
{
}

ImageCache::ImageCache (std::unique_ptr<Source> s, const juce::File& f, juce::Point<int> place)
    : juce::Thread ("Hub pictures"), source (std::move (s)), folder (f), defaultPlace (place)
{
    startThread (juce::Thread::Priority::low);
}

ImageCache::~ImageCache()
{
    signalThreadShouldExit();
    source->cancel();
    notify();
    stopThread (4000);
}

juce::String ImageCache::fileNameFor (const juce::String& url)
{
    return juce::String::toHexString ((juce::uint64) url.hashCode64()) + ".img";
}

juce::String ImageCache::decodedNameFor (const juce::String& url)
{
    return juce::String::toHexString ((juce::uint64) url.hashCode64()) + ".decoded";
}

int ImageCache::keptCount() const
{
    const juce::ScopedLock guard (lock);
    return (int) images.size();
}

namespace
{
int64_t pixelBytes (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    return (int64_t) pixels.lineStride * pixels.height;
}
} // namespace

void ImageCache::trim()
{
    // A picture a card or the panel on the screen draws costs nothing more for being kept too,
    // and letting it go would only have the next paint load it again.
    const auto drawnElsewhere = [] (const Kept& kept) { return kept.image.getReferenceCount() > 1; };

    int64_t bytes = 0;
    for (const auto& [url, kept] : images)
        if (! drawnElsewhere (kept))
            bytes += pixelBytes (kept.image);

    // A few hundred pictures at most: a scan for the oldest is cheaper than keeping an order.
    while (bytes > maxKeptBytes)
    {
        auto oldest = images.end();
        for (auto it = images.begin(); it != images.end(); ++it)
            if (! drawnElsewhere (it->second) && (oldest == images.end() || it->second.used < oldest->second.used))
                oldest = it;
        if (oldest == images.end())
            break;
        bytes -= pixelBytes (oldest->second.image);
        images.erase (oldest);
    }
}

namespace
{
/** The size a picture of `original` pixels is decoded to for place: fitted, never enlarged. */
juce::Point<int> fittedSize (juce::Point<int> original, juce::Point<int> place)
{
    const auto scale = juce::jmin (1.0, (double) place.x / original.x, (double) place.y / original.y);
    return { juce::jmax (1, juce::roundToInt (original.x * scale)), juce::jmax (1, juce::roundToInt (original.y * scale)) };
}
} // namespace

bool ImageCache::growsIn (const Kept& kept, juce::Point<int> place)
{
    // A few pixels more are not worth a decode: a window resized by a pixel or two would
    // decode every picture in view again.
    const auto wanted = fittedSize (kept.original, place);
    return wanted.x > kept.image.getWidth() + 8 || wanted.y > kept.image.getHeight() + 8;
}

juce::Image ImageCache::get (const juce::String& url, juce::Point<int> place)
{
    if (url.isEmpty())
        return {};

    const auto wanted = place.x > 0 && place.y > 0 ? place : juce::Point<int>();
    const juce::ScopedLock guard (lock);

    const auto queue = [this, &url] (juce::Point<int> p)
    {
        const auto queued = pendingPlaces.find (url);
        if (queued == pendingPlaces.end())
        {
            pendingPlaces[url] = p;
            pendingUrls.add (url);
            notify();
        }
        else
        {
            queued->second = { juce::jmax (queued->second.x, p.x), juce::jmax (queued->second.y, p.y) };
            // Asked for again: it is on the screen now, before those scrolled past.
            pendingUrls.removeString (url);
            pendingUrls.add (url);
        }
    };

    if (const auto found = images.find (url); found != images.end())
    {
        found->second.used = ++asks;
        if (wanted.x > 0 && growsIn (found->second, wanted))
            queue (wanted);
        return found->second.image;
    }

    if (! failedUrls.contains (url))
        queue (wanted.x > 0 ? wanted : defaultPlace);
    return {};
}

juce::Image ImageCache::find (const juce::String& url) const
{
    const juce::ScopedLock guard (lock);
    const auto found = images.find (url);
    return found != images.end() ? found->second.image : juce::Image();
}

int64_t ImageCache::keptPixelBytes() const
{
    const juce::ScopedLock guard (lock);
    int64_t bytes = 0;
    for (const auto& [url, kept] : images)
        bytes += pixelBytes (kept.image);
    return bytes;
}

std::optional<ImageCache::Kept> ImageCache::load (const juce::String& url, juce::Point<int> place)
{
    const auto file = folder.getChildFile (fileNameFor (url));
    const auto copy = folder.getChildFile (decodedNameFor (url));

    // The copy decoded for this place at an earlier start, if it is sound and as large as the
    // place needs, and no larger: the original is not decoded again.
    if (juce::MemoryBlock stored; file.existsAsFile() && copy.getSize() > 0 && copy.getSize() <= maxBytes && copy.loadFileAsData (stored))
    {
        if (auto decoded = picture::readDecoded (stored.getData(), stored.getSize()))
        {
            Kept kept { std::move (decoded->image), decoded->original };
            const auto wanted = fittedSize (kept.original, place);
            if (! growsIn (kept, place) && kept.image.getWidth() <= wanted.x + 8 && kept.image.getHeight() <= wanted.y + 8)
                return kept;
        }
    }

    // A picture on disk is taken from there: the network is asked only for pictures that are
    // not stored.
    juce::MemoryBlock bytes;
    const auto onDisk = file.existsAsFile() && file.getSize() > 0;
    if (onDisk)
    {
        if (file.getSize() > maxBytes || ! file.loadFileAsData (bytes))
            return std::nullopt;
    }
    else
    {
        auto fetched = source->fetch (url);
        if (! fetched || fetched->isEmpty() || threadShouldExit())
            return std::nullopt;
        bytes = std::move (*fetched);
    }

    const auto original = picture::dimensions (bytes.getData(), bytes.getSize());
    auto image = picture::decode (bytes.getData(), bytes.getSize(), place.x, place.y);
    if (! original || ! image.isValid())
    {
        // Not asked for again in this run; the next start fetches it once more, as one cut
        // short by a full disk before it was stored whole could never show.
        if (onDisk)
        {
            file.deleteFile();
            copy.deleteFile();
        }
        return std::nullopt;
    }

    // A picture that decodes is stored, and only whole: a disk that took part of it would keep
    // a picture that never shows. Its decoded copy beside it is written whole and then moved
    // into place too, so a start that ends half-way leaves no half-written copy.
    if (! onDisk)
        platform::replaceFileData (file, bytes.getData(), bytes.getSize());
    if (const auto stored = picture::storeDecoded ({ image, *original }); stored.getSize() > 0)
        platform::replaceFileData (copy, stored.getData(), stored.getSize());

    return Kept { std::move (image), *original };
}

void ImageCache::run()
{
    folder.createDirectory();

    while (! threadShouldExit())
    {
        juce::String url;
        juce::Point<int> place;
        {
            const juce::ScopedLock guard (lock);
            // The newest ask first: the cards on the screen ask last, those scrolled past
            // before them.
            if (! pendingUrls.isEmpty())
            {
                url = pendingUrls[pendingUrls.size() - 1];
                place = pendingPlaces[url];
            }
        }

        if (url.isEmpty())
        {
            // What the loads since the last wait read and decoded, and the pictures let go
            // meanwhile, lie free in the middle of the heap: handed back before waiting.
            if (std::exchange (loadedSinceWait, false))
                platform::giveBackFreeMemory();
            wait (-1);
            continue;
        }

        auto kept = load (url, place);
        loadedSinceWait = true;
        bool changed = false;

        {
            const juce::ScopedLock guard (lock);
            pendingUrls.removeString (url);
            const auto latest = pendingPlaces[url];
            pendingPlaces.erase (url);
            const auto had = images.find (url);

            // A picture decoded again replaces the smaller one; if that fails, the smaller one
            // stays. A place that grew while this one was decoded is asked for next.
            if (kept.has_value())
            {
                kept->used = ++asks;
                images[url] = std::move (*kept);
                changed = true;
                trim();
            }
            else if (had == images.end())
            {
                failedUrls.add (url);
            }

            if (latest != place && images.count (url) > 0 && growsIn (images[url], latest))
            {
                pendingPlaces[url] = latest;
                pendingUrls.add (url);
            }
        }

        if (changed)
            changes.sendChangeMessage();
    }
}
} // namespace hub::ui
