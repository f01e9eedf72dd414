/*
 * Keeps the record that lets a broken download be resumed, as a small JSON file whose path is
 * derived from the partial file's. write and read use the same keys, so a change to one needs the
 * other. A caller can compare releases with sameRelease and take the value for a conditional
 * request from validator.
 */
#include "hub/PartialDownload.h"

#include "platform/Security.h"

namespace hub
{
namespace
{
// A record is a few hundred bytes; anything much larger is not one of ours.
constexpr int64_t largestRecord = 4096;

juce::var recordObject (const PartialDownload& r)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("product", r.product);
    object->setProperty ("version", r.version);
    object->setProperty ("sha256", r.sha256);
    object->setProperty ("size", (juce::int64) r.size);
    object->setProperty ("etag", r.etag);
    object->setProperty ("last_modified", r.lastModified);
    // The var takes shared ownership of the object, which is freed with its last reference.
    return juce::var (object);
}
} // namespace

juce::File PartialDownload::partialFileOf (const juce::File& installer)
{
    return juce::File (installer.getFullPathName() + ".part");
}

juce::File PartialDownload::recordFileOf (const juce::File& partialFile)
{
    // The names build up: "setup.exe" gives "setup.exe.part", whose record is
    // "setup.exe.part.json".
    return juce::File (partialFile.getFullPathName() + ".json");
}

std::optional<PartialDownload> PartialDownload::read (const juce::File& partialFile)
{
    const auto file = recordFileOf (partialFile);

    if (! file.existsAsFile() || file.getSize() > largestRecord)
        return std::nullopt;

    const auto json = security::parseJson (file.loadFileAsString());

    if (json.getDynamicObject() == nullptr)
        return std::nullopt;

    PartialDownload r;
    r.product = json["product"].toString();
    r.version = json["version"].toString();
    r.sha256 = json["sha256"].toString();
    // A size that is not a whole number becomes -1, which the check below refuses together with 0.
    r.size = security::wholeNumber (json["size"], -1);
    r.etag = json["etag"].toString();
    r.lastModified = json["last_modified"].toString();

    if (r.product.isEmpty() || r.size <= 0)
        return std::nullopt;

    return r;
}

bool PartialDownload::write (const juce::File& partialFile) const
{
    // JUCE writes a temporary file and then puts it in place of the target, so a failed write does
    // not leave a half-written record.
    return recordFileOf (partialFile).replaceWithText (security::writeJson (recordObject (*this)) + "\n", false, false, "\n");
}

void PartialDownload::remove (const juce::File& partialFile)
{
    partialFile.deleteFile();
    recordFileOf (partialFile).deleteFile();
}

bool PartialDownload::sameRelease (const PartialDownload& other) const
{
    // The hash is compared without regard to case; etag and lastModified describe the server's
    // answer, not the release, and are left out.
    return product == other.product && version == other.version && sha256.equalsIgnoreCase (other.sha256) && size == other.size;
}

juce::String PartialDownload::validator() const
{
    // A weak ETag may not be used with If-Range; a header value must hold no line break.
    const auto plain = [] (const juce::String& text)
    { return text.isNotEmpty() && text.length() <= 200 && ! text.containsAnyOf ("\r\n"); };

    if (plain (etag) && ! etag.startsWith ("W/"))
        return etag;

    // Reached when the ETag is empty, weak, over 200 characters or holds a line break; the date
    // must pass the same test.
    return plain (lastModified) ? lastModified : juce::String();
}
} // namespace hub
