#include "platform/ReleaseCheck.h"

#include "platform/Security.h"
#include "platform/Versions.h"

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <string_view>

namespace hub::security
{
namespace
{
constexpr std::string_view base64UrlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view lowerHexDigits = "0123456789abcdef";
constexpr size_t ed25519KeySize = 32;
constexpr size_t ed25519SignatureSize = 64;

// The stored bytes; JUCE's getNumBytesAsUTF8 miscounts ill-formed UTF-8.
std::string_view bytesOf (const juce::String& text)
{
    return text.toRawUTF8();
}

std::string lowerAscii (std::string_view text)
{
    std::string lowered (text);
    for (auto& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char (c - 'A' + 'a');
    return lowered;
}

std::string releaseText (const juce::String& product,
                         const juce::String& platform,
                         const juce::String& version,
                         const juce::String& sha256,
                         int64_t size)
{
    std::string text ("vandrell-release\n1\n");
    text.append (bytesOf (product)).append ("\n");
    text.append (bytesOf (platform)).append ("\n");
    text.append (bytesOf (version)).append ("\n");
    text.append (lowerAscii (bytesOf (sha256))).append ("\n");
    text.append (std::to_string (size));
    return text;
}

struct PkeyDeleter
{
    void operator() (EVP_PKEY* key) const { EVP_PKEY_free (key); }
};

struct MdContextDeleter
{
    void operator() (EVP_MD_CTX* context) const { EVP_MD_CTX_free (context); }
};
} // namespace

juce::String releaseMessage (const juce::String& product,
                             const juce::String& platform,
                             const juce::String& version,
                             const juce::String& sha256,
                             int64_t size)
{
    const auto text = releaseText (product, platform, version, sha256, size);
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

bool decodeBase64Url (const juce::String& text, juce::MemoryBlock& out)
{
    out.reset();
    const auto bytes = bytesOf (text);

    if (bytes.empty() || bytes.size() > 200 || bytes.find_first_not_of (base64UrlAlphabet) != std::string_view::npos)
        return false;

    std::string standard (bytes);
    for (auto& c : standard)
        c = c == '-' ? '+' : (c == '_' ? '/' : c);

    while (standard.size() % 4 != 0)
        standard += '=';

    juce::MemoryOutputStream decoded;
    if (! juce::Base64::convertFromBase64 (decoded, standard.c_str()))
        return false;

    out = decoded.getMemoryBlock();
    return true;
}

bool isSmallOrderKey (const uint8_t* publicKey)
{
    // The y coordinates of the small-order points, least significant byte first, and the two
    // that reach the same points from past the prime; the sign bit of x is left out.
    static constexpr uint8_t smallOrderY[][32] = {
        { 0x00 },
        { 0x01 },
        { 0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
          0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f },
        { 0xed, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
          0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f },
        { 0xee, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
          0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f },
        { 0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b, 0x76, 0x0d, 0x10, 0x67, 0x0f,
          0x2a, 0x20, 0x53, 0xfa, 0x2c, 0x39, 0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a },
        { 0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4, 0x89, 0xf2, 0xef, 0x98, 0xf0,
          0xd5, 0xdf, 0xac, 0x05, 0xd3, 0xc6, 0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05 },
    };

    if (publicKey == nullptr)
        return true;

    for (const auto& y : smallOrderY)
    {
        uint8_t difference = (uint8_t) ((publicKey[31] & 0x7f) ^ y[31]);
        for (size_t i = 0; i < 31; ++i)
            difference |= (uint8_t) (publicKey[i] ^ y[i]);
        if (difference == 0)
            return true;
    }

    return false;
}

bool checkEd25519 (const uint8_t* publicKey, const void* message, size_t messageSize, const uint8_t* signature)
{
    if (publicKey == nullptr || signature == nullptr || (message == nullptr && messageSize > 0))
        return false;

    std::unique_ptr<EVP_PKEY, PkeyDeleter> key (EVP_PKEY_new_raw_public_key (EVP_PKEY_ED25519, nullptr, publicKey, ed25519KeySize));
    std::unique_ptr<EVP_MD_CTX, MdContextDeleter> context (EVP_MD_CTX_new());

    if (key == nullptr || context == nullptr)
        return false;

    // Ed25519 hashes the message itself, so no digest is named here.
    if (EVP_DigestVerifyInit (context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;

    static const uint8_t none = 0;
    return EVP_DigestVerify (context.get(),
                             signature,
                             ed25519SignatureSize,
                             messageSize > 0 ? static_cast<const uint8_t*> (message) : &none,
                             messageSize)
           == 1;
}

bool verifyReleaseSignature (const hub::config::ReleaseKey* keys, int keyCount, const ReleaseFacts& release)
{
    if (keys == nullptr || keyCount <= 0)
        return false;

    if (! isValidProductCode (release.product) || ! isValidVersion (release.version))
        return false;

    const auto digest = lowerAscii (bytesOf (release.sha256));
    if (digest.size() != 64 || digest.find_first_not_of (lowerHexDigits) != std::string::npos)
        return false;

    const auto platformName = bytesOf (release.platform);
    if (release.size < 0 || (platformName != "windows" && platformName != "mac") || release.kid <= 0)
        return false;

    juce::MemoryBlock decoded;
    if (! decodeBase64Url (release.signature, decoded) || decoded.getSize() != ed25519SignatureSize)
        return false;

    const hub::config::ReleaseKey* key = nullptr;
    for (int i = 0; i < keyCount; ++i)
        if (keys[i].id == release.kid)
            key = keys + i;

    // A placeholder or broken key in the table must not turn into a key that takes forgeries.
    if (key == nullptr || isSmallOrderKey (key->publicKey))
        return false;

    const auto text = releaseText (release.product, release.platform, release.version, release.sha256, release.size);
    return checkEd25519 (key->publicKey, text.data(), text.size(), static_cast<const uint8_t*> (decoded.getData()));
}

ReleaseDecision releaseDecision (const ReleaseFacts& release)
{
    return verifyReleaseSignature (hub::config::releaseKeys, hub::config::releaseKeyCount, release)
               ? ReleaseDecision::accepted
               : ReleaseDecision::rejected;
}

bool isVersionAcceptable (bool isManagerUpdate,
                          const juce::String& offered,
                          const juce::String& managerVersion,
                          const juce::String& installed)
{
    if (! isValidVersion (offered))
        return false;

    if (isManagerUpdate)
        return hub::isNewer (offered, managerVersion);

    return installed.isEmpty() || hub::compareVersions (offered, installed) >= 0;
}
} // namespace hub::security
