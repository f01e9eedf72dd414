#include "Catalog.h"

#include "Answer.h"
#include "Crypto.h"

#include <algorithm>
#include <stdexcept>

namespace vandrell::server
{
namespace
{
[[noreturn]] void refuse (const juce::String& why)
{
    throw std::runtime_error (why.toStdString());
}

juce::var readJson (const juce::File& file, bool required)
{
    if (! file.existsAsFile())
    {
        if (required)
            refuse (file.getFullPathName() + " does not exist");
        return {};
    }
    juce::var document;
    const auto result = juce::JSON::parse (file.loadFileAsString(), document);
    if (result.failed())
        refuse (file.getFullPathName() + ": " + result.getErrorMessage());
    return document;
}

bool isProductCode (const juce::String& code)
{
    return code.isNotEmpty() && code.length() <= 64 && code.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-");
}

void copyIfPresent (juce::DynamicObject& to, const juce::var& from, const char* key, const juce::String& lang)
{
    if (from.hasProperty (key))
        to.setProperty (key, localised (from[key], lang));
}
} // namespace

juce::var localised (const juce::var& value, const juce::String& lang)
{
    if (const auto* byLanguage = value.getDynamicObject(); byLanguage != nullptr && byLanguage->hasProperty ("en"))
        return byLanguage->hasProperty (lang) ? byLanguage->getProperty (lang) : byLanguage->getProperty ("en");
    return value;
}

Catalog::Catalog (const juce::File& f, const juce::String& host)
    : folder (f), siteHost (host)
{
    const auto document = readJson (folder.getChildFile ("catalog.json"), true);
    if (! isJsonObject (document) || ! document["products"].isArray())
        refuse ("catalog.json needs an object with a \"products\" array");

    const auto loadProduct = [this] (const juce::var& entry)
    {
        Product product;
        product.code = entry["code"].toString();
        product.status = entry["status"].toString();
        product.fixture = entry;
        if (! isProductCode (product.code))
            refuse ("catalog.json: \"" + product.code + "\" is not a product code");

        if (auto* platforms = entry["releases"].getDynamicObject())
        {
            for (const auto& [platform, list] : platforms->getProperties())
            {
                if (! list.isArray())
                    refuse ("catalog.json: the releases of " + product.code + " for " + platform.toString() + " are not a list");
                auto& releases = product.releases[platform.toString()];
                for (const auto& r : *list.getArray())
                {
                    Release release;
                    release.version = r["version"].toString();
                    release.major = r.hasProperty ("major") ? (int) r["major"] : 1;
                    release.date = r["date"].toString();
                    release.published = r.hasProperty ("published") ? (bool) r["published"] : true;
                    release.notes = r["notes"];
                    release.fileName = r["file"].toString();
                    const auto file = folder.getChildFile ("files").getChildFile (release.fileName);
                    if (release.version.isEmpty() || release.fileName.isEmpty() || release.fileName.containsAnyOf ("/\\"))
                        refuse ("catalog.json: a release of " + product.code + " needs a \"version\" and a plain \"file\" name");
                    if (! file.existsAsFile())
                        refuse ("catalog.json: the installer " + file.getFullPathName() + " of " + product.code + " " + release.version + " does not exist (run scripts/setup)");
                    release.size = file.getSize();
                    release.sha256 = sha256Of (file);
                    releases.push_back (release);
                }
            }
        }
        return product;
    };

    for (const auto& entry : *document["products"].getArray())
        products.push_back (loadProduct (entry));
    if (isJsonObject (document["hub"]))
        hub = loadProduct (document["hub"]);

    if (auto* fixtureLinks = document["links"].getDynamicObject())
    {
        auto* resolved = new juce::DynamicObject();
        for (const auto& [name, value] : fixtureLinks->getProperties())
            resolved->setProperty (name, value.toString().replace ("{site}", siteHost));
        links = juce::var (resolved);
    }

    accountsFixture = readJson (folder.getChildFile ("accounts.json"), false);
}

std::vector<const Release*> Catalog::releasesFor (const Product& product, const juce::String& platform, bool staff) const
{
    std::vector<const Release*> visible;
    if (const auto found = product.releases.find (platform); found != product.releases.end())
        for (const auto& release : found->second)
            if (release.published || staff)
                visible.push_back (&release);
    return visible;
}

const Product* Catalog::find (const juce::String& code, bool staff) const
{
    if (hub.code.isNotEmpty() && code == hub.code)
        return &hub;
    for (const auto& product : products)
        if (product.code == code && (staff || product.status != "hidden"))
            return &product;
    return nullptr;
}

const Product* Catalog::anotherThan (const juce::String& code, const juce::String& platform, bool staff) const
{
    for (const auto& product : products)
        if (product.code != code && (staff || product.status != "hidden") && ! releasesFor (product, platform, staff).empty())
            return &product;
    return nullptr;
}

juce::File Catalog::installer (const juce::String& fileName) const
{
    const auto names = [&] (const Product& product)
    {
        for (const auto& [platform, releases] : product.releases)
            for (const auto& release : releases)
                if (release.fileName == fileName)
                    return true;
        return false;
    };

    if (fileName.isNotEmpty() && (names (hub) || std::any_of (products.begin(), products.end(), names)))
        return folder.getChildFile ("files").getChildFile (fileName);

    // A file a test put in files/ for a transfer of its own, as nginx would serve it.
    const auto plain = fileName.isNotEmpty() && ! fileName.startsWith (".") && ! fileName.containsAnyOf ("/\\") && ! fileName.containsChar (0);
    if (plain && folder.getChildFile ("files").getChildFile (fileName).existsAsFile())
        return folder.getChildFile ("files").getChildFile (fileName);
    return {};
}

juce::var Catalog::releaseDocument (const Release& release, const juce::String& lang) const
{
    auto notes = localised (release.notes, lang);
    if (! notes.isArray())
        notes = juce::Array<juce::var>();
    return object ({ { "version", release.version },
                     { "major", release.major },
                     { "date", release.date },
                     { "published", release.published },
                     { "notes", notes },
                     { "file", object ({ { "name", release.fileName }, { "sha256", release.sha256 }, { "size", release.size } }) } });
}

juce::var Catalog::productDocument (const Product& product, const juce::String& platform, const juce::String& lang, bool staff) const
{
    const auto& f = product.fixture;
    auto* document = new juce::DynamicObject();
    document->setProperty ("code", product.code);
    for (const auto* key : { "slug", "type", "status", "name", "full_name", "kind", "summary" })
        copyIfPresent (*document, f, key, lang);
    if (f["picture"].toString().isNotEmpty())
        document->setProperty ("image", siteUrl() + "/pictures/" + f["picture"].toString());
    document->setProperty ("url", f.hasProperty ("url") ? f["url"].toString().replace ("{site}", siteHost) : siteUrl() + "/products/" + f["slug"].toString());
    document->setProperty ("current_major", f.hasProperty ("current_major") ? f["current_major"] : juce::var (1));
    copyIfPresent (*document, f, "accent", lang);
    if (isJsonObject (f["category"]))
        document->setProperty ("category", object ({ { "key", f["category"]["key"] }, { "name", localised (f["category"]["name"], lang) } }));

    const auto releases = releasesFor (product, platform, staff);
    if (! releases.empty())
        document->setProperty ("release", releaseDocument (*releases.front(), lang));
    return juce::var (document);
}

juce::var Catalog::document (const juce::String& platform, const juce::String& lang, bool staff) const
{
    juce::Array<juce::var> list;
    for (const auto& product : products)
    {
        const auto offered = product.releases.empty() || product.releases.count (platform) > 0;
        if (offered && (staff || product.status != "hidden"))
            list.add (productDocument (product, platform, lang, staff));
    }

    auto catalog = object ({ { "products", list } });
    if (const auto hubReleases = releasesFor (hub, platform, staff); ! hubReleases.empty())
        catalog.getDynamicObject()->setProperty ("hub", object ({ { "version", hubReleases.front()->version }, { "code", hub.code } }));
    if (isJsonObject (links))
        catalog.getDynamicObject()->setProperty ("links", links);
    return catalog;
}
} // namespace vandrell::server
