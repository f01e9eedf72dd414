// The manager's own files as a damaged disk or another program may leave them: the settings
// file, the library cache, the installed-by-hub record and a partial download's record, and
// the links that reach a running manager.
#include "FuzzHub.h"
#include "FuzzInput.h"
#include "hub/Languages.h"
#include "hub/PartialDownload.h"
#include "hub/SecureStore.h"
#include "hub/Settings.h"
#include "platform/Platform.h"
#include "platform/Security.h"

using namespace vandrell::fuzz;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;

    const auto text = textOf (data + 1, size - 1);
    auto& hub = fuzzHub();

    switch (data[0] % 4)
    {
        case 0:
        {
            const auto settings = hub::Settings::fromJson (text);
            VANDRELL_FUZZ_CHECK (settings.language == "auto" || hub::texts::findLanguage (settings.language) != nullptr);
            VANDRELL_FUZZ_CHECK (hub::Settings::fromJson (settings.toJson()).toJson() == settings.toJson());
            break;
        }

        case 1:
        {
            const auto cache = hub::secure::libraryCacheFile();
            cache.getParentDirectory().createDirectory();
            cache.replaceWithData (data + 1, size - 1);
            hub.loadCache();
            for (const auto& product : hub.products)
                VANDRELL_FUZZ_CHECK (hub::security::isValidProductCode (product.code));
            break;
        }

        case 2:
        {
            // Whatever the record held, writing it back and reading it again changes nothing.
            const auto record = hub::platform::dataFolder().getChildFile ("installed-by-hub.json");
            record.getParentDirectory().createDirectory();
            record.replaceWithData (data + 1, size - 1);
            hub.hubInstalls.clear();
            hub.loadHubInstalls();
            const auto loaded = hub.hubInstalls;
            hub.saveHubInstalls();
            hub.hubInstalls.clear();
            hub.loadHubInstalls();
            VANDRELL_FUZZ_CHECK (hub.hubInstalls == loaded);

            // The same bytes as the record beside a partial download: read, written, read again.
            const auto part = hub::platform::cacheFolder().getChildFile ("Downloads").getChildFile ("fuzz.pkg.part");
            part.getParentDirectory().createDirectory();
            hub::PartialDownload::recordFileOf (part).replaceWithData (data + 1, size - 1);

            if (const auto partial = hub::PartialDownload::read (part))
            {
                VANDRELL_FUZZ_CHECK (partial->size > 0 && partial->product.isNotEmpty());
                VANDRELL_FUZZ_CHECK (! partial->validator().containsAnyOf ("\r\n"));
                VANDRELL_FUZZ_CHECK (partial->write (part));
                const auto again = hub::PartialDownload::read (part);
                VANDRELL_FUZZ_CHECK (again.has_value() && again->sameRelease (*partial) && again->validator() == partial->validator());
            }
            break;
        }

        default:
        {
            hub.handleLink (text);
            VANDRELL_FUZZ_CHECK (hub.focusRequest.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-"));
            hub.focusRequest.clear();
            break;
        }
    }
    return 0;
}
