#include "hub/Hub.h"

#include <gtest/gtest.h>

namespace
{
hub::Product installedProduct (const juce::String& installed, const juce::String& offered,
                               const juce::String& hubSha, const juce::String& releaseSha)
{
    hub::Product product;
    product.code = "delay";
    hub::Receipt receipt;
    receipt.product = "delay";
    receipt.version = installed;
    product.receipt = receipt;
    hub::Release release;
    release.version = offered;
    release.sha256 = releaseSha;
    product.release = release;
    product.hubSha256 = hubSha;
    return product;
}

TEST (ProductUpdateAvailable, Table)
{
    const auto a = juce::String::repeatedString ("a", 64);
    const auto b = juce::String::repeatedString ("b", 64);

    struct Case
    {
        const char* installed;
        const char* offered;
        juce::String hubSha;
        juce::String releaseSha;
        bool expected;
    } cases[] = {
        { "1.2.0", "1.3.0", {}, {}, true },
        { "1.2.0.7", "1.2.0.7", b, a, true },  // rebuilt installer under the same four-part version
        { "1.2.0", "1.2.0", b, a, false },     // three parts never count a rebuild
        { "1.2.0.8", "1.2.0.7", b, a, false }, // older release
        { "1.2.0.7", "1.2.0.7", a, a, false }, // the same installer
        { "1.2.0.7", "1.2.0.7", a, a.toUpperCase(), false }, // the same digest in upper case
        { "1.2.0.7", "1.2.0.7", {}, a, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (installedProduct (c.installed, c.offered, c.hubSha, c.releaseSha).updateAvailable(), c.expected)
            << c.installed << " -> " << c.offered;

    hub::Product notInstalled;
    notInstalled.release = hub::Release();
    notInstalled.release->version = "9.0";
    EXPECT_FALSE (notInstalled.updateAvailable());
}

TEST (HubAccessors, FirstProductTaskAndFocusRequest)
{
    hub::Hub hub;
    hub::Product first, second;
    first.code = second.code = "twin";
    first.name = "First";
    second.name = "Second";
    hub.products.add (first);
    hub.products.add (second);

    ASSERT_TRUE (hub.product ("twin").has_value());
    EXPECT_EQ (hub.product ("twin")->name, "First");
    EXPECT_FALSE (hub.product ("Twin").has_value());
    EXPECT_FALSE (hub.task ("twin").has_value());

    hub.tasks["twin"].product = "twin";
    EXPECT_TRUE (hub.task ("twin").has_value());

    hub.focusRequest = "twin";
    EXPECT_EQ (hub.takeFocusRequest(), "twin");
    EXPECT_EQ (hub.takeFocusRequest(), "");
}
} // namespace
