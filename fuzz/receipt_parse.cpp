// parseText on arbitrary receipt texts, with and without allowed roots.
#include "FuzzInput.h"
#include "platform/Receipts.h"
#include "platform/Security.h"

using namespace vandrell::fuzz;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    // The first byte says whether the paths are limited to a program folder.
    const auto source = hub::Receipt::Source::file;
    juce::Array<juce::File> roots;
    if ((data[0] & 4) != 0)
        roots.add (juce::File ("/Applications"));

    const auto text = textOf (data + 1, size - 1);
    const auto receipt = hub::receipts::parseText (text, roots, source);
    if (! receipt)
        return 0;

    VANDRELL_FUZZ_CHECK (receipt->source == source);
    VANDRELL_FUZZ_CHECK (receipt->product.isNotEmpty());
    VANDRELL_FUZZ_CHECK (receipt->product.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-"));
    VANDRELL_FUZZ_CHECK (receipt->version.isNotEmpty() && receipt->version == receipt->version.trim());

    VANDRELL_FUZZ_CHECK (receipt->decisionVersion() == receipt->version);

    for (const auto& kind : receipt->components.getAllKeys())
    {
        const auto path = receipt->components[kind];
        VANDRELL_FUZZ_CHECK (hub::security::isPlainLocalPath (path));
        if (! roots.isEmpty() && (kind == "app" || kind == "standalone"))
            VANDRELL_FUZZ_CHECK (juce::File (path).isAChildOf (roots[0]));
    }

    if (receipt->uninstaller != juce::File() && ! roots.isEmpty())
        VANDRELL_FUZZ_CHECK (receipt->uninstaller.isAChildOf (roots[0]));

    return 0;
}
