// Server answers from the status and raw bytes on: the client's classification, then the
// catalog and account documents applied to the Hub as a refresh applies them.
#include "FuzzHub.h"
#include "FuzzInput.h"
#include "config/Config.h"
#include "hub/Api.h"
#include "platform/Security.h"
#include "platform/Versions.h"

using namespace vandrell::fuzz;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;

    const int status = 100 + (data[0] | (data[1] << 8)) % 500;
    const juce::MemoryBlock body (data + 2, size - 2);
    const auto result = hub::Api::classify (status, body);

    VANDRELL_FUZZ_CHECK (result.status == status);
    if (result.succeeded())
        VANDRELL_FUZZ_CHECK (result.json.getDynamicObject() != nullptr);
    else
        VANDRELL_FUZZ_CHECK (result.error.isNotEmpty());

    if (! result.succeeded())
        return 0;

    auto& hub = fuzzHub();
    hub.applyAccount (result.json["account"]);
    hub.applyCatalog (result.json);

    VANDRELL_FUZZ_CHECK (hub.catalogLoaded);
    for (const auto& product : hub.products)
        VANDRELL_FUZZ_CHECK (hub::security::isValidProductCode (product.code));

    VANDRELL_FUZZ_CHECK (hub.availableHubVersion.isEmpty() || hub::isNewer (hub.availableHubVersion, hub::config::version));
    VANDRELL_FUZZ_CHECK (hub.hubProductCode.isEmpty() || hub::security::isValidProductCode (hub.hubProductCode));
    return 0;
}
