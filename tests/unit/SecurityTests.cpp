#include "config/Config.h"
#include "platform/Security.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <tuple>

using namespace hub::security;

namespace
{
// Raw bytes, well-formed or not, exactly as they could arrive from a receipt or the network.
juce::String bytes (const char* text)
{
    return juce::String::fromUTF8 (text, (int) std::strlen (text));
}

struct Row
{
    juce::String input;
    bool expected;
};

template <typename Check>
void expectRows (const std::vector<Row>& rows, Check&& check)
{
    for (const auto& row : rows)
        EXPECT_EQ (check (row.input), row.expected) << "input: \"" << row.input << "\"";
}

const juce::String site (hub::config::siteHost);
} // namespace

TEST (Security, textFromOutsideBytesIsAlwaysWellFormed)
{
    const juce::String fffd = juce::String::charToString ((juce::juce_wchar) 0xfffd);

    const std::vector<std::pair<std::string, juce::String>> rows {
        { "plain", "plain" },
        { "", "" },
        { "Kraków \xe2\x9c\x93 \xf0\x9f\x8e\xb9", juce::String::fromUTF8 ("Kraków \xe2\x9c\x93 \xf0\x9f\x8e\xb9") },
        { std::string ("a\0b", 3), "a" + fffd + "b" },
        { "a\xc0\x80"
          "b",
          "a" + fffd + fffd + "b" }, // an overlong NUL
        { "\xc0\xaf"
          "etc",
          fffd + fffd + "etc" }, // an overlong "/"
        { "\xed\xa0\x80", fffd + fffd + fffd }, // a surrogate
        { "x\xf0\x9f\x8e", "x" + fffd }, // a cut-off sequence
        { "\xff\xfe", fffd + fffd },
        // Built by JUCE from a NUL-terminated text, this one overruns JUCE's buffer.
        { "a\xc0\x80" + std::string (200, 'b'), "a" + fffd + fffd + juce::String::repeatedString ("b", 200) },
    };

    for (const auto& [input, expected] : rows)
    {
        const auto text = textFromBytes (input.data(), input.size());
        EXPECT_EQ (std::string (text.toRawUTF8()), std::string (expected.toRawUTF8())) << input;
    }
}

TEST (Security, jsonNestedTooDeeplyIsRefusedBeforeTheParserRecurses)
{
    const auto nested = [] (int depth, const juce::String& inner = {})
    { return juce::String::repeatedString ("[", depth) + inner + juce::String::repeatedString ("]", depth); };

    EXPECT_TRUE (parseJson (nested (maximumJsonDepth)).isArray());
    EXPECT_TRUE (parseJson ("{\"a\": " + nested (maximumJsonDepth - 1) + "}").isObject());
    EXPECT_TRUE (parseJson ("{\"a\": \"" + juce::String::repeatedString ("[{\\\"", 1000) + "\"}").isObject());
    EXPECT_TRUE (parseJson ("{\"a\": " + nested (maximumJsonDepth) + "}").isVoid());
    EXPECT_TRUE (parseJson (nested (maximumJsonDepth + 1)).isVoid());

    // Enough to overflow the stack of any thread if it reached the framework's parser.
    juce::var result { 5 };
    EXPECT_TRUE (parseJson (juce::String::repeatedString ("[", 500000), result).failed());
    EXPECT_TRUE (result.isVoid());
    EXPECT_TRUE (parseJson ("{\"cut\": ", result).failed());
    EXPECT_TRUE (result.isVoid());
}

