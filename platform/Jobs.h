#pragma once

#include <juce_core/juce_core.h>

namespace hub::platform
{
/** One step of a privileged job: install one checked package, or remove one path. */
struct JobItem
{
    /** The product the item belongs to. */
    juce::String product;

    /** Uninstall items: the receipt's name, which the removal path must match. */
    juce::String productName;

    /** Install items: the verified package. Uninstall items: the path to remove. */
    juce::File file;

    /** Install items: the expected SHA-256, lower-case hexadecimal. */
    juce::String sha256;

    /** Install items: the expected size in bytes. */
    int64_t size = 0;

    /** Install items: the release's version, signature and key id, checked again before the
        package gets near root. */
    juce::String version;
    juce::String signature;
    int32_t signatureKid = 0;

    /** Install items: the folders the user chose for the maker's data and VST3 plug-ins. */
    juce::File vandrellFolder;
    juce::File vst3Folder;
    bool standardVst3 = false;

    bool uninstall = false;

    /** Uninstall items: the product's receipt file, removed only after every other removal
        of the product succeeded, and found by the scan whatever its name. */
    bool receipt = false;

    /** True only for the manager's own update. */
    bool hubUpdate = false;
};

/** What a privileged job did. */
struct JobResult
{
    /** The runner ran (or had nothing to run); false when it could not start or was declined. */
    bool started = false;

    /** One code per item, in item order: -1 not run or no report, 0 success, else the exit
        status of the installer or the removal. */
    juce::Array<int32_t> codes;

    /** Why the job did not start: "elevation_failed" or "declined"; "timed_out" when it
        started but was stopped at its time limit (items without a report failed); empty
        otherwise. */
    juce::String error;
};
} // namespace hub::platform
