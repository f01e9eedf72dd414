#include "platform/Security.h"

#include "config/Config.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace hub::security
{
namespace
{
constexpr std::string_view productCodeCharacters = "abcdefghijklmnopqrstuvwxyz0123456789-";
constexpr std::string_view versionCharacters = "0123456789.abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-";
constexpr std::string_view lowerHexDigits = "0123456789abcdef";
constexpr std::string_view installerNameCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._- ()+";
constexpr std::string_view hostCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-";

constexpr uint32_t replacementCharacter = 0xfffd;

// The bytes exactly as stored. JUCE's own character iteration (getNumBytesAsUTF8, length) reads
// ill-formed UTF-8 loosely, miscounts it and stops early at an overlong NUL, so nothing here
// measures or walks outside text with it.
std::string_view bytesOf (const juce::String& text)
{
    return text.toRawUTF8();
}

/** Strict UTF-8 decoding: each maximal ill-formed subsequence becomes one U+FFFD, so overlong
    forms and surrogates never turn into the characters they imitate. */
class Utf8Decoder
{
public:
    explicit Utf8Decoder (std::string_view bytesToRead)
        : bytes (bytesToRead) {}

    /** True when the last character came from an ill-formed sequence. */
    bool replacedLast() const { return wasReplaced; }

    bool next (uint32_t& codePoint)
    {
        if (position >= bytes.size())
            return false;

        wasReplaced = false;
        const auto lead = byteAt (position++);

        if (lead < 0x80)
        {
            codePoint = lead;
            return true;
        }

        int extra = 0;
        uint32_t low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
            extra = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
        {
            return replaced (codePoint);
        }

        uint32_t value = lead & (0x3fu >> extra);

        for (int i = 0; i < extra; ++i)
        {
            if (position >= bytes.size())
                return replaced (codePoint);

            const auto continuation = byteAt (position);
            if (continuation < low || continuation > high)
                return replaced (codePoint);

            value = (value << 6) | (continuation & 0x3f);
            ++position;
            low = 0x80;
            high = 0xbf;
        }

        codePoint = value;
        return true;
    }

private:
    uint32_t byteAt (size_t index) const { return (uint8_t) bytes[index]; }

    bool replaced (uint32_t& codePoint)
    {
        codePoint = replacementCharacter;
        wasReplaced = true;
        return true;
    }

    std::string_view bytes;
    size_t position = 0;
    bool wasReplaced = false;
};

struct TextFacts
{
    size_t characters = 0;
    bool hasControl = false;
};

TextFacts factsOf (std::string_view bytes)
{
    TextFacts facts;
    Utf8Decoder decoder (bytes);

    for (uint32_t c; decoder.next (c);)
    {
        ++facts.characters;
        facts.hasControl = facts.hasControl || c < 32 || c == 127;
    }

    return facts;
}

bool containsOnly (std::string_view text, std::string_view allowed)
{
    return text.find_first_not_of (allowed) == std::string_view::npos;
}

bool contains (std::string_view text, std::string_view part)
{
    return text.find (part) != std::string_view::npos;
}

bool startsWith (std::string_view text, std::string_view prefix)
{
    return text.substr (0, prefix.size()) == prefix;
}

bool endsWith (std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr (text.size() - suffix.size()) == suffix;
}

char asciiLower (char c)
{
    return c >= 'A' && c <= 'Z' ? char (c - 'A' + 'a') : c;
}

// Only ASCII letters change: every rule here compares against ASCII texts, and no other
// character lower-cases into one of them that matters.
std::string lowerAscii (std::string_view text)
{
    std::string lowered (text);
    for (auto& c : lowered)
        c = asciiLower (c);
    return lowered;
}

bool startsWithIgnoringCase (std::string_view text, std::string_view lowerPrefix)
{
    return text.size() >= lowerPrefix.size() && lowerAscii (text.substr (0, lowerPrefix.size())) == lowerPrefix;
}

bool endsWithIgnoringCase (std::string_view text, std::string_view lowerSuffix)
{
    return text.size() >= lowerSuffix.size() && lowerAscii (text.substr (text.size() - lowerSuffix.size())) == lowerSuffix;
}

bool isAsciiDigit (char c)
{
    return c >= '0' && c <= '9';
}

std::string lettersAndDigits (std::string_view text)
{
    std::string kept;
    for (auto c : text)
        if (isAsciiDigit (c) || (asciiLower (c) >= 'a' && asciiLower (c) <= 'z'))
            kept += asciiLower (c);
    return kept;
}

bool isWellFormed (std::string_view bytes)
{
    Utf8Decoder decoder (bytes);
    for (uint32_t c; decoder.next (c);)
        if (c == 0 || decoder.replacedLast())
            return false;
    return true;
}

struct UninstallLocation
{
    std::string_view root;
    std::string_view suffix;
};

constexpr UninstallLocation uninstallLocations[] = {
    { "/Library/Audio/Plug-Ins/VST3", ".vst3" },
    { "/Library/Audio/Plug-Ins/Components", ".component" },
    { "/Library/Audio/Plug-Ins/CLAP", ".clap" },
    { "/Applications", ".app" },
    { "/Library/Application Support/Vandrell Audio/Installed", ".json" },
};

constexpr size_t maxPathCharacters = 260;

} // namespace

juce::String textFromBytes (const void* data, size_t size)
{
    const std::string_view bytes (static_cast<const char*> (data), data == nullptr ? 0 : size);

    if (bytes.size() <= (size_t) std::numeric_limits<int>::max() && isWellFormed (bytes))
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());

    std::u32string decoded;
    Utf8Decoder decoder (bytes);
    for (uint32_t c; decoder.next (c);)
        decoded += c == 0 ? (char32_t) replacementCharacter : (char32_t) c;

    return juce::String (juce::CharPointer_UTF32 (reinterpret_cast<const juce::juce_wchar*> (decoded.c_str())));
}

