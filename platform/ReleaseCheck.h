#pragma once

#include "config/Config.h"

#include <juce_core/juce_core.h>

/** Proof that a release comes from the maker and is not a downgrade. Pure functions, safe on
    any thread; they answer false or rejected and report nothing themselves. */
namespace hub::security
{
/** The answer of releaseDecision; callers test only for rejected. */
enum class ReleaseDecision : int32_t
{
    accepted = 0,
    rejected = 2
};

/** One release as the server offers it: the values its signature covers, the signature
    (base64url) and the id of the key that made it. */
struct ReleaseFacts
{
    juce::String product;
    juce::String platform;
    juce::String version;
    juce::String sha256;
    int64_t size = 0;
    juce::String signature;
    int32_t kid = 0;
};

/** The text a release signature covers: "vandrell-release", "1", the product code, the
    platform, the version, the lower-cased digest and the size, joined with line feeds. */
juce::String releaseMessage (const juce::String& product,
                             const juce::String& platform,
                             const juce::String& version,
                             const juce::String& sha256,
                             int64_t size);

/** Decodes unpadded base64url (RFC 4648 section 5) of 1 to 200 characters; "=" is refused.
    Answers true and the bytes in `out` on success; `out` is emptied on failure. */
bool decodeBase64Url (const juce::String& text, juce::MemoryBlock& out);

/** True for a 32-byte Ed25519 public key that encodes a point of small order (1, 2, 4 or 8),
    in any of its encodings: under such a key one forged signature passes for many texts, so
    no signature is ever checked with one. A placeholder key such as 64 zeros is one of them. */
bool isSmallOrderKey (const uint8_t* publicKey);

/** The Ed25519 check of RFC 8032 for a 32-byte public key and a 64-byte signature. */
bool checkEd25519 (const uint8_t* publicKey, const void* message, size_t messageSize, const uint8_t* signature);

/** True only when the release's signature is a valid Ed25519 signature, under the key of
    `keys` named by its key id (the last entry with that id), over the release text of its
    values, and every value is well formed: product code, version, 64 hex digits (either case),
    size of 0 or more, platform "mac" or "windows", key id above 0. */
bool verifyReleaseSignature (const hub::config::ReleaseKey* keys, int keyCount, const ReleaseFacts& release);

/** Accepted exactly when verifyReleaseSignature holds under this build's release keys; an
    unsigned release is never accepted. */
ReleaseDecision releaseDecision (const ReleaseFacts& release);

/** Whether an offered version may be installed: a well-formed version that is newer than the
    running manager (for the manager's own update), or, for a product, anything when nothing
    is installed and otherwise the installed version or a later one (never a downgrade). */
bool isVersionAcceptable (bool isManagerUpdate,
                          const juce::String& offered,
                          const juce::String& managerVersion,
                          const juce::String& installed);
} // namespace hub::security