TEST (Security, onlyStrictJsonReachesTheParser)
{
    // A quote the lenient parser would take for a string's start must not hide the brackets.
    juce::var result { 5 };
    EXPECT_TRUE (parseJson ("['\"'," + juce::String::repeatedString ("[", 100000), result).failed());
    EXPECT_TRUE (result.isVoid());

    const std::pair<juce::String, bool> rows[] = {
        { R"({"a": [1, -2.5e3, true, false, null, "x\u00e9\ud83d\ude00"], "b": {}})", true },
        { " [] ", true },
        { R"({"a": 1, "a": 2})", true },
        { "{'a': 1}", false },
        { "['x']", false },
        { R"(["\a"])", false },
        { "[1,]", false },
        { R"({"a": 1,})", false },
        { "[1] // note", false },
        { "/* note */ [1]", false },
        { "[NaN]", false },
        { "[01]", false },
        { "[+1]", false },
        { "[- 1]", false },
        { "[.5]", false },
        { "[0x10]", false },
        { "[undefined]", false },
        { "[\"tab\there\"]", false },
        { "[1] [2]", false },
        { "\"text\"", false },
        { "1", false },
        { R"(["\ud800"])", false },
        { R"({"": 1})", false },
        { R"(["a\u0000b"])", false },
        { "", false },
    };

    for (const auto& [text, accepted] : rows)
        EXPECT_EQ (parseJson (text, result).wasOk(), accepted) << text;

    EXPECT_TRUE (parseJson (bytes ("[\"\xc0\xaf\"]")).isVoid());

    // A character beyond the first 65536 arrives whole, from its escapes as from its bytes.
    const auto key = juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9");
    EXPECT_EQ (parseJson (R"(["\ud83c\udfb9"])")[0].toString(), key);
    EXPECT_EQ (parseJson ("[\"" + key + "\"]")[0].toString(), key);

    // Numbers in the forms the rest of the manager expects.
    const auto numbers = parseJson ("[2147483647, 2147483648, -2147483648, 9223372036854775807, 18446744073709551615, 1.5, 1e3]");
    EXPECT_TRUE (numbers[0].isInt());
    EXPECT_TRUE (numbers[1].isInt64());
    EXPECT_EQ ((juce::int64) numbers[2], -2147483648LL);
    EXPECT_EQ ((juce::int64) numbers[3], std::numeric_limits<juce::int64>::max());
    EXPECT_TRUE (numbers[4].isDouble());
    EXPECT_TRUE (numbers[5].isDouble());
    EXPECT_TRUE (numbers[6].isDouble());
}

TEST (Security, writtenJsonIsStrictJsonAndReadsBackTheSame)
{
    juce::String text;
    for (juce::juce_wchar c = 1; c < 128; ++c)
        text += juce::String::charToString (c);
    text += "\\a \\\\a " + juce::String::fromUTF8 ("\xc5\x81\xf0\x9f\x8e\xb9");

    const auto value = parseJson (R"({"list": [1, 2.5, true, null]})");
    value.getDynamicObject()->setProperty ("text", text);

    for (const bool oneLine : { true, false })
    {
        const auto written = writeJson (value, oneLine);
        EXPECT_FALSE (written.contains ("\\a\"")) << written;
        const auto read = parseJson (written);
        ASSERT_TRUE (read.isObject()) << written;
        EXPECT_EQ (read["text"].toString(), text);
        EXPECT_EQ (juce::JSON::toString (read["list"]), juce::JSON::toString (value["list"]));
    }
}

TEST (Security, wholeNumbersOnlyInRange)
{
    const std::tuple<juce::var, int64_t> rows[] = {
        { 5, 5 },
        { (juce::int64) std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max() },
        { 4096.0, 4096 },
        { -9223372036854775808.0, std::numeric_limits<int64_t>::min() },
        { 9223372036854775808.0, -1 },
        { 1e300, -1 },
        { -1e300, -1 },
        { 2.5, -1 },
        { std::numeric_limits<double>::infinity(), -1 },
        { std::numeric_limits<double>::quiet_NaN(), -1 },
        { "12", -1 },
        { juce::var(), -1 },
    };

    for (const auto& [value, expected] : rows)
        EXPECT_EQ (wholeNumber (value, -1), expected) << value.toString();

    EXPECT_EQ (wholeNumber (parseJson (R"({"size": 1e300})")["size"]), 0);
}

TEST (Security, productCodesVersionsAndDigests)
{
    expectRows ({ { "synth-one", true },
                  { "a", true },
                  { juce::String::repeatedString ("a", 64), true },
                  { juce::String::repeatedString ("a", 65), false },
                  { "", false },
                  { "Synth", false },
                  { "synth_one", false },
                  { "synth one", false },
                  { "../x", false },
                  { bytes ("synth\xc3\xa9"), false } },
                [] (const juce::String& s)
                { return isValidProductCode (s); });

    expectRows ({ { "1.2.3", true },
                  { "2.0.0-beta.1+build7", true },
                  { juce::String::repeatedString ("1", 32), true },
                  { juce::String::repeatedString ("1", 33), false },
                  { "", false },
                  { "1.2 ", false },
                  { "1/2", false },
                  { "1.2\n", false } },
                [] (const juce::String& s)
                { return isValidVersion (s); });

    const auto digest = juce::String::repeatedString ("0123456789abcdef", 4);
    expectRows ({ { digest, true },
                  { digest.toUpperCase(), false },
                  { digest.dropLastCharacters (1), false },
                  { digest + "0", false },
                  { digest.replaceCharacter ('a', 'g'), false },
                  { "", false } },
                [] (const juce::String& s)
                { return isHex64 (s); });
}

