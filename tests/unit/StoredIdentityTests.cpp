#include "platform/host/StoredIdentity.h"

#include <gtest/gtest.h>

using hub::platform::host::storedIdentity;

TEST (StoredIdentity, IsMadeOnceAndKeptAndReplacesWhatIsNoIdentifier)
{
    const auto folder = juce::File::createTempFile ("identity");
    const auto file = folder.getChildFile ("Support").getChildFile ("machine-id");

    const auto first = storedIdentity (file);
    ASSERT_TRUE (first.has_value());
    EXPECT_EQ (first->length(), 32);
    EXPECT_EQ (storedIdentity (file), first) << "kept, not made again";

    // Another computer (another file) gets another identifier.
    EXPECT_NE (storedIdentity (folder.getChildFile ("other")), first);

    // A damaged file is replaced rather than trusted.
    for (const auto* junk : { "", "not an identifier", "0123456789ABCDEF0123456789ABCDEF" })
    {
        file.replaceWithText (junk);
        const auto made = storedIdentity (file);
        ASSERT_TRUE (made.has_value()) << junk;
        EXPECT_NE (made, first);
        EXPECT_EQ (storedIdentity (file), made);
    }
    folder.deleteRecursively();
}
