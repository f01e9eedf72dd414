#include "hub/Texts.h"

#include "platform/host/SystemInfo.h"

#include <atomic>
#include <map>
#include <vector>

namespace hub
{
namespace
{
using Dictionary = std::map<juce::String, juce::String>;

// The current language's place in the list. Written on the message thread only; atomic so a
// lookup elsewhere still sees one value.
std::atomic<size_t> current { 0 };

// Each language's rows as a map, in the list's order; English has none.
const std::vector<Dictionary>& dictionaries()
{
    // Built once, on the first lookup in a language with rows; a static's initialisation is
    // thread-safe.
    static const auto all = []
    {
        std::vector<Dictionary> result (texts::languageCount);

        for (size_t l = 0; l < texts::languageCount; ++l)
            for (size_t i = 0; i < texts::languages[l]->rowCount; ++i)
                result[l].insert_or_assign (juce::String::fromUTF8 (texts::languages[l]->rows[i].english),
                                            juce::String::fromUTF8 (texts::languages[l]->rows[i].translation));

        return result;
    }();

    return all;
}

// A language other than the first whose code begins this system language.
const texts::Language* translatedLanguageOf (const juce::String& systemLanguage)
{
    for (size_t i = 1; i < texts::languageCount; ++i)
        if (systemLanguage.startsWithIgnoreCase (texts::languages[i]->code))
            return texts::languages[i];

    return nullptr;
}

// The forms at every "|", empty ones included; an empty text has none.
juce::StringArray formsOf (const juce::String& text)
{
    juce::StringArray forms;

    if (text.isEmpty())
        return forms;

    for (auto rest = text;;)
    {
        const auto bar = rest.indexOfChar ('|');

        if (bar < 0)
        {
            forms.add (rest);
            return forms;
        }

        forms.add (rest.substring (0, bar));
        rest = rest.substring (bar + 1);
    }
}
} // namespace

juce::String resolveLanguage (const juce::String& code, const juce::String& userLanguage, const juce::String& displayLanguage)
{
    if (texts::findLanguage (code) != nullptr)
        return code;

    for (const auto& systemLanguage : { userLanguage, displayLanguage })
        if (const auto* language = translatedLanguageOf (systemLanguage))
            return language->code;

    return texts::languages[0]->code;
}

void setLanguage (const juce::String& code)
{
    const auto resolved = texts::findLanguage (code) != nullptr
                              ? code
                              : resolveLanguage (code, platform::host::userLanguage(), platform::host::displayLanguage());

    for (size_t i = 0; i < texts::languageCount; ++i)
        if (resolved == texts::languages[i]->code)
            current = i;
}

juce::String language()
{
    return currentLanguage().code;
}

const texts::Language& currentLanguage()
{
    return *texts::languages[current.load()];
}

juce::String tr (const juce::String& text)
{
    const auto index = current.load();

    // English is its own table: its dictionary is never built.
    if (texts::languages[index]->rowCount == 0)
        return text;

    const auto& table = dictionaries()[index];
    const auto row = table.find (text);
    return row != table.end() ? row->second : text;
}

juce::String tr (const juce::String& text, const juce::StringArray& arguments)
{
    auto result = tr (text);

    for (int i = 0; i < arguments.size(); ++i)
        result = result.replace ("{" + juce::String (i) + "}", arguments[i]);

    return result;
}

juce::String tc (juce::int64 count, const juce::String& text)
{
    const auto forms = formsOf (tr (text));
    const auto index = currentLanguage().plural (count, forms.size());
    return forms[index].replace ("{0}", juce::String (count));
}

juce::StringArray missingTranslations (const juce::StringArray& keys)
{
    juce::StringArray missing;

    for (const auto& key : keys)
        for (size_t l = 1; l < texts::languageCount; ++l)
            if (dictionaries()[l].count (key) == 0)
            {
                missing.add (key);
                break;
            }

    return missing;
}
} // namespace hub
