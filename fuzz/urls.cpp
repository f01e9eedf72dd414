// hostOf, isUrlAllowed and isSiteUrl on arbitrary URLs.
#include "FuzzInput.h"
#include "config/Config.h"
#include "platform/Security.h"

using namespace vandrell::fuzz;
using namespace hub::security;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto url = textOf (data, size);
    const auto bytes = bytesOf (url);
    const auto host = hostOf (url);
    const auto hostBytes = bytesOf (host);

    if (! hostBytes.empty())
    {
        VANDRELL_FUZZ_CHECK (startsWithIgnoringCase (bytes, "https://") || startsWithIgnoringCase (bytes, "http://"));
        VANDRELL_FUZZ_CHECK (! hasAsciiControl (bytes));
        VANDRELL_FUZZ_CHECK (bytes.find_first_of (" \\") == std::string_view::npos);
        VANDRELL_FUZZ_CHECK (hostBytes.find_first_of ("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string_view::npos);

        if (hostBytes.front() == '[')
        {
            VANDRELL_FUZZ_CHECK (hostBytes.back() == ']' && hostBytes.find (']') == hostBytes.size() - 1);
        }
        else
        {
            VANDRELL_FUZZ_CHECK (hostBytes.find_first_not_of ("abcdefghijklmnopqrstuvwxyz0123456789.-") == std::string_view::npos);
            VANDRELL_FUZZ_CHECK (hostBytes.front() != '.' && hostBytes.back() != '.');
        }

        // The host alone, in a plain URL, is its own host again.
        VANDRELL_FUZZ_CHECK (hostOf ("https://" + host + "/") == host);
    }

    const bool allowed = isUrlAllowed (url, true);
    VANDRELL_FUZZ_CHECK (! allowed || (startsWithIgnoringCase (bytes, "https://") && ! hostBytes.empty()));
    VANDRELL_FUZZ_CHECK (! allowed || isUrlAllowed (url, false));
    VANDRELL_FUZZ_CHECK (! isUrlAllowed (url, false) || ! hostBytes.empty());

    if (isSiteUrl (url))
    {
        const std::string site = juce::String (hub::config::siteHost).toLowerCase().toStdString();
        VANDRELL_FUZZ_CHECK (allowed);
        VANDRELL_FUZZ_CHECK (hostBytes == site
                             || (hostBytes.size() > site.size() && hostBytes.substr (hostBytes.size() - site.size() - 1) == "." + site));
    }

    return 0;
}
