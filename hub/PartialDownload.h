#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace hub
{
/** What is known about a partial installer left by a broken transfer: the release it belongs
    to and the validator the file server answered for it. Kept in a small file beside the
    partial file, so a later attempt (in this run or the next) can ask for the rest instead
    of starting again, and only when the file on the server is still the one it began. */
struct PartialDownload
{
    juce::String product;
    juce::String version;
    juce::String sha256;
    int64_t size = 0;
    juce::String etag;
    juce::String lastModified;

    /** The partial file of an installer: its path with ".part" appended. */
    static juce::File partialFileOf (const juce::File& installer);

    /** The record beside a partial file. */
    static juce::File recordFileOf (const juce::File& partialFile);

    /** The record beside a partial file, if there is a readable one. */
    static std::optional<PartialDownload> read (const juce::File& partialFile);

    /** Writes the record beside a partial file; false when it could not be written. */
    bool write (const juce::File& partialFile) const;

    /** Deletes a partial file and its record. */
    static void remove (const juce::File& partialFile);

    /** True when both describe the same signed release. */
    bool sameRelease (const PartialDownload& other) const;

    /** What an If-Range header names: the ETag when the server gave a strong one, else the
        Last-Modified date; empty when the server gave neither, and then nothing is resumed. */
    juce::String validator() const;
};
} // namespace hub
