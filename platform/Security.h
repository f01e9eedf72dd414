#pragma once

#include <juce_core/juce_core.h>

/** Pure validators for everything that comes from outside: names, versions, paths and URLs.

    Every function here reads the text's UTF-8 bytes itself, decoding them strictly (an
    ill-formed sequence counts as one U+FFFD), so a string built from arbitrary outside bytes
    is judged exactly as the file system and the network will see it, and never crashes a check.
    Lengths are counted in decoded characters; a control character is a code point below 32 or
    equal to 127. All functions are free of state and safe on any thread.
*/
namespace hub::security
{
/** A string made from outside bytes (a file, the network, a command line) that is always
    well-formed UTF-8: each ill-formed sequence and each NUL byte becomes U+FFFD. JUCE's own
    constructors expect well-formed text; on anything else they can cut it short, misread it, or
    overrun their buffer (an overlong NUL in a NUL-terminated text does). */
juce::String textFromBytes (const void* data, size_t size);

/** The same for a string that may hold ill-formed bytes: its stored bytes, made well-formed. */
juce::String wellFormed (const juce::String& text);

/** The deepest nesting of arrays and objects that parseJson accepts. */
constexpr int maximumJsonDepth = 128;

/** Parses outside JSON text into an object or an array. Only strict JSON (RFC 8259, well-formed
    UTF-8, no comments, no single quotes, no trailing commas, no member without a name, no NUL
    in a text) nested at most maximumJsonDepth deep is accepted. A non-recursive reader does
    the work; the framework's parser, lenient and recursive, never sees outside text. Numbers
    come out as that parser makes them: int below 2^31, else int64, double with a fraction or
    an exponent. On failure, result is void. */
juce::Result parseJson (const juce::String& text, juce::var& result);

/** The same, answering the parsed value, or void for text that is not acceptable JSON. */
juce::var parseJson (const juce::String& text);

/** A JSON number as a whole number, or `fallback` when it is none: a fraction, a value
    outside the 64-bit range (1e300), or anything but a number. The framework's own cast of
    such a double is undefined behaviour. */
int64_t wholeNumber (const juce::var& value, int64_t fallback = 0);

/** Writes a value as JSON like juce::JSON::toString, but always valid JSON: the framework
    writes the bell character as "\a", which no strict reader (a plug-in reading the
    locations file, parseJson on the next start) accepts; it becomes "\u0007". Every JSON
    text the manager writes or sends goes through here. */
juce::String writeJson (const juce::var& value, bool allOnOneLine = true, int maximumDecimalPlaces = 15);

/** True for 1 to 64 characters of "abcdefghijklmnopqrstuvwxyz0123456789-". */
bool isValidProductCode (const juce::String& text);

/** True for 1 to 32 characters of digits, ASCII letters, ".", "+" and "-". */
bool isValidVersion (const juce::String& text);

/** True for exactly 64 lower-case hexadecimal digits; upper case is refused. */
bool isHex64 (const juce::String& text);

/** The longest session token accepted, prefix included. */
constexpr size_t maximumSessionTokenBytes = 8192;

/** True for a session token the server could have issued: the build's token prefix, then at
    least one more character, at most maximumSessionTokenBytes in all, every one visible ASCII
    (no blank, no control character). A token travels in a header line, so nothing else (no
    line break above all) may reach one. */
bool isSessionToken (const juce::String& token);

/** True for an installer's file name that is safe to create in the download folder: 1 to 128
    characters of letters, digits, "._- ()+", no "..", no leading "." or blank, no trailing
    "." or blank, and ending (in any case) with ".pkg" for the platform "mac", else ".exe",
    with something before the ending. */
bool isSafeInstallerFileName (const juce::String& name, const juce::String& platform);

/** The lower-case host of an "https" or "http" URL, or the empty text when the URL is not
    acceptable: user information, a bad port, blanks, backslashes, control characters or a
    host outside the host characters all refuse it. A bracketed IPv6 host keeps its brackets. */
juce::String hostOf (const juce::String& url);

/** True when the URL may be used on the network: it has a host (see hostOf) and begins with
    "https://"; with httpsOnly false, "http://" is accepted as well. */
bool isUrlAllowed (const juce::String& url, bool httpsOnly);

/** True for an "https" URL on the build's site host or one of its subdomains. */
bool isSiteUrl (const juce::String& url);

/** True for a path that begins with "/". The framework also counts "~name" as absolute, yet
    such a path is its own parent, so a walk up its folders never ends; to the manager only
    a path from the root is absolute. */
bool isAbsolutePath (const juce::String& path);

/** The longest path, in bytes, that the system opens (macOS's PATH_MAX). */
constexpr int maximumPathBytes = 1024;

/** The file at a path from outside (a receipt, the settings, a command line) when the path is
    absolute (see isAbsolutePath) and at most maximumPathBytes long, else juce::File(). The
    framework's clean-up of separators is far slower than linear on a long run of slashes and
    dots, so a longer text never reaches juce::File. */
juce::File absoluteFile (const juce::String& path);

/** True for an absolute local path (see isAbsolutePath) of at most 260 characters without control characters,
    network prefixes ("//" or two backslashes) or ".." parts. */
bool isPlainLocalPath (const juce::String& path);

/** True for a path directly inside one of the fixed plug-in, application or receipt folders,
    with that folder's suffix (exact case), no hidden item, no ".." and no "//". */
bool isAllowedMacUninstallPath (const juce::String& path);

/** True when isAllowedMacUninstallPath (path) holds and the item's name (letters and digits
    only, lower case) contains the product code's or, with 3 or more of them, the product
    name's letters and digits. */
bool isAllowedMacUninstallPath (const juce::String& path, const juce::String& productCode, const juce::String& productName);
} // namespace hub::security