juce::String wellFormed (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return textFromBytes (bytes, strlen (bytes));
}

int64_t wholeNumber (const juce::var& value, int64_t fallback)
{
    if (value.isInt() || value.isInt64() || value.isBool())
        return (juce::int64) value;

    if (! value.isDouble())
        return fallback;

    // 2^63 is exact as a double; every double below it and at least -2^63 fits.
    const auto number = (double) value;
    constexpr double limit = 9223372036854775808.0;
    if (! (number >= -limit && number < limit) || number != std::trunc (number))
        return fallback;

    return (int64_t) number;
}

bool isValidProductCode (const juce::String& text)
{
    const auto bytes = bytesOf (text);
    return ! bytes.empty() && bytes.size() <= 64 && containsOnly (bytes, productCodeCharacters);
}

bool isValidVersion (const juce::String& text)
{
    const auto bytes = bytesOf (text);
    return ! bytes.empty() && bytes.size() <= 32 && containsOnly (bytes, versionCharacters);
}

bool isHex64 (const juce::String& text)
{
    const auto bytes = bytesOf (text);
    return bytes.size() == 64 && containsOnly (bytes, lowerHexDigits);
}

bool isSessionToken (const juce::String& token)
{
    // The server decides the token's form; all a header line needs is visible ASCII.
    const auto bytes = bytesOf (token);
    const std::string_view prefix = config::sessionTokenPrefix;
    const auto visible = [] (char c)
    { return c > ' ' && c < 127; };

    return startsWith (bytes, prefix)
        && bytes.size() > prefix.size()
        && bytes.size() <= maximumSessionTokenBytes
        && std::all_of (bytes.begin(), bytes.end(), visible);
}

bool isSafeInstallerFileName (const juce::String& name, const juce::String& platform)
{
    // The allowed characters are all ASCII, so bytes and characters count the same once they hold.
    const auto bytes = bytesOf (name);

    if (bytes.empty() || bytes.size() > 128 || ! containsOnly (bytes, installerNameCharacters))
        return false;

    if (contains (bytes, "..") || bytes.front() == '.' || bytes.front() == ' ' || bytes.back() == '.' || bytes.back() == ' ')
        return false;

    const std::string_view ending = bytesOf (platform) == "mac" ? ".pkg" : ".exe";
    return endsWithIgnoringCase (bytes, ending) && bytes.size() > ending.size();
}

