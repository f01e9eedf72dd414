#pragma once

#include "hub/Languages.h"

#include <juce_core/juce_core.h>

/** The manager's texts: English in the code, each other language from its table
    (hub/Languages.h).

    The English text is its own key, so a text without a row in the current language simply
    stays English. Texts that depend on a count hold their forms separated by "|": two in
    English (singular, plural), as many as the language's plural rule uses in a translation
    (three in Polish: one, few, many).
*/
namespace hub
{
/** Sets the interface language: the code of a language in the list, anything else follows
    the system. */
void setLanguage (const juce::String& code);

/** The language that a setting means on a system with these user and display languages:
    a listed code as it is, anything else the first language other than English whose code
    begins the user language, else the display language (in any case), else English. */
juce::String resolveLanguage (const juce::String& code, const juce::String& userLanguage, const juce::String& displayLanguage);

/** The current interface language's code, e.g. "en" or "pl"; "en" until a language is set. */
juce::String language();

/** The current interface language's table. */
const texts::Language& currentLanguage();

/** The text in the current language. */
juce::String tr (const juce::String& text);

/** The text in the current language with "{0}", "{1}", ... replaced by the arguments in
    turn; placeholders without an argument stay as they are. */
juce::String tr (const juce::String& text, const juce::StringArray& arguments);

/** The form of a counted text that fits the count, with "{0}" replaced by the count. */
juce::String tc (juce::int64 count, const juce::String& text);

/** The given English texts that lack a row in some language other than English, in the
    given order. */
juce::StringArray missingTranslations (const juce::StringArray& keys);

namespace texts
{
/** The settings page's line under "Start with the system". */
inline constexpr const char* startWithSystemNote = "Then it starts hidden in the menu bar next to the clock and looks for updates.";

/** The sign-in page's subtitle under the pitch title. */
inline constexpr const char* signInSubtitle = "Install and update everything you own, right here.";

/** The product panel's note for an installed app without actions. */
inline constexpr const char* appInstalledNote = "The app is installed and ready to use on this computer.";

/** The product panel's note for an installed plug-in without actions. */
inline constexpr const char* pluginInstalledNote = "The plug-in is installed and ready to use in your DAW on this computer.";

/** The question before the product panel removes an installed product. */
inline constexpr const char* uninstallNote = "{0} will be removed from this computer. The system asks once for an administrator password.";
/** The error of an uninstall whose installation record names nothing that may be removed. */
inline constexpr const char* nothingToRemove = "The installation record of {0} names nothing that can be removed here. Remove it with the uninstaller of the product.";

/** The error of a job item that had not finished when the job reached its time limit. */
inline constexpr const char* jobTimedOut = "The installation did not finish in time, so it was stopped. Try again.";

/** The error of a download whose installer file is already another task's. */
inline constexpr const char* installerNameInUse = "Another download is using the file {0}. Try again when it has finished.";

/** The message of the sign-out confirmation. */
inline constexpr const char* signOutNote = "The products installed on this computer stay as they are.";
} // namespace texts
} // namespace hub
