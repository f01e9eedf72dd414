#include "hub/Languages.h"

namespace hub::texts
{
// Each language's table, in a file of its own.
extern const Language english;
extern const Language polish;

const Language* const languages[] = { &english, &polish };

const size_t languageCount = std::size (languages);

int singularAndPlural (juce::int64 count, int numForms)
{
    return numForms >= 2 && count != 1 ? 1 : 0;
}

const Language* findLanguage (const juce::String& code)
{
    for (const auto* language : languages)
        if (code == language->code)
            return language;

    return nullptr;
}
} // namespace hub::texts