juce::String hostOf (const juce::String& url)
{
    const auto bytes = bytesOf (url);
    const auto separator = bytes.find ("://");

    if (separator == std::string_view::npos)
        return {};

    const auto scheme = lowerAscii (bytes.substr (0, separator));
    if (scheme != "https" && scheme != "http")
        return {};

    if (factsOf (bytes).hasControl || bytes.find_first_of (" \\\t") != std::string_view::npos)
        return {};

    auto authority = bytes.substr (separator + 3);
    authority = authority.substr (0, authority.find ('/'));
    authority = authority.substr (0, authority.find ('?'));
    authority = authority.substr (0, authority.find ('#'));

    if (authority.empty() || contains (authority, "@"))
        return {};

    std::string_view host;
    const bool bracketed = authority.front() == '[';

    if (bracketed)
    {
        const auto close = authority.find (']');
        if (close == std::string_view::npos)
            return {};

        host = authority.substr (0, close + 1);
    }
    else if (const auto colon = authority.rfind (':'); colon != std::string_view::npos)
    {
        const auto port = authority.substr (colon + 1);
        if (port.empty() || port.size() > 5 || ! containsOnly (port, "0123456789"))
            return {};

        host = authority.substr (0, colon);
    }
    else
    {
        host = authority;
    }

    if (host.empty() || host.front() == '.' || host.back() == '.')
        return {};

    if (! bracketed && ! containsOnly (host, hostCharacters))
        return {};

    // A bracketed literal is not examined, so make sure the answer is well-formed text.
    const auto answer = lowerAscii (host);
    return textFromBytes (answer.data(), answer.size());
}

bool isUrlAllowed (const juce::String& url, bool httpsOnly)
{
    const auto bytes = bytesOf (url);
    const bool secure = startsWithIgnoringCase (bytes, "https://");

    if (! secure && (httpsOnly || ! startsWithIgnoringCase (bytes, "http://")))
        return false;

    return hostOf (url).isNotEmpty();
}

bool isSiteUrl (const juce::String& url)
{
    if (! startsWithIgnoringCase (bytesOf (url), "https://"))
        return false;

    const auto host = hostOf (url);
    const auto site = lowerAscii (hub::config::siteHost);
    const auto hostBytes = bytesOf (host);

    return ! site.empty() && (hostBytes == site || endsWith (hostBytes, "." + site));
}

bool isAbsolutePath (const juce::String& path)
{
    return startsWith (bytesOf (path), "/");
}

juce::File absoluteFile (const juce::String& path)
{
    if (path.getNumBytesAsUTF8() > (size_t) maximumPathBytes || ! isAbsolutePath (path))
        return {};
    return juce::File (path);
}

bool isPlainLocalPath (const juce::String& path)
{
    const auto bytes = bytesOf (path);
    const auto facts = factsOf (bytes);

    if (bytes.empty() || facts.characters > maxPathCharacters || facts.hasControl)
        return false;

    if (startsWith (bytes, "\\\\") || startsWith (bytes, "//"))
        return false;

    // Judged on the bytes, as the file system will read them: JUCE's own test decodes the
    // first character loosely and would take an overlong "/" for a real one.
    if (! isAbsolutePath (path))
        return false;

    for (size_t start = 0; start <= bytes.size();)
    {
        const auto end = std::min (bytes.find_first_of ("/\\", start), bytes.size());
        if (bytes.substr (start, end - start) == "..")
            return false;
        start = end + 1;
    }

    return true;
}

bool isAllowedMacUninstallPath (const juce::String& path)
{
    const auto bytes = bytesOf (path);
    const auto facts = factsOf (bytes);

    if (facts.characters > maxPathCharacters || facts.hasControl || contains (bytes, "..") || contains (bytes, "//"))
        return false;

    for (const auto& location : uninstallLocations)
    {
        const auto prefix = std::string (location.root) + "/";

        if (! startsWith (bytes, prefix) || ! endsWith (bytes, location.suffix))
            continue;

        const auto item = bytes.substr (prefix.size());

        if (item.size() > location.suffix.size() && ! contains (item, "/") && item.front() != '.')
            return true;
    }

    return false;
}

bool isAllowedMacUninstallPath (const juce::String& path, const juce::String& productCode, const juce::String& productName)
{
    if (! isAllowedMacUninstallPath (path) || ! isValidProductCode (productCode))
        return false;

    auto fileName = bytesOf (path);
    fileName = fileName.substr (fileName.rfind ('/') + 1);
    const auto base = lettersAndDigits (fileName.substr (0, fileName.rfind ('.')));

    const auto code = lettersAndDigits (bytesOf (productCode));
    if (! code.empty() && contains (base, code))
        return true;

    const auto name = lettersAndDigits (bytesOf (productName));
    return name.size() >= 3 && contains (base, name);
}
} // namespace hub::security