TEST (Security, installerFileNames)
{
    expectRows ({ { "Synth One (Beta).PKG", true },
                  { "synth-one_1.2+3.pkg", true },
                  { "x.pkg", true },
                  { juce::String::repeatedString ("a", 124) + ".pkg", true },
                  { juce::String::repeatedString ("a", 125) + ".pkg", false },
                  { "Synth One (Beta).PKG ", false },
                  { " Synth.pkg", false },
                  { "Synth..One.pkg", false },
                  { ".pkg", false },
                  { ".Synth.pkg", false },
                  { "Synth.pkg.", false },
                  { "Synth.exe", false },
                  { "Synth.dmg", false },
                  { "../Synth.pkg", false },
                  { "a/b.pkg", false },
                  { "a\\b.pkg", false },
                  { "Synth;rm.pkg", false },
                  { bytes ("Synth\xc3\xa9.pkg"), false },
                  { "", false } },
                [] (const juce::String& s)
                { return isSafeInstallerFileName (s, "mac"); });

    EXPECT_TRUE (isSafeInstallerFileName ("Synth Setup.EXE", "windows"));
    EXPECT_FALSE (isSafeInstallerFileName ("Synth.pkg", "windows"));
}

TEST (Security, hostOfUrls)
{
    const std::vector<std::pair<juce::String, juce::String>> rows {
        { "https://vandrell-audio.test/api/hub/v1", "vandrell-audio.test" },
        { "HTTPS://Shop.Vandrell-Audio.TEST:443/a?b#c", "shop.vandrell-audio.test" },
        { "http://example.com", "example.com" },
        { "https://host:1/", "host" },
        { "https://host:65535", "host" },
        { "https://[::1]:8443/x", "[::1]" },
        { "https://[::1]", "[::1]" },
        { "https://host?x@y", "host" },
        { "https://evil.example#@vandrell-audio.test", "evil.example" },
        { bytes ("https://host/\xc0\x80"), "host" }, // an overlong NUL is no control character
        // user information
        { "https://user@host/", "" },
        { "https://user:secret@host/", "" },
        { "https://vandrell-audio.test@evil.example/", "" },
        { "https://[::1]@evil.example/", "" },
        // ports
        { "https://host:/", "" },
        { "https://host:123456/", "" },
        { "https://host:12a/", "" },
        { "https://host:8443:99/", "" },
        // schemes
        { "ftp://host/", "" },
        { "file:///etc/passwd", "" },
        { "javascript://host/%0a", "" },
        { "host/path", "" },
        // blanks, backslashes and control characters anywhere
        { "https://host name/", "" },
        { "https://host\\evil/", "" },
        { "https://host/a b", "" },
        { "https://ho\tst/", "" },
        { "https://host/\n", "" },
        { "https://host/\x7f", "" },
        // the host itself
        { "https://", "" },
        { "https:///path", "" },
        { "https://.host/", "" },
        { "https://host./", "" },
        { "https://ho_st/", "" },
        { bytes ("https://h\xc3\xb6st/"), "" },
        { "https://[::1/", "" },
    };

    for (const auto& [url, host] : rows)
        EXPECT_EQ (hostOf (url), host) << "url: \"" << url << "\"";
}

TEST (Security, urlsForTheNetworkAndTheSite)
{
    expectRows ({ { "https://vandrell-audio.test/x", true },
                  { "HTTPS://cdn.example/x.pkg", true },
                  { "http://vandrell-audio.test/x", false },
                  { "ftp://vandrell-audio.test/x", false },
                  { "https://user@vandrell-audio.test/", false },
                  { "https://", false } },
                [] (const juce::String& s)
                { return isUrlAllowed (s, true); });

    EXPECT_TRUE (isUrlAllowed ("http://localhost:8080/x", false));
    EXPECT_FALSE (isUrlAllowed ("ftp://localhost/x", false));

    expectRows ({ { "https://" + site + "/account", true },
                  { "https://shop." + site + "/x", true },
                  { "https://" + site.toUpperCase() + ":8443/", true },
                  { "https://evil" + site + "/", false },
                  { "https://" + site + ".evil.example/", false },
                  { "http://" + site + "/", false },
                  { "https://" + site + "@evil.example/", false },
                  { "https://evil.example/?" + site, false },
                  { "https://evil.example#." + site, false },
                  { "https://[" + site + "]/", false } },
                [] (const juce::String& s)
                { return isSiteUrl (s); });
}

