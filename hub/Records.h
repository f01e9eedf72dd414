#pragma once

#include "hub/TransferRate.h"
#include "platform/Receipt.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace hub
{
/** The signed-in account; an empty one stands for nobody signed in. */
struct Account
{
    juce::String email;
    juce::String name;
    juce::String language;
    bool staff = false;
};

/** The newest release of a product for this computer's platform, as the catalog offers it. */
struct Release
{
    juce::String version;
    juce::String date;
    juce::String fileName;
    juce::String sha256;
    int32_t major = 1;
    bool published = true;
    juce::StringArray notes;
    int64_t size = 0;
};

/** One catalog entry, merged with what is installed on this computer. */
struct Product
{
    /** How the catalog publishes the product; the catalog reader reads its "status" once. */
    enum class Status
    {
        available = 0,  // any status the manager does not know
        comingSoon = 1, // "coming-soon": announced, nothing to install yet
        hidden = 2      // "hidden": not public yet, shown to staff only
    };

    juce::String code;
    juce::String slug;
    juce::String type;
    Status status = Status::available;
    juce::String name;
    juce::String fullName;
    juce::String kind;
    juce::String categoryKey;
    juce::String categoryName;
    juce::String summary;
    juce::String image;
    juce::String url;
    /** The maker's copper unless the catalog gives the product its own accent. */
    juce::Colour accent { 0xfff28c38 };
    int32_t currentMajor = 1;
    std::optional<Release> release;
    std::optional<Receipt> receipt;
    juce::String hubSha256;

    /** True when the offered release should replace what is installed. */
    bool updateAvailable() const;
};

/** What a failure came from, so that its message can go once that is over: the connection
    once the server answers again, the session once the user has signed in again. */
enum class Cause : int32_t
{
    other = 0,
    connection = 1,
    session = 2
};

/** One running or failed install, update, uninstall or manager update; one per product. */
struct Task
{
    enum State : int32_t
    {
        queued = 0,
        downloading = 1,
        verifying = 2,
        ready = 3,
        installing = 4,
        uninstalling = 5,
        failed = 6
    };

    juce::String product;
    juce::String version;
    juce::String url;
    juce::String sha256;
    juce::String fileName;
    juce::String signature;
    int32_t signatureKid = 0;
    int64_t size = 0;
    int64_t received = 0;
    State state = queued;
    juce::String message;
    bool uninstall = false;
    bool hubUpdate = false;
    juce::File file;
    double startedAt = 0.0;
    /** When the task failed, in seconds since 1970; 0 while it has not. */
    int64_t failedAt = 0;
    /** The failure's code where it has one: the server's error code or the installer's
        exit status; empty otherwise. */
    juce::String errorCode;
    /** What the failure came from. */
    Cause cause = Cause::other;
    /** A download that broke for a network reason is tried again by itself: when (the
        millisecond counter; 0 when no retry is planned), how often it has been since an
        attempt last brought something, and since when it keeps failing without one (the
        retries end after a while); the furthest any attempt got. Whether the user has been
        told it broke: once, and again only when the retries end. */
    double retryAt = 0.0;
    int32_t retries = 0;
    double failingSince = 0.0;
    int64_t furthestReceived = 0;
    bool brokeOffTold = false;
    /** The transfer's smoothed speed while it downloads. */
    TransferRate rate;
};

/** All running downloads together: how many there are and how far they have come. */
struct DownloadSummary
{
    int count = 0;
    int64_t received = 0;
    int64_t size = 0;

    /** The share received, 0 to 1; 0 while no size is known. */
    double fraction() const { return size > 0 ? juce::jlimit (0.0, 1.0, (double) received / (double) size) : 0.0; }
};

/** One message for the toasts. */
struct Notice
{
    int32_t id = 0;
    /** The text as it was posted, in the language of that moment. */
    juce::String text;
    bool isError = false;
    double time = 0.0;
    /** The English text and its arguments, when the notice follows the language. */
    juce::String english;
    juce::StringArray arguments;
    /** What an error came from: it goes once that is over. */
    Cause cause = Cause::other;

    /** The text in the current language: so a notice posted before a language switch reads
        in the new language after it. */
    juce::String shown() const;
};
} // namespace hub
