#include "ui/ImageCache.h"

#include "hub/Api.h"
#include "hub/HttpStream.h"
#include "hub/Picture.h"
#include "platform/Platform.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

juce::Point<int> ImageCache::largestDrawnSize (float displayScale)
{
    // A picture sits in the middle 88 % by 84 % of its artwork: about 466 x 252 in the product
    // panel's banner and up to 535 x 276 on the widest card (one column). The narrowest card
    // draws it about 262 wide, and drawing shrinks a picture more than twice as large as its
    // place, so 520 x 280 serves every card and the banner without resampling in paint.
    const auto scale = juce::jmax (1.0f, displayScale);
    return { juce::roundToInt (520.0f * scale), juce::roundToInt (280.0f * scale) };
}

ImageCache::ImageCache (std::unique_ptr<Source> s, const juce::File& f, juce::Point<int> largest)
    : juce::Thread ("Hub pictures"), source (std::move (s)), folder (f), largestSize (largest)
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

ImageCache& ImageCache::instance()
{
    static ImageCache cache (networkSource(),
                             platform::cacheFolder().getChildFile ("Pictures"),
                             largestDrawnSize (largestDisplayScale()));
    return cache;
}

juce::String ImageCache::fileNameFor (const juce::String& url)
{
    return juce::String::toHexString ((juce::uint64) url.hashCode64()) + ".img";
}

juce::Image ImageCache::get (const juce::String& url)
{
    if (url.isEmpty())
        return {};

    const juce::ScopedLock guard (lock);
    if (const auto found = images.find (url); found != images.end())
        return found->second;

    if (! pendingUrls.contains (url) && ! failedUrls.contains (url))
    {
        pendingUrls.add (url);
        notify();
    }
    return {};
}

juce::Image ImageCache::load (const juce::String& url)
{
    const auto file = folder.getChildFile (fileNameFor (url));

    // A picture on disk is always taken from there, even when it does not decode: the
    // network is asked only for pictures that were never stored.
    juce::MemoryBlock bytes;
    if (file.existsAsFile() && file.getSize() > 0)
    {
        if (file.getSize() > maxBytes || ! file.loadFileAsData (bytes))
            return {};
    }
    else
    {
        auto fetched = source->fetch (url);
        if (! fetched || fetched->isEmpty() || threadShouldExit())
            return {};
        bytes = std::move (*fetched);
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }

    return picture::decode (bytes.getData(), bytes.getSize(), largestSize.x, largestSize.y);
}

void ImageCache::run()
{
    folder.createDirectory();

    while (! threadShouldExit())
    {
        juce::String url;
        {
            const juce::ScopedLock guard (lock);
            if (! pendingUrls.isEmpty())
                url = pendingUrls[0];
        }

        if (url.isEmpty())
        {
            wait (-1);
            continue;
        }

        const auto image = load (url);

        {
            const juce::ScopedLock guard (lock);
            pendingUrls.removeString (url);
            if (image.isValid())
                images[url] = image;
            else
                failedUrls.add (url);
        }

        if (image.isValid())
            changes.sendChangeMessage();
    }
}
} // namespace hub::ui