TEST (Security, plainLocalPaths)
{
    expectRows ({ { "/Users/ann/Music/Vandrell", true },
                  { "~/Music", false }, // only a path from the root is absolute
                  { "~aaaaaaaaaaaaaaaaaa", false },
                  { "/a/.../b", true },
                  { "/a/..b/c", true },
                  { "/a/b../c", true },
                  { "/", true },
                  { "/" + juce::String::repeatedString ("a", 259), true },
                  { "/" + juce::String::repeatedString ("a", 260), false },
                  { "/" + juce::String::repeatedString (bytes ("\xc3\xa9"), 259), true },
                  { bytes ("/a/\xf0"), true }, // a cut-off sequence is one replacement character
                  { "", false },
                  { "relative/path", false },
                  { "./x", false },
                  { "C:\\Music", false },
                  { "//server/share", false },
                  { "\\\\server\\share", false },
                  { "/a/../b", false },
                  { "/a/..", false },
                  { "/a\\..\\b", false },
                  { "~/..", false },
                  { "/a\nb", false },
                  { "/a\rb", false },
                  { "/a\x7f", false },
                  { bytes ("\xc0\xaf"
                           "etc"),
                    false } }, // an overlong "/" is not a slash to the file system
                [] (const juce::String& s)
                { return isPlainLocalPath (s); });
}

TEST (Security, uninstallPaths)
{
    const juce::String vst3 ("/Library/Audio/Plug-Ins/VST3/");

    expectRows ({ { vst3 + "Synth One.vst3", true },
                  { "/Library/Audio/Plug-Ins/Components/Synth One.component", true },
                  { "/Library/Audio/Plug-Ins/CLAP/Synth.clap", true },
                  { "/Applications/Synth One.app", true },
                  { "/Library/Application Support/Vandrell Audio/Installed/synth-one.json", true },
                  { "/Applications/Tools/Synth.app", false },
                  { "/Applications/.Synth.app", false },
                  { "/Applications/.app", false },
                  { vst3 + "Synth.VST3", false },
                  { "/Applications/Synth.vst3", false },
                  { vst3 + "Synth.vst3/Contents/x.vst3", false },
                  { vst3 + "../../../../Applications/x.vst3", false },
                  { "/Applications//Synth.app", false },
                  { "/Applications/Synth.app/", false },
                  { "/applications/Synth.app", false },
                  { "/Users/ann/Applications/Synth.app", false },
                  { "Applications/Synth.app", false },
                  { "/Applications", false },
                  { "/Applications/Syn\nth.app", false },
                  { "/Applications/" + juce::String::repeatedString ("a", 242) + ".app", true },
                  { "/Applications/" + juce::String::repeatedString ("a", 243) + ".app", false },
                  { "", false } },
                [] (const juce::String& s)
                { return isAllowedMacUninstallPath (s); });
}

TEST (Security, uninstallPathsForAProduct)
{
    struct Case
    {
        juce::String path, code, name;
        bool expected;
    };

    const std::vector<Case> cases {
        { "/Applications/Synth One.app", "synth-one", "Synth One", true },
        { "/Library/Audio/Plug-Ins/VST3/Vandrell Reverb.vst3", "vr-2", "Reverb", true },
        { "/Library/Audio/Plug-Ins/VST3/SYNTHONE x64.vst3", "synth-one", "", true },
        { "/Applications/Other.app", "synth-one", "Synth One", false },
        { "/Applications/Other.app", "app", "", false }, // the suffix is not part of the name
        { "/Applications/Tools/Synth.app", "synth", "Synth", false }, // the path itself is not allowed
        { "/Applications/Synth.app", "Synth", "Synth", false }, // not a product code
        { "/Applications/Synth.app", "", "Synth", false },
        { "/Applications/Ab.app", "-", "Ab", false }, // nothing usable to match: refuse everything
        { "/Applications/X.app", "-", "X", false },
        { "/Applications/Abc Studio.app", "-", "A.b.c", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isAllowedMacUninstallPath (c.path, c.code, c.name), c.expected) << c.path << " / " << c.code << " / " << c.name;
}

TEST (Security, sessionTokens)
{
    EXPECT_TRUE (isSessionToken ("vas_abc"));
    EXPECT_TRUE (isSessionToken ("vas_" + juce::String::repeatedString ("A-._~+/=9", 56)));
    EXPECT_TRUE (isSessionToken ("vas_" + juce::String::repeatedString ("a", 513)));
    EXPECT_TRUE (isSessionToken ("vas_" + juce::String::repeatedString ("x", (int) maximumSessionTokenBytes - 4)));
    EXPECT_TRUE (isSessionToken ("vas_!\"#$%&'()*,:;<>?@[\\]^`{|}"));

    for (const auto& bad : { juce::String(),
                             juce::String ("vas_"),
                             juce::String ("xyz_abc"),
                             juce::String ("VAS_abc"),
                             juce::String ("vas_abc\r\nX-Admin: 1"),
                             juce::String ("vas_a b"),
                             juce::String ("vas_a\tb"),
                             juce::String ("vas_a\x7f"),
                             juce::String ("vas_abc\n"),
                             bytes ("vas_\xc3\xa9"),
                             juce::String ("vas_") + juce::String::repeatedString ("x", (int) maximumSessionTokenBytes - 3) })
        EXPECT_FALSE (isSessionToken (bad)) << bad;
}
