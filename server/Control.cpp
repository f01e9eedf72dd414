#include "Control.h"

#include <algorithm>
#include <ctime>

namespace vandrell::server
{
namespace
{
// Faults that replace or delay any answer.
constexpr const char* generalFaults[] = { "redirect", "server-error", "bad-gateway", "unavailable", "json-array", "text", "html", "html-404", "empty", "slow", "cut-off", "error" };

constexpr const char* downloadFaults[] = {
    "wrong-digest",
    "wrong-size",
    "bad-signature",
    "padded-signature",
    "no-signature",
    "unknown-key",
    "other-product",
    "other-platform",
    "older-version",
    "zero-size",
    "upper-case-digest",
    "bare",
    "bad-version",
    "http-url",
    "userinfo-url",
    "no-host-url",
    "cdn-url",
    "unknown-host-url",
    "wrong-host-certificate",
    "untrusted-certificate",
    "bad-file-name",
    "exe-file-name"
};

constexpr const char* catalogFaults[] = { "without-hub", "without-links" };

constexpr const char* fileFaults[] = { "longer", "longer-unannounced" };

template <size_t N>
bool contains (const char* const (&names)[N], const juce::String& name)
{
    return std::any_of (std::begin (names), std::end (names), [&] (const char* n)
                        { return name == n; });
}
} // namespace

Fault Fault::parse (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.containsChar (':'))
        return { trimmed.upToFirstOccurrenceOf (":", false, false), trimmed.fromFirstOccurrenceOf (":", false, false) };
    return { trimmed, {} };
}

bool isKnownFault (const juce::String& resource, const Fault& fault)
{
    if (fault.is ("error"))
        return fault.parameter.isNotEmpty();
    if (fault.is ("slow") || (resource == "files" && fault.is ("fast-then-slow")))
        return fault.parameter.isEmpty() || fault.parameter.containsOnly ("0123456789");
    if (fault.is ("drop") || fault.is ("stall"))
        return resource == "files" && fault.parameter.isNotEmpty() && fault.parameter.length() <= 18 && fault.parameter.containsOnly ("0123456789");
    if (! fault.parameter.isEmpty())
        return false;
    return contains (generalFaults, fault.name)
           || (resource == "download" && contains (downloadFaults, fault.name))
           || (resource == "catalog" && contains (catalogFaults, fault.name))
           || (resource == "files" && contains (fileFaults, fault.name));
}

Control Control::read (const juce::File& file)
{
    Control control;
    if (! file.existsAsFile())
        return control;

    const auto text = file.loadFileAsString();
    if (text.trim().isEmpty())
        return control;

    const auto document = juce::JSON::parse (text);
    const auto* root = document.getDynamicObject();
    if (root == nullptr)
    {
        control.problem = "it is not a JSON object";
        return control;
    }

    if (auto* faults = root->getProperty ("faults").getDynamicObject())
        for (const auto& entry : faults->getProperties())
            control.faults[entry.name.toString()] = entry.value.toString();

    control.clockOffset = (juce::int64) root->getProperty ("clock_offset");
    return control;
}

Fault Control::faultFor (const juce::String& resource) const
{
    if (const auto own = faults.find (resource); own != faults.end())
        return Fault::parse (own->second);
    if (const auto all = faults.find ("*"); all != faults.end())
        return Fault::parse (all->second);
    return {};
}

juce::int64 Control::now() const
{
    return (juce::int64) std::time (nullptr) + clockOffset;
}
} // namespace vandrell::server
