#include "config/Config.h"
#include "hub/Hub.h"
#include "hub/Texts.h"
#include "platform/Platform.h"
#include "platform/Security.h"
#include "platform/Versions.h"

#include <limits>
#include <utility>

namespace hub
{
namespace
{

constexpr juce::int64 rescanAgeSeconds = 30;
constexpr juce::int64 refreshAgeSeconds = 300;
constexpr double noticeLifetimeMs = 9000.0;

juce::int64 nowSeconds()
{
    return juce::Time::currentTimeMillis() / 1000;
}

// Arrays count as objects to the framework; a document member must be a real object.
bool isObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

bool isSessionRejected (const ApiResult& result)
{
    return result.error == "invalid_session" || result.error == "machine_mismatch";
}

std::optional<juce::Colour> accentOf (const juce::var& value)
{
    if (! value.isString())
        return std::nullopt;

    const auto text = value.toString();
    if (text.length() != 7 || ! text.startsWith ("#") || ! text.substring (1).containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;

    return juce::Colour ((juce::uint32) (0xff000000u | (juce::uint32) text.substring (1).getHexValue32()));
}

// The member names of the catalog's product objects, made once: a name given as text is
// looked up in the framework's shared pool under its lock at every use, and a catalog of
// thousands of products reads a few dozen members of each.
struct CatalogKeys
{
    juce::Identifier code { "code" }, slug { "slug" }, type { "type" }, status { "status" }, name { "name" },
        fullName { "full_name" }, kind { "kind" }, summary { "summary" }, image { "image" }, url { "url" },
        currentMajor { "current_major" }, accent { "accent" }, category { "category" }, key { "key" },
        release { "release" }, version { "version" }, major { "major" }, date { "date" }, published { "published" },
        notes { "notes" }, file { "file" }, sha256 { "sha256" }, size { "size" };
};

const CatalogKeys& keys()
{
    static const CatalogKeys made;
    return made;
}

// 1 when absent, as the first releases were sent without it; 0 for a value that is no
// 32-bit whole number.
int32_t majorOf (const juce::var& json, const juce::Identifier& key)
{
    if (! json.hasProperty (key))
        return 1;

    const auto major = security::wholeNumber (json[key]);
    return major >= std::numeric_limits<int32_t>::min() && major <= std::numeric_limits<int32_t>::max() ? (int32_t) major : 0;
}

Product::Status statusOf (const juce::String& text)
{
    if (text == "coming-soon")
        return Product::Status::comingSoon;
    if (text == "hidden")
        return Product::Status::hidden;
    return Product::Status::available;
}

Release releaseOf (const juce::var& json)
{
    const auto& k = keys();
    Release release;
    release.version = json[k.version].toString();
    release.major = majorOf (json, k.major);
    release.date = json[k.date].toString();
    release.published = json.hasProperty (k.published) ? (bool) json[k.published] : true;

    if (const auto* notes = json[k.notes].getArray())
        for (const auto& line : *notes)
            release.notes.add (line.toString());

    const auto file = json[k.file];
    release.fileName = file[k.name].toString();
    release.sha256 = file[k.sha256].toString();
    release.size = security::wholeNumber (file[k.size]);
    return release;
}

Product productOf (const juce::var& json)
{
    const auto& k = keys();
    Product product;
    product.code = json[k.code].toString();
    product.slug = json[k.slug].toString();
    product.type = json[k.type].toString();
    product.status = statusOf (json[k.status].toString());
    product.name = json[k.name].toString();
    product.fullName = json[k.fullName].toString();
    product.kind = json[k.kind].toString();
    product.summary = json[k.summary].toString();
    product.image = json[k.image].toString();
    product.url = json[k.url].toString();
    product.currentMajor = majorOf (json, k.currentMajor);

    if (const auto accent = accentOf (json[k.accent]))
        product.accent = *accent;

    if (const auto category = json[k.category]; isObject (category))
    {
        product.categoryKey = category[k.key].toString();
        product.categoryName = category[k.name].toString();
    }

    if (const auto release = json[k.release]; isObject (release))
        product.release = releaseOf (release);

    return product;
}
} // namespace

Api::Query Hub::catalogQuery() const
{
    // A list, not a StringPairArray: that searches all its names before it adds one, which
    // for thousands of installed products cost the start tens of milliseconds.
    Api::Query parameters { { "platform", platform::name() }, { "lang", language() } };
    parameters.reserve (receipts.size() + 2);

    // What the framework sends for a parameter: "&", then the name and value escaped.
    const auto encodedLength = [] (const juce::String& name, const juce::String& value)
    {
        return 2 + juce::URL::addEscapeChars (name, true).getNumBytesAsUTF8() + juce::URL::addEscapeChars (value, true).getNumBytesAsUTF8();
    };

    size_t length = 0;
    for (const auto& [name, value] : parameters)
        length += encodedLength (name, value);

    for (const auto& [code, receipt] : receipts)
    {
        const auto version = receipt.decisionVersion();
        if (version.isEmpty())
            continue;

        const auto name = "installed[" + code + "]";
        length += encodedLength (name, version);
        if (length > (size_t) maxCatalogQueryBytes)
            break;
        parameters.emplace_back (name, version);
    }

    return parameters;
}

void Hub::refresh()
{
    if (phase != Phase::signedIn)
        return;

    const auto session = api.session();

    if (refreshing && refreshingSession == session)
    {
        refreshAgain = true;
        return;
    }

    refreshing = true;
    refreshAgain = false;
    refreshingSession = session;
    ++busyCount;

    api.run ([this, parameters = catalogQuery()]
             {
                 auto catalog = api.get ("catalog", parameters);
                 if (catalog.succeeded())
                 {
                     const auto account = api.get ("account");
                     if (account.succeeded())
                         if (auto* object = catalog.json.getDynamicObject())
                             object->setProperty ("_account", account.json["account"]);
                 }
                 return catalog; },
             [this, session] (const ApiResult& result)
             {
                 --busyCount;
                 setOnline (result.error != "network");

                 // A refresh of a later session may have started meanwhile: it is that one's.
                 const bool ownsFlag = refreshing && refreshingSession == session;
                 const bool again = ownsFlag && refreshAgain;
                 if (ownsFlag)
                     refreshing = refreshAgain = false;

                 // An answer for a session that has since ended or been replaced must neither
                 // end the new one nor bring back a library the user signed out of.
                 if (phase != Phase::signedIn || api.session() != session)
                 {
                     sendChangeMessage();
                     return;
                 }

                 if (isSessionRejected (result))
                 {
                     sessionEnded();
                     return;
                 }

                 if (result.succeeded())
                 {
                     const auto account = result.json["_account"];
                     if (isObject (account))
                         applyAccount (account);
                     applyCatalog (result.json);
                     saveCache (result.json, isObject (account) ? account : juce::var());
                     lastSync = nowSeconds();
                 }

                 // Once this answer is gone too (after this call), what it took to fetch,
                 // read and save it is free.
                 juce::MessageManager::callAsync ([] { platform::giveBackFreeMemory(); });

                 sendChangeMessage();

                 if (again)
                     refresh();
             });
}

void Hub::applyAccount (const juce::var& json)
{
    if (json.getDynamicObject() == nullptr)
        return;

    account = { json["email"].toString(), json["name"].toString(), json["language"].toString(), (bool) json["staff"] };
}

void Hub::applyCatalog (const juce::var& json)
{
    juce::Array<Product> fresh;
    if (const auto* list = json["products"].getArray())
        for (const auto& entry : *list)
            if (auto p = productOf (entry); security::isValidProductCode (p.code))
                fresh.add (std::move (p));

    products = std::move (fresh);
    catalogLoaded = true;

    if (const auto own = json["hub"]; isObject (own))
    {
        const auto version = own["version"].toString();
        const auto code = own["code"].toString();
        availableHubVersion = isNewer (version, config::version) ? version : juce::String();
        hubProductCode = security::isValidProductCode (code) ? code : juce::String();
    }
    else
    {
        availableHubVersion.clear();
        hubProductCode.clear();
    }

    const auto links = json["links"];
    accountLink = links["account"].toString();
    supportLink = links["support"].toString();
    downloadsLink = links["downloads"].toString();

    for (auto& p : products)
    {
        if (const auto r = receipts.find (p.code); r != receipts.end())
            p.receipt = r->second;
        if (const auto h = hubInstalls.find (p.code); h != hubInstalls.end())
            p.hubSha256 = h->second;
    }

    // A ready task whose product was missing (a sign-out mid-download, a catalog without it)
    // waits for the product; nothing else would ever start its job.
    maybeRunJob();
}

void Hub::loadCache()
{
    // At the start, read by a worker while the rest started.
    const auto cache = cachedLibrary != nullptr ? std::exchange (cachedLibrary, nullptr)->take()
                                                : security::parseJson (secure::libraryCacheFile().loadFileAsString());
    if (cache.getDynamicObject() == nullptr)
        return;

    applyAccount (cache["account"]);
    applyCatalog (cache["catalog"]);
    // A save time in the future (a clock set back, an edited file) would hold off every
    // automatic refresh until that time comes.
    lastSync = juce::jmin ((juce::int64) security::wholeNumber (cache["saved_at"]), nowSeconds());
}

void Hub::saveCache (const juce::var& catalog, const juce::var& account)
{
    auto* cache = new juce::DynamicObject();
    cache->setProperty ("catalog", catalog);
    cache->setProperty ("account", account);
    cache->setProperty ("saved_at", nowSeconds());

    // A cache that cannot be written only costs the offline start its library.
    platform::replaceFileText (secure::libraryCacheFile(), security::writeJson (juce::var (cache)));
}

void Hub::timerCallback()
{
    // At most one scan on its way: a tick that finds one still running asks for nothing.
    if (! jobRunning && ! isScanningReceipts() && nowSeconds() - lastScan >= rescanAgeSeconds)
        startReceiptScan();

    finishWatchedUninstalls();
    paceTimer();

    if (phase != Phase::signedIn)
        return;

    // A tick during a slow refresh asks for nothing more: the answer on its way is as fresh.
    if (windowVisible && ! refreshing && nowSeconds() - lastSync >= refreshAgeSeconds)
        refresh();

    const auto expiredBefore = juce::Time::getMillisecondCounterHiRes() - noticeLifetimeMs;
    if (notices.removeIf ([expiredBefore] (const Notice& n)
                          { return n.time < expiredBefore; })
        > 0)
        sendChangeMessage();
}
} // namespace hub
