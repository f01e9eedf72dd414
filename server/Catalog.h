#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <vector>

namespace vandrell::server
{
/** One release of a product for one platform, with its installer's size and digest. */
struct Release
{
    juce::String version;
    int major = 1;
    juce::String date;
    bool published = true;
    juce::var notes; // an array of lines, or an object of such arrays by language
    juce::String fileName;
    juce::int64 size = 0;
    juce::String sha256;
};

/** One product of the fixture (the manager itself is one too). */
struct Product
{
    juce::String code;
    juce::String status;
    juce::var fixture; // the fixture's object, for the catalog's display fields
    std::map<juce::String, std::vector<Release>> releases; // newest first, by platform
};

/** The catalog fixture: catalog.json with the installers in files/ and the pictures in pictures/.

    Sizes and digests come from the installer files themselves, read once at start-up.
*/
class Catalog final
{
public:
    /** Reads the fixture folder; throws std::runtime_error naming what is wrong with it. */
    Catalog (const juce::File& folder, const juce::String& siteHost);

    /** The catalog document for a platform and language, as a staff member or a customer sees it. */
    juce::var document (const juce::String& platform, const juce::String& lang, bool staff) const;

    /** The product with this code that the account may see (the manager's own included), or nullptr. */
    const Product* find (const juce::String& code, bool staff) const;

    /** The releases of a product for a platform that the account may see, newest first. */
    std::vector<const Release*> releasesFor (const Product& product, const juce::String& platform, bool staff) const;

    /** Another product than this one with a visible release for the platform, or nullptr. */
    const Product* anotherThan (const juce::String& code, const juce::String& platform, bool staff) const;

    /** The installer in files/ of this name: one a release names, or another plain file there. */
    juce::File installer (const juce::String& fileName) const;

    /** The site host. */
    const juce::String& host() const { return siteHost; }

    /** "https://" + site host. */
    juce::String siteUrl() const { return "https://" + siteHost; }

    /** The accounts fixture (accounts.json): known addresses with their names and staff flags. */
    const juce::var& accounts() const { return accountsFixture; }

private:
    juce::var productDocument (const Product&, const juce::String& platform, const juce::String& lang, bool staff) const;
    juce::var releaseDocument (const Release&, const juce::String& lang) const;

    juce::File folder;
    juce::String siteHost;
    std::vector<Product> products;
    Product hub;
    juce::var links;
    juce::var accountsFixture;
};

/** The value for a language from a text that is either plain or an object by language ("en" fallback). */
juce::var localised (const juce::var& value, const juce::String& lang);
} // namespace vandrell::server
