// Product pictures fetched from the site over real TLS, as the picture cache does it.
#include "hub/Picture.h"
#include "tests/support/ReferenceServer.h"
#include "ui/ImageCache.h"

#include <gtest/gtest.h>

using vandrell::test::ReferenceServer;

TEST (PictureFetch, PicturesComeOverTrustedHttpsOnly)
{
    auto& server = ReferenceServer::get();
    ASSERT_TRUE (server.start()) << server.problem();
    const auto source = hub::ui::ImageCache::networkSource();

    const auto picture = source->fetch (server.siteUrl() + "/pictures/aurora.png");
    ASSERT_TRUE (picture.has_value());
    const auto image = hub::picture::decode (picture->getData(), picture->getSize(), 520, 280);
    EXPECT_TRUE (image.isValid());

    const juce::String refused[] = {
        server.siteUrl() + "/pictures/no-such-picture.png", // 404
        "http://vandrell-audio.test/pictures/aurora.png",
        server.wrongHostUrl() + "/pictures/aurora.png",
        server.untrustedUrl() + "/pictures/aurora.png",
    };
    for (const auto& url : refused)
        EXPECT_FALSE (source->fetch (url).has_value()) << url;

    // After a cancel (the cache's shutdown) nothing more is fetched.
    source->cancel();
    EXPECT_FALSE (source->fetch (server.siteUrl() + "/pictures/aurora.png").has_value());
}
