// splitCommandLine and parseCommandLine on arbitrary command lines and argument lists.
#include "FuzzInput.h"
#include "platform/Security.h"
#include "platform/StartRequest.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace vandrell::fuzz;
using namespace hub::security;

namespace
{
juce::StringArray wellFormed (const juce::StringArray& raw)
{
    juce::StringArray clean;
    for (const auto& argument : raw)
        clean.add (hub::security::wellFormed (argument));
    return clean;
}

void checkRequest (const juce::StringArray& rawArguments)
{
    const auto request = parseCommandLine (rawArguments);

    // The checks compare with well-formed copies: the raw texts are not safe to trim.
    const auto arguments = wellFormed (rawArguments);

    switch (request.mode)
    {
        case StartRequest::openLink:
            VANDRELL_FUZZ_CHECK (arguments.size() == 1 && request.link == arguments[0].trim());
            VANDRELL_FUZZ_CHECK (request.link.startsWithIgnoreCase ("vandrell://"));
            break;

        case StartRequest::launch:
            VANDRELL_FUZZ_CHECK (request.link.isEmpty());
            VANDRELL_FUZZ_CHECK (! request.background || (arguments.size() == 1 && arguments[0] == "--background"));
            break;

        case StartRequest::refused:
            break;

        default:
            VANDRELL_FUZZ_CHECK (false);
    }

    if (request.mode != StartRequest::launch)
        VANDRELL_FUZZ_CHECK (! request.background);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);
    // The first byte once said whether the process ran elevated; it stays out of the arguments
    // so the corpus keeps its meaning.
    input.ConsumeBool();

    // A list of arguments as the system hands them over, split at NUL bytes, ill-formed UTF-8
    // included: the start request must cope with whatever a caller passes.
    const auto rest = input.ConsumeRemainingBytesAsString();
    juce::StringArray arguments;
    for (size_t start = 0; start <= rest.size();)
    {
        const auto end = std::min (rest.find ('\0', start), rest.size());
        arguments.add (textOf (reinterpret_cast<const uint8_t*> (rest.data()) + start, end - start));
        start = end + 1;
    }
    checkRequest (arguments);

    // The same bytes as one command line, as a later start passes it on.
    const auto split = splitCommandLine (textOf (reinterpret_cast<const uint8_t*> (rest.data()), rest.size()));
    for (const auto& argument : split)
        VANDRELL_FUZZ_CHECK (bytesOf (argument).find ('\0') == std::string_view::npos);
    checkRequest (split);

    return 0;
}
