#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

/** The languages the manager speaks, one table each.

    English is the language of the code: its texts are their own keys, so its table holds no
    rows. Every other language gives a row for each English text it translates. A new
    language is one table (a file of its own beside hub/PolishTexts.cpp) and one entry in the
    list in hub/Languages.cpp; texts, formatting, the settings and the settings page read
    only the list.
*/
namespace hub::texts
{
/** One row of a language's table: an English text and its translation, both UTF-8. */
struct Row
{
    const char* english;
    const char* translation;
};

/** Which of a counted text's forms (0, 1, ...) a count takes, given how many forms the text has. */
using PluralRule = int (*) (juce::int64 count, int numForms);

/** The English rule, and every language's rule for a text with fewer forms than its own:
    the first form for 1, else the second when there is one. */
int singularAndPlural (juce::int64 count, int numForms);

/** One language the manager speaks. */
struct Language
{
    /** The code in the settings and in requests to the server, e.g. "pl". */
    const char* code;

    /** The language's own name for itself, as the settings page offers it. */
    const char* name;

    /** The translations, one per English text; none for English. */
    const Row* rows;
    size_t rowCount;

    /** How a count chooses among the forms separated by "|". */
    PluralRule plural;

    /** The abbreviated month names, January to December, UTF-8. */
    const char* months[12];

    /** The character between the whole and the fractional part of a number. */
    char decimalSeparator;
};

/** Every language the manager speaks, in the order the settings page offers them; the
    first is English, the language of the keys and of a system that asks for none of the
    others. */
extern const Language* const languages[];

/** The number of entries in languages. */
extern const size_t languageCount;

/** The language with exactly this code, or nullptr. */
const Language* findLanguage (const juce::String& code);
} // namespace hub::texts
