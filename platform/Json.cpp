// The JSON functions of hub::security (declared in Security.h): the strict reader every
// outside JSON text goes through, and the writer every JSON file and request body comes from.
#include "platform/Security.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hub::security
{
namespace
{
/** A member name as the framework's identifier. Making one from a text looks it up in the
    framework's one shared pool under its lock, for every member of every object; the names
    repeat (a catalog's products, a folder of receipts) and at the start several threads parse
    at once, so each thread keeps the names it has met, up to a bound. */
juce::Identifier memberName (const juce::String& name)
{
    constexpr size_t maximumKnownNames = 512;
    thread_local std::unordered_map<std::string, juce::Identifier> known;

    std::string bytes (name.toRawUTF8(), name.getNumBytesAsUTF8());
    if (const auto found = known.find (bytes); found != known.end())
        return found->second;

    const juce::Identifier made (name);
    if (known.size() < maximumKnownNames)
        known.emplace (std::move (bytes), made);
    return made;
}

/** Stands for the name of a member not yet read; never set on an object. */
const juce::Identifier& placeholderName()
{
    static const juce::Identifier name ("-");
    return name;
}

/** Builds the framework's value from a strict reader's events, with a stack of its own, so
    neither the depth of the text nor the framework's lenient parser (single quotes, "\\a", a
    surrogate pair read as two characters) ever meets outside text. Numbers take the forms
    the framework's parser gives them: int below 2^31, else int64, double for the rest. */
struct ValueBuilder final : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ValueBuilder>
{
    bool Null() { return add ({}); }
    bool Bool (bool b) { return add (b); }
    bool Int (int i) { return add (i); }
    bool Uint (unsigned u) { return add (u < 0x80000000u ? juce::var ((int) u) : juce::var ((juce::int64) u)); }
    bool Int64 (int64_t i) { return add ((juce::int64) i); }
    bool Uint64 (uint64_t u) { return add (u <= (uint64_t) std::numeric_limits<int64_t>::max() ? juce::var ((juce::int64) u) : juce::var ((double) u)); }
    bool Double (double d) { return add (d); }

    bool String (const char* text, rapidjson::SizeType length, bool)
    {
        const auto value = textOf (text, length);
        return value.has_value() && add (*value);
    }

    bool Key (const char* text, rapidjson::SizeType length, bool)
    {
        // The framework refuses an empty member name as well.
        const auto name = textOf (text, length);
        if (! name.has_value() || name->isEmpty())
            return false;

        keys.back() = memberName (*name);
        return true;
    }

    bool StartObject() { return enter (juce::var (new juce::DynamicObject())); }
    bool StartArray() { return enter (juce::var (juce::Array<juce::var>())); }
    bool EndObject (rapidjson::SizeType) { return leave(); }
    bool EndArray (rapidjson::SizeType) { return leave(); }

    // The framework's texts end at a NUL, so one inside would cut the text short unseen.
    static std::optional<juce::String> textOf (const char* text, rapidjson::SizeType length)
    {
        if (std::string_view (text, length).find ('\0') != std::string_view::npos)
            return std::nullopt;
        return juce::String::fromUTF8 (text, (int) length);
    }

    bool add (const juce::var& value)
    {
        if (open.empty())
        {
            root = value;
            return true;
        }

        auto& container = open.back();

        if (auto* array = container.getArray())
        {
            array->add (value);
            return true;
        }

        container.getDynamicObject()->setProperty (keys.back(), value);
        return true;
    }

    bool enter (const juce::var& container)
    {
        if ((int) open.size() >= maximumJsonDepth)
        {
            tooDeep = true;
            return false;
        }

        if (! add (container))
            return false;

        open.push_back (container);
        keys.emplace_back (placeholderName());
        return true;
    }

    bool leave()
    {
        open.pop_back();
        keys.pop_back();
        return true;
    }

    juce::var root;
    std::vector<juce::var> open;
    std::vector<juce::Identifier> keys;
    bool tooDeep = false;
};
} // namespace

juce::Result parseJson (const juce::String& text, juce::var& result)
{
    result = juce::var();

    const auto* bytes = text.toRawUTF8();
    rapidjson::MemoryStream stream (bytes, strlen (bytes));
    ValueBuilder builder;
    rapidjson::Reader reader;
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

    if (! reader.Parse<flags> (stream, builder))
    {
        if (builder.tooDeep)
            return juce::Result::fail ("JSON nested too deeply");

        if (reader.GetParseErrorCode() == rapidjson::kParseErrorTermination)
            return juce::Result::fail ("JSON text with an empty member name or a NUL character");

        return juce::Result::fail (juce::String ("not valid JSON: ") + rapidjson::GetParseError_En (reader.GetParseErrorCode())
                                   + " at byte " + juce::String ((juce::int64) reader.GetErrorOffset()));
    }

    if (builder.root.getDynamicObject() == nullptr && ! builder.root.isArray())
        return juce::Result::fail ("JSON text is not an object or an array");

    result = builder.root;
    return juce::Result::ok();
}

juce::var parseJson (const juce::String& text)
{
    juce::var result;
    parseJson (text, result);
    return result;
}

juce::String writeJson (const juce::var& value, bool allOnOneLine, int maximumDecimalPlaces)
{
    const auto written = juce::JSON::toString (value, allOnOneLine, maximumDecimalPlaces);

    // Every backslash the framework writes begins an escape inside a string, so walking the
    // escapes in pairs finds each "\a" and never a backslash that is itself escaped.
    const std::string_view bytes = written.toRawUTF8();
    if (bytes.find ("\\a") == std::string_view::npos)
        return written;

    std::string fixed;
    fixed.reserve (bytes.size() + 16);

    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] != '\\' || i + 1 >= bytes.size())
        {
            fixed += bytes[i];
            continue;
        }

        const auto escaped = bytes[++i];
        fixed += escaped == 'a' ? std::string ("\\u0007") : std::string ({ '\\', escaped });
    }

    return juce::String::fromUTF8 (fixed.data(), (int) fixed.size());
}
} // namespace hub::security
